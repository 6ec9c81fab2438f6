#include "data/row_field_writer.h"

#include "core/base64.h"
#include "core/date_text.h"
#include "core/file_helpers.h"
#include "core/file_value.h"
#include "core/login_state.h"
#include "core/ole_file.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/attachment_journal.h"
#include "data/values_as_read.h"
#include "data/attachment_names.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_time.h"
#include "data/rule_params.h"
#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/connection.h"
#include "platform/program_folder.h"

#include <QStringList>

using platform::db::TypeClass;
using platform::db::typeClassOf;

namespace {

QString temporaryPath(const QString &stored)
{
    return platform::programPath(QStringLiteral("Temporary\\") + stored);
}

QString userDataPath(const QString &stored)
{
    return platform::programPath(QStringLiteral("UserData\\") + stored);
}

bool fail(const QString &text)
{
    SetLastDatabaseError(text);
    return false;
}

// The stored name of the attachment record a column holds, or none.
std::optional<QString> storedAttachment(CADORecordset &rs, const QString &column)
{
    if (rs.IsFieldNull(column))
        return std::nullopt;
    const std::unique_ptr<CObject> object = rs.GetFieldObject(column);
    const auto *file = dynamic_cast<const COleFile *>(object.get());
    if (!file)
        return std::nullopt;
    return file->Second;
}

// An upload becomes the row's: only the login that uploaded it may store it,
// once; its file in "Temporary" goes when the write commits.
bool storeAttachment(CADORecordset &rs, const QString &column, const COleFile &file, AttachmentJournal &journal)
{
    if (!IsPlainFileName(file.Second))
        return fail(QStringLiteral("附件名无效:") + file.Second);
    if (!journal.Claim(file.Second))
        return fail(QStringLiteral("附件不是本次登录上传的文件:") + file.Second);
    QString refused;
    if (!journal.Copy(temporaryPath(file.Second), userDataPath(file.Second), &refused))
        return fail(QStringLiteral("附件复制失败:") + temporaryPath(file.Second)
                    + (refused.isEmpty() ? QString() : QStringLiteral("\n") + refused));
    journal.RemoveOnCommit(temporaryPath(file.Second));
    if (AttachmentOwners *owners = journal.Owners())
        owners->Stored(column, file.Second);
    return rs.SetFieldObject(&file, column);
}

// The file the column holds now is deleted with the write, when it is this
// row's own.
void releaseOld(CADORecordset &rs, const QString &column, AttachmentJournal &journal)
{
    const std::optional<QString> old = storedAttachment(rs, column);
    if (!old || !IsPlainFileName(*old))
        return;
    AttachmentOwners *owners = journal.Owners();
    if (!owners || owners->Release(rs, column, *old))
        journal.RemoveOnCommit(userDataPath(*old));
}

bool writeAttachment(CADORecordset &rs, const QString &column, const QString &value, AttachmentJournal &journal)
{
    if (value.isEmpty()) {
        if (rs.EditMode == CADORecordset::EditInProgress)
            releaseOld(rs, column, journal);
        return rs.SetFieldNull(column);
    }
    COleFile file;
    const FileValueParts parts = SplitFileValue(value);
    file.First = parts.FileName;
    file.Second = parts.StoredName;
    EnsureDirectory(platform::programPath(QStringLiteral("UserData")));
    bool ok = false;
    if (rs.EditMode == CADORecordset::EditAdd) {
        ok = storeAttachment(rs, column, file, journal);
    } else if (rs.EditMode == CADORecordset::EditInProgress) {
        const std::optional<QString> old = storedAttachment(rs, column);
        if (old && *old == file.Second) {
            ok = true; // the same file: nothing to write
        } else {
            releaseOld(rs, column, journal);
            ok = file.Second.isEmpty() ? rs.SetFieldNull(column) : storeAttachment(rs, column, file, journal);
        }
    } else {
        return fail(QStringLiteral("附件只能写入新增或编辑中的记录:") + column);
    }
    return ok;
}

bool writeField(CADORecordset &rs, const QString &column, const QString &value, bool designTable,
                AttachmentJournal &journal)
{
    using namespace platform::db::ado;
    const int type = rs.GetFieldType(column);
    const DatabaseErrorWatch errors;
    bool ok = false;
    switch (typeClassOf(type)) {
    case TypeClass::Date: {
        if (value.isEmpty())
            return rs.SetFieldNull(column);
        QDateTime when;
        // An unreadable date is refused, never stored as the day zero.
        if (!ParseDateText(value, &when))
            return fail(QStringLiteral("日期无法识别:%1=%2").arg(column, value));
        return rs.SetFieldDate(column, when);
    }
    case TypeClass::Binary:
        if (!designTable)
            return writeAttachment(rs, column, value, journal);
        if (value.isEmpty())
            return rs.SetFieldNull(column);
        ok = rs.SetFieldFromText(value, column);
        break;
    case TypeClass::Other:
        return fail(QStringLiteral("不支持的列类型%1:%2").arg(type).arg(column));
    default:
        ok = rs.SetFieldFromText(value, column);
        break;
    }
    // Refusals of the conversion itself (an amount that does not read) report nothing.
    if (!ok && !errors.Reported())
        return fail(QStringLiteral("值不能写入%1:%2").arg(column, value));
    return ok;
}

} // namespace

