#include "data/sql_calculations.h"

#include "core/param_substitution.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_rights.h"
#include "data/rule_params.h"
#include "data/rule_rows.h"
#include "data/values_as_read.h"

#include "platform/db/connection.h"
#include "platform/db/driver.h"
#include "platform/db/statement_failure.h"

#include <QStringList>

#include <vector>

namespace {

// A read's result as a second reader takes it: the caller keeps its own rows
// while the calculation writes through the receiving row's.
platform::db::BatchQuery copyOfRead(const platform::db::BatchQuery &read)
{
    platform::db::BatchQuery copy;
    copy.sql = read.sql;
    copy.params = read.params;
    copy.produced = read.produced;
    copy.ok = read.ok;
    copy.error = read.error;
    copy.ownFailure = read.ownFailure;
    copy.rows.columns = read.rows.columns;
    for (int64_t r = 0; r < read.rows.rowCount(); ++r)
        copy.rows.appendRow(read.rows.rowValues(r).data());
    return copy;
}

// Copies one result of a calculation's query into the receiving row: the value
// as the query gives it, every digit of a number (0.1234567 stays 0.1234567,
// never the six decimals a row shows), a null as null. A query without rows,
// or without the column, gives the empty text (a number's 0).
bool copyResult(CADORecordset &source, const QString &sourceColumn, CADORecordset &target, const QString &targetColumn)
{
    const DatabaseErrorWatch errors;
    const int index = source.IsOpen() && source.GetRecordCount() > 0 ? source.GetFieldIndex(sourceColumn) : -1;
    platform::db::Value value;
    bool ok = false;
    QString shown;
    if (index < 0 || !source.GetFieldValue(index, &value)) {
        ok = target.SetFieldFromText(QString(), targetColumn);
    } else if (value.type() == platform::db::VarType::BStr) {
        // A text read as the receiving column reads typed values.
        shown = value.text();
        ok = target.SetFieldFromText(shown, targetColumn);
    } else {
        shown = HeldValue::OfStored(source.GetFieldTypeAt(index), value).DocumentText();
        ok = target.FieldExists(targetColumn) && target.SetFieldVariant(targetColumn, value);
    }
    // Refusals of the conversion itself report nothing.
    if (!ok && !errors.Reported())
        SetLastDatabaseError(QStringLiteral("计算结果不能写入%1:%2").arg(targetColumn, shown));
    return ok;
}

} // namespace

QString CalculationRulesQuery(int moment, const CSendData &request)
{
    if (request.Number1 < 0 || request.FileName.isEmpty())
        return QString();
    const QString sql = moment == CalcMoment::AfterInsert || moment == CalcMoment::AfterUpdate
                            ? QStringLiteral("select * FROM SQLCal where ID=%1 and CtrlName='%2' and (STime=%3 or STime=5)")
                            : QStringLiteral("select * FROM SQLCal where ID=%1 and CtrlName='%2' and STime=%3");
    // One pass: a name's own "%3" is its text.
    return sql.arg(QString::number(request.Number1), SqlEscaped(request.FileName), QString::number(moment));
}

