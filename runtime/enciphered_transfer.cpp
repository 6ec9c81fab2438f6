#include "runtime/enciphered_transfer.h"
#include "runtime/enciphered_transfer_document.h"
#include "runtime/enciphered_transfer_reader.h"

#include "core/des_cipher.h"
#include "core/file_value.h"
#include "core/ole_file.h"
#include "core/settings_file.h"
#include "core/sql_date_literal.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/attachment_journal.h"
#include "data/attachment_names.h"
#include "data/debug_message_sink.h"
#include "data/last_database_error.h"
#include "data/session_access.h"
#include "data/sql_names.h"
#include "platform/codepage.h"
#include "platform/db/column_traits.h"
#include "platform/program_folder.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <memory>

using platform::db::TypeClass;
using platform::db::VarType;
using platform::db::typeClassOf;
using export_document::DecodeText;
using export_document::DocumentBytes;
using export_document::DocumentReader;
using export_document::FileReader;
using export_document::FindValue;
using export_document::RowValues;
using export_document::Tag;
using namespace export_document::frame;

namespace {

// The digest of a document's body: its CRC-32 in eight lower-case hex digits.
// It finds damage; it cannot stop anyone who has the key.
QByteArray BodyDigest(QByteArrayView body)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (qsizetype at = 0; at < body.size();) {
        const uInt chunk = uInt(std::min<qsizetype>(body.size() - at, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(body.data() + at), chunk);
        at += chunk;
    }
    return QByteArray::number(qulonglong(crc), 16).rightJustified(kDigestLength, '0');
}

void Failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

// A table an export or import may name: a plain name (no schema, no quotes) of a
// business table, never one of the system's tables or the engine's catalogue.
bool IsBusinessTable(const QString &name)
{
    if (!IsSqlName(name) || name.contains(QLatin1Char('.')) || name.startsWith(QLatin1Char('['))
        || name.startsWith(QLatin1Char('"')))
        return false;
    const QString lower = name.toLower();
    return !NamesSystemTable(name) && !lower.startsWith(QLatin1String("sqlite_"))
           && !lower.startsWith(QLatin1String("pg_"));
}

// Whether a column name can be the name of the row element it is written as.
bool IsElementName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = c.isLetter() || c == u'_' || c.unicode() > 0x7F;
        if (!(letter || (i > 0 && (c.isDigit() || c == u'-' || c == u'.'))))
            return false;
    }
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

bool IsBinaryType(int type)
{
    return typeClassOf(type) == TypeClass::Binary; // 128, 204 and 205
}

// A stored file record shown as "name:stored name" (SplitFileValue).
bool SplitFileText(const QString &text, QString *first, QString *second)
{
    const FileValueParts parts = SplitFileValue(text);
    *first = parts.FileName;
    *second = parts.StoredName;
    return parts.Separated;
}

bool SameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QString UserDataFolder()
{
    return platform::programFolder() + QStringLiteral("/UserData");
}

// One exported column of a recordset, with its element tags in code page 936.
struct ExportColumn {
    int Index = 0;
    int Type = 0;
    TypeClass Class = TypeClass::Other;
    QString Element; // the upper-case name
    Tag Open, Close, Empty;
    // A null BID is marked: an empty one is no row's identity either, but the
    // file tells which the row held.
    bool MarksNull = false;
    Tag Null;
};

QByteArray CodePageBytes(const QString &text)
{
    return platform::toCodePage936(text);
}

