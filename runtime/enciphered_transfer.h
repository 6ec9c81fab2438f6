#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class CADOConnection;
class QIODevice;

// Rows of business tables carried from one installation to another in an
// enciphered ".zb" file, with the attached files in a folder "UserData" beside it.
//
// The file is the document text in code page 936 followed by two zero bytes; its
// whole 8-byte blocks are enciphered with DES-ECB under the export key, the last
// (length mod 8) bytes stay as they are. No header, no length, no padding. The
// document: "Contents", one "LIST" (attribute "Name") per table with rows, holding
// a "FIELD" of "COL"s (upper-case column names, attribute "TYPE" the ADO type) and
// one "ROW" per row with one element per column. Files written here also carry a
// "Digest" on the root (the CRC-32 of the bytes between the root's tags), which a
// reader checks when present; files without it are read as they are.
//
// DES-ECB under a key every installation shares is obfuscation, not protection.

using ExportKey = std::array<std::uint8_t, 8>;

// The key of "system.ini" [BaseSet] "ExportKey" (16 hexadecimal digits), or the
// program's own default when the key is not set. False, with the reason, for a
// setting that is not 16 hexadecimal digits.
bool ReadExportKey(ExportKey *key, QString *error);
QString DefaultExportKeyText();

// Enciphers the whole 8-byte blocks of a file's plain bytes in place.
void EncipherExportBytes(QByteArray &bytes, const ExportKey &key);
// The file of a document: code page 936, two zero bytes, whole blocks enciphered.
// Empty for a document with a character code page 936 lacks.
QByteArray EncipherExportDocument(const QString &document, const ExportKey &key);
// The document of a file, checked whole: the file must end in the two zero bytes
// and hold no other zero byte, decode as code page 936 and, when it carries a
// digest, match it. False, with the reason, for a cut, changed or foreign file.
bool DecipherExportFile(const QByteArray &file, const ExportKey &key, QString *document, QString *error);

// The largest file an import reads.
constexpr qint64 kMaxExportFileSize = qint64(256) << 20;

// What an export command's value asks for: "time limit@table;table;...".
struct ExportRequest {
    QString TimeLimit;
    QStringList Tables; // empty names dropped
    // The largest file the export writes: what its import reads.
    qint64 MaxFileSize = kMaxExportFileSize;
};
ExportRequest ParseExportValue(const QString &value);

// The rows of each table changed since the time limit (column "LastTime", compared
// as a time: a limit that reads as no date refuses the export; an empty one takes
// every row with a time), as the plain bytes of an export file (the document with
// its digest in code page 936 and the two zero bytes); tables without such rows
// are left out. A file larger than MaxFileSize refuses the export. A null BID is
// written `<BID NULL="1"/>`, which older readers take as empty. Auto-numbered
// integer columns are not exported. A table name that is no plain SQL name or names
// a system table, a table that cannot be read, a column whose name cannot be an
// element name, or a name or value with a character code page 936 lacks fails the
// export with the reason. When `attachmentFolder` is not
// empty, the files that exported attachment columns name are copied from the
// program's "UserData" into it (a file that cannot be copied is noted in the debug
// output and left out).
bool BuildExportBytes(CADOConnection &connection, const ExportRequest &request, const QString &attachmentFolder,
                      QByteArray *plain, QString *error);

// What an import may do: whether it may add rows and change stored ones, and the
// folder it takes attached files from.
struct ImportRules {
    bool MayAdd = true;
    bool MayChange = true;
    QString AttachmentFolder;
};

// A ROW of the file the import left out, and why.
struct SkippedRow {
    enum Reason { NoBidColumn, NoBid, MayNotAdd, MayNotChange };
    QString Table;
    int Row = 0; // its place among the rows of its table's LIST, from 1
    QString Bid; // empty when it has none
    Reason Why = NoBid;
};

struct ImportCounts {
    int Expected = 0; // every ROW
    int Imported = 0; // every ROW written
    // Rows added without a BID: every import of the file adds them again.
    int AddedWithoutBid = 0;
    // The first rows left out (at most kSkippedRowsNamed), in file order.
    QList<SkippedRow> Skipped;
};
constexpr int kSkippedRowsNamed = 20;

// What the user is told of an import that was applied: "全部导入成功完成", or the
// counts, the rows left out with the reason of each, and what a second import of
// the same file would add again. Nothing in it asks for the file to be imported
// again: the rows the rights left out stay out, and rows without a BID would be
// added twice.
QString ImportReport(const ImportCounts &counts);

// Reads an export file from `file` (its bytes from the current position to the
// end) a piece at a time and applies it in one transaction: each ROW updates the
// row of its table with the same "BID", or is added when none has it; a ROW whose
// BID is empty (null) is added, and a stored row without a BID is never updated.
// A row without "BID", a new row when adding is not allowed, or a stored one when
// changing is not, is counted and left out. Every business table the file names is written; the system's own tables
// never. Attached files are copied into the program's "UserData" and taken back
// when the import rolls back. The file is checked whole as DecipherExportFile
// checks it. False, with the reason and nothing changed, for a file that is cut,
// changed or foreign, a document that is no export, a table that may not be
// written, or a write that fails.
bool ImportExportFile(CADOConnection &connection, QIODevice &file, const ExportKey &key, const ImportRules &rules,
                      ImportCounts *counts, QString *error);
