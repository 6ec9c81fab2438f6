// The property dialogs of the date field, map, radio button, group box, HTML
// object, attachment, picture and rich edit, opened from "属性设置" on the canvas:
// unchanged they keep the design's bytes, an empty name is refused by the date and
// radio dialogs and stored by the others, and what they apply is saved and
// followed by the running panel. Both engines.
#include "property_dialogs_fixture.h"

#include "designer/properties/date_map_property.h"
#include "designer/properties/radio_property.h"
#include "designer/properties/simple_properties.h"

#include "controls/date_time_ctrl_ch.h"
#include "controls/dt_html_view.h"
#include "controls/group_box.h"
#include "controls/object_html.h"
#include "controls/ole_container.h"
#include "controls/picture_ch.h"
#include "controls/radio_btn.h"
#include "controls/rich_edit_ch.h"
#include "designer/editors/item_list_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace vesk::test {
namespace {

// A panel with one control of each of the eight kinds, every setting stored as
// the dialogs write it.
class ControlPropertyTest : public PropertyDialogsTest {
protected:
    // Every test in the file starts from this design, so the dialogs' opening states checked below
    // follow from it: the date format at index 0, the radio's default state and the group's value
    // type at index 1, the picture keeping its proportions, and the rich edit not allowed empty.
    std::unique_ptr<CDlgFile> StoredPanel() const override
    {
        auto root = PanelDesign(QSize(700, 460), QStringLiteral("控件"), QStringLiteral("控件面板"), 2);

        // The date dialog shows Integer(6) as the Formats index and Trailing(1) as StartNullCheck,
        // so this record opens on index 0 with the check set.
        CDlgFile &date = AddControl(*root, CONTROL_DATETIME, {10, 10, 160, 22}, QStringLiteral("到期日"));
        date.Integer(5) = 3; // tab index
        date.Integer(6) = 0; // date only
        date.Trailing(1) = 1;
        // This is the single message entry the date dialog lists under 备注. The apply test deletes
        // it and then expects String(2) to be stored empty.
        date.String(2) = TextChangeMessages(QStringLiteral("备注"), 10, QStringLiteral("'?到期日'!=''"));

        // String(2) must equal one of the panels the map dialog offers, here 车辆参数-134, for that
        // entry to open selected.
        CDlgFile &map = AddControl(*root, CONTROL_MAP, {10, 40, 300, 200}, QStringLiteral("地图"));
        map.String(2) = QStringLiteral("车辆参数-134");
        map.String(3) = QStringLiteral("select XY from 轨迹 where 时间>'?开始'");
        // String(3) fills LineSqlEdit and String(4) fills MarkSqlEdit. The running control has
        // them as LineSql and MarkSql.
        map.String(4) = QStringLiteral("select 标题,内容,XY from 车辆 where 车牌号=?车牌号");

        // The radio gets a caption, 男士, besides its name, 男. CaptionEdit shows the caption, and an
        // empty caption is refused separately from an empty name.
        CDlgFile &radio = AddControl(*root, CONTROL_RADIO, {320, 10, 80, 22}, QStringLiteral("男"),
                                     QStringLiteral("男士"));
        // DefaultStates opens on this value, index 1. Storing -1 instead makes the button run
        // unchecked with an empty Value().
        radio.Integer(5) = 1;
        radio.String(3) = TextChangeMessages(QStringLiteral("备注"), 11, QStringLiteral("'?男'!=''"));

        CDlgFile &group = AddControl(*root, CONTROL_GROUPBOX, {420, 10, 200, 80}, QStringLiteral("性别"),
                                     QStringLiteral("性别组"));
        // ValueTypes opens on index 1 from this. The running group box has the stored value as
        // ValType.
        group.Integer(5) = 1;

        CDlgFile &html = AddControl(*root, CONTROL_HTML, {10, 250, 300, 150}, QStringLiteral("页面"));
        html.String(2) = QStringLiteral("Assist\\help.html");
        html.String(3) = TextChangeMessages(QStringLiteral("备注"), 10, QStringLiteral("1==1"));
        // Trailing(1) at 1 opens ScrollBarsCheck checked, and String(2) is the PageEdit text.
        html.Trailing(1) = 1;

        // The attachment keeps only its name, the one setting the apply test changes for it.
        AddControl(*root, CONTROL_ATTACHMENT, {320, 100, 200, 30}, QStringLiteral("附件"));

        CDlgFile &picture = AddControl(*root, CONTROL_PICTURE, {320, 140, 120, 120}, QStringLiteral("照片"));
        // Trailing(2) at 1 opens KeepAspectButton checked. Choosing FillButton stores 0, and the
        // running picture has the value as KeepAspect.
        picture.Trailing(2) = 1;

        CDlgFile &note = AddControl(*root, CONTROL_RICHEDIT, {450, 140, 200, 100}, QStringLiteral("备注"));
        // AllowNullCheck opens unchecked from this 0. The running rich edit has the stored value
        // as MayBeEmpty.
        note.Trailing(1) = 0;
        return root;
    }

