// README's "Building a first panel", step by step through the program's own windows,
// as a newcomer does it: a program folder laid out by the scripts, the login, a
// table made in the SQL window, a folder node and a node under it in the diagram,
// the designer (panel size, "对话框属性设置", save, "自动导入控件", a save button),
// the panel opened from the diagram, a text changed and saved. The stored row then
// holds the new text and every other value exactly as before. Once on the client's
// own SQLite file, and as a network client of vesk-server started as
// scripts/server starts it, on its SQLite file and on PostgreSQL.
#include "designer_fixture.h"
#include "../controls/control_test_support.h"

#include "designer/field_input.h"
#include "designer/editors/button_message_edit.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_types.h"
#include "designer/properties/button_property.h"
#include "designer/properties/edit_property.h"
#include "designer/properties/panel_property.h"
#include "designer/panel_designer.h"
#include "shell/panel_designer_entry.h"

#include "support/grab_png.h"
#include "support/server_process.h"

#include "controls/check_button.h"
#include "core/control_rights_document.h"
#include "core/sql_literal.h"
#include "controls/date_time_ctrl_ch.h"
#include "controls/edit_ch.h"
#include "controls/wb_button.h"
#include "data/ado_connection.h"
#include "data/new_database.h"
#include "data/sql_window.h"
#include "platform/db/init_string.h"
#include "platform/control_id.h"
#include "rights/login_dialog.h"
#include "rights/login_registration.h"
#include "runtime/panel_host.h"
#include "shell/app_settings.h"
#include "shell/login_runner.h"
#include "shell/resource_ids.h"
#include "shell/placeholder_view.h"
#include "shell/static_btn.h"
#include "shell/vesk_app.h"
#include "shell/vesk_doc.h"
#include "shell/vesk_view.h"
#include "support/event_wait.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTableWidget>

namespace vesk::test {
namespace {

enum class Mode { Local, Server, ServerPostgres };

QString BuildFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/..");
}

// scripts/lib/layout_program_folder, as scripts/run and scripts/server lay out theirs.
bool LayOutProgramFolder(const QString &home, QString *output)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESK_BUILD_DIR"), BuildFolder());
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(VESK_SOURCE_DIR "/scripts/lib/layout_program_folder"), {home});
    const bool done = script.waitForFinished(vesk::test::kPatienceMs);
    *output = QString::fromUtf8(script.readAll());
    return done && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

// The first push button of a window with that text.
QPushButton *ButtonOf(QWidget *window, const QString &text)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void Click(CDlgView &view, const QPoint &at)
{
    DragOnCanvas(view, at, at);
}

// The control of a panel host with that name.
template <class C>
C *ControlOf(const PanelHost &host, const QString &name)
{
    for (const KeyValueItem &item : host.Controls)
        if (item.Name == name)
            return dynamic_cast<C *>(item.Value.data());
    return nullptr;
}

