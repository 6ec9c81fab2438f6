// The two filter dialogs as a user works them: the condition dialog offers the
// words of the chosen field's type and refuses what cannot stand; the advanced
// filter keeps a list of conditions and composes them. On each engine the composed
// condition selects the expected rows of a real table into a grid, a quoted value
// filters as a value, and dates and booleans take the engine's literals.
#include "../data/database_fixture.h"
#include "grid_fixture.h"

#include "grid/advance_filter.h"
#include "grid/grid_filter_condition.h"

#include "data/ado_recordset.h"
#include "data/database_kind.h"
#include "platform/control_id.h"
#include "platform/message_box_recorder.h"
#include "support/grab_png.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <deque>

namespace vesk::test {
namespace {

// Seven fields covering every type class: 3 number, 202 text, 135 date, 11 boolean and 205 other.
// ID and IDX share a prefix, so both preselection and Choose must match whole names.
const QString kFields = QStringLiteral("<Contents><ITEM TYPE=\"3\">Age</ITEM><ITEM TYPE=\"202\">Name</ITEM>"
                                       "<ITEM TYPE=\"135\">D</ITEM><ITEM TYPE=\"11\">Flag</ITEM>"
                                       "<ITEM TYPE=\"3\">ID</ITEM><ITEM TYPE=\"202\">IDX</ITEM>"
                                       "<ITEM TYPE=\"205\">Photo</ITEM></Contents>");

// The combo's item texts in list order.
QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Chooses an entry as a user does, so that the selection-change handling runs.
void Choose(QComboBox *combo, const QString &text)
{
    // Exact matching keeps "ID" from landing on "IDX".
    const int index = combo->findText(text, Qt::MatchExactly);
    ASSERT_GE(index, 0) << qPrintable(text);
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, the signal a user's pick sends, so it is
    // emitted by hand to run the dialog's selection handling.
    emit combo->activated(index);
}

QPushButton *Button(QWidget *dialog, int id)
{
    return platform::controlById<QPushButton>(dialog, id);
}

// One condition as a user enters it; an empty field or word leaves that list as it is.
struct Entry {
    QString field;
    QString word;
    QString value;
};

// Answers every condition dialog that opens, in turn: fills it with the next entry
// and presses OK, or Cancel once the entries are used up.
class ConditionDialogs {
public:
    // The condition dialog runs its own modal loop inside the button click that opens it, so the
    // test cannot reach it directly. A 5 ms timer firing within that loop finds and answers it
    // instead.
    explicit ConditionDialogs(std::deque<Entry> entries)
        : entries_(std::move(entries))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<CGridFilterCondition *>(QApplication::activeModalWidget());
            // The same dialog stays the active modal widget over several ticks; last_ makes each
            // dialog answered once. QPointer nulls itself when the dialog is destroyed.
            if (!dialog || dialog == last_)
                return;
            last_ = dialog;
            ++opened;
            // Taken before any entry is chosen, so it records what the dialog preselected on
            // opening.
            seen.push_back({dialog->FieldList()->currentText(), dialog->ComparisonList()->currentText(),
                            dialog->ValueEdit()->text()});
            if (entries_.empty()) {
                // Button 2 cancels and button 1 accepts; a Cancel returns control to the click
                // that opened the dialog.
                Button(dialog, 2)->click();
                return;
            }
            const Entry entry = entries_.front();
            entries_.pop_front();
            if (!entry.field.isEmpty())
                Choose(dialog->FieldList(), entry.field);
            if (!entry.word.isEmpty())
                Choose(dialog->ComparisonList(), entry.word);
            dialog->ValueEdit()->setText(entry.value);
            Button(dialog, 1)->click();
            // A refused OK leaves the dialog open over a recorded message box; cancelling keeps
            // the nested loop from waiting forever.
            if (dialog->isVisible()) // refused: the test's entries were wrong
                Button(dialog, 2)->click();
        });
        timer_.start();
    }

    // The count of dialogs answered, which shows whether a click opened one at all.
    int opened = 0;
    std::vector<Entry> seen; // what each dialog showed when it opened

