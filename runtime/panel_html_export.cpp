/*
 * Turns a panel design tree into one HTML fragment that holds the panel and all its controls.
 * ExportPanelHtml writes the root div from the panel's own fields, and ExportControlsHtml then
 * walks the child records, choosing one writer per ControlKind; every writer appends to the same
 * output string. Group boxes and tab controls call ExportControlsHtml again for their own
 * children. Texts become attributes either XML-escaped through A or Base64-encoded through B. B
 * reports the first code page 936 refusal through a thread-local pointer that ExportPanelHtml sets
 * for the length of its run. A refusal turns the whole result into an empty string.
 */
#include "runtime/panel_html_export.h"

#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/base64.h"
#include "core/number_text.h"
#include "core/param_substitution.h"
#include "core/xml_doc.h"
#include "core/xml_escape.h"
#include "platform/codepage.h"
#include "shell/design_html.h"

#include <QStringList>

#include <cstdlib>

namespace {

// One value of a pattern: a number for "%d", a finished text for "%s".
struct Arg {
    // Both constructors are implicit, so brace lists can mix ints and texts, as in {r.Left, A(S(r,
    // 0))}.
    Arg(int n) : text(QString::number(n)) {}
    Arg(QString finished) : text(std::move(finished)) {}
    QString text;
};

// Appends the pattern with its "%d" and "%s" filled in order; any other "%" is
// written as it stands ("100%"). Texts must be escaped or encoded by the caller.
void Put(QString &out, QStringView pattern, const QList<Arg> &args)
{
    // Arguments are used strictly in order, and the letter is not checked against the type, so
    // "%d" takes a text as readily as a number. Once the list runs out, later "%d" and "%s" are
    // copied literally; extra arguments are ignored. For example, "x%dy%s" with {5} gives "x5y%s".
    auto next = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && (pattern[i + 1] == u'd' || pattern[i + 1] == u's')
            && next != args.end()) {
            out += next->text;
            ++next;
            // Skips the 'd' or 's' so that the placeholder letter is not copied after the value.
            ++i;
        } else {
            out += c;
        }
    }
}

// The literal goes into the output unescaped, so only fixed markup such as a class or flag
// attribute passes through here.
QString L(const char16_t *literal)
{
    return QString::fromUtf16(literal);
}

// A text as an attribute value (quotes too) or as element content.
QString A(QStringView text)
{
    QString out;
    XmlAppendEscaped(out, text, true);
    return out;
}

// Why the panel being exported cannot be written: the first Base64 text with a
// character code page 936 lacks. Set only while ExportPanelHtml runs.
thread_local QString *exportRefusal = nullptr;

// A text that holds SQL, a rule, a message list or XML.
QString B(const QString &text)
{
    // Only the first refusal is kept: once the reason is non-empty, later texts are not checked.
    // Outside ExportPanelHtml the pointer is null and no check happens at all.
    if (exportRefusal && exportRefusal->isEmpty())
        *exportRefusal = platform::codePage936Refusal(text);
    // The text is encoded even when refused, so writing carries on; ExportPanelHtml discards the
    // result at the end.
    return TextToBase64(text);
}

// I, E and S pass slot number n to DesignI, DesignE and DesignS. Every writer below reads its
// control's settings by these slot numbers.
int I(const CDlgFile &r, int n)
{
    return DesignI(r, n);
}
int E(const CDlgFile &r, int n)
{
    return DesignE(r, n);
}
const QString &S(const CDlgFile &r, int n)
{
    return DesignS(r, n);
}

int Scaled(int length, double factor)
{
    // Truncates toward zero: a width of 150 at 0.95 gives 142.5, written as 142.
    return int(double(length) * factor);
}

int FontSize(const CDlgFile &r)
{
    // The sign of lfHeight is dropped, so -12 and 12 both give a 12px font.
    return std::abs(r.Font.LogFont.lfHeight);
}

QString FontFamily(const CDlgFile &r)
{
    const QString face = r.Font.FaceName();
    // Only the exact face name "Times New Roman" is replaced; every other face is kept, escaped
    // for the attribute.
    return A(face == QLatin1String("Times New Roman") ? QStringLiteral("宋体") : face);
}

// A text's line height: its height, or the font size when it is more than three
// lines high.
int LineHeight(const CDlgFile &r)
{
    // With a 12px font, a height of 20 stays 20 (not above 36), while a height of 60 becomes 12.
    return r.Height > 3 * FontSize(r) ? FontSize(r) : r.Height;
}

