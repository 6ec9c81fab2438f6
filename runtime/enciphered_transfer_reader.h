#pragma once

#include "runtime/enciphered_transfer.h"

#include "core/des_cipher.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CXmlDoc;
class QIODevice;

// The export file read back a piece at a time, so that an import holds no more
// than a piece of the file and one row of its document at once.
namespace export_document {

// The root's start tag of a file that carries a digest, and its end tag.
namespace frame {
inline constexpr char kDigestStart[] = "<Contents Digest=\"";
inline constexpr qsizetype kDigestStartLength = sizeof(kDigestStart) - 1;
inline constexpr qsizetype kDigestLength = 8;
inline constexpr char kDigestEnd[] = "\">";
inline constexpr char kRootEnd[] = "</Contents>";
inline constexpr qsizetype kRootEndLength = sizeof(kRootEnd) - 1;
// Where the body the digest covers starts.
inline constexpr qsizetype kBodyStart = kDigestStartLength + kDigestLength + 2;
// The attribute of an empty value element that held null (the BID's): older
// readers pass over it and read the empty text.
inline constexpr char kNullMark[] = "NULL=\"1\"";
} // namespace frame

// The plain bytes of an export file: whole 8-byte blocks deciphered, the
// closing zero bytes, the root's frame and the digest checked as the bytes pass.
class FileReader {
public:
    FileReader(QIODevice &in, const ExportKey &key);

    // Appends the next piece of the document (never the closing zero bytes) to
    // `out`; false at the end, or once the bytes show that the file is not ours.
    bool Next(QByteArray &out);
    // After the last piece: whether the file ended as ours and, when it carries
    // a digest, matched it.
    bool Whole() const;
    bool StartsWithDigest() const;
    // Reads what is left, so that Whole() can judge the file.
    void Drain();

private:
    QIODevice &in_;
    DesSchedule schedule_;
    qint64 total_;
    qint64 read_ = 0;
    bool foreign_ = false;
    QByteArray head_; // the root's start tag as far as the digest's end
    QByteArray tail_; // the last bytes of the document
    unsigned long crc_;
};

// Text of the file decoded from code page 936; false for bytes it does not hold.
bool DecodeText(const char *bytes, qsizetype n, QString *text);

// A row's few elements, upper-case name and text, in document order.
using RowValues = QList<QPair<QString, QString>>;
// The text of the first element with that name; null without one.
const QString *FindValue(const RowValues &row, const QString &name);

// The export document read from the file's bytes one element at a time: the
// start tag of each LIST, its FIELD and each ROW are parsed on their own as they
// end. The tags that carry the document's structure are ASCII, which no byte of
// a code page 936 character can be mistaken for.
class DocumentReader {
public:
    enum Item { List, Field, Row, End, Bad, Again /* read on */ };

    explicit DocumentReader(FileReader &file) : file_(file) {}

    // The next LIST (its Table), its FIELD (Columns) or a ROW (Values, the
    // first element of a name counting); Bad for a document that is no export
    // (the columns must come before the rows).
    Item Next();

    QString Table;
    QStringList Columns;
    RowValues Values;

private:
    bool More();
    void Compact();
    qsizetype Find(QByteArrayView what, qsizetype from);
    bool Starts(const char *what);
    qsizetype TagEnd();
    bool SkipPast(QByteArrayView close, qsizetype from);
    bool Parse(qsizetype from, qsizetype to, const QString &name, const QString &close, CXmlDoc &doc);
    Item Fragment(qsizetype from, qsizetype to);
    Item StartTag(qsizetype from, const QByteArray &name, bool empty);

    FileReader &file_;
    QByteArray buffer_;
    qsizetype at_ = 0;        // where reading goes on
    qsizetype fragment_ = -1; // start of the FIELD or ROW being read
    QList<QByteArray> open_;  // names of the open elements
    bool rootSeen_ = false;
    bool fieldSeen_ = false;
};

} // namespace export_document