QStringList NewRecordKeyColumns(CADORecordset &rs, const QString &keyField)
{
    QStringList keys;
    if (rs.GetFieldCount() > 0 && rs.GetConnection()) {
        platform::db::Error ignored;
        QStringList primary;
        if (rs.GetConnection()->primaryKey(rs.GetBaseTable(0), &primary, &ignored)) {
            for (const QString &key : std::as_const(primary))
                keys << key.toLower();
        }
    }
    if (!keyField.isEmpty() && rs.FieldExists(keyField) && !keys.contains(keyField.toLower()))
        keys << keyField.toLower();
    return keys;
}

namespace {

// Gives the columns the document left out their neutral values: 0 to numbers,
// an empty text (null) to texts; the columns the database numbers itself, the
// key columns (a key is typed or made by the database, never invented) and
// every other type are left alone.
bool writeDefaults(CADORecordset &rs, QSet<QString> columns, const QStringList &keys)
{
    for (const QString &key : keys)
        columns.remove(key);
    if (columns.isEmpty())
        return true;
    // The columns the database numbers itself; none when that cannot be asked.
    QStringList generated;
    if (rs.GetFieldCount() > 0 && rs.GetConnection()) {
        QStringList seen;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            seen << rs.GetFieldName(i).toLower();
        platform::db::Error ignored;
        if (!rs.GetConnection()->generatedColumns(rs.GetBaseTable(0), seen, &generated, &ignored))
            generated.clear();
    }
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        const QString name = rs.GetFieldName(i);
        if (!columns.contains(name.toLower()) || generated.contains(name.toLower()))
            continue;
        bool ok = true;
        switch (typeClassOf(rs.GetFieldTypeAt(i))) {
        case TypeClass::SmallInteger:
        case TypeClass::Integer:
        case TypeClass::Boolean:
            ok = rs.SetFieldInt(name, 0);
            break;
        case TypeClass::Real:
        case TypeClass::Currency:
            ok = rs.SetFieldDouble(name, 0.0);
            break;
        case TypeClass::Text:
            ok = rs.SetFieldString(name, QString());
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool WriteRowFields(CADORecordset &rs, const QString &rowDocument, int stampLevel, bool designTable,
                    AttachmentJournal &journal, const QString &keyField, QSet<QString> *storedOtherwise)
{
    CXmlDoc doc;
    if (!doc.SetDocText(rowDocument) || !doc.FindElement())
        return true;
    const bool adding = rs.EditMode == CADORecordset::EditAdd;
    // A set: a request may name its columns any number of times.
    QSet<QString> toDefault;
    QStringList keys;
    if (adding) {
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            toDefault.insert(rs.GetFieldName(i).toLower());
        keys = NewRecordKeyColumns(rs, keyField);
    }
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        if (RequestTimeIsUp())
            return false;
        const QString column = doc.GetChildAttribute(QStringLiteral("KEY"));
        // On PostgreSQL a name longer than the engine keeps finds the column
        // the engine made of it (never left out); `stored` is its name there.
        const int index = rs.GetFieldIndex(column);
        // A field the client read and its user left alone keeps what is stored,
        // whatever another user wrote there meanwhile.
        if (index < 0 || ItemKeepsValueAsRead(doc))
            continue;
        const QString stored = rs.GetFieldName(index).toLower();
        const QString value = doc.GetChildText().trimmed();
        // An empty key of a new record is no key (never a 0): the database
        // makes one, or the record is refused.
        if (adding && value.isEmpty() && keys.contains(stored)) {
            if (storedOtherwise)
                storedOtherwise->insert(column.toLower());
            continue;
        }
        if (!writeField(rs, column, value, designTable, journal))
            return false;
        // Trimmed, an empty number as 0, a date as a timestamp: the rules after
        // the store take such a value as the row holds it.
        if (storedOtherwise && !StoredAsSent(rs.GetFieldType(column), doc.GetChildText()))
            storedOtherwise->insert(column.toLower());
        toDefault.remove(stored);
    }
    if (!adding)
        return true;
    if (stampLevel != 0) {
        rs.SetFieldString(QStringLiteral("Level"), CurrentLogin().GroupLevel);
        if (storedOtherwise)
            storedOtherwise->insert(QStringLiteral("level"));
    }
    toDefault.remove(QStringLiteral("level"));
    return writeDefaults(rs, toDefault, keys);
}

bool NewRecordHasKey(CADORecordset &rs, const QString &keyField)
{
    if (rs.EditMode != CADORecordset::EditAdd || !rs.GetConnection())
        return true;
    const QStringList keys = NewRecordKeyColumns(rs, keyField);
    QStringList filled;
    QStringList seen;
    for (int i = 0; i < rs.GetFieldCount(); ++i)
        seen << rs.GetFieldName(i).toLower();
    // A lock not had in time (the writers' lock another user's transaction
    // holds) is the save's reason, not a key left empty; any other failure
    // leaves the question to the key's own check.
    platform::db::Error failure;
    if (!keys.isEmpty() && !rs.GetConnection()->filledColumns(rs.GetBaseTable(0), seen, &filled, &failure)) {
        if (failure.code == platform::db::hr::kTimeout)
            return fail(failure.description);
        filled.clear();
    }
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        const QString name = rs.GetFieldName(i);
        if (keys.contains(name.toLower()) && !filled.contains(name.toLower())
            && (rs.IsFieldNull(i) || rs.IsFieldEmpty(name)))
            // Named as the request names it where it does (PostgreSQL reports
            // its columns in lower case).
            return fail(QStringLiteral("新增记录缺少主键%1的值")
                            .arg(name.compare(keyField, Qt::CaseInsensitive) == 0 ? keyField : name));
    }
    return true;
}

bool NewKeyStoredAsSent(CADORecordset &rs, const QString &keyField, const QString &rowDocument)
{
    if (keyField.isEmpty() || !rs.FieldExists(keyField))
        return true;
    CXmlDoc doc;
    if (!doc.SetDocText(rowDocument) || !doc.FindElement())
        return true;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        if (doc.GetChildAttribute(QStringLiteral("KEY")).compare(keyField, Qt::CaseInsensitive) != 0)
            continue;
        const QString typed = doc.GetChildText().trimmed();
        if (typed.isEmpty() || ItemKeepsValueAsRead(doc) || StoredValueReadsAs(rs, keyField, typed))
            return true;
        return fail(QStringLiteral("主键%1的值%2不能照原样保存(数据库保存为%3)")
                        .arg(keyField, typed, StoredEngineText(rs, keyField)));
    }
    return true;
}