// Writes the value of a column in the current record as the document holds it:
// texts and whole numbers as they are, exact decimals as the engine gave them,
// other numbers with a fraction as the shortest text that reads back the same,
// everything else (dates, flags, attachments) as its display text. Returns the
// text written for attachments (empty otherwise); nothing is written for null.
QString WriteValue(CADORecordset &rs, const ExportColumn &column, DocumentBytes &out)
{
    if (column.MarksNull && rs.IsFieldNull(column.Index)) {
        out.Put(column.Null);
        return QString();
    }
    // Texts, whole numbers and dates in the default format go as the engine's
    // own text, without a value made and printed again.
    platform::db::CellText cell;
    if ((column.Class == TypeClass::Text || column.Class == TypeClass::Integer || column.Class == TypeClass::Date)
        && rs.GetFieldCellTextAt(column.Index, 1, &cell)) {
        if (cell.size == 0) {
            out.Put(column.Empty);
        } else {
            out.Put(column.Open);
            if (cell.utf16)
                out.Escaped(QStringView(cell.utf16, cell.size), false);
            else if (!out.EscapedUtf8(cell.utf8, cell.size))
                out.Escaped(cell.toString(), false);
            out.Put(column.Close);
        }
        return QString();
    }
    platform::db::Value v;
    if (!rs.GetFieldValue(column.Index, &v) || v.isNull() || v.isEmpty()) {
        out.Put(column.Empty);
        return QString();
    }
    const auto element = [&](const auto &write) {
        out.Put(column.Open);
        write();
        out.Put(column.Close);
    };
    switch (column.Class) {
    case TypeClass::Text:
        if (v.type() == VarType::BStr) {
            if (v.text().isEmpty())
                out.Put(column.Empty);
            else
                element([&] { out.Escaped(v.text(), false); });
            return QString();
        }
        break;
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
    case TypeClass::Real:
    case TypeClass::Currency:
        switch (v.type()) {
        case VarType::I2:
        case VarType::I4:
        case VarType::I8:
        case VarType::UI1:
        case VarType::UI4:
            element([&] { out.Integer(v.integer()); });
            return QString();
        case VarType::Decimal:
            element([&] { out.Escaped(v.text(), false); });
            return QString();
        case VarType::R4:
            element([&] { out.Shortest(float(v.real())); });
            return QString();
        case VarType::R8:
        case VarType::Cy:
            element([&] { out.Shortest(v.toDouble()); });
            return QString();
        default:
            break;
        }
        break;
    case TypeClass::Other: {
        QString text;
        rs.GetFieldString(column.Index, text);
        text.isEmpty() ? out.Put(column.Empty) : element([&] { out.Escaped(text, false); });
        return QString();
    }
    default:
        break;
    }
    const QString text = rs.GetFieldDisplayTextAt(column.Index, 4, 1);
    text.isEmpty() ? out.Put(column.Empty) : element([&] { out.Escaped(text, false); });
    return text;
}

// The auto-numbered integer columns of the recordset's table, lower case.
QStringList AutoNumbered(CADORecordset &rs)
{
    QStringList seen;
    for (int i = 0; i < rs.GetFieldCount(); ++i)
        seen << rs.GetFieldName(i).toLower();
    const QString table = rs.GetBaseTable(0);
    QStringList generated;
    platform::db::Error ignored;
    if (table.isEmpty() || !rs.GetConnection()->generatedColumns(table, seen, &generated, &ignored))
        return {};
    return generated;
}

bool IsAutoNumber(const FieldInfoRecord &info, const QStringList &generated)
{
    if (typeClassOf(info.Type) != TypeClass::Integer)
        return false;
    // A counter as the flags describe it (fixed, or a fixed key column), or a
    // column the engine numbers itself.
    return info.Attributes == 16 || info.Attributes == 90 || info.Attributes == 32784
           || generated.contains(info.Name.toLower());
}

void CopyAttachment(const QString &storedName, const QString &targetFolder)
{
    if (!IsPlainFileName(storedName)) {
        SendDebugMessage(QStringLiteral("加密导出:附件名%1不是文件名,未复制").arg(storedName));
        return;
    }
    const QString source = UserDataFolder() + QLatin1Char('/') + storedName;
    const QString target = targetFolder + QLatin1Char('/') + storedName;
    if (SameFile(source, target))
        return;
    // Whole or not at all: a cut copy would travel with the file as the row's.
    QFile::remove(target);
    QString refused;
    if (!platform::copyWholeFile(source, target, &refused))
        SendDebugMessage(QStringLiteral("加密导出:附件%1未能复制:%2").arg(storedName, refused));
}

