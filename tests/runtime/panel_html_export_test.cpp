// The panel's HTML fragment: one golden element per control kind, written from
// small designs whose every value is known; the panel's own div with a bare table
// name, the hosts' message and calculation slots and the design left as it was;
// the size rules that pick line heights and list heights; names and captions that
// would break the markup; and the export the design conversion finds registered.
#include "panel_engine_fixture.h"

#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/panel_engine.h"
#include "runtime/panel_html_export.h"

#include "core/object_encoding.h"
#include "shell/design_html.h"

#include <gtest/gtest.h>

#include <functional>

namespace vesk::test {
namespace {

// The fragment of one control placed on a panel named "Dlg0".
QString Fragment(std::unique_ptr<CDlgFile> record)
{
    // Wraps the single record as the only child of a child list, because the export walks a
    // parent's children; the fragment is therefore just this control's element, or empty for a
    // kind that writes none.
    CObArray children;
    children.Add(std::move(record));
    // The export appends to `out`, so starting from an empty string keeps the result to this one
    // control.
    QString out;
    ExportControlsHtml(children, QStringLiteral("Dlg0"), out);
    return out;
}

// The default rectangle (10, 20, 100, 30) is why most goldens below read
// left:10px;top:20px;width:100px;height:30px.
std::unique_ptr<CDlgFile> Control(int kind, const QString &name, const QString &caption = QString(),
                                  const QRect &rect = QRect(10, 20, 100, 30))
{
    return ControlDesign(kind, rect, name, caption);
}

// A button with the texts of every slot it writes.
std::unique_ptr<CDlgFile> Button(const QByteArray &icon, int position)
{
    // Each string slot S2 to S8 gets its own text, so every attribute of kButtonStart can be
    // traced to its slot. S3, S5, S6 and S8 appear as given (ParWndID, AfterSuccessTip,
    // AfterLoseTip, title). S2, S4 and S7 appear Base64-encoded (DataSQL, BeforeVerify,
    // MessageQueue).
    auto r = Control(12, QStringLiteral("ok"), QStringLiteral("确定"));
    SetDesignS(*r, 2, QStringLiteral("select 1"));
    SetDesignS(*r, 3, QStringLiteral("Dlg2"));
    SetDesignS(*r, 4, QStringLiteral("v"));
    SetDesignS(*r, 5, QStringLiteral("成功"));
    SetDesignS(*r, 6, QStringLiteral("失败"));
    SetDesignS(*r, 7, QStringLiteral("m"));
    SetDesignS(*r, 8, QStringLiteral("提示"));
    // I5 places the icon, as the three icon cases show: 0 puts its cell left of the caption, 1 in
    // a row above it, 2 right of it.
    SetDesignI(*r, 5, position);
    // An empty Data1 writes no icon cell at all. Non-empty bytes go Base64 into the img src of
    // kIconCell.
    r->Data1 = icon;
    return r;
}

// The part common to every button case. The goldens are compared whole, so the spacing before
// class= after this prefix is part of what each case pins down.
const char *const kButtonStart =
    "<a href='#' hidefocus='true' ID='ok' DataSQL='c2VsZWN0IDEAAA==' BeforeVerify='dgAA' ParWndID='Dlg2' "
    "AfterSuccessTip='成功' AfterLoseTip='失败' MessageQueue='bQAA' CtrlID='12' "
    "style='left:10px;top:20px;width:100px;height:30px' title='提示'";
const char *const kIconCell = "<td nowrap class=wf_toolbutton><img border='0' src='data:image/x-icon;base64,QUJD'/></td>";

// The builder is a function, so each case makes a fresh record when the loop runs rather than
// sharing one.
struct KindCase {
    const char *kind;
    std::function<std::unique_ptr<CDlgFile>()> build;
    QString expected;
};

// The goldens hold Chinese text in UTF-8 literals, so they are converted with fromUtf8 before
// being compared as QString.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(PanelHtmlExportTest, EachKindWritesItsElementWithItsDesignValues)
{
    const QList<KindCase> cases = {
        {"static text with border",
         [] {
             // The caption's markup comes out escaped (名称&lt;b&gt;). I5=1 adds the youborder
             // class. S4 is written escaped into MessageQueue rather than in Base64, unlike S2's
             // DataSQL.
             auto r = Control(1, QStringLiteral("lbl"), QStringLiteral("名称<b>"), {10, 20, 100, 40});
             SetDesignS(*r, 2, QStringLiteral("select 1"));
             SetDesignS(*r, 4, QStringLiteral("<Contents/>"));
             SetDesignI(*r, 5, 1);
             // The height -12 gives font-size:12px. The colour is read with red in its low byte,
             // so 0x0000FF is written #FF0000. The face name is not carried over: the golden's
             // font-family is 宋体.
             SetDesignFont(*r, QStringLiteral("Times New Roman"), -12, 400, 0x0000FF);
             return r;
         },
         S("<span style='line-height:12px;left:10px;top:20px;width:100px;height:40px;font-size:12px;color:#FF0000;"
           "font-family:宋体'  class='youborder'  ID='lbl' DataSQL='c2VsZWN0IDEAAA==' "
           "MessageQueue='&lt;Contents/&gt;' CtrlID='1'>名称&lt;b&gt;</span>")},
        {"group box with a radio button inside",
         [] {
             // The box's design size 100×200 is written as width 93 and height 177 in the FieldSet
             // style.
             auto r = Control(2, QStringLiteral("grp"), QStringLiteral("分组"), {10, 20, 100, 200});
             SetDesignI(*r, 4, 1);
             // A radio button inside a group box takes the box's name as its name='grp'. With I4=1
             // it is written checked. Its label starts 16 pixels to the right (5+16 = 21) and is
             // 16 pixels narrower (60−16 = 44).
             CDlgFile &radio = AddControl(*r, 11, {5, 10, 60, 20}, QStringLiteral("r1"), QStringLiteral("是"));
             SetDesignI(radio, 4, 1);
             return r;
         },
         S("<FieldSet ID='grp' CtrlID='2' style='position:absolute;z-index:-1;FONT-SIZE:12px;FONT-FAMILY:宋体;"
           "FONT-COLOR:#000000;left:10px;top:20px;width:93px;height:177px' ValType='1' Value=''><legend>分组</legend>"
           "<input id='r1' CtrlID='11' type='radio' name='grp'  checked='checked'  MessageQueue='' value='是' "
           "style='position:absolute;left:5px;top:10px;height:20px;' class='Radio'/><label for='r1' align='left' "
           "valign='middle' style='position:absolute;left:21px;top:10px;width:44px;height:13px;z-index:auto;"
           "FONT-SIZE:12px;FONT-FAMILY:宋体;FONT-COLOR:#000000'>是</label></FieldSet>")},
        {"password edit",
         [] {
             // Every integer slot I4 to I9 and E0 get their own value, so each attribute can be
             // matched to one slot. The width 100 comes out 95 and the height 26 comes out 21.
             auto r = Control(3, QStringLiteral("qty"), QStringLiteral("5"), {10, 20, 100, 26});
             for (auto [n, v] : {std::pair{4, 3}, {5, 1}, {6, 3}, {7, 0}, {8, 1}, {9, 2}})
                 SetDesignI(*r, n, v);
             SetDesignE(*r, 0, 1);
             // S2 is written plainly as TipContents, while S3 to S8 each appear Base64-encoded.
             const char *texts[] = {"tip", "v", "a", "b", "c", "d", "e"};
             for (int n = 2; n <= 8; ++n)
                 SetDesignS(*r, n, QString::fromLatin1(texts[n - 2]));
             return r;
         },
         S("<input type='password' style='left:10px;top:20px;width:95px;height:21px;' tabindex='3' "
           "AcceptDataType='1' ExeEngine='0' TipCondition='1' AfterTip='2' RecordOnlyShift='1' AllowNull='0' "
           "ID='qty' value='5' TipContents='tip' VerifyRegulation='dgAA' MessageQueue='YQAA' AssistSql='YgAA' "
           "ShowField='YwAA' ShiftField='ZAAA' FieldTypeXml='ZQAA' CtrlID='3' class='edit'></input>")},
        {"rich edit",
         [] {
             // Here E0=1 shows as AllowNull='1', and I4 becomes the tabindex.
             auto r = Control(4, QStringLiteral("memo"));
             SetDesignE(*r, 0, 1);
             SetDesignI(*r, 4, 4);
             return r;
         },
         S("<textarea rows='2' cols='20'  style='position:absolute;left:10px;top:20px;z-index:auto;width:100px;"
           "height:30px;' AllowNull='1' tabindex='4' ID='memo' CtrlID='4'></textarea>")},
        {"checked check box",
         [] {
             // I5=1 writes Checked, I6 becomes ShowType, and S2/S3 become the selected and
             // unselected strings.
             auto r = Control(5, QStringLiteral("vip"), QStringLiteral("贵宾"));
             SetDesignI(*r, 4, 5);
             SetDesignI(*r, 5, 1);
             SetDesignI(*r, 6, 2);
             SetDesignS(*r, 2, QStringLiteral("是"));
             SetDesignS(*r, 3, QStringLiteral("否"));
             SetDesignS(*r, 4, QStringLiteral("m"));
             return r;
         },
         S("<span style='position:absolute;left:10px;top:20px;z-index:auto;FONT-SIZE:12px;FONT-FAMILY:宋体;"
           "FONT-COLOR:#000000;width:100px;height:30px' tabindex='5'><input id='vip' type='checkbox'  "
           "Checked='checked'  SelStr='是' NoSelStr='否' MessageQueue='m' ShowType='2' CtrlID='5' "
           "class='checkbox'/><label for='vip'>贵宾</label></span>")},
        {"fixed drop-down list whose default is its second entry",
         [] {
             // S3 "@1" picks the default by its index, so the value is 零售, the second entry. The
             // empty field between ";;" gets no row, so five fields give four DropDownItem rows
             // and a list height of 4×20 = 80. I5=1 writes readonly.
             auto r = Control(6, QStringLiteral("kind"));
             SetDesignS(*r, 1, QStringLiteral("批发;零售;;代销;团购"));
             SetDesignS(*r, 2, QStringLiteral("m"));
             SetDesignS(*r, 3, QStringLiteral("@1"));
             SetDesignI(*r, 4, 6);
             SetDesignI(*r, 5, 1);
             SetDesignE(*r, 0, 1);
             return r;
         },
         S("<input type='text' id='kind' AllowNull='1' DataCommand='批发;零售;;代销;团购' MessageQueue='m' CtrlID='6' "
           "style='width:95px;position:absolute;left:10px;top:20px;z-index:auto;' tabindex='6'  readonly='readonly'  "
           "class='DropDown' value='零售'/><div ID='kind_01' style='left:10px;top:40px;width:100px;height:80px;' "
           "class='DropItem'><table class='check'><tr class='DropDownItem'><td border='0' nowrap>批发</td></tr>"
           "<tr class='DropDownItem'><td border='0' nowrap>零售</td></tr><tr class='DropDownItem'><td border='0' "
           "nowrap>代销</td></tr><tr class='DropDownItem'><td border='0' nowrap>团购</td></tr></table></div>")},
        {"date and time",
         [] {
             // E0 becomes StartNull and S1 is written plainly as MessageQueue. I5=1 selects
             // DateFormat='1' together with the seconds-precise Format.
             auto r = Control(7, QStringLiteral("day"));
             SetDesignS(*r, 1, QStringLiteral("m"));
             SetDesignE(*r, 0, 1);
             SetDesignI(*r, 4, 7);
             SetDesignI(*r, 5, 1);
             return r;
         },
         S("<input type='text' id='day' CtrlID='7' MessageQueue='m' StartNull='1' tabindex='7' DateFormat='1' "
           "style='position:absolute;z-index:auto;left:10px;top:20px;width:95px' readonly='readonly' "
           "Format='yyyy-MM-dd HH:mm:ss' class='Wdate' onchange=\"CalMessage('day')\"/>")},
        {"grid with two actions",
         [] {
             // The caption is the grid's query and goes Base64 into SQLText. I4 becomes
             // PageRecordCount and I7 becomes GridType. E0 to E5 alternate 1,0,1,0,1,0, which
             // shows their order as ROnly, NoAdd, NoDelete, LevelRelationDealWith, IsLevel,
             // IsUniteSave.
             auto r = Control(8, QStringLiteral("g"), QStringLiteral("select 1"), {10, 20, 400, 200});
             SetDesignI(*r, 4, 20);
             SetDesignI(*r, 7, 1);
             for (int n = 0; n < 6; ++n)
                 SetDesignE(*r, n, n % 2 == 0 ? 1 : 0);
             SetDesignS(*r, 2, QStringLiteral("订单"));
             SetDesignS(*r, 3, QStringLiteral("ID"));
             // S31's action list is written twice: whole, in Base64, as FixColOprateString, and
             // parsed, one link per ITEM. IMAGENUM 1 gets the delete image. IMAGENUM 12 gets no
             // src, and tags an ITEM lacks become empty attributes.
             SetDesignS(*r, 31, QStringLiteral("<Contents><ITEM><IMAGENUM>1</IMAGENUM><IMAGETIP>删除</IMAGETIP>"
                                               "<SQL>delete</SQL><SUCCESSTIP>好</SUCCESSTIP><FAILEDTIP>坏</FAILEDTIP>"
                                               "<VERIFY>v</VERIFY><MESSAGE>m</MESSAGE></ITEM><ITEM><IMAGENUM>12"
                                               "</IMAGENUM><IMAGETIP>t</IMAGETIP></ITEM></Contents>"));
             SetDesignS(*r, 32, QStringLiteral("m"));
             return r;
         },
         S("<div style='position:absolute;z-index:auto;left:10px;top:20px;width:400px;height:200px;' "
           "class='GridTable' id='g' CtrlID='8' PageRecordCount='20' GridType='1' ROnly='1' NoAdd='0' NoDelete='1' "
           "LevelRelationDealWith='0' IsLevel='1' IsUniteSave='0' SQLText='c2VsZWN0IDEAAA==' DataList='订单' "
           "DataKeyField='ID' AutoField='' AutoFieldRegulation='' SumField='' AvgField='' RelationRegulation='' "
           "DataShowDlgName='' ParWndID='' RecordCountName='' RecordPageName='' CurPageName='' MastDataName='' "
           "CompareField='' TitleField='' CompareRegulation='' SqlVerify='' BeforeDelTip='' AfterDelSuccessTip='' "
           "AfterDelLossTip='' AfterAddSuccessTip='' AfterAddLostTip='' AfterEditSuccessTip='' AfterEditLostTip='' "
           "ShowFormat='' AddDlgName='' DataLookDlgName='' FixColOprateString='PENvbnRlbnRzPjxJVEVNPjxJTUFHRU5VTT4x"
           "PC9JTUFHRU5VTT48SU1BR0VUSVA+yb6z/TwvSU1BR0VUSVA+PFNRTD5kZWxldGU8L1NRTD48U1VDQ0VTU1RJUD66wzwvU1VDQ0VTU1RJ"
           "UD48RkFJTEVEVElQPru1PC9GQUlMRURUSVA+PFZFUklGWT52PC9WRVJJRlk+PE1FU1NBR0U+bTwvTUVTU0FHRT48L0lURU0+PElURU0+"
           "PElNQUdFTlVNPjEyPC9JTUFHRU5VTT48SU1BR0VUSVA+dDwvSU1BR0VUSVA+PC9JVEVNPjwvQ29udGVudHM+AAA=' "
           "MessageQueue='bQAA' Init='1' HasPage='1' RecordCnt='1' PageIndex='1' PageCnt='1' FilterCondition='' "
           "Sort='' SortField='' SortType='' HasNoInit='0' NSQLText=''>"
           "<a href='#' style='outline: none;' hidefocus='true'><img class='GridOprate' border='0' "
           "src='TemporaryPath/Image/delete_18.gif' title='删除' DataSQL='ZGVsZXRlAAA=' AfterSuccessTip='好' "
           "AfterLoseTip='坏' BeforeVerify='dgAA' MessageQueue='bQAA'></img></a>"
           "<a href='#' style='outline: none;' hidefocus='true'><img class='GridOprate' border='0' title='t' "
           "DataSQL='' AfterSuccessTip='' AfterLoseTip='' BeforeVerify='' MessageQueue=''></img></a>"
           "<table width='100%' height='100%'><tr><td width='100%' height='100%' align='center' valign='middle'>"
           "<img ID='Donwloading' src='TemporaryPath/Image/workflow/loading.gif'></td></tr></table></div>")},
        {"picture",
         [] {
             // E1 is the slot written as DataFrom.
             auto r = Control(9, QStringLiteral("pic"));
             SetDesignE(*r, 1, 1);
             return r;
         },
         S("<image style='left:10px;top:20px;width:100px;height:30px;' src='' NewData='' DataFrom='1' ID='pic' "
           "CtrlID='9'  class='PicCtrl' FileName=''></image>")},
        {"file attachment",
         [] { return Control(10, QStringLiteral("file")); },
         S("<span style='line-height:30px;left:10px;top:20px;width:100px;height:30px;FONT-SIZE:12px;"
           "FONT-FAMILY:宋体;FONT-COLOR:#000000;' id='file' OleDataField='file' CtrlID='10' ImageUrl='' NewData='' "
           "class='OleCtrl'></span>")},
        {"button without icon",
         [] { return Button(QByteArray(), 0); },
         S(kButtonStart) + S("  class='WButton'><table class=wf_userformtable_noborder style='width:100px;"
                             "height:30px'><tr><td class=wf_toolbutton>确定</td></tr></table></a>")},
        {"button with its icon left",
         [] { return Button("ABC", 0); },
         S(kButtonStart) + S(" class='WButton'><table class=wf_userformtable_noborder style='width:100px;"
                             "height:30px'><tr>") + S(kIconCell) + S("<td class=wf_toolbutton>确定</td></tr></table></a>")},
        {"button with its icon on top",
         [] { return Button("ABC", 1); },
         S(kButtonStart) + S("  class='WButton'><table class=wf_userformtable_noborder style='width:100px;"
                             "height:30px'><tr>") + S(kIconCell) +
             S("</tr><tr><td class=wf_toolbutton>确定</td></tr></table></a>")},
        {"button with its icon right",
         [] { return Button("ABC", 2); },
         S(kButtonStart) + S("  class='WButton'><table class=wf_userformtable_noborder style='width:100px;"
                             "height:30px'><tr><td class=wf_toolbutton>确定</td>") + S(kIconCell) + S("</tr></table></a>")},
        {"tab control of two pages",
         [] {
             // The pages are kind 14 children, and their names become the tab labels tabs0 and
             // tabs1. Only the first page is marked Selected; the others are display:none. Each
             // page's area starts 24 pixels down with height 200−24 = 176, and a page's own
             // controls are written inside its HackBox. The page's caption "tip" is not written.
             auto r = Control(13, QStringLiteral("tabs"), QString(), {10, 20, 300, 200});
             CDlgFile &first = AddControl(*r, 14, {}, QStringLiteral("基本"), QStringLiteral("tip"));
             AddControl(first, 4, {1, 2, 3, 4}, QStringLiteral("note"));
             AddControl(*r, 14, {}, QStringLiteral("更多"));
             return r;
         },
         S("<div id='tabs' CtrlID='13' style='z-index:auto;padding:0px;position:absolute;left:10px;top:20px;"
           "width:300px;height:200px;border:1;'><div style='position:absolute;left:0px;top:0px;width:100%;"
           "height:24px;overflow:auto'><ul class='TabBarLevel'><li  class='Selected' ID='tabs0' CtrlID='14'>"
           "<a href='#' II='0' IDPar='' ItemCnt='2' class='TabItem'>基本</a></li><li  ID='tabs1' CtrlID='14'>"
           "<a href='#' II='1' IDPar='' ItemCnt='2' class='TabItem'>更多</a></li></ul></div><div class='HackBox' "
           "id='TabItem0' style='position:absolute;left:0px;top:24px;z-index:auto;height:176px;'><textarea "
           "rows='2' cols='20'  style='position:absolute;left:1px;top:2px;z-index:auto;width:3px;height:4px;' "
           "AllowNull='0' tabindex='0' ID='note' CtrlID='4'></textarea></div><div class='HackBox' id='TabItem1' "
           "style='display:none;z-index:auto;position:absolute;left:0px;top:24px;height:176px;'></div></div>")},
        {"chart",
         [] {
             // I4 to I10 get 1 to 7, so ChartType to ChartGetData read 1 to 7 in slot order. Of S1
             // to S7, only S7, the query, is Base64-encoded.
             auto r = Control(15, QStringLiteral("ch"));
             for (int n = 4; n <= 10; ++n)
                 SetDesignI(*r, n, n - 3);
             const char *texts[] = {"g", "s", "d", "标题", "X", "Y", "select 1"};
             for (int n = 1; n <= 7; ++n)
                 SetDesignS(*r, n, QString::fromUtf8(texts[n - 1]));
             return r;
         },
         S("<div id='ch' CtrlID='15' ChartType='1' DataGetType='2' ShowType='3' XAngle='4' Coordinate='5' "
           "PageRecordCnt='6' ChartGetData='7' MastGrid='g' SignField='s' DataGetField='d' ChartCaption='标题' "
           "XCaption='X' YCaption='Y' DataSQL='c2VsZWN0IDEAAA==' style='position:absolute;left:10px;top:20px;"
           "width:100px;height:30px;' class='GridTable'></div>")},
        {"check list",
         [] { return Control(20, QStringLiteral("cl"), QStringLiteral("甲;乙")); },
         S("<div id='cl' CtrlID='20' DataCommand='甲;乙' style='position:absolute;left:10px;top:20px;width:100px;"
           "height:30px;OVERFLOW:auto;z-index:auto;'><table class='check'><tr><td nowrap><input id='clCheckBox0' "
           "type='checkbox' Caption='甲'/><label for='clCheckBox0'  class='checklabel'>甲</label></td></tr><tr><td "
           "nowrap><input id='clCheckBox1' type='checkbox' Caption='乙'/><label for='clCheckBox1'  "
           "class='checklabel'>乙</label></td></tr></table></div>")},
        {"tree",
         [] {
             // S3 is both RootNodeName and the root span's text. S1, S10 and S12 are
             // Base64-encoded; the other slots are written as given.
             auto r = Control(21, QStringLiteral("tr"));
             const char *texts[] = {"select 1", "部门", "全部", "ID", "PID", "名称", "p", "a", "e", "m", "f", "r"};
             for (int n = 1; n <= 12; ++n)
                 SetDesignS(*r, n, QString::fromUtf8(texts[n - 1]));
             return r;
         },
         S("<div class=treeItem noWrap style=\"background-image:url('TemporaryPath/Image/page/bg_2.jpg');"
           "background-repeat:repeat-x;position:absolute;left:10px;top:20px;width:100px;height:30px;OVERFLOW:auto;"
           "z-index:auto\"  ID='tr'  CtrlID='21' DataCommand='c2VsZWN0IDEAAA==' DataListName='部门' "
           "RootNodeName='全部' AutoIDField='ID' ParentIDField='PID' NodeNameField='名称' MessageParameterField='p' "
           "AddDlgName='a' EditDlgName='e' MessageQueue='bQAA' AutoField='f' AutoFieldRegulation='cgAA'><IMG "
           "align=absMiddle src='TemporaryPath/js/Ctrl/css/xtree/Rminus.gif' width=16 height=22><IMG  "
           "align=absMiddle src='TemporaryPath/js/Ctrl/css/xtree/open.png' width=16 height=16><SPAN "
           "class=treeItem-unselect NodePar=''>全部</SPAN></div>")},
    };
    // The case label is streamed on failure, so a mismatch names the kind it came from.
    for (const KindCase &c : cases)
        EXPECT_EQ(Fragment(c.build()), c.expected) << c.kind;

    // Kinds without an element: the panel, tab pages on their own, designer tools,
    // editable lists, forms, maps, icon boards and HTML objects.
    for (int kind : {0, 14, 16, 17, 18, 19, 22, 23, 24, 25, 26})
        EXPECT_EQ(Fragment(Control(kind, QStringLiteral("x"), QStringLiteral("x"))), QString()) << kind;
}

TEST(PanelHtmlExportTest, SizesFollowTheDesign)
{
    // A static text's line height: its height, or the font size when it is more
    // than three lines high.
    for (auto [height, lineHeight] : {std::pair{10, 10}, {36, 36}, {37, 12}, {40, 12}}) {
        // With a 12-pixel font, three lines are 36 pixels. Heights up to 36 keep themselves as the
        // line height, and 37 or more fall back to 12.
        auto r = Control(1, QStringLiteral("lbl"), QString(), {0, 0, 50, height});
        SetDesignFont(*r, QStringLiteral("宋体"), -12, 400, 0);
        EXPECT_TRUE(Fragment(std::move(r)).startsWith(QStringLiteral("<span style='line-height:%1px;").arg(lineHeight)))
            << height;
    }
    // A drop-down's list: 20 pixels an entry below six entries, else 120; an SQL
    // command writes the empty wrapper.
    for (auto [items, height] : {std::pair{"a;b;c;d", 80}, {"a;b;c;d;e", 100}, {"a;b;c;d;e;f", 120}, {"a;b;c;d;e;f;g", 120}}) {
        // The entries arrive through the caption here. Four entries give 80, five give 100, and
        // six or seven are both held at 120.
        auto r = Control(6, QStringLiteral("dd"), QString::fromLatin1(items));
        const QString html = Fragment(std::move(r));
        EXPECT_TRUE(html.contains(QStringLiteral("width:100px;height:%1px;' class='DropItem'>").arg(height))) << items;
        // With no empty entries, the row count is the number of ';' plus one.
        EXPECT_EQ(html.count(QStringLiteral("DropDownItem")), QString::fromLatin1(items).count(u';') + 1);
    }
    // The text is an SQL query rather than an entry list, so only the empty DropItem wrapper is
    // written, with no table of rows.
    const QString sqlList = Fragment(Control(6, QStringLiteral("dd"), QStringLiteral("select 名称 from 类别")));
    EXPECT_TRUE(sqlList.endsWith(QStringLiteral("class='DropItem'></div>"))) << qPrintable(sqlList);
    EXPECT_FALSE(sqlList.contains(QStringLiteral("<table")));
}

TEST(PanelHtmlExportTest, ThePanelDivCarriesItsDataSourceAndTheHostsSlotsWithoutChangingTheDesign)
{
    auto root = PanelDesign(QSize(640, 480), QStringLiteral("订单"), QStringLiteral("订单面板"));
    // S2 is a bare table name, which the export widens to a whole-table query before encoding. S3
    // to S13 map in order to DataList, DataKeyField, ParWndID, AutoField, AutoFieldRegulation,
    // ChildTable, SqlVerify and FieldCalText. S11 is not written, S12 is escaped into
    // InitMsgQueue, and S13 goes into InitCalText.
    SetDesignS(*root, 2, QStringLiteral("订单"));
    SetDesignS(*root, 3, QStringLiteral("订单"));
    SetDesignS(*root, 4, QStringLiteral("ID"));
    for (int n = 5; n <= 10; ++n)
        SetDesignS(*root, n, QStringLiteral("p%1").arg(n));
    SetDesignS(*root, 11, QStringLiteral("未用"));
    SetDesignS(*root, 12, QStringLiteral("<Contents><ITEM/></Contents>"));
    SetDesignS(*root, 13, QStringLiteral("calc"));
    // E0 to E3 alternating 1,0,1,0 show their order as ROnly, NoAdd, NoDelete, IsLevel.
    for (int n = 0; n < 4; ++n)
        SetDesignE(*root, n, n % 2 == 0 ? 1 : 0);
    AddControl(*root, 4, {1, 2, 3, 4}, QStringLiteral("note"));
    // A byte snapshot of the design, compared after the export, proves the widened query is not
    // written back into S2.
    const QByteArray before = ObjectToBytes(root.get());

    // Preset so the test can see it overwritten with the panel's name when there is a query, and
    // left alone when S2 is empty.
    QString initCtrl = QStringLiteral("上次");
    const QString html = ExportPanelHtml(root.get(), &initCtrl);
    // A bare table name is the whole table, in Base64 of its code page bytes.
    EXPECT_EQ(html,
              QStringLiteral("<div ID='订单面板' style='position:absolute;left:0px;top:0px;width:640px;height:480px;"
                             "z-index:auto' ROnly='1' NoAdd='0' NoDelete='1' IsLevel='0' CtrlID='0' "
                             "SQLText='c2VsZWN0ICogZnJvbSC2qbWlAAA=' DataList='订单' DataKeyField='ID' ParWndID='p5' "
                             "AutoField='p6' AutoFieldRegulation='p7' ChildTable='p8' SqlVerify='p9' "
                             "FieldCalText='p10' InitMsgQueue='&lt;Contents&gt;&lt;ITEM/&gt;&lt;/Contents&gt;' "
                             "InitCalText='calc' AutoKeyVal=''><textarea rows='2' cols='20'  style='position:absolute;"
                             "left:1px;top:2px;z-index:auto;width:3px;height:4px;' AllowNull='0' tabindex='0' "
                             "ID='note' CtrlID='4'></textarea></div>"));
    EXPECT_EQ(initCtrl, QStringLiteral("订单面板"));
    EXPECT_EQ(ObjectToBytes(root.get()), before);

    // A full command stays as it is; without one the initial control is left alone.
    SetDesignS(*root, 2, QStringLiteral("select 1"));
    // A null initial-control pointer is accepted; only the markup is returned.
    EXPECT_TRUE(ExportPanelHtml(root.get(), nullptr).contains(QStringLiteral("SQLText='c2VsZWN0IDEAAA=='")));
    SetDesignS(*root, 2, QString());
    initCtrl = QStringLiteral("上次");
    EXPECT_TRUE(ExportPanelHtml(root.get(), &initCtrl).contains(QStringLiteral(" SQLText='' ")));
    EXPECT_EQ(initCtrl, QStringLiteral("上次"));
    // A null root yields an empty string and leaves the initial control untouched.
    EXPECT_EQ(ExportPanelHtml(nullptr, &initCtrl), QString());
}

// The root's query is its S1 when the root is a grid, and a bare table name there
// is the whole table too; a grid root's table (S2) is no query.
TEST(PanelHtmlExportTest, AGridRootsQueryIsItsFirstString)
{
    // The caption 订单 produces the same SQLText as the panel's bare 订单 above. The S2 table 订单明细 is
    // not what gets queried.
    auto root = ControlDesign(CONTROL_GRID, QRect(0, 0, 300, 200), QStringLiteral("明细"), QStringLiteral("订单"));
    SetDesignS(*root, 2, QStringLiteral("订单明细"));
    QString initCtrl;
    const QString html = ExportPanelHtml(root.get(), &initCtrl);
    EXPECT_TRUE(html.contains(QStringLiteral(" SQLText='c2VsZWN0ICogZnJvbSC2qbWlAAA=' "))) << qPrintable(html);
    EXPECT_EQ(initCtrl, QStringLiteral("明细"));
    // Setting S1 to a full command replaces the widened query with the command as given.
    SetDesignS(*root, 1, QStringLiteral("select 1"));
    EXPECT_TRUE(ExportPanelHtml(root.get(), nullptr).contains(QStringLiteral(" SQLText='c2VsZWN0IDEAAA==' ")));
}

// Every entry of a check list's item text is a box numbered by its place, empty
// entries and the one after a last ";" included.
TEST(PanelHtmlExportTest, CheckListBoxesAreNumberedByTheirPlaceInTheList)
{
    // Collects "id=Caption" for each box. 11 is the length of "<input id='" and 9 the length of
    // "Caption='", so each mid() starts right after its quote.
    const auto ids = [](const QString &items) {
        auto r = Control(20, QStringLiteral("cl"));
        SetDesignS(*r, 1, items);
        const QString html = Fragment(std::move(r));
        QStringList found;
        for (qsizetype at = html.indexOf(QStringLiteral("<input id='")); at >= 0;
             at = html.indexOf(QStringLiteral("<input id='"), at + 1)) {
            const qsizetype start = at + 11;
            const qsizetype caption = html.indexOf(QStringLiteral("Caption='"), start) + 9;
            found << html.mid(start, html.indexOf(u'\'', start) - start) + u'=' +
                         html.mid(caption, html.indexOf(u'\'', caption) - caption);
        }
        return found;
    };
    // The empty middle entry still takes index 1, so b is box 2.
    EXPECT_EQ(ids(QStringLiteral("a;;b")), (QStringList{"clCheckBox0=a", "clCheckBox1=", "clCheckBox2=b"}));
    // A trailing ';' adds a third box with an empty caption.
    EXPECT_EQ(ids(QStringLiteral("a;b;")), (QStringList{"clCheckBox0=a", "clCheckBox1=b", "clCheckBox2="}));
    EXPECT_EQ(ids(QStringLiteral("甲")), QStringList{"clCheckBox0=甲"});
    // An empty item text writes no boxes at all.
    EXPECT_TRUE(ids(QString()).isEmpty());
}

TEST(PanelHtmlExportTest, NamesAndCaptionsCannotBreakTheMarkup)
{
    auto root = PanelDesign(QSize(300, 200), QStringLiteral("x"), QStringLiteral("p'1"));
    // Both quote kinds in a name and all markup characters in a caption come out as entities.
    AddControl(*root, 1, {0, 0, 50, 20}, QStringLiteral("a'b\"c"), QStringLiteral("<x&y>'"));
    // A date's name sits in a script string inside a double-quoted attribute. Its backslash is
    // doubled for the script and its quote is backslash-escaped and then turned into &apos; for
    // the attribute.
    AddControl(*root, 7, {0, 30, 50, 20}, QStringLiteral("d'1\\"));
    AddControl(*root, 11, {0, 60, 50, 20}, QStringLiteral("r"), QStringLiteral("x' onclick='y"));
    const QString html = ExportPanelHtml(root.get(), nullptr);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<div ID='p&apos;1' ")));
    EXPECT_TRUE(html.contains(QStringLiteral(" ID='a&apos;b&quot;c' DataSQL='' MessageQueue='' CtrlID='1'>"
                                             "&lt;x&amp;y&gt;&apos;</span>")));
    // The date's name stands in a script string inside the attribute.
    EXPECT_TRUE(html.contains(QStringLiteral("onchange=\"CalMessage('d\\&apos;1\\\\')\"")));
    // A radio placed on the panel takes the panel's name as its group name, escaped like the div's
    // ID.
    EXPECT_TRUE(html.contains(QStringLiteral("name='p&apos;1'")));
    EXPECT_TRUE(html.contains(QStringLiteral("value='x&apos; onclick=&apos;y'")));
    EXPECT_FALSE(html.contains(QStringLiteral("onclick='")));
}

// Texts that travel in Base64 are code page 936 bytes, as the page reads them:
// one with a character that code page lacks (the panel's query, a control's
// query) refuses the whole panel, naming the character, never a "?" for it.
TEST(PanelHtmlExportTest, ABase64TextBeyondCodePage936RefusesThePanel)
{
    // Registering the engine is what lets RenderDesignHtml below reach the same export.
    RegisterPanelEngine();
    const struct {
        const char *label;
        QString panelSql;
        QString staticSql;
        QString named;
    } cases[] = {
        {"panel", QStringLiteral("select * from t where a='Größe'"), QString(), QStringLiteral("\"ö\"(U+00F6)")},
        {"control", QStringLiteral("select 1"), QStringLiteral("select '한'"), QStringLiteral("\"한\"(U+D55C)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto root = PanelDesign(QSize(300, 200), QStringLiteral("x"), QStringLiteral("面板"));
        SetDesignS(*root, 2, c.panelSql);
        SetDesignS(AddControl(*root, 1, {0, 0, 50, 20}, QStringLiteral("s"), QStringLiteral("标题")), 2, c.staticSql);
        QString initCtrl = QStringLiteral("上次");
        QString refusal;
        // A refused panel yields no markup at all, and the refusal text names the offending
        // character with its code point.
        EXPECT_EQ(ExportPanelHtml(root.get(), &initCtrl, &refusal), QString());
        EXPECT_TRUE(refusal.contains(c.named)) << qPrintable(refusal);
        QString converted;
        refusal.clear();
        // The design conversion, fed the same design as Base64, refuses in the same way and
        // reports the same character.
        EXPECT_EQ(RenderDesignHtml(ObjectToBase64(root.get()), &converted, &refusal), QString());
        EXPECT_TRUE(refusal.contains(c.named)) << qPrintable(refusal);
    }
    // A text code page 936 holds is written as before.
    auto root = PanelDesign(QSize(300, 200), QStringLiteral("x"), QStringLiteral("面板"));
    // A plain ASCII query checks that the refusal path stays silent when every character can be
    // encoded.
    SetDesignS(*root, 2, QStringLiteral("select 1"));
    QString refusal;
    EXPECT_TRUE(ExportPanelHtml(root.get(), nullptr, &refusal).contains(QStringLiteral("SQLText='c2VsZWN0IDEAAA=='")));
    EXPECT_EQ(refusal, QString());
}

TEST(PanelHtmlExportTest, TheEngineIsTheExportTheDesignConversionRuns)
{
    // Registration must come before HasPanelHtmlExporter is asserted and the conversion is run.
    RegisterPanelEngine();
    auto root = CustomerPanel();
    QString direct, converted;
    const QString expected = ExportPanelHtml(root.get(), &direct);
    ASSERT_TRUE(HasPanelHtmlExporter());
    // The conversion must give the export's exact markup and the same initial control, so the two
    // paths cannot drift apart.
    EXPECT_EQ(RenderDesignHtml(ObjectToBase64(root.get()), &converted), expected);
    EXPECT_EQ(converted, direct);
    EXPECT_EQ(direct, QStringLiteral("客户面板"));
    // Every control of the customer panel has its element.
    EXPECT_EQ(expected.count(QStringLiteral(" CtrlID='")), 1 + CustomerPanelKinds().size());
}

} // namespace
} // namespace vesk::test
