// The control kinds by class and the command codes by caption, as designs, the
// engine and the designer share them.
#include "runtime/control_command.h"
#include "runtime/control_command_names.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/runtime_class.h"
#include "runtime/sheet_form_view.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// An object of some class, by name.
class Named : public QObject, public RuntimeClass {
public:
    explicit Named(QString name) : name_(std::move(name)) {}
    QString GetRuntimeClassName() const override { return name_; }

private:
    QString name_;
};

TEST(ControlVocabularyTest, EachClassNameGivesItsKind)
{
    const struct {
        const char *name;
        int kind;
    } cases[] = {
        {"CMyLog", 0},          {"CStaticCh", 1},       {"CGroupBox", 2},      {"CEditCh", 3},
        {"CRichEditCh", 4},     {"CCheckButton", 5},    {"CListBoxCh", 6},     {"CDateTimeCtrlCh", 7},
        {"CGridCtrl", 8},       {"CPictureCh", 9},      {"COleContainer", 10}, {"CRadioBtn", 11},
        {"CWBButton", 12},      {"CCoolTabCtrl", 13},   {"CTabCtrlTemplate", 14}, {"CChartView", 15},
        {"CCheckListBoxCh", 20}, {"CTreeCtrlCh", 21},   {"CSelfListCtrl", 22}, {"CSheetFormView", 23},
        {"CDTHtmlView", 24},    {"CIconView", 25},      {"CObjectHtml", 26},
        // Exact and case-sensitive; a class of its own outside the table is no kind.
        {"ceditch", -1},        {"CEditChEx", -1},      {"CIconButton", -1},   {"", -1},
    };
    for (const auto &c : cases) {
        Named object{QString::fromUtf8(c.name)};
        EXPECT_EQ(GetControlTypeCode(&object), c.kind) << c.name;
        if (c.kind >= 0) {
            EXPECT_EQ(ControlClassName(c.kind), QString::fromUtf8(c.name));
        }
    }
    for (int designerTool = 16; designerTool <= 19; ++designerTool)
        EXPECT_TRUE(ControlClassName(designerTool).isEmpty());
}

TEST(ControlVocabularyTest, HostsNullAndPlainObjectsAreKnownOrNot)
{
    EXPECT_EQ(GetControlTypeCode(nullptr), -1);
    QWidget plain;
    EXPECT_EQ(GetControlTypeCode(&plain), -1);
    CMyLog dialog;
    EXPECT_EQ(GetControlTypeCode(&dialog), 0);
    CSheetFormView form(nullptr);
    EXPECT_EQ(GetControlTypeCode(&form), 23);
    // A control that is gone is no object: its guarded reference reads null.
    auto *gone = new CMyLog;
    QPointer<QObject> reference = gone;
    delete gone;
    EXPECT_EQ(GetControlTypeCode(reference.data()), -1);
}

TEST(ControlVocabularyTest, CommandCaptionsAndWhatEachEditorOffers)
{
    EXPECT_EQ(ControlCommandName(CMD_SAVE), QStringLiteral("保存"));
    EXPECT_EQ(ControlCommandName(CMD_SET_VALUE), QStringLiteral("给控件值"));
    EXPECT_EQ(ControlCommandName(CMD_SET_SELFLIST_ROW), QStringLiteral("为SelfListCtrl焦点行赋值"));
    EXPECT_EQ(ControlCommandName(CMD_ENCIPHERED_IMPORT), QStringLiteral("导入加密文件"));
    EXPECT_TRUE(ControlCommandName(CMD_GET_VALUE).isEmpty()); // internal
    EXPECT_TRUE(ControlCommandName(33).isEmpty());            // no such code

    using E = MessageEditor;
    // The panel: the button editor offers the master-and-detail save, the Word and
    // the enciphered exports; the control editor does not.
    const QList<int> panelButton = OfferedCommands(CONTROL_PANEL, E::Button);
    const QList<int> panelControl = OfferedCommands(CONTROL_PANEL, E::Control);
    EXPECT_EQ(panelButton, (QList<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 53, 70, 77, 79, 80}));
    EXPECT_EQ(panelControl, (QList<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 70}));
    // The grid's unified save and column sums, the editable list's row values.
    for (int code : {52, 55})
        EXPECT_TRUE(IsCommandOffered(code, CONTROL_GRID, E::Button) && !IsCommandOffered(code, CONTROL_GRID, E::Control));
    EXPECT_TRUE(IsCommandOffered(56, CONTROL_SELFLIST, E::Button));
    EXPECT_FALSE(IsCommandOffered(56, CONTROL_SELFLIST, E::Control));
    // Unchecking the children of a group box only from a control's messages.
    EXPECT_FALSE(IsCommandOffered(58, CONTROL_GROUPBOX, E::Button));
    EXPECT_TRUE(IsCommandOffered(58, CONTROL_GROUPBOX, E::Control));
    // Show, hide, enable, disable: every kind but the panel, the tab page and the form.
    for (int kind : {1, 2, 3, 8, 12, 13, 26})
        EXPECT_TRUE(IsCommandOffered(CMD_HIDE, kind, E::Control)) << kind;
    for (int kind : {0, 14, 23})
        EXPECT_FALSE(IsCommandOffered(CMD_HIDE, kind, E::Button)) << kind;
    // A caption that no list offers, and internal codes.
    for (int kind = 0; kind <= 26; ++kind) {
        EXPECT_FALSE(IsCommandOffered(CMD_REFRESH_OPTIONS, kind, E::Button));
        EXPECT_FALSE(IsCommandOffered(CMD_GET_VALUE, kind, E::Control));
    }
    EXPECT_EQ(OfferedCommands(CONTROL_MAP, E::Control), (QList<int>{10, 11, 12, 13, 66, 67, 68, 69, 71}));
}

TEST(ControlVocabularyTest, ANewRecordIsEmpty)
{
    const ControlCommandRecord record;
    EXPECT_TRUE(record.target.isEmpty() && record.part.isEmpty() && record.value.isEmpty());
    EXPECT_EQ(record.param.data(), nullptr);
    EXPECT_EQ(record.delivered, 0);
    // The object a record passes along is a guarded reference.
    ControlCommandRecord carrying;
    auto *asker = new QObject;
    carrying.param = asker;
    delete asker;
    EXPECT_EQ(carrying.param.data(), nullptr);
}

} // namespace