private:
    std::deque<Entry> entries_;
    QTimer timer_;
    QPointer<QDialog> last_;
};

// Each table row joined as "field|word|value", with an empty cell where no item is set.
QStringList Rows(const QTableWidget *list)
{
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < list->columnCount(); ++col)
            cells << (list->item(row, col) ? list->item(row, col)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

class FilterDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::installFaceSubstitutions(); }
    platform::MessageBoxRecorder boxes;
};

TEST_F(FilterDialogsTest, TheConditionDialogOffersTheWordsOfTheFieldsType)
{
    // A fresh dialog given the field list before show, which is when it fills its lists.
    CGridFilterCondition dialog;
    dialog.FieldListXml = kFields;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("编辑筛选条件"));
    EXPECT_EQ(Items(dialog.FieldList()),
              QStringList({"Age", "Name", "D", "Flag", "ID", "IDX", "Photo"}));
    // No field is preselected when FieldName is empty.
    EXPECT_EQ(dialog.FieldList()->currentIndex(), -1);
    // Until a field is chosen the template's seven words stand, none chosen.
    EXPECT_EQ(Items(dialog.ComparisonList()), FilterComparisonWords());
    EXPECT_EQ(dialog.ComparisonList()->currentIndex(), -1);

    const struct {
        const char *field;
        QStringList words;
    } cases[] = {
        {"Age", FilterComparisonWords().mid(0, 6)},
        {"Name", FilterComparisonWords()},
        {"D", FilterComparisonWords().mid(0, 6)},
        {"Flag", {QStringLiteral("等于")}},
        {"Photo", {}},
    };
    for (const auto &c : cases) {
        // A word is chosen first so the check below proves a field change clears the word choice.
        Choose(dialog.ComparisonList(), QStringLiteral("等于")); // a word chosen before the field changes
        Choose(dialog.FieldList(), QString::fromUtf8(c.field));
        EXPECT_EQ(Items(dialog.ComparisonList()), c.words) << c.field;
        EXPECT_EQ(dialog.ComparisonList()->currentIndex(), -1) << c.field;
    }
    // Lets the dialog paint before the grab.
    QApplication::processEvents();
    grabToPng(&dialog, QStringLiteral("grid-filter-condition"));
}

TEST_F(FilterDialogsTest, TheConditionDialogRefusesWhatCannotStandAndKeepsTheEntries)
{
    const struct {
        const char *field; // empty: none chosen
        const char *word;
        const char *value;
        const char *message; // null: accepted
        const char *caption;
    } cases[] = {
        {"", "等于", "1", "请选择字段", "提示"},
        {"Age", "", "1", "请选择比较符", "提示"},
        {"Age", "大于", "", "请输入条件值", "提示"},
        {"Age", "大于", "1-2", "该字段为数值型,请输入数值型数据", "警告"},
        {"Age", "大于", "--", "该字段为数值型,请输入数值型数据", "警告"},
        {"Age", "大于", ".", "该字段为数值型,请输入数值型数据", "警告"},
        {"Age", "大于", "1,000", "该字段为数值型,请输入数值型数据", "警告"},
        {"Age", "大于", "1e5", "该字段为数值型,请输入数值型数据", "警告"},
        {"Age", "大于", "1 0", "该字段为数值型,请输入数值型数据", "警告"},
        {"Age", "大于", "18", nullptr, nullptr},
        {"Flag", "等于", "-1", nullptr, nullptr},
        {"Flag", "等于", "true", "该字段为数值型,请输入数值型数据", "警告"},
        {"D", "等于", "2010-8-06", nullptr, nullptr},
        {"D", "等于", "2010-8-06 13:53:15", nullptr, nullptr},
        {"D", "等于", "8/6/2010", "该字段为日期型,请输入日期型数据,比如:2010-8-06或2010-8-06 13:53:15", "警告"},
        {"Name", "包含", "O'Brien", nullptr, nullptr},
    };
    // A fresh dialog for each case so no earlier choice carries over.
    for (const auto &c : cases) {
        CGridFilterCondition dialog;
        dialog.FieldListXml = kFields;
        dialog.show();
        // An empty field or word means that list is left unchosen.
        if (*c.field)
            Choose(dialog.FieldList(), QString::fromUtf8(c.field));
        if (*c.word)
            Choose(dialog.ComparisonList(), QString::fromUtf8(c.word));
        dialog.ValueEdit()->setText(QString::fromUtf8(c.value));
        // Cleared so the count below covers only this OnOK.
        boxes.clear();
        dialog.OnOK();
        // A refusal keeps the dialog open with every entry as typed. The cases show the order of
        // checks: field, then word, then an empty value, then the value's type.
        if (c.message) {
            ASSERT_EQ(boxes.count(), 1) << c.value;
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message)) << c.value;
            EXPECT_EQ(boxes.last().caption, QString::fromUtf8(c.caption)) << c.value;
            EXPECT_TRUE(dialog.isVisible()) << c.value;
            EXPECT_EQ(dialog.ValueEdit()->text(), QString::fromUtf8(c.value));
            EXPECT_EQ(dialog.FieldList()->currentText(), QString::fromUtf8(c.field));
        } else {
            EXPECT_EQ(boxes.count(), 0) << c.value;
            // On acceptance the three entries are copied into FieldName, OperatorText and
            // ValueText.
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.value;
            EXPECT_EQ(dialog.FieldName, QString::fromUtf8(c.field));
            EXPECT_EQ(dialog.OperatorText, QString::fromUtf8(c.word));
            EXPECT_EQ(dialog.ValueText, QString::fromUtf8(c.value));
        }
    }
}

