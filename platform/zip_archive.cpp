/*
 * Reads and writes zip packages through libzip. ZipReader holds the whole package in memory and
 * lists its entries once on opening. It hands out an entry by name only after checking the entry's
 * stated size against the per-entry limit, the remaining total budget and a compression ratio, and
 * it reads at most one byte past that stated size. ZipWriter collects named entries in memory and
 * builds the package in a libzip memory buffer, deflating or storing each entry and stamping every
 * entry with one fixed time, then copies the result out or writes it to a file. The free functions
 * resolve Open Packaging part names and relationship paths.
 */
#include "platform/zip_archive.h"

#include <QFile>
#include "platform/whole_file.h"

#include <zip.h>

#include <ctime>

namespace platform {

namespace {

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// Word and most writers stamp package entries with the earliest DOS time; so do
// we, so that the same content gives the same bytes.
time_t earliestDosTime()
{
    std::tm tm{};
    // tm years count from 1900, so 80 is 1980, the first year a DOS time can hold.
    tm.tm_year = 80;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    // With -1, mktime decides daylight saving itself; tm is read as local time, so the time_t
    // differs by zone while the local stamp stays the same.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

// Owns the libzip handle; zip_discard closes it without writing anything, which is all a read-only
// archive needs.
struct ZipReader::Archive {
    zip_t *zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

ZipReader::ZipReader(const ZipLimits &limits) : limits_(limits) {}

ZipReader::~ZipReader() = default;

// Stores the message and returns false, so each failing path ends in a single return statement.
bool ZipReader::fail(const QString &text)
{
    error_ = text;
    return false;
}

bool ZipReader::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件%1(%2)").arg(path, file.errorString()));
    // Only the compressed package is held whole; it is bounded like the entries.
    if (file.size() > limits_.maxTotalSize)
        return fail(QStringLiteral("文件%1过大,超过了%2字节").arg(path, QString::number(limits_.maxTotalSize)));
    // The file is read whole and passed on, so both entry points share the same checks.
    return openBytes(file.readAll());
}

bool ZipReader::openBytes(const QByteArray &bytes)
{
    // Any package opened before is dropped, along with its entries and total read, even when the
    // new one then fails.
    close();
    // libzip takes no bytes at all for an empty package.
    if (bytes.isEmpty())
        return fail(QStringLiteral("文件是空的,不是zip压缩包"));
    // The buffer source reads straight from bytes_, and its free flag of 0 leaves ownership here,
    // so bytes_ must stay unchanged while the archive is open.
    bytes_ = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
    if (!source) {
        const QString text = QStringLiteral("无法读取压缩包(%1)").arg(zipErrorText(&error));
        zip_error_fini(&error);
        return fail(text);
    }
    // ZIP_CHECKCONS has libzip check the package's consistency while opening, so more broken
    // packages are refused here instead of on a read.
    zip_t *zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        // Opening failed, so the source is still owned here and must be freed; on success the zip
        // handle takes it over.
        zip_source_free(source);
        const QString text = QStringLiteral("文件不是zip压缩包或已损坏(%1)").arg(zipErrorText(&error));
        zip_error_fini(&error);
        bytes_.clear();
        return fail(text);
    }
    zip_error_fini(&error);
    archive_ = std::make_unique<Archive>();
    archive_->zip = zip;
    // When the entry list is refused, close() drops the package again, and the message takeEntries
    // set is kept.
    if (!takeEntries()) {
        close();
        return false;
    }
    error_.clear();
    return true;
}

bool ZipReader::takeEntries()
{
    // A negative count is a libzip error and is refused together with any count over the limit.
    const zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
    if (count < 0 || count > limits_.maxEntries)
        return fail(QStringLiteral("压缩包中有%1个文件,超过了允许的%2个").arg(count).arg(limits_.maxEntries));
    // The count is at most maxEntries here, so this reservation is bounded.
    entries_.reserve(count);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_ENC_GUESS returns names as UTF-8 whatever the package stored them in, which is
        // what fromUtf8 expects.
        if (zip_stat_index(archive_->zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(QStringLiteral("压缩包中的第%1个文件无法读取").arg(i + 1));
        ZipEntryInfo info;
        info.name = QString::fromUtf8(st.name);
        // A size the package does not state becomes -1, which readPieces refuses.
        info.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        info.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : -1;
        entries_.append(info);
    }
    return true;
}

bool ZipReader::isOpen() const
{
    return archive_ != nullptr;
}

void ZipReader::close()
{
    // The archive is reset before bytes_ is cleared, because libzip reads from bytes_.
    archive_.reset();
    bytes_.clear();
    entries_.clear();
    // The total budget starts over with each package.
    totalRead_ = 0;
}

QStringList ZipReader::entryNames() const
{
    QStringList names;
    names.reserve(entries_.size());
    for (const ZipEntryInfo &entry : entries_)
        names.append(entry.name);
    return names;
}

bool ZipReader::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

bool ZipReader::readPieces(const QString &name, const std::function<void(QByteArrayView)> &take)
{
    if (!archive_)
        return fail(QStringLiteral("没有打开的压缩包"));
    const qsizetype index = indexOf(name);
    if (index < 0)
        return fail(QStringLiteral("压缩包中没有%1").arg(name));
    const ZipEntryInfo &info = entries_[index];
    // The budget is the smaller of the per-entry limit and what is left of the total. For example,
    // with 500 MiB already read, a 20 MiB entry meets a 12 MiB budget and is refused.
    const qint64 budget = qMin(limits_.maxEntrySize, limits_.maxTotalSize - totalRead_);
    if (info.size < 0 || info.size > budget)
        return fail(QStringLiteral("压缩包中的%1过大:解压后有%2字节,超过了允许的%3字节").arg(name, QString::number(info.size), QString::number(budget)));
    // Only entries above ratioFloor are tested, and integer division is used. At the default 500,
    // 2 MiB from 4096 compressed bytes (ratio 512) is refused, while 2 MiB from 4200 bytes (ratio
    // 499) passes.
    if (info.size > limits_.ratioFloor
        && (info.compressedSize <= 0 || info.size / info.compressedSize > limits_.maxRatio))
        return fail(QStringLiteral("压缩包中的%1解压比例异常:%2字节解压为%3字节").arg(name, QString::number(info.compressedSize), QString::number(info.size)));
    zip_file_t *file = zip_fopen_index(archive_->zip, zip_uint64_t(index), 0);
    if (!file)
        return fail(QStringLiteral("压缩包中的%1无法读取(%2)").arg(name, QString::fromUtf8(zip_strerror(archive_->zip))));
    // The stated size is only a claim: reading stops one byte past it, and an
    // entry that holds more is refused.
    QByteArray piece(qsizetype(qMin<qint64>(info.size + 1, qint64(1) << 20)), Qt::Uninitialized);
    qint64 got = 0;
    while (got <= info.size) {
        // Each read asks only for the bytes up to one past the stated size, so an entry that
        // understates its size costs at most one extra byte.
        const qint64 want = qMin<qint64>(piece.size(), info.size + 1 - got);
        const zip_int64_t n = zip_fread(file, piece.data(), zip_uint64_t(want));
        if (n < 0) {
            const QString detail = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            return fail(QStringLiteral("压缩包中的%1已损坏(%2)").arg(name, detail));
        }
        if (n == 0)
            break;
        got += n;
        // The byte past the stated size is never handed on; the check after the loop then refuses
        // the entry.
        if (got > info.size)
            break;
        // The view is valid only during this call, because the next read overwrites the buffer.
        take(QByteArrayView(piece.constData(), qsizetype(n)));
    }
    zip_fclose(file);
    // This catches both a short entry and an overlong one; pieces already given to take are not
    // taken back.
    if (got != info.size)
        return fail(QStringLiteral("压缩包中的%1已损坏:内容与声明的%2字节不符").arg(name, QString::number(info.size)));
    return true;
}

std::optional<QByteArray> ZipReader::read(const QString &name)
{
    QByteArray bytes;
    const bool whole = readPieces(name, [&](QByteArrayView piece) {
        // The stated size has passed the limits once the first piece comes.
        if (bytes.isEmpty())
            bytes.reserve(qsizetype(entries_[indexOf(name)].size));
        bytes.append(piece);
    });
    if (!whole)
        return std::nullopt;
    // Only whole reads count toward the total, and readPieces itself never adds to it.
    totalRead_ += bytes.size();
    return bytes;
}

qsizetype ZipReader::indexOf(const QString &name) const
{
    // A linear search; when names repeat, the first entry wins.
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name)
            return i;
    return -1;
}

void ZipWriter::add(const QString &name, const QByteArray &bytes, bool store)
{
    // A name that is already present keeps its position and gets the new bytes and method.
    for (Entry &entry : entries_) {
        if (entry.name == name) {
            entry.bytes = bytes;
            entry.store = store;
            return;
        }
    }
    entries_.append(Entry{name, bytes, store});
}

bool ZipWriter::contains(const QString &name) const
{
    for (const Entry &entry : entries_)
        if (entry.name == name)
            return true;
    return false;
}

QStringList ZipWriter::entryNames() const
{
    QStringList names;
    for (const Entry &entry : entries_)
        names.append(entry.name);
    return names;
}

QByteArray ZipWriter::toBytes()
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source, into which libzip writes the built package.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        error_ = QStringLiteral("无法生成压缩包(%1)").arg(zipErrorText(&error));
        zip_error_fini(&error);
        return QByteArray();
    }
    // The extra reference keeps the buffer alive after zip_close, which would otherwise free it,
    // so the finished bytes can be read back.
    zip_source_keep(buffer);
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip) {
        error_ = QStringLiteral("无法生成压缩包(%1)").arg(zipErrorText(&error));
        zip_error_fini(&error);
        zip_source_free(buffer);
        return QByteArray();
    }
    zip_error_fini(&error);
    const time_t stamp = earliestDosTime();
    for (const Entry &entry : entries_) {
        // The source points at entry.bytes without a copy, so entries_ must stay unchanged until
        // zip_close has read them.
        zip_source_t *source = zip_source_buffer(zip, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            error_ = QStringLiteral("无法生成压缩包(%1)").arg(QString::fromUtf8(zip_strerror(zip)));
            if (source)
                zip_source_free(source);
            zip_discard(zip);
            zip_source_free(buffer);
            return QByteArray();
        }
        zip_set_file_compression(zip, zip_uint64_t(index), entry.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // Every entry gets the same stamp, so the output depends only on the names, bytes and
        // methods.
        zip_file_set_mtime(zip, zip_uint64_t(index), stamp, 0);
    }
    // The entries are compressed and written into the buffer only here.
    if (zip_close(zip) != 0) {
        error_ = QStringLiteral("无法生成压缩包(%1)").arg(QString::fromUtf8(zip_strerror(zip)));
        zip_discard(zip);
        zip_source_free(buffer);
        return QByteArray();
    }
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    // The buffer is reopened for reading, so the finished package can be copied out.
    if (zip_source_open(buffer) == 0) {
        if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            bytes.resize(qsizetype(st.size));
            const zip_int64_t n = zip_source_read(buffer, bytes.data(), st.size);
            // A short read empties the result, which is then reported as a failure below.
            if (n != zip_int64_t(st.size))
                bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    // An empty array is the only failure signal; callers test isEmpty, as writeFile does.
    if (bytes.isEmpty())
        error_ = QStringLiteral("生成的压缩包无法读回");
    return bytes;
}

bool ZipWriter::writeFile(const QString &path)
{
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty())
        return false;
    WholeFileWriter file(path);
    // Open, write and commit run in order and stop at the first failure; the message carries the
    // file writer's reason.
    if (!file.open() || !file.write(bytes) || !file.commit()) {
        error_ = QStringLiteral("无法写入%1(%2)").arg(path, file.reason());
        return false;
    }
    return true;
}

QString packagePartPath(const QString &folder, const QString &target)
{
    // A target that starts with '/' is read from the package root, and any other from the folder's
    // pieces. For example, folder "word" and target "../media/a.png": ".." drops "word", giving
    // "media/a.png".
    QStringList parts = target.startsWith(u'/') || folder.isEmpty() ? QStringList() : folder.split(u'/');
    for (const QString &piece : target.split(u'/')) {
        if (piece == QLatin1String("..")) {
            // A ".." at the top is dropped, so the result never climbs above the package.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!piece.isEmpty() && piece != QLatin1String(".")) {
            parts.append(piece);
        }
    }
    return parts.join(u'/');
}

QString packageFolderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    // "word/document.xml" gives "word"; a top-level name such as "[Content_Types].xml" gives an
    // empty folder.
    return slash < 0 ? QString() : part.left(slash);
}

QString packageRelsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    // At the top, "document.xml" gives "_rels/document.xml.rels".
    return slash < 0 ? QStringLiteral("_rels/") + part + QStringLiteral(".rels")
                     : part.left(slash) + QStringLiteral("/_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

} // namespace platform
