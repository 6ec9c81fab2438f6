#pragma once

#include "platform/db/connection.h"

#include <QByteArray>
#include <QString>

namespace vesk::test {

// A model row with its design bytes bound (null bytes: no design); the
// database's words on failure, else empty.
inline QString InsertModelNode(platform::db::Connection &connection, int id, int parent, int type, const QString &name,
                               const QByteArray &showObject)
{
    platform::db::Error error;
    const QString sql = QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowObject) values(%1,%2,%3,%4,%5)")
                            .arg(id)
                            .arg(parent)
                            .arg(connection.placeholder(1))
                            .arg(type)
                            .arg(connection.placeholder(2));
    const std::vector<platform::db::Value> values{
        platform::db::Value::fromText(name),
        showObject.isNull() ? platform::db::Value::null() : platform::db::Value::fromBytes(showObject)};
    return connection.execute(sql, values, nullptr, nullptr, nullptr, &error) ? QString() : error.description;
}

} // namespace vesk::test
