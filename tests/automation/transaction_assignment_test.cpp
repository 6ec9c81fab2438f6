// The assignment of automatic transactions to a group, on both engines: the
// dialog's lists and the text it gives back, and the whole road from the rights
// management to a tip transaction that runs after the group's next login and for
// no other group, beside a background transaction that every group runs.
#include "runner_fixture.h"

#include "automation/auto_par_set.h"
#include "automation/auto_transaction_set.h"
#include "core/get_data.h"
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/result_rows.h"
#include "rights/auto_set_editor.h"
#include "rights/power_manage.h"
#include "rights/session_info.h"
#include "shell/tree_ctr.h"

using namespace vesk::test;

namespace {

class TransactionAssignmentTest : public RunnerTest {
protected:
    void SetUp() override
    {
        RunnerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetLoginState(LoginState{7, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
        // The frame's database was moved after it opened: the restricted role gets
        // its grants on these tables as the program's start gives them.
        QString error;
        ASSERT_TRUE(frame->DbHolder().Service().EnableSessionRights(false, true, &error)) << qPrintable(error);
    }
    void TearDown() override
    {
        RegisterAutoSetEditor({});
        RunnerTest::TearDown();
    }

    static QStringList Column(const QTableWidget *list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row)
            texts << list->item(row, column)->text();
        return texts;
    }

    static void SelectId(QTableWidget *list, const QString &id)
    {
        const int row = Column(list, 0).indexOf(id);
        ASSERT_GE(row, 0) << qPrintable(id);
        list->selectRow(row);
    }

    static QStringList AssignedIds(const QString &autoSet)
    {
        QList<QPair<QString, QString>> items;
        EXPECT_TRUE(ReadKeyedItems(autoSet, QStringLiteral("AUTOID"), &items)) << qPrintable(autoSet);
        QStringList ids;
        for (const auto &item : items)
            ids << item.first + u':' + item.second;
        return ids;
    }

    // The login request as the login window sends it; the session made current.
    SessionInfo LogInAs(const QString &user, const QString &password)
    {
        CSendData request;
        request.Command = RequestCommand::Login;
        request.FileName = user;
        request.KeyValue = Md5HexOfString(password);
        CGetData reply;
        SessionInfo session;
        EXPECT_TRUE(SubmitRequest(reply, request) && reply.Status == 1) << qPrintable(reply.Message);
        session.Token = reply.Number1;
        session.UserName = user;
        session.PasswordDigest = request.KeyValue;
        ReadLoginDocument(reply.Text2, &session);
        SetCurrentSession(session);
        return session;
    }
};

TEST_P(TransactionAssignmentTest, TheDialogListsTipTransactionsAndGivesTheRightListBack)
{
    const QString start = QStringLiteral("2030-05-01 10:00:00");
    AddAuto(1, 0, QStringLiteral("select * from Debt"), 10, start);
    AddAuto(2, 1, QStringLiteral("delete from Debt"), 10, start);
    AddAuto(3, 7, QStringLiteral("select 1"), 10, start); // of no known type

    CAutoTransactionSet dialog;
    dialog.AutoSet = QStringLiteral("<CONTENTS><ITEM AUTOID=\"2\">事务2</ITEM></CONTENTS>");
    dialog.show();
    // A background transaction needs no group: it is not offered.
    EXPECT_EQ(Column(dialog.ActiveList(), 0), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Column(dialog.ActiveList(), 1), QStringList{QStringLiteral("事务1")});
    EXPECT_EQ(Column(dialog.GroupList(), 0), QStringList{QStringLiteral("2")});
    grabToPng(&dialog, QStringLiteral("transaction-assignment-%1").arg(GetParam() == platform::db::Engine::Postgres ? "pg" : "sqlite"));

    // Without a selection ">>" and "<<" do nothing; a transaction can be added twice.
    dialog.OnAdd();
    dialog.GroupList()->clearSelection();
    dialog.OnRemove();
    EXPECT_EQ(dialog.GroupList()->rowCount(), 1);
    SelectId(dialog.ActiveList(), QStringLiteral("1"));
    dialog.OnAdd();
    dialog.OnAdd();
    SelectId(dialog.GroupList(), QStringLiteral("2"));
    dialog.OnRemove();
    dialog.accept();
    EXPECT_EQ(AssignedIds(dialog.AutoSet), QStringList({QStringLiteral("1:事务1"), QStringLiteral("1:事务1")}));

    // An emptied list gives the empty text; cancel leaves the text as it came.
    CAutoTransactionSet emptied;
    emptied.AutoSet = dialog.AutoSet;
    emptied.show();
    while (emptied.GroupList()->rowCount() > 0) {
        emptied.GroupList()->selectRow(0);
        emptied.OnRemove();
    }
    emptied.accept();
    EXPECT_TRUE(emptied.AutoSet.isEmpty());
    CAutoTransactionSet cancelled;
    cancelled.AutoSet = dialog.AutoSet;
    cancelled.show();
    cancelled.GroupList()->selectRow(0);
    cancelled.OnRemove();
    cancelled.reject();
    EXPECT_EQ(cancelled.AutoSet, dialog.AutoSet);
}

// A group's stored assignment, or a transaction's stored values, that do not
// read are said so and kept by "确定": taken for none, the group would lose its
// transactions and the transaction its values.
TEST_P(TransactionAssignmentTest, StoredTextsThatDoNotReadAreSaidAndKept)
{
    AddAuto(1, 0, QStringLiteral("select * from Debt where ID=?no"), 10, QStringLiteral("2030-05-01 10:00:00"));
    const QString autoSet = QStringLiteral("<CONTENTS><ITEM AUTOID=\"1\">事务1");
    boxes.clear();
    CAutoTransactionSet assignment;
    assignment.AutoSet = autoSet;
    assignment.show();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("当前用户组的自动事务设置无法读取,将保持原样,不能在此修改!")});
    EXPECT_EQ(assignment.GroupList()->rowCount(), 0);
    SelectId(assignment.ActiveList(), QStringLiteral("1"));
    assignment.OnAdd();
    EXPECT_EQ(assignment.GroupList()->rowCount(), 0);
    // Nothing read is nothing to save: "确定" changes nothing.
    assignment.accept();
    EXPECT_EQ(assignment.result(), QDialog::Rejected);
    EXPECT_EQ(assignment.AutoSet, autoSet);