QString FontColor(const CDlgFile &r)
{
    return ColorToHtml(r.Font.TextColor);
}

// Entries of an item text separated by ";", empty ones dropped.
QStringList Entries(const QString &text)
{
    // "a;;b;" gives {"a", "b"}. CheckList splits differently, keeping empty entries.
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// I5 picks the bordered class. S0 is the id, S2 is the Base64 query, S4 is the message queue and
// S1 is the escaped caption.
void StaticText(const CDlgFile &r, QString &out)
{
    // The face goes into the style as a font family: a quote after "face="
    // would end the style before it.
    Put(out,
        u"<span style='line-height:%dpx;left:%dpx;top:%dpx;width:%dpx;height:%dpx;font-size:%dpx;color:%s;"
        u"font-family:%s' %s ID='%s' DataSQL='%s' MessageQueue='%s' CtrlID='1'>%s</span>",
        {LineHeight(r), r.Left, r.Top, r.Width, r.Height, FontSize(r), FontColor(r), FontFamily(r),
         L(I(r, 5) ? u" class='youborder' " : u" class='noborder' "), A(S(r, 0)), B(S(r, 2)),
         A(S(r, 4)), A(S(r, 1))});
}

void GroupBox(const CDlgFile &r, QString &out)
{
    Put(out,
        u"<FieldSet ID='%s' CtrlID='2' style='position:absolute;z-index:-1;FONT-SIZE:%dpx;FONT-FAMILY:%s;"
        u"FONT-COLOR:%s;left:%dpx;top:%dpx;width:%dpx;height:%dpx' ValType='%d' Value=''><legend>%s</legend>",
        {A(S(r, 0)), FontSize(r), FontFamily(r), FontColor(r), r.Left, r.Top, Scaled(r.Width, 0.933),
         Scaled(r.Height, 0.885), I(r, 4), A(S(r, 1))});
    // Children are written inside the fieldset before it closes. The box's name is passed as the
    // group name, so radio buttons inside it share one name attribute.
    ExportControlsHtml(r.Children, S(r, 0), out);
    out += u"</FieldSet>";
}

void Edit(const CDlgFile &r, QString &out)
{
    static const char16_t *const modes[] = {u"type='text'", u"type='text' disabled='disabled'",
                                            u"type='text' readonly='readonly'", u"type='password'"};
    // Any mode outside 0..3 falls back to a plain text input. For example, 7 writes type='text'.
    const int mode = I(r, 6);
    Put(out,
        u"<input %s style='left:%dpx;top:%dpx;width:%dpx;height:%dpx;' tabindex='%d' AcceptDataType='%d' "
        u"ExeEngine='%d' TipCondition='%d' AfterTip='%d' RecordOnlyShift='%d' AllowNull='%d' ID='%s' value='%s' "
        u"TipContents='%s' VerifyRegulation='%s' MessageQueue='%s' AssistSql='%s' ShowField='%s' ShiftField='%s' "
        u"FieldTypeXml='%s' CtrlID='3' class='edit'></input>",
        {L(mode >= 0 && mode <= 3 ? modes[mode] : modes[0]), r.Left, r.Top, Scaled(r.Width, 0.95),
         Scaled(r.Height, 0.8461), I(r, 4), I(r, 5), I(r, 7), I(r, 8), I(r, 9), E(r, 0), E(r, 1), A(S(r, 0)),
         A(S(r, 1)), A(S(r, 2)), B(S(r, 3)), B(S(r, 4)), B(S(r, 5)), B(S(r, 6)), B(S(r, 7)), B(S(r, 8))});
}

void RichEdit(const CDlgFile &r, QString &out)
{
    Put(out,
        u"<textarea rows='2' cols='20'  style='position:absolute;left:%dpx;top:%dpx;z-index:auto;width:%dpx;"
        u"height:%dpx;' AllowNull='%d' tabindex='%d' ID='%s' CtrlID='4'></textarea>",
        {r.Left, r.Top, r.Width, r.Height, E(r, 0), I(r, 4), A(S(r, 0))});
}

void CheckBox(const CDlgFile &r, QString &out)
{
    // The label's for= repeats the checkbox id, tying the caption to the box.
    Put(out,
        u"<span style='position:absolute;left:%dpx;top:%dpx;z-index:auto;FONT-SIZE:%dpx;FONT-FAMILY:%s;"
        u"FONT-COLOR:%s;width:%dpx;height:%dpx' tabindex='%d'><input id='%s' type='checkbox' %s SelStr='%s' "
        u"NoSelStr='%s' MessageQueue='%s' ShowType='%d' CtrlID='5' class='checkbox'/><label for='%s'>%s</label>"
        u"</span>",
        {r.Left, r.Top, FontSize(r), FontFamily(r), FontColor(r), r.Width, r.Height, I(r, 4), A(S(r, 0)),
         L(I(r, 5) ? u" Checked='checked' " : u""), A(S(r, 2)), A(S(r, 3)), A(S(r, 4)), I(r, 6),
         A(S(r, 0)), A(S(r, 1))});
}

// The item list of a drop-down: a fixed list (an item text without a blank) as a
// table of its entries; an SQL command only as the empty wrapper.
void DropDownItems(const CDlgFile &r, const QStringList &entries, bool fixed, QString &out)
{
    // Gives 20 pixels per entry up to five entries and a fixed 120 from six on: 3 entries give 60.
    // An SQL list has no entries, so its wrapper is 0 pixels high.
    const int height = entries.size() < 6 ? 20 * int(entries.size()) : 120;
    out += u"<div ID='";
    // The wrapper's id is the control name plus "_01", which joins the list to its input.
    out += A(S(r, 0) + QStringLiteral("_01"));
    Put(out, u"' style='left:%dpx;top:%dpx;width:%dpx;height:%dpx;' class='DropItem'>",
        {r.Left, r.Top + 20, r.Width, height});
    if (fixed) {
        out += u"<table class='check'>";
        for (const QString &entry : entries)
            Put(out, u"<tr class='DropDownItem'><td border='0' nowrap>%s</td></tr>", {A(entry)});
        out += u"</table>";
    }
    out += u"</div>";
}

void DropDown(const CDlgFile &r, QString &out)
{
    const QString &items = S(r, 1);
    // Any blank marks the item text as an SQL command, not a fixed list. The command is written as
    // DataCommand, and no entries are produced from it.
    const bool fixed = !items.contains(QLatin1Char(' '));
    const QStringList entries = fixed ? Entries(items) : QStringList();
    // "@n" as the default value picks entry n of a fixed list.
    QString value = S(r, 3);
    if (value.startsWith(QLatin1Char('@'))) {
        bool ok = false;
        const int index = value.mid(1).toInt(&ok);
        // With items "a;b;c", "@1" gives "b". "@9", "@x" and any "@n" on an SQL list give an empty
        // value. A value that does not start with '@' is kept as it is.
        value = ok && index >= 0 && index < entries.size() ? entries[index] : QString();
    }
    Put(out,
        u"<input type='text' id='%s' AllowNull='%d' DataCommand='%s' MessageQueue='%s' CtrlID='6' "
        u"style='width:%dpx;position:absolute;left:%dpx;top:%dpx;z-index:auto;' tabindex='%d' %s class='DropDown' "
        u"value='%s'/>",
        {A(S(r, 0)), E(r, 0), A(items), A(S(r, 2)), Scaled(r.Width, 0.95), r.Left, r.Top, I(r, 4),
         L(I(r, 5) ? u" readonly='readonly' " : u""), A(value)});
    DropDownItems(r, entries, fixed, out);
}

void DateTime(const CDlgFile &r, QString &out)
{
    const int format = I(r, 5);
    // Format 1 gives date and time, format 2 gives time only, and any other value gives the date
    // only. The number itself is also written as DateFormat.
    const QString pattern = format == 1 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                            : format == 2 ? QStringLiteral("HH:mm:ss")
                                          : QStringLiteral("yyyy-MM-dd");
    // The name stands in a script string inside a double-quoted attribute.
    Put(out,
        u"<input type='text' id='%s' CtrlID='7' MessageQueue='%s' StartNull='%d' tabindex='%d' DateFormat='%d' "
        u"style='position:absolute;z-index:auto;left:%dpx;top:%dpx;width:%dpx' readonly='readonly' Format='%s' "
        u"class='Wdate' onchange=\"CalMessage('%s')\"/>",
        {A(S(r, 0)), A(S(r, 1)), E(r, 0), I(r, 4), format, r.Left, r.Top, Scaled(r.Width, 0.95), pattern,
         A(ScriptEscaped(S(r, 0)))});
}

// The action links of a grid, one per "ITEM" of its action document.
void GridActions(const QString &document, QString &out)
{
    static const char16_t *const images[] = {
        u" src='TemporaryPath/Image/new2.gif'",     u" src='TemporaryPath/Image/delete_18.gif'",
        u" src='TemporaryPath/Image/2.gif'",        u" src='TemporaryPath/Image/pass_1.gif'",
        u" src='TemporaryPath/Image/r_icon.gif'",   u" src='TemporaryPath/Image/ico_dian.gif'",
        u" src='TemporaryPath/Image/icon-forums.gif'", u" src='TemporaryPath/Image/priority.gif'",
        u" src='TemporaryPath/Image/attach.gif'"};
    CXmlDoc doc;
    // An empty or unparsable action document yields no links.
    if (document.isEmpty() || !doc.SetDocText(document))
        return;
    const auto child = [&doc](const char *name) {
        // The child position is reset before each lookup, so the seven lookups can come in any
        // order. A missing child gives an empty text.
        doc.ResetChildPos();
        return doc.FindChildElement(QString::fromLatin1(name)) ? doc.GetChildText() : QString();
    };
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        doc.EnterElement();
        bool numbered = false;
        // If IMAGENUM is missing or not a number, numbered stays false and the image has no src.
        const int image = child("IMAGENUM").toInt(&numbered);
        const QString tip = child("IMAGETIP"), sql = child("SQL"), success = child("SUCCESSTIP");
        const QString failed = child("FAILEDTIP"), verify = child("VERIFY"), message = child("MESSAGE");
        doc.LeaveElement();
        out += u"<a href='#' style='outline: none;' hidefocus='true'><img class='GridOprate' border='0'";
        // Only 0..8 pick an image; any other number also leaves the image without a src.
        if (numbered && image >= 0 && image < int(std::size(images)))
            out += images[image];
        Put(out, u" title='%s' DataSQL='%s' AfterSuccessTip='%s' AfterLoseTip='%s' BeforeVerify='%s'"
                 u" MessageQueue='%s'></img></a>",
            {A(tip), B(sql), A(success), A(failed), B(verify), B(message)});
    }
}

