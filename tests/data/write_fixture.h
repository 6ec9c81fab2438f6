#pragma once

#include "core/request_command.h"
#include "data_service_fixture.h"
#include "support/test_env.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace vesk::test {

// A system database with the business tables of the write tests, a program
// folder of its own (attachments, the SMS outbox), and a logged-in user:
//   orders(ID identity, No, Customer, Phone, Amount, Qty, Made, Level, Attach, Total)
//   lines(ID identity, OrderID, Goods, Qty, Price)
//   audit(ID identity, Note)
// Rules are attached to node 7, control "orderForm" (orders) and node 8,
// control "lineList" (lines).
class WriteRequestTest : public DataServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    using Items = QList<QPair<QString, QString>>;
    // A "Contents" row document.
    static QString rowDocument(const Items &items);
    // Command 3, 4 or 5 of the order form.
    CSendData writeRequest(qint32 command, const QString &table, const Items &items, const QString &keyValue = QString());

    // Rule rows.
    void addTrigger(int node, const QString &control, int moment, const QString &sql);
    void addCalculation(int node, const QString &control, int moment, const QString &command, const QString &shift,
                        const QString &result);

    // The first column of the first row as display text; empty without rows.
    QString scalar(const QString &sql);
    int count(const QString &table, const QString &where = QStringLiteral("1=1"));
    // Orders with the given number, inserted directly; returns its ID.
    QString insertOrder(const QString &no, const QString &customer = QStringLiteral("c"),
                        const QString &phone = QString());

    std::unique_ptr<ProgramFolderScope> folder;
};

} // namespace vesk::test
