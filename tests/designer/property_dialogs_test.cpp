// The property dialogs of the tree, collection list, icon board, tab control,
// static text and drop-down, each opened from "属性设置" on its control and
// confirmed without a change: the saved design keeps its bytes. Both engines.
#include "property_dialogs_fixture.h"

#include "designer/properties/icon_grid_property.h"
#include "designer/properties/list_ctrl_property.h"
#include "designer/properties/select_property.h"
#include "designer/properties/static_property.h"
#include "designer/properties/tab_ctrl_property.h"
#include "designer/properties/tree_property.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/icon_view.h"
#include "controls/list_box_ch.h"
#include "controls/self_list_ctrl.h"
#include "controls/static_ch.h"
#include "controls/tree_ctrl_ch.h"
#include "designer/editors/designer_list.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/trigger_dlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace vesk::test {
namespace {

using PropertyRoundTripTest = PropertyDialogsTest;

TEST_P(PropertyRoundTripTest, EachDialogConfirmedUnchangedKeepsTheDesignsBytes)
{
    using Confirm = void (PropertyRoundTripTest::*)(const QString &, const char *);
    const struct {
        const char *name;
        Confirm confirm;
        const char *png;
    } cases[] = {
        {"部门树", &PropertyRoundTripTest::ConfirmUnchanged<CTreeProperty>, "tree-property"},
        {"明细", &PropertyRoundTripTest::ConfirmUnchanged<CListCtrlProperty>, "list-ctrl-property"},
        {"车辆", &PropertyRoundTripTest::ConfirmUnchanged<CIconGridProperty>, "icon-grid-property"},
        {"页签", &PropertyRoundTripTest::ConfirmUnchanged<CTabCtrlProperty>, "tab-ctrl-property"},
        {"标题", &PropertyRoundTripTest::ConfirmUnchanged<CStaticPropertyDlg>, "static-property"},
        {"类别", &PropertyRoundTripTest::ConfirmUnchanged<CSelectProperty>, "select-property"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        view->Modified = 0;
        ASSERT_NO_FATAL_FAILURE((this->*c.confirm)(name, c.png));
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(view->Modified, 1) << c.name;
        ASSERT_NO_FATAL_FAILURE(Save());
        EXPECT_TRUE(StoredBytes(kNode) == originalBytes) << c.name;
    }
}


using PropertyApplyTest = PropertyDialogsTest;

// The static text: the parameter list from the command when the edit loses the
// focus, the look applied to the canvas's window at once, the empty name refused,
// and the running static built from the saved design.
TEST_P(PropertyApplyTest, StaticTextListsParametersAppliesItsLookAndRunsAsSaved)
{
    QStringList parameters;
    QStringList refusals;
    auto *live = Live<CStaticCh>(QStringLiteral("标题"));
    ASSERT_NE(live, nullptr);
    ASSERT_NO_FATAL_FAILURE(WithDialog<CStaticPropertyDlg>(QStringLiteral("标题"), [&](CStaticPropertyDlg &dialog) {
        const struct {
            const char *command;
            const char *names;
        } commands[] = {
            {"select 名称 from 客户 where 编号=?编号 and 类别=?类别", "编号;类别"},
            {"select * from t where a=?编号 or b=?编号", "编号"},
            {"?a_b:c x", "a_b:c"},
            {"select 1", ""},
        };
        for (const auto &c : commands) {
            dialog.DataSqlEdit->setPlainText(QString::fromUtf8(c.command));
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(dialog.DataSqlEdit, &out);
            EXPECT_EQ(dialog.ParametersEdit->toPlainText(), QString::fromUtf8(c.names)) << c.command;
        }
        dialog.DataSqlEdit->setPlainText(QStringLiteral("select 名称 from 客户 where 编号=?编号 and 类别=?类别"));
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(dialog.DataSqlEdit, &out);
        parameters << dialog.ParametersEdit->toPlainText();

        dialog.TextEdit->setText(QStringLiteral("客户"));
        dialog.FlatRadio->setChecked(true);
        dialog.LeftRadio->setChecked(true);
        dialog.MiddleRadio->setChecked(true);
        dialog.MultiLineCheck->setChecked(true);
        dialog.NameEdit->clear();
        dialog.OkButton()->click();
        refusals = boxes.texts();
        boxes.clear();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(live->Sunken, 1) << "nothing stored before the name is given";
        dialog.NameEdit->setText(QStringLiteral("客户名"));
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(refusals, QStringList{QStringLiteral("控件名称不能为空")});
    // The canvas shows the new look at once.
    EXPECT_EQ(live->frameStyle(), int(QFrame::NoFrame));
    EXPECT_EQ(live->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_TRUE(live->wordWrap());
    ASSERT_NO_FATAL_FAILURE(Save());

    CDlgFile *record = StoredControl(QStringLiteral("客户名"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2), QStringLiteral("客户"));
    EXPECT_EQ(record->String(4), QStringLiteral("编号;类别"));
    EXPECT_EQ(record->Integer(6), 0);
    EXPECT_EQ(record->Integer(8), 0);
    EXPECT_EQ(record->Trailing(1), 0);
    EXPECT_EQ(record->Trailing(3), 1);

    auto panel = RunPanel();
    auto *running = Running<CStaticCh>(*panel, QStringLiteral("客户名"));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->text(), QStringLiteral("客户"));
    EXPECT_EQ(running->frameStyle(), int(QFrame::NoFrame));
    EXPECT_TRUE(running->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(running->wordWrap());
    EXPECT_EQ(running->Str4, QStringLiteral("编号;类别"));

    // A text that is a plain decimal number shows on the canvas with the system's
    // decimals; the stored text stays as typed.
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
    ASSERT_NO_FATAL_FAILURE(WithDialog<CStaticPropertyDlg>(QStringLiteral("客户名"), [](CStaticPropertyDlg &dialog) {
        dialog.TextEdit->setText(QStringLiteral("3.14159"));
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(live->text(), QStringLiteral("3.14"));
    EXPECT_EQ(live->Caption, QStringLiteral("3.14159"));
}

// The drop-down: a fixed list, the style and the default option reach the
// running drop-down; an emptied message list stores nothing.
TEST_P(PropertyApplyTest, DropDownStoresAFixedListAndRunsWithItsDefaultOption)
{
    ASSERT_NO_FATAL_FAILURE(WithDialog<CSelectProperty>(QStringLiteral("类别"), [](CSelectProperty &dialog) {
        EXPECT_EQ(dialog.Styles->currentIndex(), 1);
        EXPECT_EQ(dialog.CommandEdit->toPlainText(), QStringLiteral("批发;零售;代理"));
        EXPECT_EQ(dialog.Messages->List()->topLevelItemCount(), 1);
        dialog.CommandEdit->setPlainText(QStringLiteral("甲;乙;丙"));
        dialog.DefaultEdit->setText(QStringLiteral("@2"));
        dialog.Styles->setCurrentIndex(-1);
        dialog.Messages->List()->setCurrentItem(dialog.Messages->List()->topLevelItem(0));
        dialog.Messages->DeleteButton()->click();
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    CDlgFile *record = StoredControl(QStringLiteral("类别"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2), QStringLiteral("甲;乙;丙"));
    EXPECT_EQ(record->String(3), QString());
    EXPECT_EQ(record->String(4), QStringLiteral("@2"));
    EXPECT_EQ(record->Integer(6), -1);

    // With a drop list chosen the running drop-down takes no typing.
    ASSERT_NO_FATAL_FAILURE(WithDialog<CSelectProperty>(QStringLiteral("类别"), [](CSelectProperty &dialog) {
        EXPECT_EQ(dialog.Styles->currentIndex(), -1);
        dialog.Styles->setCurrentIndex(1);
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    auto panel = RunPanel();
    auto *running = Running<CListBoxCh>(*panel, QStringLiteral("类别"));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(Entries(running).mid(Entries(running).size() - 3),
              (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(running->currentText(), QStringLiteral("丙"));
    EXPECT_FALSE(running->isEditable());
}

// The tab control: pages added and deleted act on the canvas at once and stay
// after "退出"; the typed name is stored on "应用"; the running tab control has
// the saved pages.
TEST_P(PropertyApplyTest, TabControlPagesActAtOnceAndTheTypedNameIsStored)
{
    auto *tabs = Live<CCoolTabCtrl>(QStringLiteral("页签"));
    ASSERT_NE(tabs, nullptr);
    WhenModal<CTemplateDlg> page([](CTemplateDlg &dialog) {
        dialog.CaptionEdit->setText(QStringLiteral("附加"));
        dialog.TipEdit->setText(QStringLiteral("附加信息"));
        dialog.OkButton()->click();
    });
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTabCtrlProperty>(QStringLiteral("页签"), [&](CTabCtrlProperty &dialog) {
        EXPECT_EQ(dialog.Pages->Cell(0, 1), QStringLiteral("基本信息"));
        dialog.AddButton->click();
        EXPECT_EQ(tabs->GetPageCount(), 3);
        // "↑" on the first row moves nothing.
        dialog.Pages->setCurrentItem(dialog.Pages->topLevelItem(0));
        dialog.UpButton->click();
        EXPECT_EQ(tabs->GetPageCaption(0), QStringLiteral("基本"));
        dialog.Pages->setCurrentItem(dialog.Pages->topLevelItem(1));
        dialog.DeleteButton->click();
        EXPECT_EQ(tabs->GetPageCount(), 2);
        dialog.NameEdit->setText(QStringLiteral("不存"));
        dialog.CancelButton()->click();
    }));
    EXPECT_EQ(page.Met(), 1);
    // The page deleted under "退出" stays deleted, its edit gone from the canvas.
    EXPECT_EQ(view->Modified, 1);
    EXPECT_EQ(Control(*view, QStringLiteral("备注二")), nullptr);
    EXPECT_EQ(tabs->ControlName(), QStringLiteral("页签"));

    ASSERT_NO_FATAL_FAILURE(WithDialog<CTabCtrlProperty>(QStringLiteral("页签"), [](CTabCtrlProperty &dialog) {
        EXPECT_EQ(dialog.Pages->Cell(1, 0), QStringLiteral("附加"));
        dialog.NameEdit->setText(QStringLiteral("分页"));
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    ASSERT_NE(StoredControl(QStringLiteral("分页")), nullptr);
    EXPECT_EQ(StoredControl(QStringLiteral("备注二")), nullptr);

    auto panel = RunPanel();
    auto *running = Running<CCoolTabCtrl>(*panel, QStringLiteral("分页"));
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->GetPageCount(), 2);
    EXPECT_EQ(running->GetPageCaption(1), QStringLiteral("附加"));
    EXPECT_EQ(running->GetPageTag(1), QStringLiteral("附加信息"));
}

// Pages that share a caption: each row acts on its own page. Deleting the second
// "其他" leaves the first with its edit; a page renamed to another page's caption
// takes the tip itself; "↑" on a row moves that row's page from where an earlier
// move put it. The saved design keeps each page with its own tip and controls.
TEST_P(PropertyApplyTest, TabControlRowsActOnTheirOwnPagesWhateverTheirCaptions)
{
    auto *tabs = Live<CCoolTabCtrl>(QStringLiteral("页签"));
    ASSERT_NE(tabs, nullptr);
    QList<QStringList> typed = {{QStringLiteral("其他"), QStringLiteral("新页")},
                                {QStringLiteral("附加"), QStringLiteral("附加信息")},
                                {QStringLiteral("基本"), QStringLiteral("改后")}};
    WhenModal<CTemplateDlg> page([&](CTemplateDlg &dialog) {
        ASSERT_FALSE(typed.isEmpty());
        const QStringList texts = typed.takeFirst();
        dialog.CaptionEdit->setText(texts[0]);
        dialog.TipEdit->setText(texts[1]);
        dialog.OkButton()->click();
    });
    const auto pages = [tabs] {
        QStringList shown;
        for (int p = 0; p < tabs->GetPageCount(); ++p)
            shown << tabs->GetPageCaption(p) + u'/' + tabs->GetPageTag(p);
        return shown;
    };
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTabCtrlProperty>(QStringLiteral("页签"), [&](CTabCtrlProperty &dialog) {
        const auto mark = [&dialog](int row) { dialog.Pages->setCurrentItem(dialog.Pages->topLevelItem(row)); };
        dialog.AddButton->click();
        EXPECT_EQ(pages(), QStringList({"基本/基本信息", "其他/", "其他/新页"}));
        mark(2);
        dialog.DeleteButton->click();
        EXPECT_EQ(pages(), QStringList({"基本/基本信息", "其他/"}));
        EXPECT_NE(Control(*view, QStringLiteral("备注二")), nullptr);

        dialog.AddButton->click();
        mark(2);
        dialog.EditButton->click();
        EXPECT_EQ(pages(), QStringList({"基本/基本信息", "其他/", "基本/改后"}));
        EXPECT_EQ(dialog.Pages->Row(2), QStringList({"基本", "改后"}));

        // The list keeps its rows while the pages move.
        dialog.UpButton->click();
        EXPECT_EQ(pages(), QStringList({"基本/基本信息", "基本/改后", "其他/"}));
        mark(1);
        dialog.UpButton->click();
        EXPECT_EQ(pages(), QStringList({"基本/基本信息", "其他/", "基本/改后"}));
        mark(2);
        dialog.UpButton->click();
        dialog.UpButton->click();
        EXPECT_EQ(pages(), QStringList({"基本/改后", "基本/基本信息", "其他/"}));
        mark(0);
        dialog.DeleteButton->click();
        EXPECT_EQ(pages(), QStringList({"基本/改后", "其他/"}));
        dialog.CancelButton()->click();
    }));
    EXPECT_EQ(page.Met(), 3);
    ASSERT_NO_FATAL_FAILURE(Save());
    const CDlgFile *stored = StoredControl(QStringLiteral("页签"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Children.GetSize(), 2);
    EXPECT_EQ(stored->Child(0)->String(1), QStringLiteral("基本"));
    EXPECT_EQ(stored->Child(0)->String(2), QStringLiteral("改后"));
    EXPECT_EQ(stored->Child(1)->String(1), QStringLiteral("其他"));
    ASSERT_EQ(stored->Child(1)->Children.GetSize(), 1);
    EXPECT_EQ(stored->Child(1)->Child(0)->Name, QStringLiteral("备注二"));
}

// The icon board: background pictures listed in any letter case, the integer
// fields checked, no icon size stored as "32*32", an unlisted parameter panel,
// picture or size kept; the running board follows.
TEST_P(PropertyApplyTest, IconBoardListsPicturesInAnyCaseAndRunsWithTheAppliedLayout)
{
    ASSERT_NO_FATAL_FAILURE(WritePicture(QStringLiteral("TRUCK.JPG")));
    ASSERT_NO_FATAL_FAILURE(WritePicture(QStringLiteral("van.Jpg")));
    ASSERT_NO_FATAL_FAILURE(WritePicture(QStringLiteral("bus.png")));
    QDir().mkpath(folder.file(QStringLiteral("Res/sub.jpg")));
    QStringList refusals;
    ASSERT_NO_FATAL_FAILURE(WithDialog<CIconGridProperty>(QStringLiteral("车辆"), [&](CIconGridProperty &dialog) {
        QStringList listed = Entries(dialog.Backgrounds);
        EXPECT_EQ(listed.value(0), QString());
        listed.sort();
        EXPECT_EQ(listed, (QStringList{QString(), QStringLiteral("TRUCK.JPG"), QStringLiteral("back.jpg"),
                                       QStringLiteral("van.Jpg")}));
        EXPECT_EQ(dialog.Backgrounds->currentText(), QStringLiteral("back.jpg"));
        EXPECT_EQ(dialog.IconSizes->currentText(), QStringLiteral("48*48"));
        EXPECT_EQ(dialog.ParameterPanels->currentText(), QStringLiteral("车辆参数-134"));
        EXPECT_EQ(dialog.Menu->List()->topLevelItem(0)->text(1), QStringLiteral("'?状态'=='在用'"));
        Choose(dialog.Backgrounds, QStringLiteral("van.Jpg"));
        dialog.IconSizes->setCurrentIndex(-1);
        dialog.ButtonWidthEdit->setText(QStringLiteral("9x"));
        dialog.OkButton()->click();
        refusals = boxes.texts();
        boxes.clear();
        EXPECT_TRUE(dialog.isVisible());
        dialog.ButtonWidthEdit->setText(QStringLiteral("90"));
        dialog.ParameterPanels->setCurrentIndex(-1);
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(refusals, QStringList{QStringLiteral("请输入一个整数。")});
    ASSERT_NO_FATAL_FAILURE(Save());
    CDlgFile *record = StoredControl(QStringLiteral("车辆"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Integer(6), 90);
    EXPECT_EQ(record->String(6), QStringLiteral("van.Jpg"));
    EXPECT_EQ(record->String(9), QStringLiteral("32*32"));
    EXPECT_EQ(record->String(13), QStringLiteral("车辆参数-134"));

    auto panel = RunPanel();
    auto *running = Running<CIconView>(*panel, QStringLiteral("车辆"));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->BackgroundImage, QStringLiteral("van.Jpg"));
    EXPECT_EQ(running->CellWidth, 90);
    EXPECT_EQ(running->IconSize, QStringLiteral("32*32"));

    // A stored picture gone from "Res" is not selected, nor one that begins like
    // it: it shows as the stored text and confirming keeps it. So does an icon
    // size the list does not offer.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Res/van.Jpg"))));
    ASSERT_NO_FATAL_FAILURE(WritePicture(QStringLiteral("van.Jpg.jpg")));
    Live<CIconView>(QStringLiteral("车辆"))->IconSize = QStringLiteral("64*64");
    ASSERT_NO_FATAL_FAILURE(WithDialog<CIconGridProperty>(QStringLiteral("车辆"), [](CIconGridProperty &dialog) {
        EXPECT_TRUE(Entries(dialog.Backgrounds).contains(QStringLiteral("van.Jpg.jpg")));
        EXPECT_EQ(dialog.Backgrounds->currentIndex(), -1);
        EXPECT_EQ(dialog.Backgrounds->placeholderText(), QStringLiteral("van.Jpg"));
        EXPECT_EQ(dialog.IconSizes->currentIndex(), -1);
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    EXPECT_EQ(StoredControl(QStringLiteral("车辆"))->String(6), QStringLiteral("van.Jpg"));
    EXPECT_EQ(StoredControl(QStringLiteral("车辆"))->String(9), QStringLiteral("64*64"));
}

// The tree: columns offered by type, panels without a name left out, the
// automatic number asking for its rule, and the running tree built as saved.
TEST_P(PropertyApplyTest, TreeOffersColumnsByTypeChecksTheNumberRuleAndRunsAsSaved)
{
    QStringList refusals;
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTreeProperty>(QStringLiteral("部门树"), [&](CTreeProperty &dialog) {
        EXPECT_EQ(Entries(dialog.KeyFields), (QStringList{QString(), QStringLiteral("ID"), QStringLiteral("上级")}));
        EXPECT_EQ(Entries(dialog.NodeNameFields),
                  (QStringList{QString(), QStringLiteral("名称"), QStringLiteral("编码")}));
        EXPECT_EQ(Entries(dialog.AutoFields), (QStringList{QString(), QStringLiteral("编码")}));
        EXPECT_EQ(Entries(dialog.AddDialogs),
                  (QStringList{QString(), QStringLiteral("新增部门-131"), QStringLiteral("编辑部门-132"),
                               QStringLiteral("车辆参数-134")}));
        EXPECT_EQ(dialog.AddDialogs->currentText(), QStringLiteral("新增部门-131"));
        EXPECT_EQ(dialog.EditDialogs->currentIndex(), 0);
        // The number column offered stays the one stored, whatever is picked now.
        Choose(dialog.ParameterFields, QStringLiteral("名称"));
        EXPECT_EQ(Entries(dialog.AutoFields), (QStringList{QString(), QStringLiteral("编码")}));
        dialog.AutoRuleEdit->clear();
        dialog.OkButton()->click();
        refusals = boxes.texts();
        boxes.clear();
        EXPECT_TRUE(dialog.isVisible());
        dialog.AutoFields->setCurrentIndex(0);
        dialog.RootNameEdit->setText(QStringLiteral("公司"));
        Choose(dialog.EditDialogs, QStringLiteral("编辑部门-132"));
        // An emptied source leaves only the empty entries, once the edit is left.
        dialog.DataSourceEdit->setText(QString());
        emit dialog.DataSourceEdit->editingFinished();
        EXPECT_EQ(Entries(dialog.KeyFields), QStringList{QString()});
        dialog.DataSourceEdit->setText(QStringLiteral("select ID,上级,名称,编码 from 部门"));
        emit dialog.DataSourceEdit->editingFinished();
        // The reload selects the stored columns again.
        EXPECT_EQ(dialog.KeyFields->currentText(), QStringLiteral("ID"));
        EXPECT_EQ(dialog.ParameterFields->currentText(), QStringLiteral("编码"));
        Choose(dialog.ParameterFields, QStringLiteral("名称"));
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(refusals, QStringList{QStringLiteral("您设置了自动编号字段,但未设置编号规则")});
    ASSERT_NO_FATAL_FAILURE(Save());
    CDlgFile *record = StoredControl(QStringLiteral("部门树"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(4), QStringLiteral("公司"));
    EXPECT_EQ(record->String(8), QStringLiteral("名称"));
    EXPECT_EQ(record->String(10), QStringLiteral("编辑部门-132"));
    EXPECT_EQ(record->String(12), QString());
    EXPECT_EQ(record->String(13), QString());

    auto panel = RunPanel();
    auto *running = Running<CTreeCtrlCh>(*panel, QStringLiteral("部门树"));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->RootNodeName, QStringLiteral("公司"));
    EXPECT_EQ(running->MessageParameterField, QStringLiteral("名称"));
    EXPECT_EQ(running->EditDlgName, QStringLiteral("编辑部门-132"));

    // A panel or column that is gone is not taken for another that begins like it:
    // "确定" without a change keeps both.
    auto *tree = Live<CTreeCtrlCh>(QStringLiteral("部门树"));
    ASSERT_NE(tree, nullptr);
    tree->AddDlgName = QStringLiteral("车辆参数-13");
    tree->NodeNameField = QStringLiteral("名");
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTreeProperty>(QStringLiteral("部门树"), [](CTreeProperty &dialog) {
        EXPECT_EQ(dialog.AddDialogs->currentIndex(), -1);
        EXPECT_EQ(dialog.AddDialogs->placeholderText(), QStringLiteral("车辆参数-13"));
        EXPECT_EQ(dialog.NodeNameFields->currentIndex(), -1);
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(tree->AddDlgName, QStringLiteral("车辆参数-13"));
    EXPECT_EQ(tree->NodeNameField, QStringLiteral("名"));
}

// The columns are offered by the type the engine gives them: a computed text
// column is a node name, a computed number a key, on either engine.
TEST_P(PropertyApplyTest, TreeOffersComputedColumnsByTheirOwnType)
{
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTreeProperty>(QStringLiteral("部门树"), [](CTreeProperty &dialog) {
        dialog.DataSourceEdit->setText(
            QStringLiteral("select ID, 上级, 名称 || '(' || 编码 || ')' as 全称, ID * 10 as 序号 from 部门"));
        emit dialog.DataSourceEdit->editingFinished();
        EXPECT_EQ(Entries(dialog.KeyFields),
                  (QStringList{QString(), QStringLiteral("ID"), QStringLiteral("上级"), QStringLiteral("序号")}));
        EXPECT_EQ(Entries(dialog.NodeNameFields), (QStringList{QString(), QStringLiteral("全称")}));
        Choose(dialog.NodeNameFields, QStringLiteral("全称"));
        dialog.CancelButton()->click();
    }));
}

// The tree's triggers are written at once under the name the tree was stored
// with: "取消" keeps an added trigger, and the list finds it again. A new name, a
// quote in it included, takes them along when the design is saved.
TEST_P(PropertyApplyTest, TreeTriggersAreStoredAtOnceAndFollowANameWithAQuote)
{
    const QString name = QStringLiteral("O'部门");
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTreeProperty>(QStringLiteral("部门树"), [&](CTreeProperty &dialog) {
        dialog.NameEdit->setText(name);
        dialog.OkButton()->click();
    }));
    WhenModal<CTriggerDlg> trigger([](CTriggerDlg &dialog) {
        dialog.NameEdit->setText(QStringLiteral("记日志"));
        dialog.Moments->setCurrentIndex(0);
        dialog.StatementEdit->setPlainText(QStringLiteral("insert into 日志 values(1)"));
        dialog.OkButton()->click();
    });
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTreeProperty>(name, [](CTreeProperty &dialog) {
        EXPECT_EQ(dialog.Triggers->List()->topLevelItemCount(), 0);
        dialog.Triggers->AddButton()->click();
        EXPECT_EQ(dialog.Triggers->List()->topLevelItemCount(), 1);
        dialog.CancelButton()->click();
    }));
    EXPECT_EQ(trigger.Met(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select CtrlName from TheTrigger where Name='记日志'")), QStringLiteral("部门树"));
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTreeProperty>(name, [](CTreeProperty &dialog) {
        ASSERT_EQ(dialog.Triggers->List()->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.Triggers->List()->topLevelItem(0)->text(1), QStringLiteral("记日志"));
        dialog.CancelButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    EXPECT_EQ(Scalar(QStringLiteral("select CtrlName from TheTrigger where Name='记日志'")), name);
    ASSERT_NO_FATAL_FAILURE(WithDialog<CTreeProperty>(name, [](CTreeProperty &dialog) {
        EXPECT_EQ(dialog.Triggers->List()->topLevelItemCount(), 1);
        dialog.CancelButton()->click();
    }));
}

// The collection list: the column dialog's checks in order, column changes at
// once, and the running list with the saved columns and flags.
TEST_P(PropertyApplyTest, CollectionListColumnsAreCheckedAndTheRunningListHasThem)
{
    QStringList refusals;
    WhenModal<CSelfColSet> column([&](CSelfColSet &dialog) {
        EXPECT_EQ(dialog.Types->currentIndex(), 0);
        const struct {
            const char *caption;
            const char *width;
            int type;
            const char *choices;
        } steps[] = {{"", "80", 0, ""}, {"", "0", 0, ""}, {"数量", "0", 1, ""}, {"数量", "60", 3, ""},
                     {"数量", "60", 3, "1#2#3"}};
        for (const auto &step : steps) {
            dialog.CaptionEdit->setText(QString::fromUtf8(step.caption));
            dialog.WidthEdit->setText(QString::fromUtf8(step.width));
            dialog.Types->setCurrentIndex(step.type);
            dialog.ChoicesEdit->setText(QString::fromUtf8(step.choices));
            dialog.OkButton()->click();
        }
        refusals = boxes.texts();
        boxes.clear();
    });
    auto *live = Live<CSelfListCtrl>(QStringLiteral("明细"));
    ASSERT_NE(live, nullptr);
    ASSERT_NO_FATAL_FAILURE(WithDialog<CListCtrlProperty>(QStringLiteral("明细"), [&](CListCtrlProperty &dialog) {
        EXPECT_EQ(dialog.Columns->count(), 2);
        EXPECT_TRUE(dialog.NoAddCheck->isChecked());
        dialog.AddColumnButton->click();
        EXPECT_EQ(live->Columns.size(), 3);
        // Deleting with nothing picked does nothing; the first column goes.
        dialog.Columns->setCurrentRow(-1);
        dialog.DeleteColumnButton->click();
        EXPECT_EQ(live->Columns.size(), 3);
        dialog.Columns->setCurrentRow(0);
        dialog.DeleteColumnButton->click();
        dialog.ReadOnlyCheck->setChecked(true);
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("请输入列名"), QStringLiteral("请输入列名"),
                                     QStringLiteral("请输入列宽"), QStringLiteral("请输入下拉选项")}));
    ASSERT_NO_FATAL_FAILURE(Save());
    CDlgFile *record = StoredControl(QStringLiteral("明细"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2),
              QStringLiteral("<Data>\r\n<COL FieldText=\"规格\" FieldWidth=\"80\" ColType=\"3\" SelStr=\"大#小\"/>\r\n"
                             "<COL FieldText=\"数量\" FieldWidth=\"60\" ColType=\"3\" SelStr=\"1#2#3\"/>\r\n</Data>\r\n"));
    EXPECT_EQ(record->Trailing(1), 1);

    auto panel = RunPanel();
    auto *running = Running<CSelfListCtrl>(*panel, QStringLiteral("明细"));
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->columnCount(), 2);
    EXPECT_EQ(running->horizontalHeaderItem(1)->text(), QStringLiteral("数量"));
    EXPECT_EQ(running->columnWidth(1), 60);
    EXPECT_EQ(running->ReadOnly, 1);
    grabToPng(panel.get(), Png("property-dialogs-run"));
}

// The focus reaching "字段列表" makes its first entry current but marks none:
// "修改列" opens nothing and "删除列" deletes nothing, so "取消" leaves both
// columns; with an entry marked, that column is the one deleted.
TEST_P(PropertyApplyTest, CollectionListColumnButtonsActOnTheMarkedEntryOnly)
{
    auto *live = Live<CSelfListCtrl>(QStringLiteral("明细"));
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(live->Columns.size(), 2);
    WhenModal<CSelfColSet> column([](CSelfColSet &dialog) { dialog.CancelButton()->click(); });
    ASSERT_NO_FATAL_FAILURE(WithDialog<CListCtrlProperty>(QStringLiteral("明细"), [&](CListCtrlProperty &dialog) {
        QApplication::setActiveWindow(&dialog);
        dialog.Columns->setFocus(Qt::TabFocusReason); // tabbed into
        ASSERT_TRUE(dialog.Columns->hasFocus());
        ASSERT_EQ(dialog.Columns->currentRow(), 0);
        ASSERT_TRUE(dialog.Columns->selectedItems().isEmpty());
        dialog.EditColumnButton->click();
        dialog.DeleteColumnButton->click();
        EXPECT_EQ(live->Columns.size(), 2);
        dialog.CancelButton()->click();
    }));
    EXPECT_EQ(column.Met(), 0);
    ASSERT_EQ(live->Columns.size(), 2);
    EXPECT_EQ(live->Columns[0].Caption, QStringLiteral("品名"));

    ASSERT_NO_FATAL_FAILURE(WithDialog<CListCtrlProperty>(QStringLiteral("明细"), [&](CListCtrlProperty &dialog) {
        dialog.Columns->item(1)->setSelected(true);
        dialog.DeleteColumnButton->click();
        dialog.CancelButton()->click();
    }));
    ASSERT_EQ(live->Columns.size(), 1);
    EXPECT_EQ(live->Columns[0].Caption, QStringLiteral("品名"));
}


// "字体设置" on the static opens the font dialog with its colour chooser; the font
// and colour chosen reach the canvas's static at once, stay after "退出", and the
// running static shows them.
TEST_P(PropertyApplyTest, FontAndColourChosenReachTheStaticAtOnceAndStayAfterExit)
{
    auto *live = Live<CStaticCh>(QStringLiteral("标题"));
    ASSERT_NE(live, nullptr);
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    const QColor colour(0x12, 0x34, 0x56);
    QColor initialColour;
    WhenModal<QColorDialog> colours([&](QColorDialog &dialog) {
        initialColour = dialog.currentColor();
        dialog.setCurrentColor(colour);
        dialog.accept();
    });
    WhenModal<QDialog> fonts([&](QDialog &dialog) {
        auto *page = dialog.findChild<QFontDialog *>();
        if (!page)
            return;
        QFont font(family);
        font.setPointSize(15);
        page->setCurrentFont(font);
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("颜色..."))
                button->click();
        grabToPng(&dialog, Png("static-font"));
        dialog.accept();
    });
    ASSERT_NO_FATAL_FAILURE(WithDialog<CStaticPropertyDlg>(QStringLiteral("标题"), [&](CStaticPropertyDlg &dialog) {
        dialog.FontButton->click();
        dialog.CancelButton()->click();
    }));
    EXPECT_EQ(colours.Met(), 1);
    // The colour chooser opened on the static's own red.
    EXPECT_EQ(initialColour, QColor(0xC0, 0, 0));
    EXPECT_EQ(live->Font.LogFont.lfHeight, -20);
    EXPECT_EQ(live->Font.FaceName(), family);
    EXPECT_EQ(live->Font.Color(), colour);
    EXPECT_EQ(live->font().family(), family);
    EXPECT_EQ(view->Modified, 1);
    ASSERT_NO_FATAL_FAILURE(Save());

    auto panel = RunPanel();
    auto *running = Running<CStaticCh>(*panel, QStringLiteral("标题"));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->font().family(), family);
    EXPECT_EQ(running->font().pixelSize(), 20);
    EXPECT_EQ(running->palette().color(QPalette::WindowText), colour);
    // Everything else stayed as it was: "退出" applied nothing.
    EXPECT_EQ(running->text(), QStringLiteral("客户名称"));
}

} // namespace

VESK_DATABASE_TEST_SUITE(PropertyRoundTripTest);
VESK_DATABASE_TEST_SUITE(PropertyApplyTest);

} // namespace vesk::test
