#pragma once

// What the panel benchmarks share: a system database in an SQLite file holding one
// panel design (and whatever tables the benchmark adds), with requests running on it
// in this process as the administrator.
#include "core/dlg_file.h"
#include "core/login_state.h"
#include "core/request_environment.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/new_database.h"

#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace vesk::bench {

class PanelDatabase {
public:
    ~PanelDatabase() { SetLocalExecutor(nullptr); }

    // The database, prepared by `prepare`, with `design` as the panel node `nodeId`
    // (type 2); false with the reason printed.
    bool Open(const char *program, int nodeId, const CDlgFile &design,
              const std::function<bool(CADOConnection &)> &prepare = {})
    {
        const QString file = folder_.filePath(QStringLiteral("vesk.db"));
        QString error;
        if (!CreateSystemDatabaseFile(file, &error)) {
            std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(error));
            return false;
        }
        {
            CADOConnection db;
            CADORecordset rs(db);
            if (!db.Open(FileConnectionString(file)) || (prepare && !prepare(db))
                || !rs.OpenQuery(QStringLiteral("select * from model where 1=2"))
                || !rs.AddNew() || !rs.SetFieldInt(QStringLiteral("ID"), nodeId)
                || !rs.SetFieldInt(QStringLiteral("NodeType"), 2)
                || !rs.SetFieldString(QStringLiteral("NodeName"), QStringLiteral("面板"))
                || !rs.SetFieldObject(&design, QStringLiteral("ShowObject")) || !rs.Update()) {
                std::fprintf(stderr, "%s: %s %s\n", program, qUtf8Printable(db.GetLastErrorText()),
                             qUtf8Printable(rs.GetLastErrorText()));
                return false;
            }
        }
        auto service = std::make_shared<CDataService>();
        if (!service->m_MainConnection.Open(FileConnectionString(file)))
            return false;
        SetLocalExecutor(service);
        SetLoginState(LoginState{1, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
        return true;
    }

private:
    QTemporaryDir folder_;
};

} // namespace vesk::bench
