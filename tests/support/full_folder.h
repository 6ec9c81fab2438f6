#pragma once

// A folder on a file system of its own, a few pages large, for tests of what a
// full disk does to a write: a small tmpfs mounted there (which needs root; a
// test skips without it) and taken away at the end. Fill() leaves only so many
// bytes free.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace vesk::test {

class FullFolder {
public:
    // Mounted on `path` (made when missing), or on a new folder of its own.
    explicit FullFolder(qint64 sizeBytes = 64 * 1024, const QString &path = QString())
    {
        if (path.isEmpty()) {
            own_.emplace();
            path_ = own_->path();
        } else {
            path_ = path;
            QDir().mkpath(path_);
        }
        const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0777";
        if (::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
            mounted_ = true;
        else
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~FullFolder()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    bool mounted() const { return mounted_; }
    // Why the mount failed.
    QString error() const { return error_; }
    QString path() const { return path_; }
    QString file(const QString &name) const { return path_ + QLatin1Char('/') + name; }

    qint64 freeBytes() const
    {
        struct statvfs s {};
        return ::statvfs(QFile::encodeName(path_).constData(), &s) == 0 ? qint64(s.f_bavail) * qint64(s.f_frsize) : -1;
    }
    // Takes all but `room` bytes (whole pages) with a file of its own.
    bool Fill(qint64 room)
    {
        const qint64 take = freeBytes() - room;
        if (take < 0)
            return false;
        QFile filler(file(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const bool written = filler.write(QByteArray(take, '\0')) == take && filler.flush();
        filler.close();
        return written && freeBytes() == room;
    }
    // Every file but the filler, sorted.
    QStringList entries() const
    {
        QStringList names = QDir(path_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    std::optional<QTemporaryDir> own_;
    QString path_;
    bool mounted_ = false;
    QString error_;
};

} // namespace vesk::test

// Skips the test when no small file system can be mounted (it needs root).
#define VESK_REQUIRE_FULL_FOLDER(folder)                                                              \
    if (!(folder).mounted())                                                                          \
    GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << qPrintable((folder).error())
