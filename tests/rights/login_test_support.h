#pragma once

// A program folder with a real system database, the real local executor on it and
// the settings file, as the login meets them at start-up.
#include "core/get_data.h"
#include "core/login_state.h"
#include "core/request_environment.h"
#include "core/request_workers.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/settings_file.h"
#include "data/ado_connection.h"
#include "data/data_service.h"
#include "data/new_database.h"
#include "platform/message_box_recorder.h"
#include "rights/connection_test.h"
#include "support/event_wait.h"
#include "support/grab_png.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vesk::test {

// A new system database file; the test fails when it cannot be made.
inline QString MakeSystemDatabase(const QString &path)
{
    QString error;
    EXPECT_TRUE(CreateSystemDatabaseFile(path, &error)) << qPrintable(error);
    return FileConnectionString(path);
}

// The executor of one database, answering as the local data service.
inline std::shared_ptr<CDataService> OpenService(const QString &connectionString)
{
    auto service = std::make_shared<CDataService>();
    EXPECT_TRUE(service->m_MainConnection.Open(connectionString))
        << qPrintable(service->m_MainConnection.GetLastErrorText());
    return service;
}

// Runs statements on a database; a failure shows what the database said.
inline void Exec(CADOConnection &db, const QString &script)
{
    ASSERT_TRUE(db.Execute(script)) << qPrintable(db.GetLastErrorText()) << "\n" << qPrintable(script);
}

// Lets every connection test end before the database and the executor go away.
inline void WaitForConnectionTests()
{
    EXPECT_TRUE(waitUntil([] { return RunningConnectionTests() == 0; }));
}

inline void SetBaseSet(const QString &key, const QString &value)
{
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), key, value));
}

// A plain white splash picture of that size in the program folder.
inline void WriteSplash(const ProgramFolderScope &folder, QSize size)
{
    QDir(folder.path()).mkpath(QStringLiteral("Res"));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(40, 90, 160));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.end();
    ASSERT_TRUE(image.save(folder.file(QStringLiteral("Res/Splash.jpg")), "JPG", 95));
}

// What every login test starts from and leaves behind: a fresh folder and database,
// the executor installed, no login, no network, no boxes shown.
class LoginEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        connectionString = MakeSystemDatabase(folder.file(QStringLiteral("vesk.db")));
        ASSERT_TRUE(db.Open(connectionString)) << qPrintable(db.GetLastErrorText());
        service = OpenService(connectionString);
        SetLocalExecutor(service);
        // A test before may have ended a main frame, which stops the requests
        // of a program that closes.
        ResumeRequestWorkers();
        SetNetworkMode(0);
        SetLoginState(LoginState());
        SetServerAddresses(ServerAddresses());
        SetCurrentServerAddress(QString());
    }

    void TearDown() override
    {
        WaitForConnectionTests();
        SetLocalExecutor(nullptr);
        SetNetworkMode(0);
        SetLoginState(LoginState());
        SetServerAddresses(ServerAddresses());
        SetCurrentServerAddress(QString());
    }

    ProgramFolderScope folder;
    platform::MessageBoxRecorder boxes;
    QString connectionString;
    CADOConnection db;
    std::shared_ptr<CDataService> service;
};

} // namespace vesk::test
