// A check list and a multiple-choice group box on a member panel, on both engines:
// each shows the value of the record on show and nothing of the one before, so a
// search that moves the panel to another member and one tick more saves that
// member's choices and the tick. A stored part that no item stands for stays in
// the value, and the check list keeps its ticks when it reloads its items.
#include "control_test_support.h"
#include "panel_record_driver.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/event_wait.h"
#include "support/grab_png.h"

#include "controls/check_button.h"
#include "controls/check_list_box_ch.h"
#include "controls/group_box.h"
#include "controls/list_box_ch.h"
#include "controls/register_controls.h"
#include "runtime/sheet_form_view.h"

#include "shell/sheet_tab_item.h"

#include <QTest>

namespace vesk::test {
namespace {

constexpr int kMemberNode = 411;

const QStringList kHobbies = {QStringLiteral("读书"), QStringLiteral("运动"), QStringLiteral("音乐"),
                              QStringLiteral("游泳")};
const QStringList kTalents = {QStringLiteral("唱歌"), QStringLiteral("跳舞"), QStringLiteral("画画"),
                              QStringLiteral("书法")};

std::unique_ptr<CDlgFile> MemberPanel()
{
    auto root = PanelDesign(QSize(460, 300), QStringLiteral("会员"), QStringLiteral("会员面板"), 2);
    root->Str3 = QStringLiteral("select * from 会员 where Filter() order by ID");
    root->Str4 = QStringLiteral("会员");
    root->Str5 = QStringLiteral("ID");
    CDlgFile &name = AddControl(*root, CONTROL_EDIT, {20, 20, 160, 22}, QStringLiteral("名称"));
    SlotI(name, 4) = -1;
    SlotE(name, 0) = -1;
    SlotE(name, 1) = 1;
    AddControl(*root, CONTROL_CHECKLIST, {20, 60, 160, 100}, QStringLiteral("爱好"), kHobbies.join(u';'));
    // A list-only drop-down of the levels offered now.
    CDlgFile &level = AddControl(*root, CONTROL_DROPDOWN, {20, 180, 160, 88}, QStringLiteral("等级"),
                                 QStringLiteral("金卡;银卡"));
    SlotI(level, 4) = -1;
    SlotI(level, 5) = 1;
    SlotE(level, 0) = 1;
    SlotS(level, 2) = QStringLiteral("<Contents/>");
    CDlgFile &talents = AddControl(*root, CONTROL_GROUPBOX, {200, 60, 240, 150}, QStringLiteral("特长"),
                                   QStringLiteral("特长"));
    SlotI(talents, 4) = CGroupBox::MultipleChoice;
    int top = 20;
    for (const QString &talent : kTalents) {
        CDlgFile &box = AddControl(talents, CONTROL_CHECKBOX, {10, top, 150, 22}, talent + QStringLiteral("项"), talent);
        SlotI(box, 4) = -1;
        SlotS(box, 2) = talent;
        SlotS(box, 3) = QString();
        top += 28;
    }
    return root;
}

class ChoiceValuesTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        exec(QStringLiteral("create table 会员(ID int primary key, 名称 varchar(20), 爱好 varchar(100), "
                            "特长 varchar(100), 等级 varchar(10))"));
        exec(QStringLiteral("insert into 会员 values(1, '甲', '读书;运动', '唱歌;跳舞', '金卡')"));
        exec(QStringLiteral("insert into 会员 values(2, '乙', '音乐;游泳', '画画;书法', '银卡')"));
        // Parts that the panel offers no item for: a hobby since dropped, a talent
        // of another list, a level no longer given.
        exec(QStringLiteral("insert into 会员 values(3, '丙', '游泳;围棋', '书法;篆刻', '铜卡')"));
        const auto design = MemberPanel();
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kMemberNode, 0, QStringLiteral("会员"), 2, 0}, design.get()));
    }

    QString Stored(int id, const QString &column)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select %1 from 会员 where ID=%2").arg(column).arg(id)))
            << qPrintable(rs.GetLastErrorText());
        return rs.IsOpen() && !rs.IsEof() ? rs.GetFieldTextAt(0, 2, 1) : QStringLiteral("<none>");
    }

    // The member the search finds, once its record is on show.
    void Search(CSheetFormView &form, const QString &condition, const QString &key)
    {
        ControlCommandRecord search;
        search.value = condition;
        ASSERT_EQ(SendDataChange(&form, CMD_FUZZY_FILTER, &search), 1);
        ASSERT_TRUE(waitUntil([&] { return form.CurrentKeyValue == key; })) << qPrintable(boxes.texts().join(u'|'));
    }

    // What the user sees: the hobbies ticked, the talents checked.
    static QStringList Ticked(CSheetFormView &form)
    {
        QStringList ticked;
        auto *hobbies = PanelRecordDriver::Find<CCheckListBoxCh>(&form, QStringLiteral("爱好"));
        for (int i = 0; hobbies && i < hobbies->count(); ++i)
            if (hobbies->item(i)->checkState() == Qt::Checked)
                ticked << hobbies->item(i)->text();
        for (const QString &talent : kTalents) {
            auto *box = PanelRecordDriver::Find<CCheckButton>(&form, talent + QStringLiteral("项"));
            if (box && box->isChecked())
                ticked << talent;
        }
        return ticked;
    }

    void TickHobby(CSheetFormView &form, const QString &hobby)
    {
        auto *hobbies = PanelRecordDriver::Find<CCheckListBoxCh>(&form, QStringLiteral("爱好"));
        ASSERT_NE(hobbies, nullptr);
        const QRect rect = hobbies->visualItemRect(hobbies->item(int(kHobbies.indexOf(hobby))));
        QTest::mouseClick(hobbies->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    }

    void CheckTalent(CSheetFormView &form, const QString &talent)
    {
        auto *box = PanelRecordDriver::Find<CCheckButton>(&form, talent + QStringLiteral("项"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    void Save(CSheetFormView &form)
    {
        boxes.clear();
        ControlCommandRecord save;
        ASSERT_EQ(SendDataChange(&form, CMD_SAVE, &save), 1);
        ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    }
};

TEST_P(ChoiceValuesTest, ASearchShowsTheFoundMembersChoicesAloneAndOneTickMoreSavesThem)
{
    CSheetFormView form(nullptr);
    form.resize(460, 280);
    SheetTabItem sheet{kMemberNode, QStringLiteral("× 会员"), 0, 0, 0, QString()};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_TRUE(waitUntil([&] { return form.CurrentKeyValue == QStringLiteral("1"); }));
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.GetControlValue(QStringLiteral("爱好")), QStringLiteral("读书;运动"));
    EXPECT_EQ(form.GetControlValue(QStringLiteral("特长")), QStringLiteral("唱歌;跳舞"));

    // The search moves the panel to member 2: only its choices show.
    ASSERT_NO_FATAL_FAILURE(Search(form, QStringLiteral("名称='乙'"), QStringLiteral("2")));
    EXPECT_EQ(Ticked(form), (QStringList{"音乐", "游泳", "画画", "书法"}));
    EXPECT_EQ(form.GetControlValue(QStringLiteral("爱好")), QStringLiteral("音乐;游泳"));
    EXPECT_EQ(form.GetControlValue(QStringLiteral("特长")), QStringLiteral("画画;书法"));
    // A reload of the list's items keeps what it shows.
    ControlCommandRecord refresh;
    refresh.target = QStringLiteral("爱好");
    EXPECT_EQ(SendToWnd(&form, CMD_REFRESH_OPTIONS, &refresh), 1);
    EXPECT_EQ(form.GetControlValue(QStringLiteral("爱好")), QStringLiteral("音乐;游泳"));
    grabToPng(&form, QStringLiteral("controls-choice-values-%1").arg(onPostgres() ? "pg" : "sqlite"));

    // One tick more in each, and the save stores member 2's choices with it.
    ASSERT_NO_FATAL_FAILURE(TickHobby(form, QStringLiteral("读书")));
    ASSERT_NO_FATAL_FAILURE(CheckTalent(form, QStringLiteral("唱歌")));
    ASSERT_NO_FATAL_FAILURE(Save(form));
    EXPECT_EQ(Stored(2, QStringLiteral("爱好")), QStringLiteral("读书;音乐;游泳"));
    EXPECT_EQ(Stored(2, QStringLiteral("特长")), QStringLiteral("唱歌;画画;书法"));
    EXPECT_EQ(Stored(1, QStringLiteral("爱好")), QStringLiteral("读书;运动"));

    // Member 3's parts that no item stands for stay through a tick and a save.
    ASSERT_NO_FATAL_FAILURE(Search(form, QStringLiteral("名称='丙'"), QStringLiteral("3")));
    EXPECT_EQ(Ticked(form), (QStringList{"游泳", "书法"}));
    EXPECT_EQ(form.GetControlValue(QStringLiteral("爱好")), QStringLiteral("游泳;围棋"));
    EXPECT_EQ(form.GetControlValue(QStringLiteral("特长")), QStringLiteral("书法;篆刻"));
    ASSERT_NO_FATAL_FAILURE(TickHobby(form, QStringLiteral("运动")));
    ASSERT_NO_FATAL_FAILURE(CheckTalent(form, QStringLiteral("画画")));
    ASSERT_NO_FATAL_FAILURE(Save(form));
    EXPECT_EQ(Stored(3, QStringLiteral("爱好")), QStringLiteral("运动;游泳;围棋"));
    EXPECT_EQ(Stored(3, QStringLiteral("特长")), QStringLiteral("画画;书法;篆刻"));
}

// A list-only drop-down shows the level of the member on show: one that no
// option holds any more is kept, and a save of another change leaves it stored.
// Before, the list kept the last member's choice for it, and the save wrote that.
TEST_P(ChoiceValuesTest, ADropDownShowsTheFoundMembersLevelAndASaveKeepsIt)
{
    CSheetFormView form(nullptr);
    form.resize(460, 280);
    SheetTabItem sheet{kMemberNode, QStringLiteral("× 会员"), 0, 0, 0, QString()};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_TRUE(waitUntil([&] { return form.CurrentKeyValue == QStringLiteral("1"); }));
    EXPECT_EQ(form.GetControlValue(QStringLiteral("等级")), QStringLiteral("金卡"));
    ASSERT_NO_FATAL_FAILURE(Search(form, QStringLiteral("名称='乙'"), QStringLiteral("2")));
    EXPECT_EQ(form.GetControlValue(QStringLiteral("等级")), QStringLiteral("银卡"));

    ASSERT_NO_FATAL_FAILURE(Search(form, QStringLiteral("名称='丙'"), QStringLiteral("3")));
    auto *level = PanelRecordDriver::Find<CListBoxCh>(&form, QStringLiteral("等级"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->currentIndex(), -1);
    EXPECT_EQ(form.GetControlValue(QStringLiteral("等级")), QStringLiteral("铜卡"));
    form.SetControlValue(QStringLiteral("名称"), QStringLiteral("丙二"));
    ASSERT_NO_FATAL_FAILURE(Save(form));
    EXPECT_EQ(Stored(3, QStringLiteral("名称")), QStringLiteral("丙二"));
    EXPECT_EQ(Stored(3, QStringLiteral("等级")), QStringLiteral("铜卡"));

    // The user's choice is the value from then on.
    level->setCurrentIndex(0);
    emit level->activated(0);
    EXPECT_EQ(form.GetControlValue(QStringLiteral("等级")), QStringLiteral("金卡"));
    ASSERT_NO_FATAL_FAILURE(Save(form));
    EXPECT_EQ(Stored(3, QStringLiteral("等级")), QStringLiteral("金卡"));
}

VESK_DATABASE_TEST_SUITE(ChoiceValuesTest);

} // namespace
} // namespace vesk::test