class FirstPanelWalkThroughTest : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QString output;
        ASSERT_TRUE(LayOutProgramFolder(folder.path(), &output)) << qPrintable(output);
        if (GetParam() == Mode::ServerPostgres) {
            VESK_REQUIRE_POSTGRES();
            ASSERT_NO_FATAL_FAILURE(CreatePostgresDatabase());
        }
        if (GetParam() != Mode::Local) {
            ASSERT_TRUE(serverFolder.isValid());
            ASSERT_TRUE(LayOutProgramFolder(serverFolder.path(), &output)) << qPrintable(output);
            ASSERT_NO_FATAL_FAILURE(StartServer());
            // README: the client's settings point it at the server.
            ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("NetSign"), QStringLiteral("1")));
            ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("Server"), QStringLiteral("127.0.0.1")));
            ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("Port"), QString::number(port)));
        }
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("GetNews"), QStringLiteral("0")));
        // What CVeskApp and main() do before the frame shows.
        LoadSettings();
        platform::installFaceSubstitutions();
        RegisterVeskView();
        RegisterPlaceholderViews();
        RegisterLogin();
        RegisterPanelEngine();
        RegisterControls();
        RegisterGridControl();
        RegisterPanelDesigner();
    }

    void TearDown() override
    {
        frame.reset();
        document.reset();
        RegisterPanelDesignerOpener(nullptr);
        RegisterLoginRunner(nullptr);
        ResumeRequestWorkers();
        SetNetworkMode(0);
        SetLoginState(LoginState{});
        SetApplicationCaption(QString());
        WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("0"));
        LoadSettings();
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(vesk::test::kPatienceMs))
                server.kill();
        }
        if (!postgresDatabase.isEmpty()) {
            CADOConnection admin;
            if (admin.Open(platform::db::postgresInitString(postgresConnInfo(), QStringLiteral("postgres"))))
                admin.Execute(QStringLiteral("drop database if exists ") + postgresDatabase + QStringLiteral(" with (force)"));
        }
    }

    // A database of its own on the test cluster, holding the design tables as a new
    // database holds them; the server is started on it.
    void CreatePostgresDatabase()
    {
        CADOConnection admin;
        ASSERT_TRUE(admin.Open(platform::db::postgresInitString(postgresConnInfo(), QStringLiteral("postgres"))))
            << qPrintable(admin.GetLastErrorText());
        const QString name = QStringLiteral("vesk_walk_%1").arg(QRandomGenerator::global()->generate() % 100000000);
        ASSERT_TRUE(admin.Execute(QStringLiteral("create database ") + name)) << qPrintable(admin.GetLastErrorText());
        postgresDatabase = name;
        postgresString = platform::db::postgresInitString(postgresConnInfo(), name);
        CADOConnection db;
        ASSERT_TRUE(db.Open(postgresString)) << qPrintable(db.GetLastErrorText());
        ASSERT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
    }

    void StartServer()
    {
        QString said;
        QStringList more;
        if (GetParam() == Mode::ServerPostgres)
            more << QStringLiteral("--connection") << postgresString;
        port = StartServerProcess(server, serverFolder.path(), more, &said);
        ASSERT_NE(port, 0) << qPrintable(said);
    }

    // The program starts: the frame, its first update with the login, shown.
    void StartProgram()
    {
        document = std::make_unique<CVeskDoc>();
        frame = std::make_unique<CMainFrame>(document.get());
        ASSERT_TRUE(frame->LoadFrame());
        QTimer login;
        QObject::connect(&login, &QTimer::timeout, [&login] {
            auto *dialog = qobject_cast<CLogin *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *user = platform::controlById<QComboBox>(dialog, CLogin::IDC_USER);
            if (user->count() == 0)
                return; // the user list is still on its way
            login.stop();
            user->setEditText(QStringLiteral("管理员"));
            platform::controlById<QLineEdit>(dialog, CLogin::IDC_PASSWORD)->setText(QStringLiteral("739"));
            platform::controlById<QPushButton>(dialog, CLogin::IDC_LOGIN)->click();
        });
        login.start(5);
        ASSERT_TRUE(ShowMainFrame(*frame));
        // The title is the system's caption as set, empty or not.
        EXPECT_EQ(frame->windowTitle(), ApplicationCaption());
        frame->resize(1200, 760);
        QCoreApplication::processEvents();
    }

    CVeskView *Diagram() const { return dynamic_cast<CVeskView *>(frame->Splitter()->GetView()); }

    CStaticBtn *NodeButton(int id) const
    {
        for (const QPointer<CStaticBtn> &button : Diagram()->NodeButtons())
            if (button && button->NodeID == id)
                return button;
        return nullptr;
    }

    // "信息树管理" / "插入子项目" on a node's button; the new node's button.
    CStaticBtn *InsertChild(CStaticBtn *parent)
    {
        EXPECT_FALSE(CStaticBtn::GreyedCommands(parent->NodeType, parent->ParentNodeType)
                         .contains(CStaticBtn::ID_INSERT_CHILD));
        QList<int> before;
        for (const QPointer<CStaticBtn> &button : Diagram()->NodeButtons())
            if (button)
                before << button->NodeID;
        parent->OnMenuCommand(CStaticBtn::ID_INSERT_CHILD);
        CStaticBtn *made = nullptr;
        waitUntil([&] {
            for (const QPointer<CStaticBtn> &button : Diagram()->NodeButtons())
                if (button && !before.contains(button->NodeID))
                    made = button;
            return made != nullptr;
        });
        return made;
    }

    // Runs statements in "高级查询" (the SQL window) as the administrator types them;
    // the result list as the window shows it after the last one, a row of texts each.
    QList<QStringList> RunInSqlWindow(const QStringList &statements)
    {
        QList<QStringList> shown;
        WhenModal<CSqlWindow> typing([&](CSqlWindow &window) {
            auto *edit = platform::controlById<QPlainTextEdit>(&window, CSqlWindow::IDC_SQL_TEXT);
            for (const QString &sql : statements) {
                edit->setFocus();
                edit->selectAll();
                TypeText(edit, sql);
                EXPECT_EQ(edit->toPlainText(), sql);
                QTest::mouseClick(platform::controlById<QPushButton>(&window, CSqlWindow::IDC_EXECUTE), Qt::LeftButton);
            }
            auto *list = platform::controlById<QTableWidget>(&window, CSqlWindow::IDC_RESULT_LIST);
            for (int row = 0; row < list->rowCount(); ++row) {
                QStringList texts;
                for (int column = 0; column < list->columnCount(); ++column)
                    texts << (list->item(row, column) ? list->item(row, column)->text() : QString());
                shown << texts;
            }
            grabToPng(&window, Png("walk-sql-window"));
            window.accept();
        });
        frame->OnCommand(ID_SQL_WINDOW);
        EXPECT_EQ(typing.Met(), 1);
        return shown;
    }

    QString Png(const char *name) const
    {
        return QStringLiteral("%1-%2").arg(QString::fromUtf8(name), GetParam() == Mode::Local    ? "sqlite"
                                                                    : GetParam() == Mode::Server ? "server"
                                                                                                 : "server-postgres");
    }

    // The stored row as the database holds it, read without the program.
    QStringList StoredRow()
    {
        const bool postgres = GetParam() == Mode::ServerPostgres;
        const QString home = GetParam() == Mode::Server ? serverFolder.path() : folder.path();
        CADOConnection connection;
        EXPECT_TRUE(connection.Open(postgres ? postgresString : FileConnectionString(home + QStringLiteral("/vesk.db"))));
        CADORecordset rs(connection);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select 名称,电话,余额,%1,会员,建档 from 客户 where ID=1")
                                     .arg(postgres ? QStringLiteral("pg_typeof(余额)::text") : QStringLiteral("typeof(余额)"))))
            << qPrintable(rs.GetLastErrorText());
        QStringList row;
        if (rs.IsOpen() && rs.GetRecordCount() == 1) {
            for (int i = 0; i < 6; ++i)
                row << rs.GetFieldTextAt(i, 6, 1);
        }
        return row;
    }

    ProgramFolderScope folder;
    QTemporaryDir serverFolder;
    QProcess server;
    int port = 0;
    QString postgresDatabase;
    QString postgresString;
    platform::MessageBoxRecorder boxes;
    std::unique_ptr<CVeskDoc> document;
    std::unique_ptr<CMainFrame> frame;
};