    // "属性设置" on the control with its name (and a radio button's caption too: the
    // name is tested first) emptied and "应用"/"确定" pressed; the dialog must stay
    // open and is then left with its second button.
    template <class D>
    void RefuseEmptyName(const QString &name)
    {
        // The lambda drives the dialog while it is open. An ASSERT that fails inside it ends only
        // the lambda, which is why the callers wrap these helpers in ASSERT_NO_FATAL_FAILURE.
        WithDialog<D>(name, [&](D &dialog) {
            dialog.NameEdit->clear();
            // if constexpr keeps the CaptionEdit member from being named for any dialog class
            // other than CRadioProperty, so the other instantiations need no such member.
            if constexpr (std::is_same_v<D, CRadioProperty>)
                dialog.CaptionEdit->clear();
            dialog.OkButton()->click();
            // Staying visible shows the refusal kept the dialog open. The caller checks that the
            // only message box is 控件名称不能为空.
            EXPECT_TRUE(dialog.isVisible()) << qPrintable(name);
            // Cancelling closes the dialog without applying, so Modified stays 0 and the control
            // keeps its name.
            dialog.CancelButton()->click();
        });
    }

    // "属性设置" on the control with its name emptied and "应用"/"确定" pressed:
    // the dialog closes.
    template <class D>
    void AcceptEmptyName(const QString &name)
    {
        WithDialog<D>(name, [&](D &dialog) {
            dialog.NameEdit->clear();
            dialog.OkButton()->click();
            // If the dialog wrongly stays open, it is cancelled so the next case can open its own
            // dialog.
            EXPECT_FALSE(dialog.isVisible()) << qPrintable(name);
            if (dialog.isVisible())
                dialog.CancelButton()->click();
        });
    }