QString TooLargeExport(qint64 maxFileSize)
{
    return QStringLiteral("导出的数据超过%1MB,导入不能读取这样大的文件;请缩小时间范围或分表导出").arg(maxFileSize >> 20);
}

// Appends the LIST of one table's rows; false with the reason when the table
// cannot be read, a column cannot be written or the file would grow past what
// an import reads. `timeLimit` is an SQL date literal, or empty for every row
// that has its time.
bool AppendTable(CADOConnection &connection, const QString &table, const QString &timeLimit,
                 const QString &attachmentFolder, qint64 maxFileSize, DocumentBytes &out, QString *error)
{
    CADORecordset rs(connection);
    const QString sql = QStringLiteral("select * from %1 where LastTime").arg(table)
                        + (timeLimit.isEmpty() ? QStringLiteral(" is not null") : QStringLiteral(">=") + timeLimit);
    if (!rs.OpenQuery(sql) || !rs.IsOpen()) {
        Failed(error, QStringLiteral("表%1不能读取:%2").arg(table, DatabaseErrorDescription(rs.GetLastErrorText())));
        return false;
    }
    if (rs.GetRecordCount() <= 0)
        return true;
    const QStringList generated = AutoNumbered(rs);
    std::vector<ExportColumn> columns;
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        FieldInfoRecord info;
        if (!rs.GetFieldInfo(i, &info) || IsAutoNumber(info, generated))
            continue;
        ExportColumn column{i, info.Type, typeClassOf(info.Type), rs.GetFieldName(i).toUpper(), {}, {}, {}};
        if (!IsElementName(column.Element)) {
            Failed(error, QStringLiteral("表%1的列名%2不能写入文件").arg(table, column.Element));
            return false;
        }
        const QByteArray name = CodePageBytes(column.Element);
        column.Open = Tag('<' + name + '>');
        column.Close = Tag("</" + name + '>');
        column.Empty = Tag('<' + name + "/>");
        column.MarksNull = column.Element == QLatin1String("BID");
        column.Null = Tag('<' + name + ' ' + kNullMark + "/>");
        columns.push_back(column);
    }
    out.Ascii("<LIST Name=\"");
    out.Escaped(table, true);
    out.Ascii("\">\n<FIELD>");
    for (const ExportColumn &column : columns) {
        out.Ascii("<COL TYPE=\"" + QByteArray::number(column.Type) + "\">");
        out.Escaped(column.Element, false);
        out.Ascii("</COL>");
    }
    out.Ascii("</FIELD>\n");
    // The file is code page 936 for every reader of it: a name or value with a
    // character that code page lacks refuses the export, never a "?" for it.
    if (!out.Refusal().isEmpty()) {
        Failed(error, QStringLiteral("表%1不能写入文件:%2").arg(table, out.Refusal()));
        return false;
    }
    // Once a few rows are written, room for the rest as long as they are.
    constexpr int64_t kSampleRows = 64;
    const int64_t rows = rs.GetRecordCount();
    const qsizetype rowsStart = out.Size();
    int64_t written = 0;
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext(), ++written) {
        if (written == kSampleRows && rows > 2 * kSampleRows)
            out.Expect((out.Size() - rowsStart) / kSampleRows * (rows - kSampleRows) / 8 * 9);
        out.Ascii("<ROW>");
        for (const ExportColumn &column : columns) {
            const QString text = WriteValue(rs, column, out);
            if (!out.Refusal().isEmpty()) {
                Failed(error, QStringLiteral("表%1的列%2的值不能写入文件:%3").arg(table, column.Element, out.Refusal()));
                return false;
            }
            if (out.Size() + 2 > maxFileSize) {
                Failed(error, TooLargeExport(maxFileSize));
                return false;
            }
            QString name, stored;
            if (IsBinaryType(column.Type) && !attachmentFolder.isEmpty() && SplitFileText(text, &name, &stored)
                && !stored.isEmpty())
                CopyAttachment(stored, attachmentFolder);
        }
        out.Ascii("</ROW>\n");
    }
    out.Ascii("</LIST>\n");
    return true;
}

