/*
 * Reads the compound-file container of an .xls file far enough to walk its workbook stream and add
 * up what that stream declares. open() checks the header, builds the allocation table from the
 * header's sector list and its continuation sectors, then reads the directory, the mini table and
 * the mini stream through chainBytes(). stream() looks up a stream entry by name and follows its
 * chain through the main or the mini table, depending on its size. checkXlsRecords() takes the
 * stream named Workbook or Book, steps through its type-and-length records, and stops with a
 * reason at the first declared count that breaks a limit.
 */
#include "platform/xls_records.h"

#include "platform/little_endian.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The table value that ends a chain; chainBytes() tests for it before indexing the table, so it is
// never used as a sector id.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Header bytes before sector 0, and also the smallest file open() accepts.
constexpr qsizetype kHeaderSize = 512;
// Bytes per directory entry; stream() steps through the directory in these, and open() needs at
// least one.
constexpr qsizetype kEntrySize = 128;

// Adds the program's corrupt-file prefix to a detail; tooLarge() below does the same for limit
// failures.
QString broken(const QString &detail)
{
    return QStringLiteral("Excel文件已损坏:") + detail;
}

// A compound file (the container of .xls workbooks): sectors chained through
// its allocation tables. Every chain is followed within the file and at most
// once around, whatever the tables say.
class CompoundFile {
public:
    // Keeps a reference to the bytes, not a copy, so the caller's array must outlive the object.
    // stream() finds nothing until open() has succeeded, because the directory is empty before
    // then.
    explicit CompoundFile(const QByteArray &bytes) : bytes_(bytes) {}

