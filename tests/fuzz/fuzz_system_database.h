#pragma once

// A system database of one fuzz target (an SQLite file in the temporary folder)
// with a data service on it, optionally the request layer's local executor.
// Inputs may hold statements that take the database apart: a write that fails
// makes it anew and is tried once more.
#include "core/request_environment.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/new_database.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <functional>
#include <memory>

class FuzzSystemDatabase {
public:
    FuzzSystemDatabase(const QString &name, bool localExecutor) : name_(name), localExecutor_(localExecutor) {}
    // The file goes with the run (the connection may still hold it open).
    ~FuzzSystemDatabase() { ::unlink(QFile::encodeName(path()).constData()); }

    bool write(const std::function<bool(CADOConnection &)> &write)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (service_ && write(service_->m_MainConnection))
                return true;
            reset();
        }
        return false;
    }

    // The design bytes as the ShowObject of model node `node` (a top node of the
    // given type, made when missing).
    bool storeNodeDesign(int node, int nodeType, const QByteArray &design)
    {
        return write([&](CADOConnection &connection) {
            CADORecordset rs(connection);
            if (!rs.OpenQuery(QStringLiteral("select * from model where ID=%1").arg(node)))
                return false;
            if (rs.IsEof()
                && (!rs.AddNew() || !rs.SetFieldInt(QStringLiteral("ID"), node)
                    || !rs.SetFieldInt(QStringLiteral("ParentID"), 0)
                    || !rs.SetFieldString(QStringLiteral("NodeName"), QStringLiteral("节点"))
                    || !rs.SetFieldInt(QStringLiteral("NodeType"), nodeType)
                    || !rs.SetFieldInt(QStringLiteral("ShowType"), 1)))
                return false;
            return rs.SetFieldBytes(QStringLiteral("ShowObject"), design.constData(), design.size()) && rs.Update();
        });
    }

    CDataService &service() { return *service_; }

private:
    void reset()
    {
        if (localExecutor_)
            SetLocalExecutor(nullptr);
        service_ = std::make_shared<CDataService>();
        const QString path = this->path();
        QFile::remove(path);
        QString error;
        if (!CreateSystemDatabaseFile(path, &error) || !service_->m_MainConnection.Open(FileConnectionString(path))) {
            service_.reset();
            return;
        }
        service_->m_MainConnection.Execute(QStringLiteral("pragma synchronous=off"));
        if (localExecutor_)
            SetLocalExecutor(service_);
    }

    QString path() const { return QDir::tempPath() + QStringLiteral("/vesk_fuzz_%1_%2.db").arg(name_).arg(::getpid()); }

    QString name_;
    bool localExecutor_;
    std::shared_ptr<CDataService> service_;
};
