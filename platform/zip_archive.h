#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Zip packages (.docx, .xlsx) on libzip. Packages come from users and servers, so
// the reader trusts none of the sizes a package states: every read is bounded, a
// package with too many entries, an entry that inflates past its limit or past the
// size its header gives, and an entry that inflates out of all proportion to its
// compressed size are refused instead of filling memory.

namespace platform {

struct ZipLimits {
    qint64 maxEntries = 10000;
    // Uncompressed bytes of one entry, and of all the entries one reader reads.
    qint64 maxEntrySize = qint64(128) << 20;
    qint64 maxTotalSize = qint64(512) << 20;
    // Uncompressed size over compressed size; checked for entries larger than
    // ratioFloor only, since tiny entries compress by any ratio.
    qint64 maxRatio = 500;
    qint64 ratioFloor = qint64(1) << 20;
};

struct ZipEntryInfo {
    QString name;
    qint64 size = 0;           // uncompressed, as the package states it
    qint64 compressedSize = 0;
};

class ZipReader {
public:
    explicit ZipReader(const ZipLimits &limits = ZipLimits());
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens a package file or a package in memory; false with errorString() when it
    // is no zip package or has more entries than the limits allow.
    bool open(const QString &path);
    bool openBytes(const QByteArray &bytes);
    bool isOpen() const;
    void close();

    const QList<ZipEntryInfo> &entries() const { return entries_; }
    QStringList entryNames() const;
    bool contains(const QString &name) const;

    // The whole uncompressed entry; none (with errorString()) when the entry is
    // missing, broken, or breaks a limit.
    std::optional<QByteArray> read(const QString &name);
    // The same entry handed over in pieces of up to a megabyte, none of them kept,
    // under the same limits; not counted in totalRead().
    bool readPieces(const QString &name, const std::function<void(QByteArrayView)> &take);
    // Bytes read so far by this reader, for the total limit.
    qint64 totalRead() const { return totalRead_; }

    QString errorString() const { return error_; }

private:
    bool fail(const QString &text);
    bool takeEntries();
    qsizetype indexOf(const QString &name) const;

    ZipLimits limits_;
    QByteArray bytes_; // the package in memory, kept while it is open
    struct Archive;
    std::unique_ptr<Archive> archive_;
    QList<ZipEntryInfo> entries_;
    qint64 totalRead_ = 0;
    QString error_;
};

// Part names of an Open Packaging package (.docx, .xlsx).
// A relationship's target as a part name: relative to the source part's folder
// unless it starts with '/'; "." and ".." resolved, never above the package.
QString packagePartPath(const QString &folder, const QString &target);
// The folder of a part ("word" for "word/document.xml"; empty at the top).
QString packageFolderOf(const QString &part);
// The relationships part of a part ("word/_rels/document.xml.rels").
QString packageRelsOf(const QString &part);

// A new package built entry by entry in memory and written in one go.
class ZipWriter {
public:
    // Adds or replaces an entry; deflated unless `store` is set.
    void add(const QString &name, const QByteArray &bytes, bool store = false);
    bool contains(const QString &name) const;
    QStringList entryNames() const;

    // Writes the package to a new file next to `path` and moves it over `path` only
    // once it is whole; false with errorString() when it could not be written.
    bool writeFile(const QString &path);
    // The package's bytes; empty with errorString() on failure.
    QByteArray toBytes();

    QString errorString() const { return error_; }

private:
    struct Entry {
        QString name;
        QByteArray bytes;
        bool store = false;
    };
    QList<Entry> entries_;
    QString error_;
};

} // namespace platform