// Sets one column of the record being written from its text. An attachment
// column gets the stored file record again, and its file is copied in.
bool SetColumn(CADORecordset &rs, int index, const QString &text, const ImportRules &rules,
               AttachmentJournal &journal, QString *error)
{
    const QString name = rs.GetFieldName(index);
    const int type = rs.GetFieldTypeAt(index);
    bool ok = true;
    if (text.isEmpty()) {
        ok = rs.SetFieldNull(name);
    } else if (IsBinaryType(type)) {
        COleFile file;
        if (!SplitFileText(text, &file.First, &file.Second) || !IsPlainFileName(file.Second)) {
            Failed(error, QStringLiteral("表%1的附件%2不是文件名").arg(rs.GetBaseTable(index), text));
            return false;
        }
        ok = rs.SetFieldObject(&file, name);
        const QString source = rules.AttachmentFolder + QLatin1Char('/') + file.Second;
        const QString target = UserDataFolder() + QLatin1Char('/') + file.Second;
        if (ok && !rules.AttachmentFolder.isEmpty() && QFile::exists(source) && !SameFile(source, target)) {
            QDir().mkpath(UserDataFolder());
            QString refused;
            if (!journal.Copy(source, target, &refused)) {
                Failed(error, QStringLiteral("附件%1不能复制").arg(file.Second)
                                  + (refused.isEmpty() ? QString() : QStringLiteral(":") + refused));
                return false;
            }
        }
    } else if (typeClassOf(type) == TypeClass::Text) {
        ok = rs.SetFieldString(name, text); // as it stands, spaces and all
    } else if (typeClassOf(type) == TypeClass::Other) {
        ok = rs.SetFieldVariant(name, platform::db::Value::fromText(text));
    } else {
        ok = rs.SetFieldFromText(text, name);
    }
    if (!ok)
        Failed(error, DatabaseErrorDescription(rs.GetLastErrorText()));
    return ok;
}

// Writes the rows of one table: each updates the row with its BID or is added.
// The table's rows are read once; rows the file adds go through a recordset of
// their own, opened afresh once it holds a few megabytes, so that what an
// import holds grows with the table it writes, not with the file.
class ImportTableWriter {
public:
    ImportTableWriter(CADOConnection &connection, const ImportRules &rules, AttachmentJournal &journal)
        : rs_(connection), added_(connection), rules_(rules), journal_(journal)
    {
    }

    bool Open(const QString &table, QString *error)
    {
        table_ = table;
        row_ = 0;
        return ReadRows(error);
    }

    // The table's columns that the file carries, by their element names. On
    // PostgreSQL a longer name (a file from SQLite) is the column the engine
    // made of it, never left out.
    void SetColumns(const QStringList &names)
    {
        columns_.clear();
        QList<int> taken;
        for (int i = 0; i < rs_.GetFieldCount(); ++i) {
            const QString upper = rs_.GetFieldName(i).toUpper();
            if (names.contains(upper, Qt::CaseInsensitive)) {
                columns_.append({i, upper});
                taken << i;
            }
        }
        for (const QString &name : names) {
            const int i = rs_.GetFieldIndex(name);
            if (i >= 0 && !taken.contains(i)) {
                columns_.append({i, name.toUpper()});
                taken << i;
            }
        }
    }

