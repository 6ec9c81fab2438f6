/*
 * Builds DataServiceTest on top of DatabaseTest and supplies helpers that turn the service's XML
 * replies back into plain lists. SetUp creates the system tables through the fixture's connection,
 * then opens the service's main connection on the same database and clears the global login state;
 * TearDown undoes these steps in reverse order. ReadRowsDocument and ReadItems move through the
 * XML with CXmlDoc's child position, which each scan must reset before it starts.
 */
#include "data_service_fixture.h"

#include "core/login_state.h"
#include "core/xml_doc.h"
#include "core/xml_names.h"
#include "data/new_database.h"

namespace vesk::test {

void DataServiceTest::SetUp()
{
    DatabaseTest::SetUp();
    // Stops here when the base class skipped the test or failed it, so no later step runs without
    // a database.
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(CreateSystemTables(db)) << qPrintable(db.GetLastErrorText());
    VESK_DB_ASSERT(service.m_MainConnection, Open(connectionString()));
    // The login state is global, so it is reset here and in TearDown to keep one test's login from
    // reaching the next.
    SetLoginState(LoginState());
}

void DataServiceTest::TearDown()
{
    service.m_MainConnection.Close();
    SetLoginState(LoginState());
    DatabaseTest::TearDown();
}

CSendData DataServiceTest::request(qint32 command, const QString &sql)
{
    CSendData r;
    r.Command = command;
    r.SqlText = sql;
    return r;
}

void DataServiceTest::createGoods()
{
    exec(pick("create table goods(ID int, Name Text(40), Price Double, Qty int, Made DateTime)",
              "create table goods(ID int, Name varchar(40), Price double precision, Qty int, Made timestamp)"));
}

RowsDocument ReadRowsDocument(const QString &xml)
{
    RowsDocument out;
    CXmlDoc doc;
    // Text that does not parse, or has no root element, leaves wellFormed false and every list
    // empty.
    if (!doc.SetDocText(xml) || !doc.FindElement())
        return out;
    out.wellFormed = true;
    out.root = doc.GetTagNameAt(doc.CurrentPos());
    if (doc.FindChildElement(QStringLiteral("FIELD"))) {
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("COL"))) {
            out.columns << doc.GetChildText();
            out.types << doc.GetChildAttribute(QStringLiteral("TYPE")).toInt();
        }
        doc.LeaveElement();
    }
    // Rewinds the child position so the ROW search starts at the first child again, after the
    // FIELD scan moved it.
    doc.ResetChildPos();
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        doc.EnterElement();
        QStringList row;
        for (const QString &column : out.columns) {
            // Rewinds for each column, so a ROW can hold its elements in any order; a missing
            // element gives a null text.
            doc.ResetChildPos();
            row << (doc.FindChildElement(XmlElementNameOf(column)) ? doc.GetChildText() : QString());
        }
        doc.LeaveElement();
        out.rows << row;
    }
    return out;
}

QList<QPair<QString, QString>> ReadItems(const QString &xml, const QString &attribute)
{
    QList<QPair<QString, QString>> out;
    CXmlDoc doc;
    if (!doc.SetDocText(xml) || !doc.FindElement())
        return out;
    // Reads the ITEM children directly under the root, in document order.
    while (doc.FindChildElement(QStringLiteral("ITEM")))
        out.append({doc.GetChildAttribute(attribute), doc.GetChildText()});
    return out;
}

} // namespace vesk::test