bool RunSqlCalculations(int moment, CDataService &service, const CSendData &request, QString &result,
                        CADORecordset &writtenRow, RuleRows *rules, platform::db::BatchQuery *leading,
                        bool *leadingRan)
{
    if (leadingRan)
        *leadingRan = false;
    const QString sql = CalculationRulesQuery(moment, request);
    if (sql.isEmpty())
        return true;
    // The calculations and their queries are the executor's own; the row that
    // receives a result is the one the request names, written with its rights.
    CADORecordset calculations(service.m_MainConnection);
    {
        const ExecutorStatements own;
        if (!OpenRuleRows(calculations, rules ? &rules->Calculations : nullptr, sql) || !calculations.IsOpen()
            || calculations.GetRecordCount() <= 0)
            return true;
    }

    // The caller's query goes with the first calculation's queries when it may
    // (full rights, one statement), else on its own before them.
    const QString leadingStatement = leading ? BatchableStatement(leading->sql) : QString();
    const auto runLeadingAlone = [&] {
        if (!leading || !leadingRan || *leadingRan)
            return;
        leading->ok = service.m_MainConnection.GetConnection()->execute(leading->sql, leading->params, &leading->rows,
                                                                        &leading->produced, nullptr, &leading->error);
        *leadingRan = true;
    };

    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("DATA"));
    for (calculations.MoveFirst(); !calculations.IsEof(); calculations.MoveNext()) {
        QString command, shift, receiver;
        if (!calculations.GetFieldString(QStringLiteral("Command"), command)
            || !calculations.GetFieldString(QStringLiteral("Shift"), shift)
            || !calculations.GetFieldString(QStringLiteral("Result"), receiver))
            return false;
        QString word;
        if (!FillParamWords(command, u'?', StoredRowLookup(writtenRow), ParamTarget::Sql, &word, nullptr,
                            {.identity = true})) {
            ReportRefusedParam(word, command);
            return false;
        }
        const bool own = receiver == request.FileName;
        const QString table = own ? request.TableName : request.Text6;
        const QString keyField = own ? request.KeyField : request.Text7;
        const QString keyValue = own ? request.KeyValue : request.Text8;
        const bool validTarget = IsSqlName(table) && IsSqlName(keyField) && IsSqlKeyLiteral(keyValue);
        const QString targetSql = QStringLiteral("select * from %1 where %2=%3").arg(table, keyField, keyValue);
        // With full rights the receiving row is read in the same round trip
        // as the calculation's query; the query's failure is still the one told.
        const QString targetStatement = validTarget ? BatchableStatement(targetSql) : QString();
        QString sourceStatement;
        {
            const ExecutorStatements executor;
            sourceStatement = targetStatement.isEmpty() ? QString() : BatchableStatement(command);
        }
        const bool leads = !leadingStatement.isEmpty() && !sourceStatement.isEmpty() && leadingRan && !*leadingRan;
        // The caller's read of the very row that receives the result is that
        // row's read too: it leads the batch once, as the caller's own.
        const bool shared = leads && leading->params.empty() && leadingStatement == targetStatement;
        if (!leads)
            runLeadingAlone();
        // A statement that fails here rolls the write back.
        const platform::db::FailureEndsTransaction ends;
        CADORecordset source(service.m_MainConnection);
        CADORecordset target(service.m_MainConnection);
        bool targetRead = false;
        {
            const ExecutorStatements executor;
            if (!sourceStatement.isEmpty()) {
                std::vector<platform::db::BatchQuery> batch(leads && !shared ? 3 : 2);
                if (leads) {
                    batch[0] = std::move(*leading);
                    batch[0].sql = leadingStatement;
                    // Read once, its failure fails the calculation: the write rolls back.
                    batch[0].ownFailure = !shared;
                }
                const size_t sourceAt = shared ? 1 : batch.size() - 2;
                const size_t targetAt = shared ? 0 : batch.size() - 1;
                batch[sourceAt].sql = sourceStatement;
                batch[targetAt].sql = targetStatement;
                service.m_MainConnection.GetConnection()->executeBatch(batch);
                if (shared) {
                    *leading = copyOfRead(batch[0]);
                    *leadingRan = true;
                } else if (leads) {
                    *leading = std::move(batch[0]);
                    *leadingRan = true;
                }
                if (!source.OpenResult(sourceStatement, batch[sourceAt])
                    || !target.OpenResult(targetStatement, batch[targetAt]))
                    return false;
                targetRead = true;
            } else if (!source.OpenQuery(command)) {
                return false;
            }
        }
        if (!validTarget) {
            SetLastDatabaseError(QStringLiteral("计算结果的接收行无效:%1 %2=%3").arg(table, keyField, keyValue));
            return false;
        }
        if (!targetRead && !target.OpenQuery(targetSql))
            return false;
        if (!target.IsOpen() || target.GetRecordCount() <= 0) {
            SetLastDatabaseError(QStringLiteral("计算结果的接收行不存在:%1 %2=%3").arg(table, keyField, keyValue));
            return false;
        }
        // The values go into the one row the key names, never into whichever
        // of several comes first.
        if (target.GetRecordCount() > 1) {
            SetLastDatabaseError(QStringLiteral("计算结果的接收行不唯一:%1 %2=%3 有%4行")
                                     .arg(table, keyField, keyValue)
                                     .arg(target.GetRecordCount()));
            return false;
        }
        // Written where its key finds it, in a table without a primary key too.
        target.LocateRowsBy(keyField);
        target.EditMode = CADORecordset::EditInProgress;
        doc.AddChildElement(QStringLiteral("ITEM"));
        doc.SetChildAttribute(QStringLiteral("DATACTRL"), receiver);
        doc.SetChildAttribute(QStringLiteral("KEYVAL"), SqlKeyValue(keyValue)); // the row's key, as its grid holds it
        QStringList written;
        for (const QString &pair : shift.split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            const QString targetColumn = eq < 0 ? pair : pair.left(eq);
            const QString sourceColumn = eq < 0 ? QString() : pair.mid(eq + 1);
            if (!copyResult(source, sourceColumn, target, targetColumn))
                return false;
            written << targetColumn;
        }
        if (!target.Update())
            return false;
        // What the receiving row now holds of each result, as a row gives it.
        doc.EnterElement();
        for (const QString &column : std::as_const(written)) {
            doc.AddChildElement(QStringLiteral("ITEM"), StoredHeldValue(target, column).value_or(HeldValue()).DocumentText());
            doc.SetChildAttribute(QStringLiteral("KEY"), column);
        }
        doc.LeaveElement();
    }
    result = doc.GetDocText();
    return true;
}