void Grid(const CDlgFile &r, QString &out)
{
    // The opening div tag is built over several Put calls and stays open until the ">" that ends
    // the fixed paging attributes.
    Put(out, u"<div style='position:absolute;z-index:auto;left:%dpx;top:%dpx;width:%dpx;height:%dpx;' class='GridTable'",
        {r.Left, r.Top, r.Width, r.Height});
    Put(out,
        u" id='%s' CtrlID='8' PageRecordCount='%d' GridType='%d' ROnly='%d' NoAdd='%d' NoDelete='%d' "
        u"LevelRelationDealWith='%d' IsLevel='%d' IsUniteSave='%d' SQLText='%s' DataList='%s' DataKeyField='%s'",
        {A(S(r, 0)), I(r, 4), I(r, 7), E(r, 0), E(r, 1), E(r, 2), E(r, 3), E(r, 4), E(r, 5), B(S(r, 1)),
         A(S(r, 2)), A(S(r, 3))});
    Put(out,
        u" AutoField='%s' AutoFieldRegulation='%s' SumField='%s' AvgField='%s' RelationRegulation='%s' "
        u"DataShowDlgName='%s' ParWndID='%s' RecordCountName='%s' RecordPageName='%s'",
        {A(S(r, 4)), B(S(r, 5)), A(S(r, 6)), A(S(r, 7)), A(S(r, 8)), A(S(r, 9)), A(S(r, 10)), A(S(r, 11)),
         A(S(r, 12))});
    Put(out,
        u" CurPageName='%s' MastDataName='%s' CompareField='%s' TitleField='%s' CompareRegulation='%s' "
        u"SqlVerify='%s' BeforeDelTip='%s' AfterDelSuccessTip='%s'",
        {A(S(r, 13)), A(S(r, 14)), A(S(r, 15)), A(S(r, 16)), B(S(r, 17)), B(S(r, 18)), A(S(r, 19)),
         A(S(r, 20))});
    Put(out,
        u" AfterDelLossTip='%s' AfterAddSuccessTip='%s' AfterAddLostTip='%s' AfterEditSuccessTip='%s' "
        u"AfterEditLostTip='%s' ShowFormat='%s'",
        {A(S(r, 21)), A(S(r, 22)), A(S(r, 23)), A(S(r, 24)), A(S(r, 25)), B(S(r, 26))});
    Put(out, u" AddDlgName='%s' DataLookDlgName='%s' FixColOprateString='%s' MessageQueue='%s'",
        {A(S(r, 27)), A(S(r, 30)), B(S(r, 31)), B(S(r, 32))});
    // The paging and sorting state always starts from these fixed values, whatever the design
    // holds.
    out += u" Init='1' HasPage='1' RecordCnt='1' PageIndex='1' PageCnt='1' FilterCondition='' Sort='' SortField=''"
           u" SortType='' HasNoInit='0' NSQLText=''>";
    // S31 is the action document: it is written Base64 above as FixColOprateString and parsed here
    // into links.
    GridActions(S(r, 31), out);
    out += u"<table width='100%' height='100%'><tr><td width='100%' height='100%' align='center' valign='middle'>"
           u"<img ID='Donwloading' src='TemporaryPath/Image/workflow/loading.gif'></td></tr></table></div>";
}

