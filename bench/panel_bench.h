#pragma once

// What the panel benchmarks share: a system database in an SQLite file holding one
// stored panel design (and whatever tables the benchmark adds), with the local
// executor on it and an administrator logged in.
#include "core/dlg_file.h"
#include "core/login_state.h"
#include "core/request_environment.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/new_database.h"

#include <QString>

#include <cstdio>
#include <functional>
#include <memory>

namespace vesk::bench {

// Creates the database, runs `prepare` on it, stores `design` as panel node `nodeId`
// and makes the local executor run on it. The executor, or null with the reason
// printed.
inline std::shared_ptr<CDataService> OpenPanelDatabase(const char *program, const QString &file, int nodeId,
                                                       const CDlgFile &design,
                                                       const std::function<bool(CADOConnection &)> &prepare = {})
{
    QString error;
    if (!CreateSystemDatabaseFile(file, &error)) {
        std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(error));
        return nullptr;
    }
    {
        CADOConnection db;
        CADORecordset rs(db);
        if (!db.Open(FileConnectionString(file)) || (prepare && !prepare(db))
            || !rs.OpenQuery(QStringLiteral("select * from model where 1=2")) || !rs.AddNew()
            || !rs.SetFieldInt(QStringLiteral("ID"), nodeId) || !rs.SetFieldInt(QStringLiteral("NodeType"), 2)
            || !rs.SetFieldString(QStringLiteral("NodeName"), QStringLiteral("面板"))
            || !rs.SetFieldObject(&design, QStringLiteral("ShowObject")) || !rs.Update()) {
            std::fprintf(stderr, "%s: %s %s\n", program, qUtf8Printable(db.GetLastErrorText()),
                         qUtf8Printable(rs.GetLastErrorText()));
            return nullptr;
        }
    }
    auto service = std::make_shared<CDataService>();
    if (!service->m_MainConnection.Open(FileConnectionString(file)))
        return nullptr;
    SetLocalExecutor(service);
    SetLoginState(LoginState{1, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
    return service;
}

} // namespace vesk::bench