    bool Write(const RowValues &row, ImportCounts &counts, QString *error)
    {
        ++counts.Expected;
        ++row_;
        const QString *bid = FindValue(row, QStringLiteral("BID"));
        const auto skip = [&](SkippedRow::Reason why) {
            if (counts.Skipped.size() < kSkippedRowsNamed)
                counts.Skipped.append(SkippedRow{table_, row_, bid ? *bid : QString(), why});
            return true;
        };
        if (bidIndex_ < 0)
            return skip(SkippedRow::NoBidColumn);
        if (!bid)
            return skip(SkippedRow::NoBid);
        // A row of the file with the BID of a row it added before the added
        // rows' recordset was last opened: that row is read back with the table.
        if (letGo_.contains(*bid) && !ReadRows(error))
            return false;
        CADORecordset *target = &rs_;
        bool adding = false;
        // An empty BID (a null one, "<BID NULL="1"/>", or an older file's
        // "<BID/>") names no row: the row is added, never written over another.
        if (bid->isEmpty()) {
            if (!rules_.MayAdd)
                return skip(SkippedRow::MayNotAdd);
            target = &added_;
            adding = true;
            if (!AddRow(error))
                return false;
        } else if (const auto existing = byBid_.constFind(*bid); existing != byBid_.constEnd()) {
            if (!rules_.MayChange)
                return skip(SkippedRow::MayNotChange);
            rs_.MoveTo(*existing);
            rs_.EditMode = CADORecordset::EditInProgress;
        } else if (const auto added = addedAt_.constFind(*bid); added != addedAt_.constEnd()) {
            target = &added_;
            added_.MoveTo(*added);
            added_.EditMode = CADORecordset::EditInProgress;
        } else {
            if (!rules_.MayAdd)
                return skip(SkippedRow::MayNotAdd);
            target = &added_;
            adding = true;
            if (!AddRow(error))
                return false;
        }
        for (const auto &[index, element] : columns_) {
            const QString *value = FindValue(row, element);
            if (!value)
                continue;
            if (target == &added_)
                held_ += value->size();
            if (!SetColumn(*target, index, *value, rules_, journal_, error)) {
                target->CancelUpdate();
                *error = QStringLiteral("表%1:%2").arg(table_, *error);
                return false;
            }
        }
        if (!target->Update()) {
            Failed(error, QStringLiteral("表%1不能写入:%2").arg(table_, DatabaseErrorDescription(target->GetLastErrorText())));
            return false;
        }
        ++counts.Imported;
        if (adding && bid->isEmpty())
            ++counts.AddedWithoutBid;
        if (adding && !bid->isEmpty())
            addedAt_.insert(*bid, added_.GetAbsolutePosition());
        return true;
    }

private:
    // Characters of values the added rows' recordset holds before it is opened afresh.
    static constexpr qsizetype kAddedCharsHeld = qsizetype(4) << 20;

    // A new record in the added rows' recordset.
    bool AddRow(QString *error)
    {
        if (held_ >= kAddedCharsHeld) {
            for (auto at = addedAt_.cbegin(); at != addedAt_.cend(); ++at)
                letGo_.insert(at.key());
            addedAt_.clear();
            added_.Close();
        }
        if (!added_.IsOpen()) {
            held_ = 0;
            if (!added_.OpenQuery(QStringLiteral("select * from %1 where 1=0").arg(table_)) || !added_.IsOpen()) {
                Failed(error, QStringLiteral("表%1不能打开:%2").arg(table_, DatabaseErrorDescription(added_.GetLastErrorText())));
                return false;
            }
        }
        // A row added here and written again by a later row of the file is
        // found by its BID, as the table's rows are.
        added_.LocateRowsBy(rs_.GetFieldName(bidIndex_));
        if (!added_.AddNew()) {
            Failed(error, QStringLiteral("表%1不能添加记录:%2").arg(table_, DatabaseErrorDescription(added_.GetLastErrorText())));
            return false;
        }
        return true;
    }

    // The table's rows as they stand, those added so far too, by their BID.
    bool ReadRows(QString *error)
    {
        added_.Close();
        addedAt_.clear();
        letGo_.clear();
        byBid_.clear();
        held_ = 0;
        bidIndex_ = -1;
        if (!rs_.OpenQuery(QStringLiteral("select * from %1").arg(table_)) || !rs_.IsOpen()) {
            Failed(error, QStringLiteral("表%1不能打开:%2").arg(table_, DatabaseErrorDescription(rs_.GetLastErrorText())));
            return false;
        }
        for (int i = 0; i < rs_.GetFieldCount(); ++i)
            if (rs_.GetFieldName(i).toUpper() == QLatin1String("BID"))
                bidIndex_ = i;
        if (bidIndex_ >= 0) {
            // A row the file changes is found by its BID, in a table without
            // a primary key too.
            rs_.LocateRowsBy(rs_.GetFieldName(bidIndex_));
            int64_t position = 0;
            for (rs_.MoveFirst(); !rs_.IsEof(); rs_.MoveNext(), ++position) {
                QString bid;
                rs_.GetFieldString(bidIndex_, bid);
                // Of rows that share a BID the first is the one a file's row
                // updates; a row without one is no file row's.
                if (!bid.isEmpty() && !byBid_.contains(bid))
                    byBid_.insert(bid, position);
            }
        }
        return true;
    }