TEST_P(FirstPanelWalkThroughTest, ANewcomerBuildsAPanelAndSavesARecordThatKeepsEveryOtherValue)
{
    // The folder the scripts lay out shows numbers with two decimals.
    EXPECT_EQ(DefaultPrecision(), 2);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NE(Diagram(), nullptr);
    EXPECT_EQ(frame->AdminFlag, 1);

    // 1. The table, in "高级查询".
    RunInSqlWindow({QStringLiteral("create table 客户(ID integer primary key,名称 varchar(50),电话 varchar(30),"
                                   "余额 numeric(12,2),会员 boolean,建档 timestamp)"),
                    QStringLiteral("insert into 客户 values(1,'华北贸易','010-65432100',8009.75,true,"
                                   "'2025-10-01 08:30:00')")});
    const QStringList before = StoredRow();
    ASSERT_EQ(before.size(), 6);

    // 2. A folder under the root, a node under the folder.
    CStaticBtn *folderNode = InsertChild(NodeButton(0));
    ASSERT_NE(folderNode, nullptr);
    CStaticBtn *panelNode = InsertChild(folderNode);
    ASSERT_NE(panelNode, nullptr);
    const int nodeId = panelNode->NodeID;
    // Both are the administrator's at once: listed as the next login lists them.
    EXPECT_EQ(std::count_if(frame->NodeList.cbegin(), frame->NodeList.cend(),
                            [&](const MenuNodeItem &item) { return item.ID == nodeId && item.NodeShow == 1; }),
              1);
    grabToPng(frame.get(), Png("walk-diagram"));

    // 3. "窗口设计" on the new node.
    panelNode->OnMenuCommand(CStaticBtn::ID_DESIGN_PANEL);
    QPointer<CDlgFrame> designer = dynamic_cast<CDlgFrame *>(panelNode->Designer());
    ASSERT_NE(designer, nullptr);
    CDlgView &view = *designer->GetActiveView();
    ASSERT_NE(view.Panel, nullptr);
    EXPECT_EQ(view.Panel->NodeType, 2);
    QCoreApplication::processEvents();
    grabToPng(designer, Png("walk-designer-new"));

    // The bare panel selected, then made larger by its lower right corner.
    const QRect panelRect = view.Panel->geometry();
    Click(view, panelRect.center());
    ASSERT_EQ(view.Selected.data(), view.Panel.data());
    DragOnCanvas(view, panelRect.bottomRight() + QPoint(3, 3), QPoint(720, 330));
    EXPECT_GE(view.Panel->width(), 700);
    EXPECT_GE(view.Panel->height(), 300);

    // 4. "属性设置" on the panel: its record, table and key.
    {
        WhenModal<CDlgProperty> properties([&](CDlgProperty &dialog) {
            EXPECT_EQ(dialog.WindowTypes->currentText(), QStringLiteral("数据操作窗口"));
            QApplication::setActiveWindow(&dialog);
            dialog.TitleEdit->setFocus();
            dialog.TitleEdit->selectAll();
            TypeText(dialog.TitleEdit, QStringLiteral("客户资料"));
            dialog.CommandEdit->setFocus();
            TypeText(dialog.CommandEdit, QStringLiteral("select * from 客户 where ID=1"));
            // Leaving the box with Tab lists the fields; the table is the user's to type.
            QTest::keyClick(dialog.CommandEdit, Qt::Key_Tab);
            EXPECT_FALSE(dialog.CommandEdit->hasFocus());
            EXPECT_GE(dialog.KeyFields->findText(QStringLiteral("ID")), 0);
            EXPECT_EQ(dialog.TableEdit->text(), QString());
            dialog.TableEdit->setFocus();
            TypeText(dialog.TableEdit, QStringLiteral("客户"));
            ChooseEntry(dialog.KeyFields, QStringLiteral("ID"));
            grabToPng(&dialog, Png("walk-panel-properties"));
            dialog.OkButton()->click();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        ASSERT_EQ(properties.Met(), 1);
    }
    EXPECT_EQ(view.Panel->DataList, QStringLiteral("客户"));

    // 5. Saved, so that the import finds the panel's own source.
    boxes.clear();
    designer->CommandAction(ID_SAVE_DESIGN)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});

    // 6. "自动导入控件", then a press on the panel: every field, three to a row.
    {
        WhenModal<CFieldInput> import([&](CFieldInput &dialog) {
            dialog.SourceKind->setCurrentIndex(1); // 从本窗口数据源导入
            ASSERT_EQ(dialog.SourceList->count(), 1);
            dialog.SourceList->setCurrentRow(0);
            dialog.SelectAll->click();
            dialog.Columns->setValue(3);
            dialog.WithCaptions->setChecked(true);
            grabToPng(&dialog, Png("walk-field-import"));
            ButtonOf(&dialog, QStringLiteral("确定"))->click();
        });
        designer->CommandAction(ID_TOOL_FIELD_IMPORT)->trigger();
        Click(view, QPoint(20, 20));
        ASSERT_EQ(import.Met(), 1);
    }
    for (const char *field : {"名称", "电话", "余额", "会员", "建档"})
        EXPECT_NE(CanvasControl(view, QString::fromUtf8(field)), nullptr) << field;

    // 7. A button that saves: "按钮控件", a press, "属性设置" on the button just placed.
    designer->CommandAction(ID_TOOL_BUTTON)->trigger();
    Click(view, QPoint(20, 120));
    QWidget *button = CanvasControl(view, QStringLiteral("Button0"));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(view.Selected.data(), button);
    {
        WhenModal<CButtonMessageEdit> message([&](CButtonMessageEdit &editor) {
            ChooseEntry(editor.Receivers, view.Panel->Name);
            ChooseEntry(editor.SendConditions, QStringLiteral("无条件发送"));
            ChooseEntry(editor.Types, MessageVocabulary::Button().ByCode(3)->Name);
            grabToPng(&editor, Png("walk-button-message"));
            editor.OkButton()->click();
        });
        WhenModal<CButtonProperty> properties([&](CButtonProperty &dialog) {
            dialog.CaptionEdit->setText(QStringLiteral("保存"));
            dialog.Messages->AddButton()->click();
            grabToPng(&dialog, Png("walk-button-properties"));
            dialog.OkButton()->click();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        ASSERT_EQ(properties.Met(), 1);
        ASSERT_EQ(message.Met(), 1);
    }
    boxes.clear();
    designer->CommandAction(ID_SAVE_DESIGN)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    grabToPng(designer, Png("walk-designer-done"));
    designer->close();
    QCoreApplication::processEvents();

    // 8. The node opens from the diagram with the record; a text changed and saved.
    enum { Filling, Saving, Done } step = Filling;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *panel = dynamic_cast<CMyLog *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        auto *name = ControlOf<CEditCh>(*panel, QStringLiteral("名称"));
        if (step == Filling) {
            if (!name || name->text() != QStringLiteral("华北贸易"))
                return; // the record is on its way
            EXPECT_FALSE(panel->ROnly);
            EXPECT_EQ(ControlOf<CEditCh>(*panel, QStringLiteral("余额"))->text(), QStringLiteral("8009.75"));
            EXPECT_TRUE(ControlOf<CCheckButton>(*panel, QStringLiteral("会员"))->isChecked());
            EXPECT_EQ(panel->GetControlValue(QStringLiteral("建档")), QStringLiteral("2025-10-01 08:30:00"));
            grabToPng(panel, Png("walk-panel-opened"));
            // Typed through the input method, as Chinese text is.
            name->setFocus();
            name->selectAll();
            QInputMethodEvent typed;
            typed.setCommitString(QStringLiteral("华北贸易集团"));
            QApplication::sendEvent(name, &typed);
            boxes.clear();
            QTest::mouseClick(ControlOf<CWBButton>(*panel, QStringLiteral("Button0")), Qt::LeftButton);
            step = Saving;
        } else if (step == Saving && boxes.count() > 0) {
            grabToPng(panel, Png("walk-panel-saved"));
            step = Done;
            static_cast<QDialog *>(panel)->reject();
        }
    });
    user.start(5);
    QTest::mouseClick(panelNode, Qt::LeftButton);
    user.stop();
    EXPECT_EQ(step, Done);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});

    // 9. The row holds the new text; every other value is as it was. The SQL window
    // writes numbers with six decimals and a true boolean as -1.
    QStringList expected = before;
    expected[0] = QStringLiteral("华北贸易集团");
    EXPECT_EQ(StoredRow(), expected);
    EXPECT_EQ(RunInSqlWindow({QStringLiteral("select * from 客户")}),
              QList<QStringList>({{"1", "华北贸易集团", "010-65432100", "8009.750000", "-1", "2025-10-01 08:30:00"}}));
    EXPECT_EQ(before[2].toDouble(), 8009.75);
    EXPECT_EQ(before[3], GetParam() == Mode::ServerPostgres ? QStringLiteral("numeric") : QStringLiteral("real"));
}