TEST_F(FilterDialogsTest, EditingPreselectsExactlyTheConditionsEntries)
{
    CGridFilterCondition dialog;
    dialog.FieldListXml = kFields;
    // Presets set before show are selected by the show-time setup, as when an existing condition
    // is edited.
    dialog.FieldName = QStringLiteral("ID");
    dialog.OperatorText = QStringLiteral("大于");
    dialog.ValueText = QStringLiteral("7");
    dialog.show();
    EXPECT_EQ(dialog.FieldList()->currentText(), QStringLiteral("ID"));
    EXPECT_EQ(dialog.ComparisonList()->currentText(), QStringLiteral("大于"));
    EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("7"));
    // The preset words stay until the field is chosen again.
    EXPECT_EQ(Items(dialog.ComparisonList()), FilterComparisonWords());

    // A field list that does not parse offers nothing, so no condition completes.
    CGridFilterCondition broken;
    // The ITEM is never closed, so the list does not parse, the preset Age cannot be selected and
    // OK asks for a field.
    broken.FieldListXml = QStringLiteral("<Contents><ITEM>Age</Contents>");
    broken.FieldName = QStringLiteral("Age");
    broken.show();
    EXPECT_EQ(broken.FieldList()->count(), 0);
    broken.OnOK();
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择字段"));
}