    // The running control of the saved panel.
    template <class T>
    T *RunningControl(const CMyLog &panel, const QString &name)
    {
        // A missing control is recorded as a failure, but nullptr is still returned, so each
        // caller ASSERTs before dereferencing.
        T *control = Running<T>(panel, name);
        EXPECT_NE(control, nullptr) << qPrintable(name);
        return control;
    }
};

using ControlPropertyRoundTripTest = ControlPropertyTest;

// Each dialog, confirmed untouched, leaves the view marked modified, yet the saved bytes must
// equal the design's original bytes. A dialog that rewrote any field fails in its own case.
TEST_P(ControlPropertyRoundTripTest, EachDialogConfirmedUnchangedKeepsTheDesignsBytes)
{
    using Confirm = void (ControlPropertyTest::*)(const QString &, const char *);
    const struct {
        const char *name;
        Confirm confirm;
        const char *png;
    } cases[] = {
        {"到期日", &ControlPropertyTest::ConfirmUnchanged<CDateTimeProperty>, "date-time-property"},
        {"地图", &ControlPropertyTest::ConfirmUnchanged<CDituProperty>, "map-property"},
        {"男", &ControlPropertyTest::ConfirmUnchanged<CRadioProperty>, "radio-property"},
        {"性别", &ControlPropertyTest::ConfirmUnchanged<CGroupProperty>, "group-property"},
        {"页面", &ControlPropertyTest::ConfirmUnchanged<CHtmlProperty>, "html-property"},
        {"附件", &ControlPropertyTest::ConfirmUnchanged<COleProperty>, "ole-property"},
        {"照片", &ControlPropertyTest::ConfirmUnchanged<CPictureProperty>, "picture-property"},
        {"备注", &ControlPropertyTest::ConfirmUnchanged<CRichEditProperty>, "rich-edit-property"},
    };
    for (const auto &c : cases) {
        // Modified is reset before every case, so the 1 checked after it comes from that case's
        // confirmation alone.
        view->Modified = 0;
        ASSERT_NO_FATAL_FAILURE((this->*c.confirm)(QString::fromUtf8(c.name), c.png));
        // Any message box here means a dialog complained about values it opened with itself.
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(view->Modified, 1) << c.name;
        ASSERT_NO_FATAL_FAILURE(Save());
        // The comparison runs after every save, not once at the end, so the failing case names the
        // dialog.
        EXPECT_TRUE(StoredBytes(kNode) == originalBytes) << c.name;
    }
}

// The date and radio dialogs refuse an emptied name with "控件名称不能为空" and
// stay open, nothing reaching the design; the map dialog and the five simple
// ones store it as typed, and the panel saved so still runs.
TEST_P(ControlPropertyRoundTripTest, DateAndRadioRefuseAnEmptyNameTheOthersStoreIt)
{
    struct Case {
        const char *name;
        void (ControlPropertyTest::*run)(const QString &);
    };
    const Case refusing[] = {
        {"到期日", &ControlPropertyTest::RefuseEmptyName<CDateTimeProperty>},
        {"男", &ControlPropertyTest::RefuseEmptyName<CRadioProperty>},
    };
    for (const auto &c : refusing) {
        const QString name = QString::fromUtf8(c.name);
        // The boxes are cleared per case, so exactly one refusal text is expected from each
        // dialog.
        boxes.clear();
        view->Modified = 0;
        ASSERT_NO_FATAL_FAILURE((this->*c.run)(name));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("控件名称不能为空")}) << c.name;
        // A refused name leaves Modified at 0. The lookup that follows shows the control still
        // answers to its old name.
        EXPECT_EQ(view->Modified, 0) << c.name;
        EXPECT_NE(Control(*view, name), nullptr) << c.name;
    }
    boxes.clear();
    // After both refusals the design saves back to its original bytes.
    ASSERT_NO_FATAL_FAILURE(Save());
    EXPECT_TRUE(StoredBytes(kNode) == originalBytes);

    const Case accepting[] = {
        {"地图", &ControlPropertyTest::AcceptEmptyName<CDituProperty>},
        {"性别", &ControlPropertyTest::AcceptEmptyName<CGroupProperty>},
        {"页面", &ControlPropertyTest::AcceptEmptyName<CHtmlProperty>},
        {"附件", &ControlPropertyTest::AcceptEmptyName<COleProperty>},
        {"照片", &ControlPropertyTest::AcceptEmptyName<CPictureProperty>},
        {"备注", &ControlPropertyTest::AcceptEmptyName<CRichEditProperty>},
    };
    for (const auto &c : accepting) {
        const QString name = QString::fromUtf8(c.name);
        view->Modified = 0;
        ASSERT_NO_FATAL_FAILURE((this->*c.run)(name));
        EXPECT_EQ(view->Modified, 1) << c.name;
        // Accepted, the empty name means no control answers to the old name any more.
        EXPECT_EQ(Control(*view, name), nullptr) << c.name;
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_NO_FATAL_FAILURE(Save());
    const auto stored = StoredDesign(kNode);
    ASSERT_NE(stored, nullptr);
    QStringList names;
    // Children come back in the order StoredPanel added them: date, map, radio, group, HTML,
    // attachment, picture, rich edit. Only indexes 0 and 2 keep their names.
    for (int i = 0; i < stored->Children.GetSize(); ++i)
        names << stored->Child(i)->Name;
    EXPECT_EQ(names, (QStringList{"到期日", "", "男", "", "", "", "", ""}));

    auto panel = RunPanel();
    int unnamed = 0;
    // Only entries that have a control and no name are counted. Six means each of the six renamed
    // controls was built at run time despite its empty name.
    for (const KeyValueItem &item : panel->Controls)
        unnamed += item.Value && item.Name.isEmpty() ? 1 : 0;
    EXPECT_EQ(unnamed, 6);
}