    bool open(QString *error)
    {
        // A file shorter than the header, or without the compound-file signature, is refused
        // before any offset is read.
        if (bytes_.size() < kHeaderSize || !bytes_.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            return fail(error, QStringLiteral("不是复合文档"));
        const quint16 shift = leU16(bytes_, 0x1E);
        // Only shift 9 or 12 is taken, giving 512- or 4096-byte sectors. The value at 0x20 must be
        // 6, since 1 << 6 = 64 is the mini-sector size stream() passes to chainBytes().
        if ((shift != 9 && shift != 12) || leU16(bytes_, 0x20) != 6)
            return fail(error, QStringLiteral("扇区大小无效"));
        sectorSize_ = qsizetype(1) << shift;
        // Counts the sectors after the header, with a partial last sector counted whole: 2000
        // bytes at 512 per sector give (2000 + 511) / 512 - 1 = 3 sectors, ids 0 to 2.
        sectors_ = (bytes_.size() + sectorSize_ - 1) / sectorSize_ - 1;
        // A stream declared smaller than this is read from the mini stream in stream().
        cutoff_ = leU32(bytes_, 0x38);
        if (!readFat(error))
            return false;
        const std::optional<QByteArray> directory = chainBytes(leU32(bytes_, 0x30), fat_, sectorSize_, false);
        // A directory without one whole entry is refused, since the root entry's start at 0x74 is
        // read from it just below.
        if (!directory || directory->size() < kEntrySize)
            return fail(error, QStringLiteral("目录无法读取"));
        directory_ = *directory;
        // The mini stream lives in the root entry's chain; its table in the main one.
        if (const std::optional<QByteArray> table = chainBytes(leU32(bytes_, 0x3C), fat_, sectorSize_, false))
            miniFat_ = toTable(*table);
        // A missing or broken mini table or mini stream is not an error here. Both stay empty, and
        // a small stream asked for later then yields none from chainBytes().
        if (const std::optional<QByteArray> mini = chainBytes(leU32(directory_, 0x74), fat_, sectorSize_, false))
            miniStream_ = *mini;
        return true;
    }

    // The first stream of the names (in any case); none when it is missing or
    // its chain is broken.
    std::optional<QByteArray> stream(const QStringList &names) const
    {
        // Names are tried in the order given, so when both streams exist the first name listed
        // wins, whatever the directory order.
        for (const QString &wanted : names) {
            for (qsizetype at = 0; at + kEntrySize <= directory_.size(); at += kEntrySize) {
                if (directory_[at + 0x42] != 2)
                    continue; // not a stream
                // The stored length is in bytes and counts the terminating null, and the loop
                // keeps length - 2 bytes as UTF-16 units. "Book" stored with length 10 reads
                // characters at offsets 0, 2, 4 and 6; the length is capped at the 64-byte name
                // field.
                const int length = qMin<int>(leU16(directory_, at + 0x40), 64);
                QString name;
                for (int i = 0; i + 1 < length - 1; i += 2)
                    name.append(QChar(leU16(directory_, at + i)));
                if (name.compare(wanted, Qt::CaseInsensitive) != 0)
                    continue;
                const quint32 size = leU32(directory_, at + 0x78);
                const quint32 first = leU32(directory_, at + 0x74);
                // Below the cutoff the chain runs through the mini table in 64-byte pieces of the
                // mini stream; otherwise it runs through the main table in whole sectors.
                const bool mini = size < cutoff_;
                std::optional<QByteArray> bytes =
                    mini ? chainBytes(first, miniFat_, 64, true) : chainBytes(first, fat_, sectorSize_, false);
                // Chains come in whole sectors, so the tail past the declared size is cut off; a
                // chain shorter than the declared size is returned as it is.
                if (bytes && bytes->size() > qsizetype(size))
                    bytes->truncate(qsizetype(size));
                return bytes;
            }
        }
        return std::nullopt;
    }

private:
    static bool fail(QString *error, const QString &detail)
    {
        *error = broken(detail);
        return false;
    }

    // Reads little-endian 32-bit entries, dropping 1 to 3 trailing bytes.
    static std::vector<quint32> toTable(const QByteArray &bytes)
    {
        std::vector<quint32> table(size_t(bytes.size() / 4));
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = leU32(bytes, qsizetype(i) * 4);
        return table;
    }

    // The bytes of sector `id`, zero-filled past the end of a cut file.
    QByteArray sector(quint32 id) const
    {
        // The header takes the place of one sector, so sector id starts one sector in: with
        // 512-byte sectors, id 0 starts at byte 512.
        QByteArray bytes = bytes_.mid((qsizetype(id) + 1) * sectorSize_, sectorSize_);
        bytes.resize(sectorSize_, '\0');
        return bytes;
    }

    // The allocation table, from the sector list of the header and its continuation.
    bool readFat(QString *error)
    {
        const quint32 fatSectors = leU32(bytes_, 0x2C);
        // More table sectors than the file holds cannot be real, so such a count is refused before
        // any ids are gathered.
        if (fatSectors > quint64(sectors_))
            return fail(error, QStringLiteral("分配表无效"));
        std::vector<quint32> ids;
        // The header lists up to 109 table sector ids from offset 0x4C; the rest come from
        // continuation sectors linked from offset 0x44.
        for (int i = 0; i < 109 && ids.size() < fatSectors; ++i)
            ids.push_back(leU32(bytes_, 0x4C + i * 4));
        quint32 next = leU32(bytes_, 0x44);
        for (qsizetype steps = 0; ids.size() < fatSectors; ++steps) {
            // Each continuation id must lie in the file, and the walk stops after more steps than
            // there are sectors, so a looping or dangling link fails instead of running on.
            if (next >= quint64(sectors_) || steps > sectors_)
                return fail(error, QStringLiteral("分配表无效"));
            const QByteArray more = sector(next);
            // All but the last 4 bytes hold ids and the last 4 link to the next sector, so
            // 512-byte sectors give 127 ids each, at offsets 0 to 504.
            for (qsizetype at = 0; at + 4 < sectorSize_ && ids.size() < fatSectors; at += 4)
                ids.push_back(leU32(more, at));
            next = leU32(more, sectorSize_ - 4);
        }
        QByteArray table;
        table.reserve(qsizetype(ids.size()) * sectorSize_);
        for (const quint32 id : ids) {
            // Every listed id must name a sector of the file; the table is their contents joined
            // in list order.
            if (id >= quint64(sectors_))
                return fail(error, QStringLiteral("分配表无效"));
            table += sector(id);
        }
        fat_ = toTable(table);
        return true;
    }

    // The sectors of a chain, in order; none when it leaves the table or the
    // file, or goes round.
    std::optional<QByteArray> chainBytes(quint32 first, const std::vector<quint32> &table, qsizetype size,
                                         bool mini) const
    {
        // A chain longer than the sectors there are goes round.
        const size_t most = std::min(table.size(), size_t(mini ? miniStream_.size() / size : sectors_));
        QByteArray bytes;
        quint32 id = first;
        // The step bound is the smaller of the table size and the number of sectors or mini
        // pieces. With three sectors and the chain 0 → 1 → 0, the fourth step has steps == 3 and
        // fails.
        for (size_t steps = 0; id != kEndOfChain; ++steps) {
            // An id outside the table fails before it is used, which also keeps table[id] below in
            // range.
            if (id >= table.size() || steps >= most)
                return std::nullopt;
            if (mini) {
                // A mini sector must lie wholly inside the mini stream, while a main sector only
                // needs an id within the file, because sector() zero-fills a cut end.
                if ((qsizetype(id) + 1) * size > miniStream_.size())
                    return std::nullopt;
                bytes += miniStream_.mid(qsizetype(id) * size, size);
            } else {
                if (qsizetype(id) >= sectors_)
                    return std::nullopt;
                bytes += sector(id);
            }
            id = table[id];
        }
        return bytes;
    }

    const QByteArray &bytes_;
    qsizetype sectorSize_ = 512;
    qsizetype sectors_ = 0;
    quint32 cutoff_ = 4096;
    // Entry i holds the id of the sector that follows sector i in its chain.
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    // The directory as one buffer of 128-byte entries; the chain of entry 0 holds the mini stream.
    QByteArray directory_;
    QByteArray miniStream_;
};

QString tooLarge(const QString &detail)
{
    return QStringLiteral("工作簿过大,无法读取:") + detail;
}

} // namespace