// A chart placed on the designer, and a panel holding one, keep the designer
// maximised, in front and active, on the client's database and as a network client
// alike. The chart's browser has the window made anew, which a window manager then
// shows plain and behind the main window: ctest runs this once more on Xvfb with
// openbox (designer.UnderWindowManager.*); offscreen it holds the outcome.
TEST_P(FirstPanelWalkThroughTest, APanelWithAChartOpensItsDesignerMaximisedInFront)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    CStaticBtn *folderNode = InsertChild(NodeButton(0));
    ASSERT_NE(folderNode, nullptr);
    CStaticBtn *panelNode = InsertChild(folderNode);
    ASSERT_NE(panelNode, nullptr);
    panelNode->OnMenuCommand(CStaticBtn::ID_DESIGN_PANEL);
    QPointer<CDlgFrame> designer = dynamic_cast<CDlgFrame *>(panelNode->Designer());
    ASSERT_NE(designer, nullptr);
    designer->CommandAction(ID_TOOL_CHART)->trigger();
    Click(*designer->GetActiveView(), QPoint(40, 40));
    ASSERT_NE(CanvasControl(*designer->GetActiveView(), QStringLiteral("Chart0")), nullptr);
    // The window manager has its say about the window made anew.
    runEventsFor(1000);
    EXPECT_TRUE(designer->isMaximized()) << "placed: " << designer->width() << "x" << designer->height();
    boxes.clear();
    designer->CommandAction(ID_SAVE_DESIGN)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    designer->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return designer.isNull() || !designer->isVisible(); }));

    frame->activateWindow();
    QCoreApplication::processEvents();
    panelNode->OnMenuCommand(CStaticBtn::ID_DESIGN_PANEL);
    designer = dynamic_cast<CDlgFrame *>(panelNode->Designer());
    ASSERT_NE(designer, nullptr);
    ASSERT_NE(CanvasControl(*designer->GetActiveView(), QStringLiteral("Chart0")), nullptr);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == designer; }))
        << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->windowTitle()) : "none");
    EXPECT_TRUE(designer->isMaximized()) << designer->width() << "x" << designer->height();
    EXPECT_TRUE(designer->isVisible());
    grabToPng(designer, Png("designer-with-chart"));
}

