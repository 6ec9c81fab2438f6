#pragma once

// A system database on each engine (an SQLite file, a PostgreSQL database), a program
// folder whose connection file names it, the panel engine registered with the shell,
// and either the local executor alone (hosts on their own) or a whole main frame.
#include "../data/database_fixture.h"
#include "support/event_wait.h"
#include "support/panel_designs.h"
#include "support/recording_executor.h"
#include "support/test_env.h"

#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/panel_engine.h"
#include "runtime/placeholder_control.h"

#include "core/get_data.h"
#include "core/login_state.h"
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/request_workers.h"
#include "core/send_data.h"
#include "core/settings_file.h"
#include "data/data_service.h"
#include "data/new_database.h"
#include "data/startup_connection.h"
#include "platform/codepage.h"
#include "platform/message_box_recorder.h"
#include "platform/message_box.h"
#include "platform/window_message.h"
#include "rights/session_info.h"
#include "shell/app_settings.h"
#include "shell/main_frame.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QStringList>
#include <QGuiApplication>

#include <functional>
#include <memory>

namespace vesk::test {

// Notes WM_REMOVESHEET as the main frame gets it.
class RecordingMainWindow : public QWidget, public platform::MessageTarget {
public:
    RecordingMainWindow() : platform::MessageTarget(this) {}
    LRESULT OnMessage(UINT msg, WPARAM, LPARAM) override
    {
        if (msg == WM_REMOVESHEET)
            ++removed;
        return msg == WM_REMOVESHEET ? 1 : 0;
    }
    int removed = 0;
};

// Acts on each panel dialog that runs modally while it lives, once per dialog: the
// user's part in a test (filling a parameter panel, pressing OK or cancel).
class ModalPanels {
public:
    using Answer = std::function<void(CMyLog &)>;
    explicit ModalPanels(Answer answer) : answer_(std::move(answer))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<CMyLog *>(QApplication::activeModalWidget());
            if (!dialog || seen_.contains(dialog))
                return;
            seen_.append(dialog);
            nodes.append(dialog->NodeID);
            answer_(*dialog);
        });
        timer_.start(5);
    }
    QList<int> nodes; // the node of each dialog met, in order

private:
    Answer answer_;
    QList<QPointer<CMyLog>> seen_;
    QTimer timer_;
};

// A login as the login window sends it, filling the session and the frame as the
// login window does; IDOK when the server let the user in.
inline int LogIn(QWidget *view, const QString &user, const QString &password)
{
    CSendData request;
    request.Command = RequestCommand::Login;
    request.FileName = user;
    request.KeyValue = Md5HexOfString(password);
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return platform::IDCANCEL;
    SessionInfo session;
    session.Token = reply.Number1;
    session.UserName = request.FileName;
    session.PasswordDigest = request.KeyValue;
    ReadLoginDocument(reply.Text2, &session);
    ReadRightsRows(reply.ResultXml, &session.NodeList);
    SetCurrentSession(session);
    if (auto *frame = dynamic_cast<CMainFrame *>(view->window())) {
        frame->NodeList = session.NodeList;
        frame->AdminFlag = session.MayDesign;
    }
    return platform::IDOK;
}

// Node ids of the stored panels.
enum : int { kCustomerNode = 101, kUnlistedNode = 102, kOrderNode = 103 };

// The customer panel: 640 x 425 (400 below the caption bar), 12 controls of 6 kinds:
// three static texts, three edits, two drop-downs, a date, a grid and two buttons,
// the first with an icon and the hot key F2. Its query (S2) shows customer 1 of the
// customer table unless another is given.
inline std::unique_ptr<CDlgFile> CustomerPanel(const QString &sql = QStringLiteral("select * from 客户 where ID=1"))
{
    auto root = PanelDesign(QSize(640, 425), QStringLiteral("客户资料"), QStringLiteral("客户面板"), 2);
    root->Str3 = sql;
    root->Str4 = QStringLiteral("客户");
    root->Str5 = QStringLiteral("ID");
    root->Str14 = QStringLiteral("<Contents/>"); // S13: the initial calculations
    root->Ext2 = 1; // no adding by design
    const auto label = [&](const QRect &rect, const QString &name, const QString &caption) {
        CDlgFile &added = AddControl(*root, 1, rect, name, caption);
        added.Font.SetHeight(-14);
    };
    label({20, 20, 80, 22}, QStringLiteral("lblName"), QStringLiteral("客户名称"));
    AddControl(*root, 3, {110, 20, 200, 22}, QStringLiteral("客户名称"));
    label({20, 52, 80, 22}, QStringLiteral("lblPhone"), QStringLiteral("电话"));
    AddControl(*root, 3, {110, 52, 200, 22}, QStringLiteral("电话"));
    label({330, 20, 80, 22}, QStringLiteral("lblKind"), QStringLiteral("客户类别"));
    AddControl(*root, 6, {420, 20, 180, 22}, QStringLiteral("客户类别"));
    AddControl(*root, 6, {420, 52, 180, 22}, QStringLiteral("地区"));
    AddControl(*root, 7, {110, 84, 200, 22}, QStringLiteral("建档日期"));
    AddControl(*root, 3, {110, 116, 490, 22}, QStringLiteral("备注"));
    AddControl(*root, 8, {20, 150, 600, 180}, QStringLiteral("联系人"));
    CDlgFile &save = AddControl(*root, 12, {420, 350, 90, 30}, QStringLiteral("保存"), QStringLiteral("保存"));
    save.Int8 = 0x71; // I7: F2
    save.Data1 = IconBytes(QColor(0x2E, 0x7D, 0x32));
    CDlgFile &close = AddControl(*root, 12, {520, 350, 90, 30}, QStringLiteral("关闭"), QStringLiteral("关闭"));
    close.Int8 = -1;
    return root;
}