void Picture(const CDlgFile &r, QString &out)
{
    Put(out,
        u"<image style='left:%dpx;top:%dpx;width:%dpx;height:%dpx;' src='' NewData='' DataFrom='%d' ID='%s' "
        u"CtrlID='9'  class='PicCtrl' FileName=''></image>",
        {r.Left, r.Top, r.Width, r.Height, E(r, 1), A(S(r, 0))});
}

void Attachment(const CDlgFile &r, QString &out)
{
    // The attachment's data field is the column of its name.
    Put(out,
        u"<span style='line-height:%dpx;left:%dpx;top:%dpx;width:%dpx;height:%dpx;FONT-SIZE:%dpx;FONT-FAMILY:%s;"
        u"FONT-COLOR:%s;' id='%s' OleDataField='%s' CtrlID='10' ImageUrl='' NewData='' class='OleCtrl'></span>",
        {LineHeight(r), r.Left, r.Top, r.Width, r.Height, FontSize(r), FontFamily(r), FontColor(r), A(S(r, 0)),
         A(S(r, 0))});
}

void Radio(const CDlgFile &r, const QString &groupName, QString &out)
{
    // The caption stands beside the button, which takes the first 16 pixels.
    constexpr int button = 16;
    // The name attribute is the parent's name, so all radio buttons under one group box or one tab
    // control form one group.
    Put(out,
        u"<input id='%s' CtrlID='11' type='radio' name='%s' %s MessageQueue='%s' value='%s' "
        u"style='position:absolute;left:%dpx;top:%dpx;height:%dpx;' class='Radio'/><label for='%s' align='left' "
        u"valign='middle' style='position:absolute;left:%dpx;top:%dpx;width:%dpx;height:13px;z-index:auto;"
        u"FONT-SIZE:12px;FONT-FAMILY:宋体;FONT-COLOR:#000000'>%s</label>",
        {A(S(r, 0)), A(groupName), L(I(r, 4) ? u" checked='checked' " : u""), A(S(r, 2)), A(S(r, 1)),
         r.Left, r.Top, r.Height, A(S(r, 0)), r.Left + button, r.Top, qMax(0, r.Width - button), A(S(r, 1))});
}