    CADORecordset rs_;    // the table's rows
    CADORecordset added_; // rows added since it was opened
    const ImportRules &rules_;
    AttachmentJournal &journal_;
    QString table_;
    int row_ = 0; // the table's rows of the file so far
    int bidIndex_ = -1;
    qsizetype held_ = 0; // characters written through added_
    QList<QPair<int, QString>> columns_;
    QHash<QString, int64_t> byBid_;   // rs_'s rows
    QHash<QString, int64_t> addedAt_; // added_'s rows
    QSet<QString> letGo_;             // added, in neither recordset
};

const QString kForeignFile = QStringLiteral("文件已损坏或不是本系统的导出文件");
const QString kNoExport = QStringLiteral("文件内容不是导出数据");

// Applies the document as the reader gives it; false with the reason.
bool ApplyDocument(CADOConnection &connection, DocumentReader &reader, const ImportRules &rules,
                   AttachmentJournal &journal, ImportCounts &counts, QString *error)
{
    std::unique_ptr<ImportTableWriter> writer;
    for (;;) {
        switch (reader.Next()) {
        case DocumentReader::End:
            return true;
        case DocumentReader::Bad:
        case DocumentReader::Again:
            Failed(error, kNoExport);
            return false;
        case DocumentReader::List:
            if (!IsBusinessTable(reader.Table)) {
                Failed(error, QStringLiteral("文件中的表%1不能导入").arg(reader.Table));
                return false;
            }
            writer = std::make_unique<ImportTableWriter>(connection, rules, journal);
            if (!writer->Open(reader.Table, error))
                return false;
            break;
        case DocumentReader::Field:
            writer->SetColumns(reader.Columns);
            break;
        case DocumentReader::Row:
            if (!writer->Write(reader.Values, counts, error))
                return false;
            break;
        }
    }
}

} // namespace

QString DefaultExportKeyText()
{
    return QStringLiteral("5A62566573B34B21");
}

bool ReadExportKey(ExportKey *key, QString *error)
{
    QString text = ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("ExportKey")).trimmed();
    if (text.isEmpty())
        text = DefaultExportKeyText();
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    bool hex = text.size() == 16;
    for (const QChar c : text)
        hex = hex && (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'));
    if (!hex || bytes.size() != 8) {
        Failed(error, QStringLiteral("设置ExportKey应为16位十六进制数"));
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), key->begin());
    return true;
}

void EncipherExportBytes(QByteArray &bytes, const ExportKey &key)
{
    const DesSchedule schedule = DesKeySchedule(key.data(), DesEncrypt);
    auto *data = reinterpret_cast<std::uint8_t *>(bytes.data());
    DesEcb(std::size_t(bytes.size()) / 8, data, schedule, data);
}

QByteArray EncipherExportDocument(const QString &document, const ExportKey &key)
{
    if (!platform::fitsCodePage936(document))
        return QByteArray();
    QByteArray bytes = platform::toCodePage936(document);
    bytes.append(2, '\0');
    EncipherExportBytes(bytes, key);
    return bytes;
}

