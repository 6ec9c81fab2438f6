/*
 * Drives the editors of automatic transactions through their dialogs and checks what reaches the
 * Auto table and the runner's tip window. The list editor opens a modal form for each add or edit.
 * Each lambda pushed into ModalSteps runs inside one showing of that dialog, in the order pushed,
 * so the steps must be queued before the call that opens it; shown counts the showings. Fill types
 * values the way a user would and leaves the statement, so the form rebuilds its parameter rows
 * before ParameterNames and SetValue read or write them by name. Results are checked through
 * Scalar, StoredStart and StoredParameterValue, and Load, Select and Click drive the runner.
 */
#include "runner_fixture.h"

#include "automation/auto_par_set.h"
#include "automation/auto_transaction.h"
#include "automation/parameter_list.h"
#include "automation/transaction_set.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

using namespace vesk::test;

namespace {

// Finds a child of the dialog by its numeric control id, typed as W, so the tests reach each field
// through the same IDC_ constants the dialog uses.
template <class W>
W *control(QWidget *dialog, int id)
{
    return platform::controlById<W>(dialog, id);
}

// One full set of form values. type is the combo index, so -1 leaves no type chosen. An invalid
// start leaves the start control as the form opened it.
struct FormValues {
    QString name, tip;
    int type = 0;
    QString sql, cycle, runCode;
    QDateTime start;
};

// Types the values into the form and leaves the statement, as a user does.
void Fill(CTransactionSet &form, const FormValues &v)
{
    control<QLineEdit>(&form, CTransactionSet::IDC_NAME)->setText(v.name);
    control<QLineEdit>(&form, CTransactionSet::IDC_TIP)->setText(v.tip);
    // The combo index is the stored TransactionType: index 0 reads back as 0 and index 1 is stored
    // as 1 further down, and -1 clears the choice.
    control<QComboBox>(&form, CTransactionSet::IDC_TYPE)->setCurrentIndex(v.type);
    auto *sql = control<QPlainTextEdit>(&form, CTransactionSet::IDC_SQL);
    sql->setPlainText(v.sql);
    // The focus-out is what lets the form rescan the statement for ?names. The statement is set
    // before any parameter value, because a rescan rebuilds the rows that SetValue writes into.
    QFocusEvent left(QEvent::FocusOut);
    QApplication::sendEvent(sql, &left);
    control<QLineEdit>(&form, CTransactionSet::IDC_CYCLE)->setText(v.cycle);
    control<QLineEdit>(&form, CTransactionSet::IDC_RUN_CODE)->setText(v.runCode);
    // A default FormValues has an invalid start, so the form's own start survives Fill.
    if (v.start.isValid())
        control<QDateTimeEdit>(&form, CTransactionSet::IDC_START)->setDateTime(v.start);
}

// Returns the row names in display order. For "...ID=?a and Note>'?b'" this gives {a, b}, and the
// tests compare whole lists, so both order and count matter.
QStringList ParameterNames(const CTransactionSet &form)
{
    QStringList names;
    for (int row = 0; row < form.ParameterList()->rowCount(); ++row)
        names << ParameterRowName(form.ParameterList(), row);
    return names;
}

// Writes into column 1 of every row whose name matches. A name with no row is skipped silently, so
// a mistyped name leaves the old value in place instead of failing.
void SetValue(QTableWidget *list, const QString &name, const QString &value)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (ParameterRowName(list, row) == name)
            list->item(row, 1)->setText(value);
}

// A fixture over RunnerTest. It adds only Cell, which reads the list editor's table by row and
// column constant.
class TransactionEditorsTest : public RunnerTest {
protected:
    // Dereferences the item directly, so the row must exist; callers assert rowCount before
    // reading.
    QString Cell(CAutoTransaction &editor, int row, int column) { return editor.List()->item(row, column)->text(); }
};