void Button(const CDlgFile &r, QString &out)
{
    // The twelve values match, in order, the twelve placeholders of both opening patterns below.
    const QList<Arg> head = {A(S(r, 0)), B(S(r, 2)), B(S(r, 4)), A(S(r, 3)), A(S(r, 5)), A(S(r, 6)),
                             B(S(r, 7)), r.Left, r.Top, r.Width, r.Height, A(S(r, 8))};
    const auto start = [&](QStringView pattern) { Put(out, pattern, head); };
    static const char16_t *const common =
        u"<a href='#' hidefocus='true' ID='%s' DataSQL='%s' BeforeVerify='%s' ParWndID='%s' AfterSuccessTip='%s' "
        u"AfterLoseTip='%s' MessageQueue='%s' CtrlID='12' style='left:%dpx;top:%dpx;width:%dpx;height:%dpx' "
        u"title='%s'  class='WButton'>";
    const QString caption = A(S(r, 1));
    // Without icon bytes, the button is its caption alone, whatever I5 holds.
    if (r.Data1.isEmpty()) {
        start(common);
        Put(out, u"<table class=wf_userformtable_noborder style='width:%dpx;height:%dpx'><tr><td class=wf_toolbutton>"
                 u"%s</td></tr></table></a>",
            {r.Width, r.Height, caption});
        return;
    }
    // The icon bytes become a data URL of type image/x-icon.
    const QString icon = BytesToBase64(r.Data1);
    const int position = I(r, 5);
    // Position 2 puts the caption in the first cell and the icon in a second cell to its right.
    if (position == 2) {
        start(common);
        Put(out, u"<table class=wf_userformtable_noborder style='width:%dpx;height:%dpx'><tr><td class=wf_toolbutton>"
                 u"%s</td>",
            {r.Width, r.Height, caption});
        Put(out, u"<td nowrap class=wf_toolbutton><img border='0' src='data:image/x-icon;base64,%s'/></td></tr></table></a>",
            {icon});
        return;
    }
    // Left of the caption (0, and the standard position 3), or above it (1).
    if (position == 1)
        start(common);
    else
        start(u"<a href='#' hidefocus='true' ID='%s' DataSQL='%s' BeforeVerify='%s' ParWndID='%s' "
              u"AfterSuccessTip='%s' AfterLoseTip='%s' MessageQueue='%s' CtrlID='12' "
              u"style='left:%dpx;top:%dpx;width:%dpx;height:%dpx' title='%s' class='WButton'>");
    Put(out, u"<table class=wf_userformtable_noborder style='width:%dpx;height:%dpx'><tr><td nowrap class=wf_toolbutton>"
             u"<img border='0' src='data:image/x-icon;base64,%s'/></td>",
        {r.Width, r.Height, icon});
    // Position 1 puts the caption in a new row under the icon. Every other value, including
    // unknown ones, puts it in a cell to the icon's right.
    Put(out, position == 1 ? u"</tr><tr><td class=wf_toolbutton>%s</td></tr></table></a>"
                           : u"<td class=wf_toolbutton>%s</td></tr></table></a>",
        {caption});
}