bool DecipherExportFile(const QByteArray &file, const ExportKey &key, QString *document, QString *error)
{
    QBuffer in;
    in.setData(file);
    in.open(QIODevice::ReadOnly);
    FileReader reader(in, key);
    QByteArray bytes;
    while (reader.Next(bytes)) {
    }
    QString text;
    CXmlDoc doc;
    if (!reader.Whole() || !DecodeText(bytes.constData(), bytes.size(), &text) || !doc.SetDocText(text)
        || !doc.FindElement(QStringLiteral("Contents"))
        || (!reader.StartsWithDigest() && !doc.GetAttributeAt(doc.CurrentPos(), QStringLiteral("Digest")).isEmpty())) {
        Failed(error, kForeignFile);
        return false;
    }
    *document = std::move(text);
    return true;
}

ExportRequest ParseExportValue(const QString &value)
{
    ExportRequest request;
    const qsizetype at = value.indexOf(QLatin1Char('@'));
    request.TimeLimit = at < 0 ? value : value.left(at);
    if (at >= 0)
        for (const QString &name : value.mid(at + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!name.trimmed().isEmpty())
                request.Tables << name.trimmed();
    return request;
}

bool BuildExportBytes(CADOConnection &connection, const ExportRequest &request, const QString &attachmentFolder,
                      QByteArray *plain, QString *error)
{
    for (const QString &table : request.Tables) {
        if (!IsBusinessTable(table)) {
            Failed(error, QStringLiteral("表名%1不能导出").arg(table));
            return false;
        }
    }
    // The limit compares as a time on every engine: a date typed "2024-1-1" or
    // "2024/01/01" is written as the engine holds its times (SQLite compares
    // the stored texts).
    QString timeLimit;
    const int databaseKind = connection.GetConnection()->engine() == platform::db::Engine::Postgres ? 1 : 0;
    if (!request.TimeLimit.trimmed().isEmpty() && !SqlDateLiteralOfText(request.TimeLimit, databaseKind, &timeLimit)) {
        Failed(error, QStringLiteral("导出时间%1不是日期,请输入如2024-01-01或2024-01-01 08:00:00的时间").arg(request.TimeLimit));
        return false;
    }
    // The root's start tag with room for the digest, which covers the bytes
    // between the root's tags and is filled in at the end.
    DocumentBytes out;
    out.Ascii(kDigestStart);
    out.Ascii(QByteArray(kDigestLength, '0'));
    out.Ascii(kDigestEnd);
    const qsizetype bodyStart = out.Size();
    out.Ascii("\n");
    for (const QString &table : request.Tables)
        if (!AppendTable(connection, table, timeLimit, attachmentFolder, request.MaxFileSize, out, error))
            return false;
    const QByteArray digest = BodyDigest(QByteArrayView(out.Data() + bodyStart, out.Size() - bodyStart));
    std::copy(digest.begin(), digest.end(), out.Data() + kDigestStartLength);
    out.Ascii(kRootEnd);
    out.Ascii("\0\0", 2);
    if (out.Size() > request.MaxFileSize) {
        Failed(error, TooLargeExport(request.MaxFileSize));
        return false;
    }
    *plain = out.Take();
    return true;
}

bool ImportExportFile(CADOConnection &connection, QIODevice &file, const ExportKey &key, const ImportRules &rules,
                      ImportCounts *counts, QString *error)
{
    *counts = ImportCounts{};
    if (!connection.BeginTrans()) {
        Failed(error, DatabaseErrorDescription(connection.GetLastErrorText()));
        return false;
    }
    FileReader bytes(file, key);
    DocumentReader document(bytes);
    AttachmentJournal journal;
    ImportCounts written;
    QString reason;
    bool ok = ApplyDocument(connection, document, rules, journal, written, &reason);
    // A file that is not ours says so, whatever its bytes made of the rows.
    if (!ok)
        bytes.Drain();
    if (!bytes.Whole()) {
        ok = false;
        reason = kForeignFile;
    }
    if (ok && !connection.CommitTrans()) {
        ok = false;
        reason = DatabaseErrorDescription(connection.GetLastErrorText());
    }
    if (!ok) {
        Failed(error, reason);
        connection.RollbackTrans();
        journal.Rollback();
        return false;
    }
    journal.Commit();
    *counts = written;
    return true;
}
