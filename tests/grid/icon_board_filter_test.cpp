// The icon board's advanced filter (code 20) through the grid's dialog "高级筛选"
// on both engines: the board's columns from the second on are offered, the
// condition the user composes rebuilds the board with the rows it selects, and a
// cancelled dialog leaves the board as it was.
#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/icon_view.h"
#include "controls/img_button.h"
#include "controls/register_controls.h"
#include "grid/advance_filter.h"
#include "grid/grid_design.h"
#include "grid/grid_filter_condition.h"
#include "runtime/control_command.h"
#include "runtime/my_log.h"

#include "data/database_kind.h"
#include "platform/control_id.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace vesk::test {
namespace {

constexpr int kBoardNode = 402;

// Plays the user of the two filter dialogs: adds one condition (field, word,
// value) and confirms, or cancels the list when `cancel` is set. Notes the fields
// the condition dialog offered.
class FilterUser {
public:
    FilterUser(QString field, QString word, QString value, bool cancel)
    {
        // One timer per dialog: the list's button opens the condition dialog in a
        // nested loop, where the list's timer does not fire again.
        QObject::connect(&conditionTimer_, &QTimer::timeout, [=, this] {
            auto *condition = dynamic_cast<CGridFilterCondition *>(QApplication::activeModalWidget());
            if (!condition)
                return;
            for (int i = 0; i < condition->FieldList()->count(); ++i)
                offered << condition->FieldList()->itemText(i);
            const int fieldAt = condition->FieldList()->findText(field);
            condition->FieldList()->setCurrentIndex(fieldAt);
            emit condition->FieldList()->activated(fieldAt);
            const int wordAt = condition->ComparisonList()->findText(word);
            condition->ComparisonList()->setCurrentIndex(wordAt);
            emit condition->ComparisonList()->activated(wordAt);
            condition->ValueEdit()->setText(value);
            platform::controlById<QPushButton>(condition, 1)->click();
        });
        QObject::connect(&listTimer_, &QTimer::timeout, [=, this] {
            auto *list = dynamic_cast<CAdvanceFilter *>(QApplication::activeModalWidget());
            if (!list)
                return;
            if (cancel)
                list->reject();
            else if (list->ConditionList()->rowCount() == 0)
                platform::controlById<QPushButton>(list, CAdvanceFilter::IDC_ADD)->click();
            else
                platform::controlById<QPushButton>(list, 1)->click();
        });
        conditionTimer_.start(5);
        listTimer_.start(7);
    }

    QStringList offered;

private:
    QTimer conditionTimer_;
    QTimer listTimer_;
};

class IconBoardFilterTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        RegisterGridControl();
        previousKind_ = DatabaseKind();
        SetDatabaseKind(onPostgres() ? 1 : 0);
        exec(QStringLiteral("create table 设备(ID int primary key, NAME varchar(30), STATE varchar(20), TEMP int)"));
        exec(QStringLiteral("insert into 设备 values(1, '一号泵', 'run', 36)"));
        exec(QStringLiteral("insert into 设备 values(2, '二号阀', 'stop', 20)"));
        exec(QStringLiteral("insert into 设备 values(3, '三号泵', 'run', 18)"));
        auto root = PanelDesign(QSize(340, 200), QStringLiteral("设备"));
        CDlgFile &board = AddControl(*root, 25, {10, 10, 300, 150}, QStringLiteral("设备图"));
        SetDesignI(board, 5, 70);
        SetDesignI(board, 6, 40);
        SetDesignI(board, 7, 10);
        SetDesignI(board, 8, 10);
        SetDesignS(board, 1, QStringLiteral("select ID,NAME,STATE,TEMP from 设备 where Filter() order by ID"));
        SetDesignS(board, 7, QStringLiteral("NAME"));
        SetDesignS(board, 11, QStringLiteral("ID"));
        StorePanel(db, ModelNodeRow{kBoardNode, 0, QStringLiteral("设备"), 2, 1}, root.get());
    }

    void TearDown() override
    {
        SetDatabaseKind(previousKind_);
        LocalPanelTest::TearDown();
    }

    static QStringList Captions(const CIconView &board)
    {
        QStringList captions;
        for (const CImgButton *button : board.Icons())
            captions << button->text();
        return captions;
    }

    int previousKind_ = 0;
};

TEST_P(IconBoardFilterTest, TheComposedConditionRebuildsTheBoardAndCancelLeavesIt)
{
    CMyLog panel;
    panel.SetNodeID(kBoardNode);
    ASSERT_TRUE(panel.LoadPanel());
    CIconView *board = nullptr;
    for (const KeyValueItem &item : panel.Controls)
        board = board ? board : dynamic_cast<CIconView *>(item.Value.data());
    ASSERT_TRUE(board);
    ASSERT_EQ(board->Icons().size(), 3);

    ControlCommandRecord record;
    {
        FilterUser user(QStringLiteral("STATE"), QStringLiteral("等于"), QStringLiteral("run"), false);
        EXPECT_EQ(SendDataChange(board, CMD_ADVANCED_FILTER, &record), 1);
        EXPECT_EQ(user.offered, (QStringList{QStringLiteral("NAME"), QStringLiteral("STATE"),
                                             QStringLiteral("TEMP")}));
    }
    EXPECT_EQ(Captions(*board), (QStringList{QStringLiteral("一号泵"), QStringLiteral("三号泵")}));
    panel.show();
    grabToPng(&panel, QStringLiteral("icon_board_advanced_filter_%1").arg(onPostgres() ? u"pg" : u"sqlite"));

    {
        FilterUser user(QString(), QString(), QString(), true);
        EXPECT_EQ(SendDataChange(board, CMD_ADVANCED_FILTER, &record), 0);
    }
    EXPECT_EQ(Captions(*board), (QStringList{QStringLiteral("一号泵"), QStringLiteral("三号泵")}));

    // A number compared as a number; a text with a quote stays one literal.
    {
        FilterUser user(QStringLiteral("TEMP"), QStringLiteral("小于"), QStringLiteral("30"), false);
        EXPECT_EQ(SendDataChange(board, CMD_ADVANCED_FILTER, &record), 1);
    }
    EXPECT_EQ(Captions(*board), (QStringList{QStringLiteral("二号阀"), QStringLiteral("三号泵")}));
    {
        FilterUser user(QStringLiteral("NAME"), QStringLiteral("包含"), QStringLiteral("x' or '1'='1"), false);
        EXPECT_EQ(SendDataChange(board, CMD_ADVANCED_FILTER, &record), 1);
    }
    EXPECT_TRUE(board->Icons().isEmpty());
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

VESK_DATABASE_TEST_SUITE(IconBoardFilterTest);

} // namespace
} // namespace vesk::test