void TabControl(const CDlgFile &r, QString &out)
{
    QList<const CDlgFile *> pages;
    // Null children are skipped, so tab numbers count only real pages, with no gaps.
    for (qsizetype i = 0; i < r.Children.GetSize(); ++i)
        if (const CDlgFile *page = r.Child(i))
            pages.append(page);
    const QString name = A(S(r, 0));
    Put(out,
        u"<div id='%s' CtrlID='13' style='z-index:auto;padding:0px;position:absolute;left:%dpx;top:%dpx;width:%dpx;"
        u"height:%dpx;border:1;'>",
        {name, r.Left, r.Top, r.Width, r.Height});
    out += u"<div style='position:absolute;left:0px;top:0px;width:100%;height:24px;overflow:auto'><ul class='TabBarLevel'>";
    const int count = int(pages.size());
    // Tab ids are the control name followed by the index, such as "tabs0" and "tabs1". Only the
    // first tab gets the Selected class, and each tab carries the page count.
    for (int i = 0; i < count; ++i)
        Put(out, u"<li %s ID='%s%d' CtrlID='14'><a href='#' II='%d' IDPar='' ItemCnt='%d' class='TabItem'>%s</a></li>",
            {L(i == 0 ? u" class='Selected'" : u""), name, i, i, count, A(S(*pages[i], 0))});
    out += u"</ul></div>";
    // The page area is the control height less the 24-pixel tab bar: a height of 200 gives 176 for
    // each page.
    const int height = r.Height - 24;
    for (int i = 0; i < count; ++i) {
        QString style;
        Put(style,
            i == 0 ? u"style='position:absolute;left:0px;top:24px;z-index:auto;height:%dpx;'"
                   : u"style='display:none;z-index:auto;position:absolute;left:0px;top:24px;height:%dpx;'",
            {height});
        Put(out, u"<div class='HackBox' id='TabItem%d' %s>", {i, style});
        // The tab control's name, not the page's, is the group name, so radio buttons on all of
        // its pages share one group.
        ExportControlsHtml(pages[i]->Children, S(r, 0), out);
        out += u"</div>";
    }
    out += u"</div>";
}