// Design slots by the engine's names: In, Sn and En counted from 0.
inline void SetDesignI(CDlgFile &record, int n, qint32 value)
{
    record.Integer(n + 1) = value;
}
inline void SetDesignS(CDlgFile &record, int n, const QString &text)
{
    record.String(n + 1) = text;
}
inline void SetDesignE(CDlgFile &record, int n, qint32 value)
{
    record.Trailing(n + 1) = value;
}

// The kinds of the customer panel's controls, in design order.
inline QList<int> CustomerPanelKinds()
{
    return {1, 3, 1, 3, 1, 6, 6, 7, 3, 8, 12, 12};
}

// The one row a query finds, as the panel's data request brings it: the column
// names in order, and the row's values by column.
inline void QueryOneRow(const QString &sql, QStringList *columns, ResultRow *row)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    CGetData reply;
    ASSERT_EQ(SubmitRequest(reply, request), 1);
    ASSERT_EQ(reply.Status, 1) << qPrintable(reply.Message);
    QList<ResultRow> rows;
    ASSERT_TRUE(ReadResultColumns(reply.ResultXml, columns) && ReadResultRows(reply.ResultXml, &rows));
    ASSERT_EQ(rows.size(), 1);
    *row = rows[0];
}

class PanelEngineTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(CreateCustomerTable());
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPanelEngine();
        SetNetworkMode(0);
        SetLoginState(LoginState{7, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
        previousQuit_ = SetQuitHandler([this](int code) { quitCodes.append(code); });
    }

    void TearDown() override
    {
        if (precisionChanged_) {
            WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("0"));
            LoadSettings();
        }
        frame.reset();
        ResumeRequestWorkers();
        SetLocalExecutor(nullptr);
        service.reset();
        SetNetworkMode(0);
        SetLoginState(LoginState{});
        SetQuitHandler(previousQuit_);
        DatabaseTest::TearDown();
    }

    // The decimals numbers are shown with ("SoftPrecision"), as the program reads them
    // at start; back to none after the test.
    void UseSoftPrecision(int digits)
    {
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QString::number(digits)));
        LoadSettings();
        precisionChanged_ = true;
    }

    // The customers the customer panel shows; customer 2's name holds a quote.
    void CreateCustomerTable()
    {
        exec(pick("create table 客户(ID integer primary key,客户名称 varchar(50),电话 varchar(30),"
                  "客户类别 varchar(20),地区 varchar(20),建档日期 datetime,备注 varchar(200),余额 numeric(12,4))",
                  "create table 客户(ID integer primary key,客户名称 varchar(50),电话 varchar(30),"
                  "客户类别 varchar(20),地区 varchar(20),建档日期 timestamp,备注 varchar(200),余额 numeric(12,4))"));
        exec(QStringLiteral("insert into 客户 values(1,'华北贸易','010-65432100','批发','北京','2023-05-06 08:30:00',"
                            "'老客户',1234.5678)"));
        exec(QStringLiteral("insert into 客户 values(2,'O''Brien 商行','021-5550101','零售','上海','2024-01-02 00:00:00',"
                            "'引号',NULL)"));
    }

    // Requests run on the test's database in this process, without a main frame.
    void UseLocalExecutor()
    {
        service = std::make_shared<CDataService>();
        ASSERT_TRUE(service->m_MainConnection.Open(connectionString()))
            << qPrintable(service->m_MainConnection.GetLastErrorText());
        SetLocalExecutor(service);
    }

    void StoreCustomerPanel(int nodeId = kCustomerNode, int nodeType = 2, int showType = 0,
                            const QString &sql = QStringLiteral("select * from 客户 where ID=1"))
    {
        const auto design = CustomerPanel(sql);
        StorePanel(db, ModelNodeRow{nodeId, 0, QStringLiteral("客户资料"), nodeType, showType}, design.get());
    }

    // The program folder as the client starts from it, on this test's database.
    void WriteProgramFolder()
    {
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("NetSign"), QStringLiteral("0")));
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("GetNews"), QStringLiteral("0")));
        QFile file(folder.file(QStringLiteral("Data.dlk")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(platform::toCodePage936(
            QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + connectionString()));
    }

    // The main frame on this test's database, created, first-updated and shown.
    CMainFrame &CreateFrame()
    {
        WriteProgramFolder();
        frame = std::make_unique<CMainFrame>();
        EXPECT_TRUE(frame->LoadFrame());
        frame->InitialUpdateFrame();
        frame->resize(1100, 640);
        frame->show();
        QCoreApplication::processEvents();
        return *frame;
    }

    // The controls a host registered, as stand-ins, in registry order.
    template <class Host>
    static QList<PlaceholderControl *> Placeholders(const Host &host)
    {
        QList<PlaceholderControl *> controls;
        for (const KeyValueItem &item : host.Controls)
            controls.append(dynamic_cast<PlaceholderControl *>(item.Value.data()));
        return controls;
    }

    ProgramFolderScope folder;
    platform::MessageBoxRecorder boxes;
    std::shared_ptr<CDataService> service;
    std::unique_ptr<CMainFrame> frame;
    QList<int> quitCodes;

private:
    QuitHandler previousQuit_;
    bool precisionChanged_ = false;
};

// Hosts on their own, with the local executor on the test's database.
class LocalPanelTest : public PanelEngineTest {
protected:
    void SetUp() override
    {
        PanelEngineTest::SetUp();
        if (!HasFatalFailure() && !IsSkipped())
            UseLocalExecutor();
    }
};

} // namespace vesk::test