    const QString values = QStringLiteral("<Contents><no>7</no>");
    boxes.clear();
    CAutoParSet parameters(QStringLiteral("select * from Debt where ID=?no"), values);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("事务保存的参数值无法读取,将保持原样,不能在此修改!")});
    EXPECT_FALSE(parameters.List()->isEnabled());
    parameters.accept();
    EXPECT_EQ(parameters.result(), QDialog::Rejected);
    EXPECT_EQ(parameters.Parameter(), values);
}

TEST_P(TransactionAssignmentTest, ATipTransactionRunsForItsGroupOnlyAndABackgroundOneForEveryGroup)
{
    const QString digest = Md5HexOfString(QStringLiteral("pw"));
    Exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('值班组','000','00',0)"));
    Exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('其他组','001','00',0)"));
    Exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('李雷','000','%1')").arg(digest));
    Exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('韩梅','001','%1')").arg(digest));
    const QDateTime start = clock.now().addSecs(-60);
    AddAuto(5, 1, QStringLiteral("insert into Debt values(5, 1)"), 10, Text(start));
    AddAuto(6, 0, QStringLiteral("select * from Debt"), 10, Text(start));

    // The administrator assigns the tip transaction to the group in the rights management.
    {
        CPowerManage manage;
        manage.show();
        QTreeWidgetItem *group = nullptr;
        for (const GroupItem &g : manage.m_Groups)
            group = g.GroupLevel == QLatin1String("000") ? manage.GroupTreeItem(g.AutoID) : group;
        ASSERT_NE(group, nullptr);
        manage.GroupTree()->setCurrentItem(group);
        ModalSteps<CAutoTransactionSet> assignment;
        assignment.steps.push_back([](CAutoTransactionSet &d) {
            EXPECT_EQ(Column(d.ActiveList(), 0), QStringList{QStringLiteral("6")});
            SelectId(d.ActiveList(), QStringLiteral("6"));
            d.OnAdd();
            d.accept();
        });
        platform::controlById<QPushButton>(&manage, CPowerManage::IDC_AUTO_SET)->click();
        EXPECT_EQ(assignment.shown, 1);
        EXPECT_TRUE(manage.AutoSetChanged);
        platform::controlById<QPushButton>(&manage, CPowerManage::IDC_SAVE)->click();
        EXPECT_FALSE(manage.isVisible());
    }
    EXPECT_EQ(AssignedIds(Scalar(QStringLiteral("select AutoSet from UserOption where GroupLevel='000'"))),
              QStringList{QStringLiteral("6:事务6")});

    // Another group's user logs in: the background transaction was due and runs
    // at once with the user's own rights, and its next start is stored; the tip
    // transaction is not that group's.
    frame->GroupAutoSet = LogInAs(QStringLiteral("韩梅"), QStringLiteral("pw")).AutoSet;
    frame->LoadAutoTransactions();
    ASSERT_EQ(tip().GetEntryCount(), 1) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(tip().GetEntry(0).AutoID, 5);
    EXPECT_EQ(Scalar(QStringLiteral("select Amount from Debt where ID=5")), QStringLiteral("1"));
    EXPECT_EQ(StoredStart(5), Text(start.addSecs(600)));
    // Nor may it move the tip transaction's next start, as the runner of a group that runs it does.
    CSendData nextStart;
    nextStart.Command = RequestCommand::UpdateRow;
    nextStart.TableName = QStringLiteral("AUTO");
    nextStart.KeyField = QStringLiteral("AutoID");
    nextStart.KeyValue = QStringLiteral("6");
    nextStart.XmlData = QStringLiteral("<Contents><ITEM KEY=\"StartTime\">2031-01-01 00:00:00</ITEM></Contents>");
    CGetData refused;
    ASSERT_EQ(SubmitRequest(refused, nextStart), 1);
    EXPECT_EQ(refused.Status, 0);
    EXPECT_EQ(refused.Message, QStringLiteral("您的组不运行这个自动事务"));
    EXPECT_EQ(StoredStart(6), Text(start));

    // The group's user logs in: both are its; the tip was due and runs.
    tip().ClearTransactions();
    frame->GroupAutoSet = LogInAs(QStringLiteral("李雷"), QStringLiteral("pw")).AutoSet;
    frame->LoadAutoTransactions();
    ASSERT_EQ(tip().GetEntryCount(), 2) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(StoredStart(6), Text(start.addSecs(600)));
}

} // namespace

VESK_RUNNER_SUITE(TransactionAssignmentTest);