void Chart(const CDlgFile &r, QString &out)
{
    Put(out,
        u"<div id='%s' CtrlID='15' ChartType='%d' DataGetType='%d' ShowType='%d' XAngle='%d' Coordinate='%d' "
        u"PageRecordCnt='%d' ChartGetData='%d' MastGrid='%s' SignField='%s' DataGetField='%s' ChartCaption='%s' "
        u"XCaption='%s' YCaption='%s' DataSQL='%s' style='position:absolute;left:%dpx;top:%dpx;width:%dpx;"
        u"height:%dpx;' class='GridTable'></div>",
        {A(S(r, 0)), I(r, 4), I(r, 5), I(r, 6), I(r, 7), I(r, 8), I(r, 9), I(r, 10), A(S(r, 1)), A(S(r, 2)),
         A(S(r, 3)), A(S(r, 4)), A(S(r, 5)), A(S(r, 6)), B(S(r, 7)), r.Left, r.Top, r.Width, r.Height});
}

void CheckList(const CDlgFile &r, QString &out)
{
    const QString name = A(S(r, 0));
    Put(out,
        u"<div id='%s' CtrlID='20' DataCommand='%s' style='position:absolute;left:%dpx;top:%dpx;width:%dpx;"
        u"height:%dpx;OVERFLOW:auto;z-index:auto;'>",
        {name, A(S(r, 1)), r.Left, r.Top, r.Width, r.Height});
    out += u"<table class='check'>";
    // Every entry counts, an empty one too, so that the boxes keep the numbers of
    // their places in the list.
    const QString items = S(r, 1);
    // An empty item text gives no rows, where split would give one empty entry. "a;;b" gives three
    // rows, numbered 0 to 2, with the middle one blank.
    const QStringList entries = items.isEmpty() ? QStringList() : items.split(QLatin1Char(';'));
    for (int i = 0; i < entries.size(); ++i) {
        // The entry is escaped once and used both as the Caption attribute and as the label text.
        const QString entry = A(entries[i]);
        Put(out,
            u"<tr><td nowrap><input id='%sCheckBox%d' type='checkbox' Caption='%s'/><label for='%sCheckBox%d'  "
            u"class='checklabel'>%s</label></td></tr>",
            {name, i, entry, name, i, entry});
    }
    out += u"</table></div>";
}

void Tree(const CDlgFile &r, QString &out)
{
    Put(out,
        u"<div class=treeItem noWrap style=\"background-image:url('TemporaryPath/Image/page/bg_2.jpg');"
        u"background-repeat:repeat-x;position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;OVERFLOW:auto;"
        u"z-index:auto\" ",
        {r.Left, r.Top, r.Width, r.Height});
    Put(out,
        u" ID='%s'  CtrlID='21' DataCommand='%s' DataListName='%s' RootNodeName='%s' AutoIDField='%s' "
        u"ParentIDField='%s' NodeNameField='%s'",
        {A(S(r, 0)), B(S(r, 1)), A(S(r, 2)), A(S(r, 3)), A(S(r, 4)), A(S(r, 5)), A(S(r, 6))});
    Put(out,
        u" MessageParameterField='%s' AddDlgName='%s' EditDlgName='%s' MessageQueue='%s' AutoField='%s' "
        u"AutoFieldRegulation='%s'>",
        {A(S(r, 7)), A(S(r, 8)), A(S(r, 9)), B(S(r, 10)), A(S(r, 11)), B(S(r, 12))});
    // The single node shown is the root, captioned with S3 (the same text as RootNodeName), with
    // an empty NodePar.
    Put(out,
        u"<IMG align=absMiddle src='TemporaryPath/js/Ctrl/css/xtree/Rminus.gif' width=16 height=22><IMG  "
        u"align=absMiddle src='TemporaryPath/js/Ctrl/css/xtree/open.png' width=16 height=16><SPAN "
        u"class=treeItem-unselect NodePar='%s'>%s</SPAN></div>",
        {QString(), A(S(r, 3))});
}

} // namespace

