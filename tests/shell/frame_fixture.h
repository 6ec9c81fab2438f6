#pragma once

// A program folder laid out as the client starts from it (settings, connection file,
// an SQLite system database) and a main frame created in it, shown offscreen.
#include "shell/main_frame.h"
#include "shell/placeholder_view.h"

#include "support/event_wait.h"
#include "support/test_env.h"

#include "core/login_state.h"
#include "core/request_environment.h"
#include "core/request_workers.h"
#include "core/settings_file.h"
#include "data/new_database.h"
#include "data/startup_connection.h"
#include "platform/codepage.h"
#include "platform/message_box_recorder.h"

#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A closed frame must not end the test's event loops.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPlaceholderViews();
        setting("NetSign", "0");
        setting("GetNews", "0");
        databasePath = folder.file("vesk.db");
        QString error;
        ASSERT_TRUE(CreateSystemDatabaseFile(databasePath, &error)) << qPrintable(error);
        writeDataLink(FileConnectionString(databasePath));
        SetLoginState(LoginState{7, QStringLiteral("张三"), QStringLiteral("0012"), QStringLiteral("001"), {}});
        previousQuit = SetQuitHandler([this](int code) { quitCodes.append(code); });
    }

    void TearDown() override
    {
        frame.reset();
        ResumeRequestWorkers();
        SetNetworkMode(0);
        SetDebugFlag(0);
        SetLoginState(LoginState{});
        SetQuitHandler(previousQuit);
    }

    void setting(const char *key, const QString &value)
    {
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QString::fromUtf8(key), value));
    }

    // "Data.dlk" as the client reads it: two fixed lines and the string, code page 936.
    void writeDataLink(const QString &connectionString)
    {
        QFile file(folder.file("Data.dlk"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(platform::toCodePage936(
            QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + connectionString));
    }

    // Created, first update done, sized and shown, as the application does it.
    CMainFrame &createFrame()
    {
        frame = std::make_unique<CMainFrame>();
        EXPECT_TRUE(frame->LoadFrame());
        frame->InitialUpdateFrame();
        frame->resize(1100, 600);
        frame->show();
        QCoreApplication::processEvents();
        return *frame;
    }

    vesk::test::ProgramFolderScope folder;
    platform::MessageBoxRecorder boxes;
    QString databasePath;
    std::unique_ptr<CMainFrame> frame;
    QList<int> quitCodes;
    QuitHandler previousQuit;
};