bool ComputeAutoField(CDataService &service, CADORecordset &recordset, const CSendData &request, QString &value,
                      QSet<QString> *storedOtherwise)
{
    if (request.Text9.isEmpty() || request.Text10.isEmpty())
        return true;
    QString sql = request.Text10;
    // The items as the store writes them: the numbering query runs before the
    // store, on the record it is about to write.
    const HeldRow values = ItemsAsStoreWrites(recordset, RowDocumentValues(request.XmlData),
                                              NewRecordKeyColumns(recordset, request.KeyField));
    QString word;
    if (!FillParamWords(sql, u'?', HeldRowLookup(values), ParamTarget::Sql, &word)) {
        ReportRefusedParam(word, sql);
        return false;
    }
    CADORecordset query(service.m_MainConnection);
    if (!query.OpenQuery(sql))
        return false;
    if (!query.IsOpen() || query.GetRecordCount() <= 0)
        return fail(QStringLiteral("自动编号的查询没有结果:") + sql);
    query.MoveFirst();
    // The value as the query gives it, every digit of a number ("101", never
    // "101.000000"); a null is the empty text.
    const QString text = StoredEngineText(query, query.GetFieldName(0));
    if (!recordset.FieldExists(request.Text9) || typeClassOf(recordset.GetFieldType(request.Text9)) != TypeClass::Text)
        return fail(QStringLiteral("自动编号列不是文本列:") + request.Text9);
    if (!recordset.SetFieldString(request.Text9, text))
        return false;
    value = text;
    if (storedOtherwise)
        storedOtherwise->insert(request.Text9.toLower());
    return true;
}