// Fails with the corrupt-file prefix when the container or workbook stream cannot be read, and
// with the too-large prefix at the first broken limit. *declared is written only when the whole
// walk passes.
bool checkXlsRecords(const QByteArray &file, const SheetLimits &limits, QString *error, XlsDeclaredSize *declared)
{
    CompoundFile compound(file);
    if (!compound.open(error))
        return false;
    const std::optional<QByteArray> stream = compound.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (!stream) {
        *error = broken(QStringLiteral("其中没有工作簿"));
        return false;
    }
    XlsDeclaredSize size;
    const QByteArray &records = *stream;
    // Each record is a 16-bit type and a 16-bit length, followed by that many bytes; the walk ends
    // when fewer than 4 bytes are left.
    for (qsizetype at = 0; at + 4 <= records.size();) {
        const quint16 type = leU16(records, at);
        const qsizetype length = leU16(records, at + 2);
        const qsizetype data = at + 4;
        if (data + length > records.size())
            break; // a cut last record: the reader stops there too
        // The cursor moves on before the type is checked, so records of any other type are skipped
        // whole.
        at = data + length;
        // Records of type 0x0085 count as sheets, against the same package entry limit the .xlsx
        // reader applies to its sheets.
        if (type == 0x0085) {
            if (++size.sheets > limits.zip.maxEntries) {
                *error = tooLarge(QStringLiteral("工作表超过了%1个").arg(limits.zip.maxEntries));
                return false;
            }
        } else if (type == 0x00FC && length >= 8) {
            // The 32-bit count at offset 4 is added, so several such records are summed before the
            // cell limit check.
            size.strings += leU32(records, data + 4);
            if (size.strings > limits.maxCells) {
                *error = tooLarge(QStringLiteral("字符串表声明了%1个字符串,超过了%2个").arg(size.strings).arg(limits.maxCells));
                return false;
            }
        } else if ((type == 0x0200 || type == 0x0000) && length >= 8) {
            // Rows as 32 bits from the 97 format on, 16 bits before; the last
            // row and column are counted one past.
            const qint64 rows = length >= 14 ? qint64(leU32(records, data + 4)) : qint64(leU16(records, data + 2));
            // A body of 14 or more bytes reads rows at +4 (32 bits) and columns at +10; a shorter
            // one reads 16-bit values at +2 and +6. A sheet declaring 1000 rows by 20 columns adds
            // 20000.
            const qint64 columns = length >= 14 ? qint64(leU16(records, data + 10)) : qint64(leU16(records, data + 6));
            if (rows > limits.maxRows || columns > limits.maxColumns) {
                *error = tooLarge(QStringLiteral("一个工作表声明了%1行×%2列,超出了可读取的范围(最多%3行、%4列)")
                                      .arg(rows)
                                      .arg(columns)
                                      .arg(limits.maxRows)
                                      .arg(limits.maxColumns));
                return false;
            }
            // Areas are summed across sheets, so sheets that each fit the row and column limits
            // can still pass maxArea together.
            size.cells += rows * columns;
            if (size.cells > limits.maxArea) {
                *error = tooLarge(QStringLiteral("各工作表声明的区域共有%1个以上的单元格,超出了可读取的%2个")
                                      .arg(size.cells)
                                      .arg(limits.maxArea));
                return false;
            }
        }
    }
    if (declared)
        *declared = size;
    return true;
}

} // namespace platform