TEST_F(FilterDialogsTest, TheAdvancedFilterKeepsAListOfConditions)
{
    CAdvanceFilter filter;
    filter.FieldListXml = kFields;
    filter.show();
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("高级筛选"));
    QTableWidget *list = filter.ConditionList();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("字段"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("比较符"));
    EXPECT_EQ(list->horizontalHeaderItem(2)->text(), QStringLiteral("条件值"));
    // Column widths of 100, 80 and 150 as the dialog sets them.
    EXPECT_EQ(list->columnWidth(0), 100);
    EXPECT_EQ(list->columnWidth(1), 80);
    EXPECT_EQ(list->columnWidth(2), 150);
    // Fields() holds the parsed list, all seven entries of kFields.
    EXPECT_EQ(filter.Fields().size(), 7);

    // Nothing marked: deleting does nothing and says nothing, editing asks for a row.
    filter.OnDeleteCondition();
    // Deleting with no row marked shows no message at all.
    EXPECT_EQ(boxes.count(), 0);
    filter.OnEditCondition();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择要编辑的行"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));

    // No conditions: OK refuses and the dialog stays.
    boxes.clear();
    // Button 1 is OK; with no conditions it refuses and the dialog stays open.
    Button(&filter, 1)->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("筛选条件不允许为空"));
    EXPECT_TRUE(filter.isVisible());

    {
        // Button 1001 adds a condition: each click blocks in the condition dialog's loop until the
        // timer answers it. Each block ends by destroying its ConditionDialogs and timer, so the
        // next set starts fresh.
        ConditionDialogs dialogs({{"Age", "大于", "18"}, {"Name", "包含", "Li"}, {"Name", "等于", "x"}});
        Button(&filter, 1001)->click();
        Button(&filter, 1001)->click();
        Button(&filter, 1001)->click();
        EXPECT_EQ(dialogs.opened, 3);
    }
    {
        // No entries left means the dialog is cancelled and no row is added.
        ConditionDialogs cancelled({});
        Button(&filter, 1001)->click(); // cancelled: no row
        EXPECT_EQ(cancelled.opened, 1);
    }
    EXPECT_EQ(Rows(list), QStringList({"Age|大于|18", "Name|包含|Li", "Name|等于|x"}));
    QApplication::processEvents();
    grabToPng(&filter, QStringLiteral("grid-advance-filter"));

    // The list taking the keyboard focus gets a current row but marks none:
    // deleting still does nothing and editing still asks for a row.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list->viewport(), &focusIn);
    QApplication::sendEvent(list, &focusIn);
    ASSERT_EQ(list->currentRow(), 0);
    boxes.clear();
    Button(&filter, 1003)->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(list->rowCount(), 3);
    {
        ConditionDialogs dialogs({{"", "", "20"}});
        Button(&filter, 1002)->click();
        // The edit is refused before any dialog opens.
        EXPECT_EQ(dialogs.opened, 0);
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择要编辑的行"));
    EXPECT_EQ(Rows(list), QStringList({"Age|大于|18", "Name|包含|Li", "Name|等于|x"}));

    // Editing the marked row opens it with its entries and writes the answer back.
    list->setCurrentCell(2, 0);
    {
        // Empty field and word keep the dialog's preselection, so only the value is replaced.
        ConditionDialogs dialogs({{"", "", "Lin"}});
        Button(&filter, 1002)->click();
        // What the edit dialog showed on opening, taken from the marked row.
        ASSERT_EQ(dialogs.seen.size(), 1u);
        EXPECT_EQ(dialogs.seen[0].field, QStringLiteral("Name"));
        EXPECT_EQ(dialogs.seen[0].word, QStringLiteral("等于"));
        EXPECT_EQ(dialogs.seen[0].value, QStringLiteral("x"));
    }
    EXPECT_EQ(Rows(list), QStringList({"Age|大于|18", "Name|包含|Li", "Name|等于|Lin"}));

    // Deleting asks first; No keeps the row, Yes removes it and leaves no mark.
    boxes.clear();
    // The first delete is answered No and the second Yes.
    boxes.answerInTurn({platform::IDNO, platform::IDYES});
    Button(&filter, 1003)->click();
    EXPECT_EQ(list->rowCount(), 3);
    Button(&filter, 1003)->click();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("您确实要删除选中的条件吗?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("询问"));
    EXPECT_EQ(boxes.last().buttons(), platform::MB_YESNO);
    EXPECT_EQ(Rows(list), QStringList({"Age|大于|18", "Name|包含|Li"}));
    boxes.clear();
    // The removal left no row marked, so a third delete shows nothing and removes nothing.
    Button(&filter, 1003)->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(list->rowCount(), 2);

    // Kind 0 gives SQLite literals; the conditions are joined by " and " in list order.
    SetDatabaseKind(0);
    Button(&filter, 1)->click();
    EXPECT_EQ(filter.result(), QDialog::Accepted);
    EXPECT_EQ(filter.ConditionText, QStringLiteral("Age > 18 and Name like '%Li%'"));
}

TEST_F(FilterDialogsTest, RowsOfUnknownFieldsAddNothingAndTheFirstListedTypeDecides)
{
    CAdvanceFilter filter;
    // N is listed twice, first as text (202) and then as a number (3), so the first listing
    // decides and 5 is quoted.
    filter.FieldListXml = QStringLiteral("<Contents><ITEM TYPE=\"202\">N</ITEM><ITEM TYPE=\"3\">N</ITEM></Contents>");
    filter.show();
    QTableWidget *list = filter.ConditionList();
    // Rows put into the table directly, without the condition dialog, so one can name a field not
    // in the list.
    list->setRowCount(2);
    const char *rows[2][3] = {{"Gone", "等于", "1"}, {"N", "等于", "5"}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            list->setItem(row, col, new QTableWidgetItem(QString::fromUtf8(rows[row][col])));
    SetDatabaseKind(0);
    filter.OnOK();
    // The row for Gone adds nothing to the condition.
    EXPECT_EQ(filter.ConditionText, QStringLiteral("N = '5'"));

    // With only the unknown field's row left nothing is composed, OK refuses as for an empty list,
    // and ConditionText is cleared.
    list->removeRow(1);
    filter.OnOK();
    EXPECT_EQ(boxes.last().text, QStringLiteral("筛选条件不允许为空"));
    EXPECT_TRUE(filter.ConditionText.isEmpty());
}

// The example table on each engine, read back into a grid through the composed condition.
class FilterOnEnginesTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::installFaceSubstitutions();
        // The database kind is shared state read when a condition is composed, so it is saved here
        // and put back in TearDown.
        previousKind_ = DatabaseKind();
        SetDatabaseKind(onPostgres() ? 1 : 0);
        // pick chooses the statement for the engine, since the date and boolean column types
        // differ between SQLite and PostgreSQL.
        exec(pick("create table people(ID int, Age int, Name varchar(40), D datetime, Flag bit)",
                  "create table people(ID int, Age int, Name varchar(40), D timestamp, Flag boolean)"));
        // Flags are inserted as quoted '1' and '0', which both column types accept.
        const char *rows[] = {
            "1, 30, 'Li Lei', '2010-08-06 00:00:00', '1'",
            "2, 17, 'Lily', '2010-08-06 13:53:15', '0'",
            "3, 45, 'O''Brien', '2011-01-01 00:00:00', '1'",
            "4, 22, 'Wang', '2009-12-31 23:59:59', '0'",
            "5, 19, 'Oscar', '2010-08-07 00:00:00', '1'",
        };
        for (const char *row : rows)
            exec(QStringLiteral("insert into people(ID, Age, Name, D, Flag) values(%1)").arg(QString::fromUtf8(row)));
    }
    void TearDown() override
    {
        SetDatabaseKind(previousKind_);
        DatabaseTest::TearDown();
    }

    // The advanced filter run as a user runs it: each entry added through the
    // condition dialog, then "按条件集合开始筛选".
    QString Compose(const std::deque<Entry> &entries)
    {
        CAdvanceFilter filter;
        filter.FieldListXml = kFields;
        int result = 0;
        ConditionDialogs dialogs(entries);
        // Runs once DoModal has entered its loop. Each Add click nests a condition dialog that
        // ConditionDialogs answers, then OK is pressed; a refused OK leaves the filter visible, so
        // it is rejected to let DoModal return.
        QTimer::singleShot(0, &filter, [&] {
            for (size_t i = 0; i < entries.size(); ++i)
                Button(&filter, 1001)->click();
            Button(&filter, 1)->click();
            if (filter.isVisible())
                filter.reject();
        });
        result = filter.DoModal();
        // The sentinel never equals an expected condition, so a refusal fails the comparison.
        return result == platform::IDOK ? filter.ConditionText : QStringLiteral("<refused>");
    }

    // The names of the rows the condition selects, shown in a grid as its rows.
    QStringList GridRows(const QString &condition)
    {
        CADORecordset rs(db);
        const QString sql = QStringLiteral("select ID, Name from people where ") + condition + QStringLiteral(" order by ID");
        // A condition the engine rejects is reported as a failure and gives no rows.
        if (!rs.OpenQuery(sql)) {
            ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(rs.GetLastErrorText());
            return {};
        }
        GridWindow window;
        CGridCtrl &grid = *window.grid;
        // The header cells are 操作 and Name.
        Fill(grid, 1, 2, 1, 1, [](int, int col) { return col == 0 ? QStringLiteral("操作") : QStringLiteral("Name"); });
        for (; !rs.IsEof(); rs.MoveNext()) {
            // The ID goes into the row's first cell and the name into column 1.
            const int row = grid.InsertRow(rs.GetFieldTextAt(0, 0, 0));
            grid.SetItemText(row, 1, rs.GetFieldTextAt(1, 0, 0));
        }
        QStringList names;
        // Starts after the fixed rows so the header is not counted.
        for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
            names << grid.GetItemText(row, 1);
        return names;
    }

    platform::MessageBoxRecorder boxes;

private:
    int previousKind_ = 0;
};
VESK_DATABASE_TEST_SUITE(FilterOnEnginesTest);