void ExportControlsHtml(const CObArray &children, const QString &groupName, QString &out)
{
    for (qsizetype i = 0; i < children.GetSize(); ++i) {
        // Entries that are not CDlgFile records are skipped without output. The remaining children
        // are written in array order.
        const auto *r = dynamic_cast<const CDlgFile *>(children.GetAt(i));
        if (!r)
            continue;
        switch (r->ControlKind) {
        case CONTROL_STATIC: StaticText(*r, out); break;
        case CONTROL_GROUPBOX: GroupBox(*r, out); break;
        case CONTROL_EDIT: Edit(*r, out); break;
        case CONTROL_RICHEDIT: RichEdit(*r, out); break;
        case CONTROL_CHECKBOX: CheckBox(*r, out); break;
        case CONTROL_DROPDOWN: DropDown(*r, out); break;
        case CONTROL_DATETIME: DateTime(*r, out); break;
        case CONTROL_GRID: Grid(*r, out); break;
        case CONTROL_PICTURE: Picture(*r, out); break;
        case CONTROL_ATTACHMENT: Attachment(*r, out); break;
        case CONTROL_RADIO: Radio(*r, groupName, out); break;
        case CONTROL_BUTTON: Button(*r, out); break;
        case CONTROL_TABCTRL: TabControl(*r, out); break;
        case CONTROL_CHART: Chart(*r, out); break;
        case CONTROL_CHECKLIST: CheckList(*r, out); break;
        case CONTROL_TREE: Tree(*r, out); break;
        default: break; // editable lists, maps, icon boards, HTML objects and forms have no element
        }
    }
}

QString ExportPanelHtml(const CDlgFile *root, QString *initCtrl, QString *refusal)
{
    // A null root gives an empty string and leaves both out-parameters untouched.
    if (!root)
        return QString();
    // Base64 texts are code page 936 bytes, as the page reads them: a text with
    // a character that code page lacks refuses the whole panel, never a "?".
    QString refused;
    // Watch saves the pointer that was set before and restores it on every way out, so a call made
    // while another export runs leaves that export's pointer in place afterwards.
    struct Watch {
        QString *outer;
        explicit Watch(QString *own) : outer(exportRefusal) { exportRefusal = own; }
        ~Watch() { exportRefusal = outer; }
    } watch(&refused);
    const CDlgFile &r = *root;
    // The root's query: a panel's S2, or S1 when the root is a grid (where S2 is its
    // table). A bare table name is the whole table; the design itself keeps what it holds.
    QString sql = S(r, r.ControlKind == CONTROL_GRID ? 1 : 2);
    // A text without a blank is a table name: "orders" becomes "select * from orders", while
    // "select a from t" is kept as it is.
    if (!sql.isEmpty() && !sql.contains(QLatin1Char(' ')))
        sql = QStringLiteral("select * from ") + sql;
    // The init control is set to the root's name only when there is a query; otherwise the
    // caller's string is left unchanged.
    if (!sql.isEmpty() && initCtrl)
        *initCtrl = S(r, 0);
    QString out;
    // The panel's initial messages and calculations are the slots the hosts run
    // (S12 and S13).
    Put(out,
        u"<div ID='%s' style='position:absolute;left:0px;top:0px;width:%dpx;height:%dpx;z-index:auto' ROnly='%d' "
        u"NoAdd='%d' NoDelete='%d' IsLevel='%d' CtrlID='0' SQLText='%s' DataList='%s' DataKeyField='%s' "
        u"ParWndID='%s' AutoField='%s' AutoFieldRegulation='%s' ChildTable='%s' SqlVerify='%s' FieldCalText='%s' "
        u"InitMsgQueue='%s' InitCalText='%s' AutoKeyVal=''>",
        {A(S(r, 0)), r.Width, r.Height, E(r, 0), E(r, 1), E(r, 2), E(r, 3), B(sql), A(S(r, 3)), A(S(r, 4)),
         A(S(r, 5)), A(S(r, 6)), A(S(r, 7)), A(S(r, 8)), A(S(r, 9)), A(S(r, 10)), A(S(r, 12)), A(S(r, 13))});
    // The root's own name is the group name for radio buttons placed directly on the panel.
    ExportControlsHtml(r.Children, S(r, 0), out);
    out += u"</div>";
    // A single refused text anywhere in the tree discards the whole fragment. The reason is passed
    // out only on refusal, and only when the caller asked for it.
    if (!refused.isEmpty()) {
        if (refusal)
            *refusal = refused;
        return QString();
    }
    return out;
}

void RegisterPanelHtmlExport()
{
    // The lambda turns the host's reference to the root into the pointer that ExportPanelHtml
    // takes, and passes the two out-parameters through unchanged.
    RegisterPanelHtmlExporter([](CDlgFile &root, QString *initCtrl, QString *refusal) {
        return ExportPanelHtml(&root, initCtrl, refusal);
    });
}