using ControlPropertyApplyTest = ControlPropertyTest;

// The date field: format, empty start and messages stored; a stored format
// outside the three opens with none selected and stores -1; the running field
// shows the chosen format and has no date box once it may not be empty.
TEST_P(ControlPropertyApplyTest, DateFieldStoresFormatEmptyStartAndMessagesAndRunsAsSaved)
{
    ASSERT_NO_FATAL_FAILURE(WithDialog<CDateTimeProperty>(QStringLiteral("到期日"), [](CDateTimeProperty &dialog) {
        EXPECT_EQ(dialog.NameEdit->text(), QStringLiteral("到期日"));
        EXPECT_EQ(dialog.Formats->currentIndex(), 0);
        EXPECT_TRUE(dialog.StartNullCheck->isChecked());
        ASSERT_EQ(dialog.Messages->List()->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.Messages->List()->topLevelItem(0)->text(0), QStringLiteral("备注"));
        // The name, the format (index 2), the empty start and the only message are all changed in
        // one confirmation.
        dialog.NameEdit->setText(QStringLiteral("交货时间"));
        dialog.Formats->setCurrentIndex(2);
        dialog.StartNullCheck->setChecked(false);
        dialog.Messages->List()->setCurrentItem(dialog.Messages->List()->topLevelItem(0));
        dialog.Messages->DeleteButton()->click();
        dialog.OkButton()->click();
    }));
    // The canvas shows the format at once.
    auto *live = Live<CDateTimeCtrlCh>(QStringLiteral("交货时间"));
    ASSERT_NE(live, nullptr);
    // Format index 2 is displayed as HH:mm:ss on the canvas, before any save.
    EXPECT_EQ(live->displayFormat(), QStringLiteral("HH:mm:ss"));
    ASSERT_NO_FATAL_FAILURE(Save());
    CDlgFile *record = StoredControl(QStringLiteral("交货时间"));
    ASSERT_NE(record, nullptr);
    // The format is stored by its list index, 2.
    EXPECT_EQ(record->Integer(6), 2);
    EXPECT_EQ(record->Trailing(1), 0);
    EXPECT_EQ(record->String(2), QString());
    EXPECT_EQ(record->Integer(5), 3); // the tab index is not the dialog's

    {
        // The block ends this running panel before the design is edited again.
        auto panel = RunPanel();
        auto *running = RunningControl<CDateTimeCtrlCh>(*panel, QStringLiteral("交货时间"));
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->displayFormat(), QStringLiteral("HH:mm:ss"));
        EXPECT_TRUE(running->HasDate());
        // No QCheckBox child appears, because Trailing(1) was stored as 0.
        EXPECT_EQ(running->findChildren<QCheckBox *>().size(), 0);
    }

    // Setting DateFormat straight on the canvas control gives a value matching none of the list's
    // three entries, so the dialog opens with index -1.
    live->DateFormat = 7;
    ASSERT_NO_FATAL_FAILURE(WithDialog<CDateTimeProperty>(QStringLiteral("交货时间"), [](CDateTimeProperty &dialog) {
        EXPECT_EQ(dialog.Formats->currentIndex(), -1);
        // Only the start check changes. The unlisted format is expected to survive the
        // confirmation.
        dialog.StartNullCheck->setChecked(true);
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    record = StoredControl(QStringLiteral("交货时间"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Integer(6), 7) << "a format the list does not hold stays until another is chosen";
    EXPECT_EQ(record->Trailing(1), 1);
    auto panel = RunPanel();
    auto *running = RunningControl<CDateTimeCtrlCh>(*panel, QStringLiteral("交货时间"));
    ASSERT_NE(running, nullptr);
    // With Trailing(1) back at 1, the running field has exactly one check box.
    EXPECT_EQ(running->findChildren<QCheckBox *>().size(), 1);
}

// The map: the panels under the node offered sorted after an empty entry, the
// stored one selected; the queries stored as typed; a panel no longer listed
// (one whose entry text begins another's) stays stored until another is chosen.
TEST_P(ControlPropertyApplyTest, MapOffersThePanelsAndKeepsAnUnlistedOne)
{
    const QString line = QStringLiteral("select XY from 轨迹 where 车牌号='?车牌号'");
    ASSERT_NO_FATAL_FAILURE(WithDialog<CDituProperty>(QStringLiteral("地图"), [&](CDituProperty &dialog) {
        // Entries reads the combo box's items in order: an empty entry first, then the panels
        // sorted.
        EXPECT_EQ(Entries(dialog.ParamPanels), (QStringList{QString(), QStringLiteral("新增部门-131"),
                                                            QStringLiteral("编辑部门-132"),
                                                            QStringLiteral("车辆参数-134")}));
        EXPECT_EQ(dialog.ParamPanels->currentText(), QStringLiteral("车辆参数-134"));
        EXPECT_EQ(dialog.MarkSqlEdit->toPlainText(), QStringLiteral("select 标题,内容,XY from 车辆 where 车牌号=?车牌号"));
        // Choose picks the entry whose text matches.
        Choose(dialog.ParamPanels, QStringLiteral("编辑部门-132"));
        dialog.LineSqlEdit->setPlainText(line);
        // Clearing the mark query stores String(4) as an empty string, and the running MarkSql is
        // empty too.
        dialog.MarkSqlEdit->clear();
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    CDlgFile *record = StoredControl(QStringLiteral("地图"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2), QStringLiteral("编辑部门-132"));
    EXPECT_EQ(record->String(3), line);
    EXPECT_EQ(record->String(4), QString());

    // Setting ParamPanel directly gives a value that is a prefix of the listed 车辆参数-134 but equals
    // no entry. The dialog must not match it to that entry.
    Live<CDTHtmlView>(QStringLiteral("地图"))->ParamPanel = QStringLiteral("车辆参数-13");
    ASSERT_NO_FATAL_FAILURE(WithDialog<CDituProperty>(QStringLiteral("地图"), [](CDituProperty &dialog) {
        EXPECT_EQ(dialog.ParamPanels->currentIndex(), -1);
        // The unlisted value shows only as placeholder text, with no entry selected.
        EXPECT_EQ(dialog.ParamPanels->placeholderText(), QStringLiteral("车辆参数-13"));
        // Confirming without choosing stores the unlisted value unchanged.
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    record = StoredControl(QStringLiteral("地图"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2), QStringLiteral("车辆参数-13"));

    auto panel = RunPanel();
    auto *running = RunningControl<CDTHtmlView>(*panel, QStringLiteral("地图"));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->ParamPanel, QStringLiteral("车辆参数-13"));
    EXPECT_EQ(running->LineSql, line);
    EXPECT_EQ(running->MarkSql, QString());
}

// The radio button: caption and state shown on the canvas at once and saved; an
// empty caption refused; with no default state it stores -1 and runs unchecked.
TEST_P(ControlPropertyApplyTest, RadioButtonStoresCaptionAndStateAndRunsAsSaved)
{
    // The lambda captures this so it can read and clear the fixture's boxes while the dialog is
    // open.
    ASSERT_NO_FATAL_FAILURE(WithDialog<CRadioProperty>(QStringLiteral("男"), [this](CRadioProperty &dialog) {
        EXPECT_EQ(dialog.CaptionEdit->text(), QStringLiteral("男士"));
        EXPECT_EQ(dialog.DefaultStates->currentIndex(), 1);
        EXPECT_EQ(dialog.Messages->List()->topLevelItemCount(), 1);
        dialog.CaptionEdit->clear();
        // An empty caption is refused with 显示名称不能为空, and the dialog stays open for the next
        // attempt.
        dialog.OkButton()->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("显示名称不能为空")});
        // The refusal box is cleared so it does not carry into later checks.
        boxes.clear();
        dialog.CaptionEdit->setText(QStringLiteral("先生"));
        // Index -1 means no default state: the canvas button shows unchecked and Integer(5) is
        // stored as -1.
        dialog.DefaultStates->setCurrentIndex(-1);
        dialog.OkButton()->click();
    }));
    auto *live = Live<CRadioBtn>(QStringLiteral("男"));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->text(), QStringLiteral("先生"));
    EXPECT_FALSE(live->isChecked());
    ASSERT_NO_FATAL_FAILURE(Save());
    CDlgFile *record = StoredControl(QStringLiteral("男"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Integer(5), -1);
    EXPECT_EQ(record->String(2), QStringLiteral("先生"));
    // The messages, untouched in the dialog, are stored exactly as StoredPanel wrote them.
    EXPECT_EQ(record->String(3), TextChangeMessages(QStringLiteral("备注"), 11, QStringLiteral("'?男'!=''")));

    auto panel = RunPanel();
    auto *running = RunningControl<CRadioBtn>(*panel, QStringLiteral("男"));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->text(), QStringLiteral("先生"));
    EXPECT_FALSE(running->isChecked());
    // An unchecked radio button reports an empty Value().
    EXPECT_EQ(running->Value(), QString());
}

// The group box, HTML object, attachment, picture and rich edit: what each
// applies is saved and the running control has it; the picture's display mode
// goes both ways.
TEST_P(ControlPropertyApplyTest, SimpleControlsStoreTheirSettingsAndRunAsSaved)
{
    ASSERT_NO_FATAL_FAILURE(WithDialog<CGroupProperty>(QStringLiteral("性别"), [](CGroupProperty &dialog) {
        EXPECT_EQ(dialog.CaptionEdit->text(), QStringLiteral("性别组"));
        EXPECT_EQ(dialog.ValueTypes->currentIndex(), 1);
        dialog.CaptionEdit->setText(QStringLiteral("称呼"));
        // Value type -1 is stored in Integer(5) and reaches the running group box as ValType -1.
        dialog.ValueTypes->setCurrentIndex(-1);
        dialog.OkButton()->click();
    }));
    // The group box shows the new title on the canvas before the save.
    EXPECT_EQ(Live<CGroupBox>(QStringLiteral("性别"))->title(), QStringLiteral("称呼"));

    ASSERT_NO_FATAL_FAILURE(WithDialog<CHtmlProperty>(QStringLiteral("页面"), [](CHtmlProperty &dialog) {
        EXPECT_EQ(dialog.PageEdit->text(), QStringLiteral("Assist\\help.html"));
        EXPECT_TRUE(dialog.ScrollBarsCheck->isChecked());
        // The page is stored exactly as typed, upper-case scheme included.
        dialog.PageEdit->setText(QStringLiteral("HTTP://127.0.0.1:9/map"));
        dialog.ScrollBarsCheck->setChecked(false);
        dialog.Messages->List()->setCurrentItem(dialog.Messages->List()->topLevelItem(0));
        // Deleting the only message leaves String(3) empty and the running MessageList empty.
        dialog.Messages->DeleteButton()->click();
        dialog.OkButton()->click();
    }));

    ASSERT_NO_FATAL_FAILURE(WithDialog<COleProperty>(QStringLiteral("附件"), [](COleProperty &dialog) {
        // A new name moves the attachment's record: it is stored under 合同附件 and no longer under
        // 附件.
        dialog.NameEdit->setText(QStringLiteral("合同附件"));
        dialog.OkButton()->click();
    }));

    ASSERT_NO_FATAL_FAILURE(WithDialog<CPictureProperty>(QStringLiteral("照片"), [](CPictureProperty &dialog) {
        EXPECT_TRUE(dialog.KeepAspectButton->isChecked());
        // Checking FillButton clears KeepAspectButton, and Trailing(2) is stored as 0.
        dialog.FillButton->setChecked(true);
        dialog.OkButton()->click();
    }));

    ASSERT_NO_FATAL_FAILURE(WithDialog<CRichEditProperty>(QStringLiteral("备注"), [](CRichEditProperty &dialog) {
        EXPECT_FALSE(dialog.AllowNullCheck->isChecked());
        dialog.AllowNullCheck->setChecked(true);
        dialog.OkButton()->click();
    }));
    // One save stores what all five dialogs applied.
    ASSERT_NO_FATAL_FAILURE(Save());

    CDlgFile *record = StoredControl(QStringLiteral("性别"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2), QStringLiteral("称呼"));
    EXPECT_EQ(record->Integer(5), -1);
    record = StoredControl(QStringLiteral("页面"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->String(2), QStringLiteral("HTTP://127.0.0.1:9/map"));
    EXPECT_EQ(record->String(3), QString());
    EXPECT_EQ(record->Trailing(1), 0);
    EXPECT_NE(StoredControl(QStringLiteral("合同附件")), nullptr);
    EXPECT_EQ(StoredControl(QStringLiteral("附件")), nullptr);
    record = StoredControl(QStringLiteral("照片"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Trailing(2), 0);
    record = StoredControl(QStringLiteral("备注"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Trailing(1), 1);

    {
        // The block ends this running panel before the picture dialog is reopened.
        auto panel = RunPanel();
        auto *group = RunningControl<CGroupBox>(*panel, QStringLiteral("性别"));
        auto *html = RunningControl<CObjectHtml>(*panel, QStringLiteral("页面"));
        auto *attachment = RunningControl<COleContainer>(*panel, QStringLiteral("合同附件"));
        auto *picture = RunningControl<CPictureCh>(*panel, QStringLiteral("照片"));
        auto *note = RunningControl<CRichEditCh>(*panel, QStringLiteral("备注"));
        // RunningControl only EXPECTs non-null, so all five pointers are asserted before any of
        // them is used.
        ASSERT_TRUE(group && html && attachment && picture && note);
        EXPECT_EQ(group->title(), QStringLiteral("称呼"));
        EXPECT_EQ(group->ValType, -1);
        EXPECT_EQ(html->Page, QStringLiteral("HTTP://127.0.0.1:9/map"));
        EXPECT_EQ(html->ScrollBars, 0);
        EXPECT_EQ(html->MessageList, QString());
        EXPECT_EQ(picture->KeepAspect, 0);
        EXPECT_EQ(note->MayBeEmpty, 1);
    }

    // And back to the picture's proportions.
    ASSERT_NO_FATAL_FAILURE(WithDialog<CPictureProperty>(QStringLiteral("照片"), [](CPictureProperty &dialog) {
        // The reopened dialog shows the fill mode that was saved.
        EXPECT_TRUE(dialog.FillButton->isChecked());
        dialog.KeepAspectButton->setChecked(true);
        dialog.OkButton()->click();
    }));
    ASSERT_NO_FATAL_FAILURE(Save());
    record = StoredControl(QStringLiteral("照片"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Trailing(2), 1);
    auto panel = RunPanel();
    // Writes an image of the running panel under the name Png gives it.
    grabToPng(panel.get(), Png("control-properties-run"));
    auto *picture = RunningControl<CPictureCh>(*panel, QStringLiteral("照片"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->KeepAspect, 1);
}

// Instantiates each parameterised suite over the database engines, as the file's two suites run on
// both.
VESK_DATABASE_TEST_SUITE(ControlPropertyRoundTripTest);
VESK_DATABASE_TEST_SUITE(ControlPropertyApplyTest);

} // namespace
} // namespace vesk::test