// Two designer windows on one node, as a network client through vesk-server in
// the server modes: the first renames an edit with a trigger that one group may
// only read and saves; the trigger and the right take the new name. The second,
// opened on the design before the rename, is refused when it saves and keeps its
// own unsaved design on the screen; nothing stored changes.
TEST_P(FirstPanelWalkThroughTest, TwoDesignersOnOneNodeLeaveARenamedControlItsTriggerAndRight)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    CStaticBtn *folderNode = InsertChild(NodeButton(0));
    ASSERT_NE(folderNode, nullptr);
    CStaticBtn *panelNode = InsertChild(folderNode);
    ASSERT_NE(panelNode, nullptr);
    const int nodeId = panelNode->NodeID;
    panelNode->OnMenuCommand(CStaticBtn::ID_DESIGN_PANEL);
    QPointer<CDlgFrame> designer = dynamic_cast<CDlgFrame *>(panelNode->Designer());
    ASSERT_NE(designer, nullptr);
    designer->CommandAction(ID_TOOL_EDIT)->trigger();
    Click(*designer->GetActiveView(), QPoint(40, 40));
    ASSERT_NE(CanvasControl(*designer->GetActiveView(), QStringLiteral("Edit0")), nullptr);
    boxes.clear();
    designer->CommandAction(ID_SAVE_DESIGN)->trigger();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    designer->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return designer.isNull() || !designer->isVisible(); }));

    // The stored rows, read and written without the program.
    const bool postgres = GetParam() == Mode::ServerPostgres;
    const QString home = GetParam() == Mode::Server ? serverFolder.path() : folder.path();
    CADOConnection stored;
    ASSERT_TRUE(stored.Open(postgres ? postgresString : FileConnectionString(home + QStringLiteral("/vesk.db"))));
    const auto scalar = [&](const QString &sql) {
        CADORecordset rs(stored);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        return rs.IsOpen() && rs.GetRecordCount() > 0 ? rs.GetFieldTextAt(0, 6, 1) : QStringLiteral("<none>");
    };
    ControlRightsArray readOnly;
    ControlRightsItem item;
    item.Name = QStringLiteral("Edit0");
    item.ReadOnly = 1;
    readOnly.Add(item);
    ASSERT_TRUE(stored.Execute(
        QStringLiteral("insert into TheTrigger(ID,CtrlName,Name,STime,SQLText) values(%1,'Edit0','编辑后',4,'select 1')")
            .arg(nodeId)));
    ASSERT_TRUE(stored.Execute(
        QStringLiteral("insert into UserFuction(ID,GroupName,GroupLevel,NodeType,CtrlSet) values(%1,'职员组','09',2,%2)")
            .arg(nodeId)
            .arg(SqlQuoted(WriteControlRights(readOnly)))));
    const auto rights = [&] {
        ControlRightsArray read;
        EXPECT_TRUE(ReadControlRights(
            scalar(QStringLiteral("select CtrlSet from UserFuction where ID=%1 and GroupLevel='09'").arg(nodeId)), &read));
        QStringList out;
        for (qsizetype i = 0; i < read.GetSize(); ++i)
            out << QStringLiteral("%1:%2").arg(read[i].Name).arg(read[i].ReadOnly);
        return out;
    };
    const auto triggerOwner = [&] {
        return scalar(QStringLiteral("select CtrlName from TheTrigger where ID=%1").arg(nodeId));
    };

    CDlgFrame *first = OpenDlgFrame(PanelDesignerRequest{nodeId, 2, 0, 0});
    CDlgFrame *second = OpenDlgFrame(PanelDesignerRequest{nodeId, 2, 0, 0});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    CDlgView &firstView = *first->GetActiveView();
    CDlgView &secondView = *second->GetActiveView();
    QCoreApplication::processEvents();
    {
        WhenModal<CEditProperty> rename([](CEditProperty &dialog) {
            dialog.NameEdit->setText(QStringLiteral("数量"));
            dialog.OkButton()->click();
        });
        QWidget *edit = CanvasControl(firstView, QStringLiteral("Edit0"));
        ASSERT_NE(edit, nullptr);
        Click(firstView, firstView.CanvasRect(edit).center());
        firstView.OnCommand(ID_CONTROL_PROPERTIES);
        ASSERT_EQ(rename.Met(), 1);
    }
    boxes.clear();
    first->CommandAction(ID_SAVE_DESIGN)->trigger();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(triggerOwner(), QStringLiteral("数量"));
    EXPECT_EQ(rights(), QStringList{QStringLiteral("数量:1")});
    const QString design = scalar(QStringLiteral("select ModifyTime from model where ID=%1").arg(nodeId));

    // The second window places an edit of its own and saves.
    QWidget *edit = CanvasControl(secondView, QStringLiteral("Edit0"));
    ASSERT_NE(edit, nullptr);
    second->CommandAction(ID_TOOL_EDIT)->trigger();
    Click(secondView, QPoint(40, 120));
    ASSERT_NE(CanvasControl(secondView, QStringLiteral("Edit1")), nullptr);
    boxes.clear();
    EXPECT_FALSE(secondView.OnSaveDesign());
    EXPECT_TRUE(boxes.contains(QStringLiteral("窗口的设计在打开后已在别处保存过"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(CanvasControl(secondView, QStringLiteral("Edit0")), edit);
    EXPECT_NE(CanvasControl(secondView, QStringLiteral("Edit1")), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("select ModifyTime from model where ID=%1").arg(nodeId)), design);
    EXPECT_EQ(triggerOwner(), QStringLiteral("数量"));
    EXPECT_EQ(rights(), QStringList{QStringLiteral("数量:1")});
    grabToPng(second, Png("second-designer-refused"));
}

INSTANTIATE_TEST_SUITE_P(Modes, FirstPanelWalkThroughTest, ::testing::Values(Mode::Local, Mode::Server, Mode::ServerPostgres),
                         [](const auto &info) {
                             return info.param == Mode::Local    ? "Sqlite"
                                    : info.param == Mode::Server ? "Server"
                                                                 : "ServerPostgres";
                         });

} // namespace
} // namespace vesk::test
