#pragma once

// A logged-in main frame whose commands are driven as a user drives them: the
// toolbar's buttons and the help menu's entries. Modal windows that the commands
// open are answered by a watch; message boxes by the recorder.
#include "node_list_fixture.h"

#include "data/database_fixture.h"

#include "shell/main_menu.h"
#include "shell/resource_ids.h"

#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/database_kind.h"
#include "data/new_database.h"
#include "platform/file_dialog.h"
#include "support/grab_png.h"

#include <QRandomGenerator>
#include <QToolBar>

#include <functional>

namespace vesk::test {

// Hands each modal window that comes up while it lives, once, to `answer`, which
// must close it. Keeps the class names of the windows it saw.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget *)> answer = {})
        : answer_(std::move(answer))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || seen_.contains(modal))
                return;
            seen_.append(modal);
            shown << QString::fromLatin1(modal->metaObject()->className());
            if (answer_)
                answer_(modal);
            else
                modal->close();
        });
        timer_.start();
    }

    QStringList shown;

private:
    std::function<void(QWidget *)> answer_;
    QList<QPointer<QWidget>> seen_;
    QTimer timer_;
};

// Answers every file dialog with the path it is given while it lives.
class FileChoice {
public:
    explicit FileChoice(const QString &path)
        : previous_(platform::setFileDialogHandler([this, path](const platform::FileDialogRequest &request) {
              requests.append(request);
              return path;
          }))
    {
    }
    ~FileChoice() { platform::setFileDialogHandler(previous_); }

    QList<platform::FileDialogRequest> requests;

private:
    platform::FileDialogHandler previous_;
};

class FrameCommandTest : public NodeListFrameTest {
protected:
    void SetUp() override
    {
        NodeListFrameTest::SetUp();
        createFrame();
        frame->AdminFlag = 1;
        // The help popup comes with the menu of the user's nodes.
        frame->NodeList = {Node(1, 0, 2, QStringLiteral("客户资料"))};
        frame->BuildMainMenu();
    }

    void TearDown() override
    {
        NodeListFrameTest::TearDown();
        if (!postgresDatabase_.isEmpty()) {
            CADOConnection admin;
            if (admin.Open(postgresConnectionString(QStringLiteral("postgres"))))
                admin.Execute(QStringLiteral("drop database if exists %1 with (force)").arg(postgresDatabase_));
        }
    }

    // The button of the toolbar or the entry of the menu bar with that command.
    QAction *Command(int id) const
    {
        for (QAction *action : frame->ToolBar()->actions())
            if (!action->isSeparator() && action->data().toInt() == id)
                return action;
        return frame->menuWidget() ? MenuCommand(frame->menuWidget(), id) : nullptr;
    }

    // Clicks the command; false when neither toolbar nor menu has it.
    bool Trigger(int id)
    {
        QAction *action = Command(id);
        if (!action)
            return false;
        action->trigger();
        QCoreApplication::processEvents();
        return true;
    }

    // Runs a script on the frame's own database through a connection of its own.
    void Exec(const QString &script)
    {
        CADOConnection db;
        ASSERT_TRUE(db.Open(frame->DbHolder().Connection().GetConnectionString())) << qPrintable(db.GetLastErrorText());
        ASSERT_TRUE(db.Execute(script)) << qPrintable(db.GetLastErrorText()) << "\n" << qPrintable(script);
    }

    // The first column of the first row of a query on the frame's database.
    QString Scalar(const QString &sql)
    {
        CADOConnection db;
        EXPECT_TRUE(db.Open(frame->DbHolder().Connection().GetConnectionString())) << qPrintable(db.GetLastErrorText());
        CADORecordset rows(db);
        QString value;
        if (rows.OpenQuery(sql) && !rows.IsEof())
            value = rows.GetFieldTextAt(0, 6, 1);
        return value;
    }

    // Moves the frame's main connection to a new PostgreSQL system database.
    void UsePostgres()
    {
        postgresDatabase_ = QStringLiteral("vesk_frame_%1").arg(QRandomGenerator::global()->generate() % 1000000);
        CADOConnection admin;
        ASSERT_TRUE(admin.Open(postgresConnectionString(QStringLiteral("postgres")))) << qPrintable(admin.GetLastErrorText());
        ASSERT_TRUE(admin.Execute(QStringLiteral("create database ") + postgresDatabase_));
        CADOConnection &main = frame->DbHolder().Connection();
        ASSERT_TRUE(main.Open(postgresConnectionString(postgresDatabase_))) << qPrintable(main.GetLastErrorText());
        ASSERT_TRUE(CreateSystemTables(main)) << qPrintable(main.GetLastErrorText());
        SetDatabaseKind(1);
    }

private:
    QString postgresDatabase_;
};

// Runs the test on the frame's SQLite database and on a PostgreSQL one.
class FrameEngineTest : public FrameCommandTest, public ::testing::WithParamInterface<platform::db::Engine> {
protected:
    void SetUp() override
    {
        FrameCommandTest::SetUp();
        if (GetParam() == platform::db::Engine::Postgres) {
            VESK_REQUIRE_POSTGRES();
            UsePostgres();
        }
    }
    void TearDown() override
    {
        SetDatabaseKind(0);
        FrameCommandTest::TearDown();
    }
};

#define VESK_FRAME_ENGINE_SUITE(suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                              \
                             ::testing::Values(platform::db::Engine::Sqlite, platform::db::Engine::Postgres), \
                             [](const auto &info) { return ::vesk::test::engineName(info).toStdString(); })

} // namespace vesk::test
