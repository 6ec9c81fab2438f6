#pragma once

// A network client's order panels: the order tables on the server's database, the
// panel engine with the program's controls and grid, and the application server on
// 127.0.0.1 with the administrator logged in once the designs are stored.
#include "grid_binding_fixture.h"
#include "server/server_fixture.h"

#include "core/result_rows.h"
#include "data/ado_connection.h"

namespace vesk::test {

class NetworkOrderTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        platform::installFaceSubstitutions();
        RegisterPanelEngine();
        RegisterControls();
        RegisterGridControl();
        CreateOrderTablesWith(GetParam() == platform::db::Engine::Postgres,
                              [this](const QString &script) { exec(script); });
    }

    void TearDown() override
    {
        SetMainWindow(0);
        ServerTest::TearDown();
    }

    // Stores the designs (node, name, design), starts the server and logs in.
    void StoreAndConnect(const QList<std::tuple<int, QString, const CDlgFile *>> &designs)
    {
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        for (const auto &[node, name, design] : designs)
            ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{node, 0, name, 2, 1}, design));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    // The first value a query finds, asked of the server.
    QString ValueOf(const QString &sql)
    {
        const auto reply = submit(request(RequestCommand::Query, sql));
        QStringList values;
        if (!reply || reply->Status != 1 || !ReadFirstColumnValues(reply->ResultXml, &values))
            return QStringLiteral("<failed>");
        return values.value(0);
    }
};

} // namespace vesk::test
