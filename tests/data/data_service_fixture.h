#pragma once

#include "core/get_data.h"
#include "core/send_data.h"
#include "data/data_service.h"
#include "database_fixture.h"
#include "support/qt_printers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace vesk::test {

// A fresh system database on each engine with a local executor on it; requests
// go in as a client sends them.
class DataServiceTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends the request and returns the reply.
    std::unique_ptr<CGetData> send(const CSendData &request)
    {
        CSendData copy;
        copy.CopyFrom(request);
        return service.ExecuteLocalRequest(copy);
    }
    static CSendData request(qint32 command, const QString &sql = QString());
    // The table goods(ID, Name, Price, Qty, Made) of the query tests, empty.
    void createGoods();

    CDataService service;
};

// A rows document read back: column element names, their "TYPE", and the
// texts of each "ROW" by column (an element that is missing reads as a null
// text).
struct RowsDocument {
    bool wellFormed = false;
    QString root;
    QStringList columns;
    QList<int> types;
    QList<QStringList> rows;
};
RowsDocument ReadRowsDocument(const QString &xml);

// The "ITEM" children of a document's root: KEY (or the given attribute) → text,
// in document order.
QList<QPair<QString, QString>> ReadItems(const QString &xml, const QString &attribute = QStringLiteral("KEY"));

} // namespace vesk::test