TEST_P(FilterOnEnginesTest, ComposedConditionsSelectTheMatchingRows)
{
    const struct {
        std::deque<Entry> entries;
        const char *sqlite;
        const char *postgres;
        QStringList names;
    } cases[] = {
        {{{"Age", "大于", "18"}, {"Name", "包含", "Li"}},
         "Age > 18 and Name like '%Li%'",
         "Age > 18 and Name like '%Li%'",
         {"Li Lei"}},
        {{{"Name", "等于", "O'Brien"}}, "Name = 'O''Brien'", "Name = 'O''Brien'", {"O'Brien"}},
        {{{"Name", "包含", "'"}}, "Name like '%''%'", "Name like '%''%'", {"O'Brien"}},
        {{{"Name", "等于", "x' or '1'='1"}}, "Name = 'x'' or ''1''=''1'", "Name = 'x'' or ''1''=''1'", {}},
        {{{"D", "等于", "2010-8-06"}},
         "D = '2010-08-06 00:00:00'",
         "D = TIMESTAMP '2010-08-06 00:00:00'",
         {"Li Lei"}},
        {{{"D", "大于等于", "2010-8-06"}, {"D", "小于", "2010-8-07"}},
         "D >= '2010-08-06 00:00:00' and D < '2010-08-07 00:00:00'",
         "D >= TIMESTAMP '2010-08-06 00:00:00' and D < TIMESTAMP '2010-08-07 00:00:00'",
         {"Li Lei", "Lily"}},
        {{{"D", "等于", "2010-8-06 13:53:15"}},
         "D = '2010-08-06 13:53:15'",
         "D = TIMESTAMP '2010-08-06 13:53:15'",
         {"Lily"}},
        {{{"Flag", "等于", "-1"}, {"Age", "小于", "40"}}, "Flag = 1 and Age < 40", "Flag = true and Age < 40",
         {"Li Lei", "Oscar"}},
        {{{"Flag", "等于", "0"}}, "Flag = 0", "Flag = false", {"Lily", "Wang"}},
        {{{"Age", "不等于", "-5"}, {"Age", "小于等于", "19"}}, "Age <> -5 and Age <= 19", "Age <> -5 and Age <= 19",
         {"Lily", "Oscar"}},
    };
    // Each case is composed through the dialogs, compared with the engine's text, then run against
    // the table.
    for (const auto &c : cases) {
        const QString condition = Compose(c.entries);
        EXPECT_EQ(condition, QString::fromUtf8(onPostgres() ? c.postgres : c.sqlite));
        EXPECT_EQ(GridRows(condition), c.names) << qPrintable(condition);
    }
    // No message box means no entry was refused, so every condition completed.
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    // The people table is still whole: no value ran as SQL.
    EXPECT_EQ(GridRows(QStringLiteral("1=1")).size(), 5);
}

} // namespace
} // namespace vesk::test