// The whole road: a transaction added in the editor is stored, runs after the next
// login, and is then changed and deleted.
TEST_P(TransactionEditorsTest, AnAddedTransactionRunsAfterTheNextLoginAndIsChangedAndDeleted)
{
    // A debt of 150 lies above the min of 100 set below, so the new transaction's query has a row
    // to find.
    Exec(QStringLiteral("insert into Debt values(1, 150)"));
    // A type 1 transaction given key 1 by hand. The list shows it before the add, and at the next
    // load it is the second, background entry.
    AddAuto(1, 1, QStringLiteral("delete from Debt where ID<0"), 60, Text(clock.now()));
    // The row above was given its key by hand: the counter moves past it.
    if (GetParam() == platform::db::Engine::Postgres)
        Exec(QStringLiteral("select setval(pg_get_serial_sequence('auto','autoid'), 100)"));
    // The editor reads the Auto table when it is built, so this row is listed at once.
    CAutoTransaction editor(frame.get());
    ASSERT_EQ(editor.List()->rowCount(), 1);
    EXPECT_EQ(Cell(editor, 0, CAutoTransaction::ColName), QStringLiteral("事务1"));
    EXPECT_EQ(Cell(editor, 0, CAutoTransaction::ColType), QStringLiteral("1"));
    EXPECT_EQ(Cell(editor, 0, CAutoTransaction::ColCycle), QStringLiteral("60"));

    // The start lies one minute ahead. Advancing the clock by 60000 ms below makes the new
    // transaction due.
    const QDateTime start = clock.now().addSecs(60);
    {
        ModalSteps<CTransactionSet> form;
        form.steps.push_back([&](CTransactionSet &f) {
            // A new form opens with cycle "0" and no type chosen, both of which accept would
            // refuse. Fill therefore sets every field.
            EXPECT_EQ(control<QLineEdit>(&f, CTransactionSet::IDC_CYCLE)->text(), QStringLiteral("0"));
            EXPECT_EQ(control<QComboBox>(&f, CTransactionSet::IDC_TYPE)->currentIndex(), -1);
            Fill(f, {QStringLiteral("欠款提醒"), QStringLiteral("有大额欠款"), 0,
                     QStringLiteral("select * from Debt where Amount>?min"), QStringLiteral("5"), QStringLiteral("12"), start});
            EXPECT_EQ(ParameterNames(f), QStringList{QStringLiteral("min")});
            SetValue(f.ParameterList(), QStringLiteral("min"), QStringLiteral("100"));
            f.accept();
        });
        // OnAdd shows the form modally. The step queued above fills and accepts it, and the new
        // row then appears as row 1.
        editor.OnAdd();
        EXPECT_EQ(form.shown, 1);
    }
    ASSERT_EQ(editor.List()->rowCount(), 2);
    // Stored, it says nothing, though no group has it yet.
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
    // The key comes from the database's counter, which is why the Postgres sequence was moved past
    // the hand-given 1.
    const QString newId = Cell(editor, 1, CAutoTransaction::ColID);
    ASSERT_FALSE(newId.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select TransactionTip from Auto where AutoID=%1").arg(newId)), QStringLiteral("有大额欠款"));
    EXPECT_EQ(Scalar(QStringLiteral("select SQLText from Auto where AutoID=%1").arg(newId)),
              QStringLiteral("select * from Debt where Amount>?min"));
    EXPECT_EQ(Scalar(QStringLiteral("select RunCircle from Auto where AutoID=%1").arg(newId)), QStringLiteral("5"));
    EXPECT_EQ(StoredStart(newId.toInt()), Text(start));
    QString min;
    // The Parameter column holds a document of name/value pairs, and StoredParameterValue reads
    // one name from it. Here min is read back as "100".
    EXPECT_TRUE(StoredParameterValue(Scalar(QStringLiteral("select Parameter from Auto where AutoID=%1").arg(newId)),
                                     QStringLiteral("min"), &min));
    EXPECT_EQ(min, QStringLiteral("100"));
    EXPECT_EQ(Cell(editor, 1, CAutoTransaction::ColStart), Text(start));

    // The next login takes it, and it runs when due.
    Load({newId.toInt()});
    // The id passed to Load plus id 1 of type 1 make two entries.
    ASSERT_EQ(tip().GetEntryCount(), 2) << "the group's transaction, and the background one every group runs";
    clock.advanceMs(60000);
    // After one simulated minute the start is reached. The timer for the new id runs its query,
    // and the balloon shows its tip text.
    tip().OnTimer(newId.toInt());
    EXPECT_EQ(BalloonLines(), QStringList{QStringLiteral("有大额欠款")});
    grabToPng(&editor, QStringLiteral("auto_transaction_list"));

    // Changed: the form opens with the row's values.
    editor.List()->setCurrentCell(1, 0);
    {
        ModalSteps<CTransactionSet> form;
        form.steps.push_back([&](CTransactionSet &f) {
            EXPECT_EQ(control<QLineEdit>(&f, CTransactionSet::IDC_NAME)->text(), QStringLiteral("欠款提醒"));
            // The stored type 0 reopens as combo index 0, because the index and the stored type
            // are the same number.
            EXPECT_EQ(control<QComboBox>(&f, CTransactionSet::IDC_TYPE)->currentIndex(), 0);
            EXPECT_EQ(control<QDateTimeEdit>(&f, CTransactionSet::IDC_START)->dateTime(), start);
            EXPECT_EQ(ParameterNames(f), QStringList{QStringLiteral("min")});
            EXPECT_EQ(ParameterRowValue(f.ParameterList(), 0), QStringLiteral("100"));
            grabToPng(&f, QStringLiteral("transaction_set"));
            control<QLineEdit>(&f, CTransactionSet::IDC_TIP)->setText(QStringLiteral("仍有欠款"));
            control<QLineEdit>(&f, CTransactionSet::IDC_CYCLE)->setText(QStringLiteral("10"));
            f.accept();
        });
        // OnEdit opens the form for the current row, which is row 1 and was chosen just above.
        editor.OnEdit();
    }
    EXPECT_EQ(Scalar(QStringLiteral("select TransactionTip from Auto where AutoID=%1").arg(newId)), QStringLiteral("仍有欠款"));
    EXPECT_EQ(Scalar(QStringLiteral("select RunCircle from Auto where AutoID=%1").arg(newId)), QStringLiteral("10"));
    EXPECT_EQ(Cell(editor, 1, CAutoTransaction::ColTip), QStringLiteral("仍有欠款"));
    // The edit updates the same row in place: the key is unchanged and no row is added.
    EXPECT_EQ(Cell(editor, 1, CAutoTransaction::ColID), newId);

    // Made a background transaction, it is stored as silently.
    {
        ModalSteps<CTransactionSet> form;
        form.steps.push_back([&](CTransactionSet &f) {
            // Index 1 is stored as TransactionType 1, as the check after the edit shows.
            control<QComboBox>(&f, CTransactionSet::IDC_TYPE)->setCurrentIndex(1);
            f.accept();
        });
        editor.OnEdit();
    }
    EXPECT_EQ(Scalar(QStringLiteral("select TransactionType from Auto where AutoID=%1").arg(newId)), QStringLiteral("1"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));

    // Deleted after the question; "no" keeps it.
    boxes.answerInTurn({platform::IDNO, platform::IDYES});
    // The queued answers are used in turn. The first delete gets "no" and keeps the row; the
    // second gets "yes" and removes it from both the list and the table.
    editor.OnDelete();
    EXPECT_EQ(boxes.last().text, QStringLiteral("您真的要删除当前事务吗?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(editor.List()->rowCount(), 2);
    editor.OnDelete();
    EXPECT_EQ(editor.List()->rowCount(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Auto where AutoID=%1").arg(newId)), QStringLiteral("0"));

    // A failed delete says so and keeps the row.
    Exec(QStringLiteral("drop table Auto"));
    // With the table dropped the delete fails. Row 0, the only one left, must stay listed after
    // the message.
    editor.List()->setCurrentCell(0, 0);
    boxes.answerWith(platform::IDYES);
    editor.OnDelete();
    EXPECT_EQ(boxes.last().text, QStringLiteral("删除当前事务失败,您可以重试一次"));
    EXPECT_EQ(editor.List()->rowCount(), 1);
}

// A start of any age opens as it is stored and is saved back unchanged when only
// another value is edited.
TEST_P(TransactionEditorsTest, AnOldStartIsKeptThroughTheForm)
{
    // Each pass stores one start far in the past. The checks compare text, so the control's
    // display and the saved value must match the stored text exactly, leading zeros of the year
    // included.
    for (const char *stored : {"1700-05-06 08:09:10", "0100-01-02 03:04:05", "1752-09-13 23:59:59"}) {
        SCOPED_TRACE(stored);
        // Clearing the table keeps exactly one row, key 1, in each pass.
        Exec(QStringLiteral("delete from Auto"));
        AddAuto(1, 0, QStringLiteral("select * from Debt"), 60, QString::fromLatin1(stored), QString(), QStringLiteral("12"));
        ASSERT_EQ(StoredStart(1), QString::fromLatin1(stored));
        // A new editor in each pass, so its list holds the row just stored.
        CAutoTransaction editor(frame.get());
        ASSERT_EQ(editor.List()->rowCount(), 1);
        editor.List()->setCurrentCell(0, 0);
        ModalSteps<CTransactionSet> form;
        form.steps.push_back([&](CTransactionSet &f) {
            EXPECT_EQ(control<QDateTimeEdit>(&f, CTransactionSet::IDC_START)->text(), QString::fromLatin1(stored));
            control<QLineEdit>(&f, CTransactionSet::IDC_TIP)->setText(QStringLiteral("新提示"));
            f.accept();
        });
        editor.OnEdit();
        EXPECT_EQ(form.shown, 1);
        EXPECT_EQ(Scalar(QStringLiteral("select TransactionTip from Auto where AutoID=1")), QStringLiteral("新提示"));
        EXPECT_EQ(StoredStart(1), QString::fromLatin1(stored));
    }
}

// A client's runner claims the start (and the runner's list sets the
// parameter values) while the editor is open: an edit of another value keeps
// them as stored, and an edit of the start another client moved is refused,
// nothing written.
TEST_P(TransactionEditorsTest, AnEditKeepsWhatAnotherClientStoredSinceTheListWasRead)
{
    // read is what the editor's list holds; claimed is what another client writes after the list
    // was read.
    const QString read = QStringLiteral("2024-03-01 08:00:00");
    const QString claimed = QStringLiteral("2024-03-01 09:00:00");
    AddAuto(1, 1, QStringLiteral("update Debt set Amount=Amount+10"), 60, read, QString(), QStringLiteral("12"));
    CAutoTransaction editor(frame.get());
    ASSERT_EQ(editor.List()->rowCount(), 1);
    ASSERT_EQ(Cell(editor, 0, CAutoTransaction::ColStart), read);
    // Another client's write after the list was read: a later start and a new parameter document.
    Exec(QStringLiteral("update Auto set StartTime='%1', Parameter='<P/>' where AutoID=1").arg(claimed));

    // Selects row 0 and queues the given change followed by accept, then opens the form. The
    // lambda runs inside OnEdit, so its captured references are still valid when it runs.
    const auto edit = [&](const std::function<void(CTransactionSet &)> &change) {
        editor.List()->setCurrentCell(0, 0);
        ModalSteps<CTransactionSet> form;
        form.steps.push_back([&](CTransactionSet &f) {
            change(f);
            f.accept();
        });
        editor.OnEdit();
        EXPECT_EQ(form.shown, 1);
    };
    edit([](CTransactionSet &f) { control<QLineEdit>(&f, CTransactionSet::IDC_TIP)->setText(QStringLiteral("新提示")); });
    EXPECT_EQ(Scalar(QStringLiteral("select TransactionTip from Auto where AutoID=1")), QStringLiteral("新提示"));
    // Only the tip was edited, so the write leaves the start at the claimed 09:00 instead of the
    // 08:00 the list read.
    EXPECT_EQ(StoredStart(1), claimed) << "the start a runner claimed was put back: the transaction is due again";
    EXPECT_EQ(Scalar(QStringLiteral("select Parameter from Auto where AutoID=1")), QStringLiteral("<P/>"));

    // The start moves again, so the form's start no longer matches what is stored. An edit of the
    // start must then be refused as a whole, tip included.
    Exec(QStringLiteral("update Auto set StartTime='2024-03-01 10:00:00' where AutoID=1"));
    boxes.clear();
    edit([](CTransactionSet &f) {
        control<QDateTimeEdit>(&f, CTransactionSet::IDC_START)
            ->setDateTime(QDateTime(QDate(2024, 3, 2), QTime(8, 0)));
        control<QLineEdit>(&f, CTransactionSet::IDC_TIP)->setText(QStringLiteral("再改"));
    });
    EXPECT_EQ(StoredStart(1), QStringLiteral("2024-03-01 10:00:00"));
    EXPECT_EQ(Scalar(QStringLiteral("select TransactionTip from Auto where AutoID=1")), QStringLiteral("新提示"));
}

// Each case clears or breaks one field of a good set. Exactly one warning, captioned 警告, must
// appear, so the form stops at the first fault, and the result must not be Accepted.
TEST_P(TransactionEditorsTest, TheFormRefusesWhatIsMissingOrNoCycle)
{
    const FormValues good{QStringLiteral("n"), QStringLiteral("t"), 0, QStringLiteral("select * from Debt"),
                          QStringLiteral("5"), QStringLiteral("12"), {}};
    const struct {
        const char *what;
        std::function<void(FormValues &)> change;
        const char *message;
    } cases[] = {
        {"name", [](FormValues &v) { v.name.clear(); }, "名称不能为空"},
        {"tip", [](FormValues &v) { v.tip.clear(); }, "提示不能为空"},
        {"sql", [](FormValues &v) { v.sql.clear(); }, "SQL语句不能为空"},
        {"cycle", [](FormValues &v) { v.cycle.clear(); }, "循环周期不能为空"},
        {"cycle 0", [](FormValues &v) { v.cycle = QStringLiteral("0"); }, "循环周期必须是大于0的整数(分钟)"},
        {"cycle -3", [](FormValues &v) { v.cycle = QStringLiteral("-3"); }, "循环周期必须是大于0的整数(分钟)"},
        {"cycle text", [](FormValues &v) { v.cycle = QStringLiteral("每天"); }, "循环周期必须是大于0的整数(分钟)"},
        {"cycle 1.5", [](FormValues &v) { v.cycle = QStringLiteral("1.5"); }, "循环周期必须是大于0的整数(分钟)"},
        {"run code", [](FormValues &v) { v.runCode.clear(); }, "执行节点ID不能为空"},
        {"type", [](FormValues &v) { v.type = -1; }, "类型没有选择"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new form in each case, so no result or parameter rows carry over from the previous
        // one.
        CTransactionSet form;
        // Open runs before any control is touched, as in every test here that builds the form
        // directly.
        form.Open();
        FormValues values = good;
        c.change(values);
        Fill(form, values);
        boxes.clear();
        form.accept();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    CTransactionSet form;
    form.Open();
    FormValues values = good;
    // Spaces around the cycle are accepted, and CycleText keeps the trimmed "15". The statement
    // has no ?name, so ParameterText stays empty.
    values.cycle = QStringLiteral(" 15 ");
    Fill(form, values);
    boxes.clear();
    form.accept();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.CycleText, QStringLiteral("15"));
    EXPECT_TRUE(form.ParameterText.isEmpty());
}

TEST_P(TransactionEditorsTest, TheParameterRowsFollowTheStatement)
{
    CTransactionSet form;
    form.Open();
    // One ?name stands outside quotes and one inside them. Both become rows, a then b.
    FormValues values{QStringLiteral("n"), QStringLiteral("t"), 0, QStringLiteral("select * from Debt where ID=?a and Note>'?b'"),
                      QStringLiteral("5"), QStringLiteral("12"), {}};
    Fill(form, values);
    EXPECT_EQ(ParameterNames(form), (QStringList{"a", "b"}));

    // Any value is a value where quotes hold it: one holding "?", an empty one.
    SetValue(form.ParameterList(), QStringLiteral("a"), QStringLiteral("1"));
    for (const QString &value : {QStringLiteral("?x"), QString()}) {
        SetValue(form.ParameterList(), QStringLiteral("b"), value);
        boxes.clear();
        // Resetting the result first means an Accepted left by the previous pass cannot make this
        // pass look accepted.
        form.setResult(QDialog::Rejected);
        form.accept();
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The "unset" start value shows whether the read actually wrote b, which matters when b is
        // expected to be empty.
        QString b = QStringLiteral("unset");
        EXPECT_TRUE(StoredParameterValue(form.ParameterText, QStringLiteral("b"), &b));
        EXPECT_EQ(b, value);
    }
    // A "?" that no name follows is the statement's own.
    values.sql = QStringLiteral("update Debt set Amount=0 where ID=?a and 'x'<>'?'");
    Fill(form, values);
    EXPECT_EQ(ParameterNames(form), QStringList{"a"});
    form.setResult(QDialog::Rejected);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // A ? at the end of a quoted text names nothing, so there are no rows and ParameterText stays
    // empty.
    values.sql = QStringLiteral("update Debt set Amount=0 where 'x'<>'待确认?'");
    Fill(form, values);
    form.setResult(QDialog::Rejected);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.ParameterText.isEmpty());

    // ?b and ?c gone: both rows go; a row "a" stays while only ?ab is left, its
    // name standing inside that one.
    values.sql = QStringLiteral("select * from Debt where ID=?a and Amount>?b or ID=?c");
    // Each rescan drops the rows whose names are gone: {a, b, c} becomes {a}.
    Fill(form, values);
    EXPECT_EQ(ParameterNames(form), (QStringList{"a", "b", "c"}));
    values.sql = QStringLiteral("select * from Debt where ID=?a");
    Fill(form, values);
    EXPECT_EQ(ParameterNames(form), QStringList{"a"});
    values.sql = QStringLiteral("select * from Debt where ID=?ab");
    Fill(form, values);
    EXPECT_EQ(ParameterNames(form), (QStringList{"a", "ab"}));
    values.sql = QStringLiteral("select * from Debt");
    Fill(form, values);
    EXPECT_TRUE(ParameterNames(form).isEmpty());

    // A stored document without a value for ?b shows no row for it: OK is refused
    // until the statement is left again.
    CTransactionSet edit;
    edit.SqlText = QStringLiteral("select * from Debt where ID=?a and Amount>?b");
    edit.ParameterText = QStringLiteral("<Contents><a>1</a></Contents>");
    edit.Name = edit.Tip = edit.RunCode = QStringLiteral("x");
    edit.CycleText = QStringLiteral("5");
    edit.Type = 1;
    edit.StartText = QStringLiteral("not a date");
    edit.Open();
    EXPECT_EQ(ParameterNames(edit), QStringList{"a"});
    EXPECT_LE(qAbs(control<QDateTimeEdit>(&edit, CTransactionSet::IDC_START)->dateTime().secsTo(clock.now())), 1)
        << "a start that does not parse opens at the current time";
    boxes.clear();
    edit.accept();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请设置好参数")});
    // Appending a space changes no ?name. Leaving the statement again, with OnSqlLeft called as
    // the focus-out would, rescans it and adds the missing row b.
    control<QPlainTextEdit>(&edit, CTransactionSet::IDC_SQL)->appendPlainText(QStringLiteral(" "));
    edit.OnSqlLeft();
    EXPECT_EQ(ParameterNames(edit), (QStringList{"a", "b"}));
}

TEST_P(TransactionEditorsTest, TheRunnersParameterButtonOpensTheParameterValues)
{
    // The start lies ten minutes ahead, so the loaded entry is not yet due.
    const QString later = Text(clock.now().addSecs(600));
    // The stored document has a value only for no. The dialog still lists every ?name in the
    // statement, leaving min empty.
    AddAuto(1, 0, QStringLiteral("select * from Debt where ID=?no and Amount>?min"), 10, later,
            QStringLiteral("<Contents><no>1</no></Contents>"));
    Load({1});
    // Selecting entry 1 in the tip window gives the parameter button an entry to act on.
    Select(1);
    ModalSteps<CAutoParSet> dialog;
    dialog.steps.push_back([&](CAutoParSet &d) {
        QTableWidget *list = d.List();
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(ParameterRowName(list, 0), QStringLiteral("no"));
        EXPECT_EQ(ParameterRowValue(list, 0), QStringLiteral("1"));
        EXPECT_EQ(ParameterRowName(list, 1), QStringLiteral("min"));
        EXPECT_TRUE(ParameterRowValue(list, 1).isEmpty());
        EXPECT_TRUE(list->item(0, 0)->flags() & Qt::ItemIsEditable);
        grabToPng(&d, QStringLiteral("auto_par_set"));
        SetValue(list, QStringLiteral("no"), QStringLiteral("2"));
        SetValue(list, QStringLiteral("min"), QStringLiteral("50"));
        d.accept();
    });
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_EQ(dialog.shown, 1);
    // The new values are stored, but the loaded entry keeps its old ones until Load runs again
    // below.
    EXPECT_EQ(boxes.last().text, QStringLiteral("参数设置成功,在重启程序后将启用"));
    const QString stored = Scalar(QStringLiteral("select Parameter from Auto where AutoID=1"));
    QString no, min;
    EXPECT_TRUE(StoredParameterValue(stored, QStringLiteral("no"), &no));
    EXPECT_TRUE(StoredParameterValue(stored, QStringLiteral("min"), &min));
    EXPECT_EQ(no, QStringLiteral("2"));
    EXPECT_EQ(min, QStringLiteral("50"));

    // The next login runs with the new values.
    Load({1});
    // The stored values are put into the statement: ?no becomes 2 and ?min becomes 50.
    EXPECT_EQ(tip().GetEntry(0).SQLText, QStringLiteral("select * from Debt where ID=2 and Amount>50"));
}

// A value the runner would refuse at the next start (text where its word stands
// outside quotes) is refused where it is typed, naming the parameter; stored
// values that do not read are kept, and "确定" then says nothing was set.
TEST_P(TransactionEditorsTest, AValueTheRunnerWouldRefuseIsRefusedWhereItIsTyped)
{
    // no and min stand outside quotes and note inside them. Only an outside value must be a
    // number.
    AddAuto(1, 0, QStringLiteral("select * from Debt where ID=?no and Amount>?min and Note='?note'"), 10,
            Text(clock.now().addSecs(600)), QStringLiteral("<Contents><no>1</no></Contents>"));
    Load({1});
    Select(1);
    const QString unfitMin = QStringLiteral("参数?min的值不能用在这个位置(只能是数字或放在引号内)");
    ModalSteps<CAutoParSet> dialog;
    dialog.steps.push_back([&](CAutoParSet &d) {
        // Both get "abc", but only min is named in the refusal, because note is held by quotes.
        SetValue(d.List(), QStringLiteral("min"), QStringLiteral("abc"));
        SetValue(d.List(), QStringLiteral("note"), QStringLiteral("abc"));
        boxes.clear();
        d.accept();
        EXPECT_EQ(boxes.texts(), QStringList{unfitMin});
        // A refused accept keeps the dialog open. Min is then fixed to 5 and the same showing is
        // accepted, so both messages come from one showing, in order.
        EXPECT_TRUE(d.isVisible());
        SetValue(d.List(), QStringLiteral("min"), QStringLiteral("5"));
        d.accept();
    });
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(boxes.texts(), (QStringList{unfitMin, QStringLiteral("参数设置成功,在重启程序后将启用")}));
    QString min;
    EXPECT_TRUE(StoredParameterValue(Scalar(QStringLiteral("select Parameter from Auto where AutoID=1")),
                                     QStringLiteral("min"), &min));
    EXPECT_EQ(min, QStringLiteral("5"));

    // Stored values that do not read: kept, and nothing is said to be set.
    const QString unreadable = QStringLiteral("<Contents><no>7</no>");
    // The document is left unclosed so that it cannot be parsed.
    Exec(QStringLiteral("update Auto set Parameter='%1' where AutoID=1").arg(unreadable));
    boxes.clear();
    dialog.steps.push_back([&](CAutoParSet &d) { d.accept(); });
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_EQ(dialog.shown, 2);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("事务保存的参数值无法读取,将保持原样,不能在此修改!")});
    EXPECT_EQ(Scalar(QStringLiteral("select Parameter from Auto where AutoID=1")), unreadable);

    // The transaction's own form checks its values the same way.
    CTransactionSet edit;
    edit.SqlText = QStringLiteral("select * from Debt where ID=?no and Amount>?min and Note='?note'");
    // min holds text outside quotes and is refused. note holds quotes of its own inside quotes and
    // is accepted and stored as typed.
    edit.ParameterText = QStringLiteral("<Contents><no>1</no><min>1 or 1=1</min><note>x' or '1'='1</note></Contents>");
    edit.Name = edit.Tip = edit.RunCode = QStringLiteral("x");
    edit.CycleText = QStringLiteral("5");
    edit.Type = 1;
    edit.Open();
    boxes.clear();
    edit.accept();
    EXPECT_EQ(boxes.texts(), QStringList{unfitMin});
    EXPECT_EQ(edit.result(), QDialog::Rejected);
    // A negative decimal counts as a number outside quotes, so the form is accepted.
    SetValue(edit.ParameterList(), QStringLiteral("min"), QStringLiteral("-2.5"));
    edit.accept();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    QString note;
    EXPECT_TRUE(StoredParameterValue(edit.ParameterText, QStringLiteral("note"), &note));
    EXPECT_EQ(note, QStringLiteral("x' or '1'='1"));
}

// A parameter whose name is no XML name ("?1") is stored so that it reads back,
// and the others as they always were: the values are shown again and the next
// start runs with them.
TEST_P(TransactionEditorsTest, AParameterNamedByANumberIsStoredAndReadBack)
{
    // "?1" starts with a digit and so cannot be an XML element name. "min" keeps its usual form in
    // the stored document.
    AddAuto(1, 0, QStringLiteral("select * from Debt where ID=?1 and Amount>?min"), 10, Text(clock.now().addSecs(600)),
            QStringLiteral("<Contents><min>1</min></Contents>"));
    Load({1});
    Select(1);
    ModalSteps<CAutoParSet> dialog;
    dialog.steps.push_back([&](CAutoParSet &d) {
        ASSERT_EQ(d.List()->rowCount(), 2);
        // Rows follow the statement's order: 1, then min.
        EXPECT_EQ(ParameterRowName(d.List(), 0), QStringLiteral("1"));
        SetValue(d.List(), QStringLiteral("1"), QStringLiteral("2"));
        SetValue(d.List(), QStringLiteral("min"), QStringLiteral("50"));
        d.accept();
    });
    // The second showing must show the values saved by the first, which proves the stored document
    // reads back. It then rejects, leaving them as they are.
    dialog.steps.push_back([&](CAutoParSet &d) {
        EXPECT_EQ(ParameterRowValue(d.List(), 0), QStringLiteral("2"));
        EXPECT_EQ(ParameterRowValue(d.List(), 1), QStringLiteral("50"));
        d.reject();
    });
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_EQ(boxes.last().text, QStringLiteral("参数设置成功,在重启程序后将启用"));
    const QString stored = Scalar(QStringLiteral("select Parameter from Auto where AutoID=1"));
    // min is still stored in its plain element form, as before.
    EXPECT_TRUE(stored.contains(QStringLiteral("<min>50</min>"))) << qPrintable(stored);
    QString one;
    EXPECT_TRUE(StoredParameterValue(stored, QStringLiteral("1"), &one)) << qPrintable(stored);
    EXPECT_EQ(one, QStringLiteral("2"));
    // This second click uses the second queued step.
    Click(CTransactionTip::IDC_SET_PARAMETERS);
    EXPECT_EQ(dialog.shown, 2);

    Load({1});
    ASSERT_EQ(tip().GetEntryCount(), 1);
    // A new load puts both values into the statement, the number-named one included.
    EXPECT_EQ(tip().GetEntry(0).SQLText, QStringLiteral("select * from Debt where ID=2 and Amount>50"));
}

TEST_P(TransactionEditorsTest, TheFrameCommandOpensTheEditor)
{
    ModalSteps<CAutoTransaction> editor;
    // No step is queued; only that the frame command opened the editor once is checked.
    ASSERT_TRUE(Trigger(ID_AUTO_TRANSACTION));
    EXPECT_EQ(editor.shown, 1);
}

} // namespace

// Instantiates the TEST_P cases of this fixture over the database engines that GetParam yields, so
// each test runs once per engine.
VESK_RUNNER_SUITE(TransactionEditorsTest);
