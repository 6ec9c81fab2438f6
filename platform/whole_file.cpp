/*
 * Writes files whole or not at all. open makes a new, randomly named file beside the target, or
 * opens the target itself for a device, a pipe, or a folder that refuses (when asked). write and
 * copyFrom add bytes, and commit syncs, closes and renames the new file over the target. cancel,
 * also run by the destructor, closes the file and removes the unfinished one. The first failure is
 * kept in error_ and makes every later write and commit fail; writeWholeFile and copyWholeFile run
 * this sequence once.
 */
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray diskName(const QString &path)
{
    return QFile::encodeName(path);
}

// The file a path names, a symbolic link followed to what it names.
QString followedPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // The canonical path is empty for a link whose target is missing; the link's own target is
    // then written, creating that file.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString &path)
    : path_(followedPath(path))
{
}

WholeFileWriter::~WholeFileWriter()
{
    cancel();
}

// Only the first failure is kept, and later ones do not overwrite its reason. Returns false so
// callers can write "return fail(...)".
bool WholeFileWriter::fail(int error)
{
    if (error_.isEmpty())
        error_ = qt_error_string(error);
    return false;
}

bool WholeFileWriter::open(bool inPlaceWhenFolderRefuses)
{
    // A second open first drops the file of the first one.
    cancel();
    error_.clear();
    if (path_.isEmpty())
        return fail(ENOENT);
    struct stat existing {};
    const bool exists = ::stat(diskName(path_).constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR);
    // A device or a pipe is written where it is: no file takes its place.
    if (exists && !S_ISREG(existing.st_mode)) {
        // No O_TRUNC and no temporary: a device or pipe is written as it is.
        fd_ = ::open(diskName(path_).constData(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            return fail(errno);
        inPlace_ = true;
        return true;
    }
    // A short name of its own beside the target (whatever the target's length),
    // made by this call alone; the process's umask gives its permissions as it
    // does for any new file.
    const QString folder = QFileInfo(path_).absolutePath();
    int error = 0;
    // Up to 100 names. Only a name that already exists (EEXIST) is retried; any other error ends
    // the loop with that error.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const QString name = QStringLiteral("%1/.vesk-%2.part")
                                 .arg(folder)
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        // O_EXCL makes the file new and this call's own. The 0666 is reduced by the umask.
        fd_ = ::open(diskName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            temporary_ = name;
        else if ((error = errno) != EEXIST)
            break;
    }
    // Writing in place is tried only when asked, when the target exists and when the folder
    // refused the new file for lack of permission.
    if (fd_ < 0 && inPlaceWhenFolderRefuses && exists && (error == EACCES || error == EPERM)) {
        fd_ = ::open(diskName(path_).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ >= 0) {
            inPlace_ = true;
            return true;
        }
        error = errno;
    }
    // An error of 0 here means each of the 100 names already existed.
    if (fd_ < 0)
        return fail(error ? error : EEXIST);
    // The target's mode bits, setuid and sticky included, go to the new file. If this fails, the
    // temporary stays until cancel or the destructor removes it.
    if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0)
        return fail(errno);
    return true;
}

bool WholeFileWriter::write(const char *data, qint64 size)
{
    if (!error_.isEmpty())
        return false;
    if (fd_ < 0)
        return fail(EBADF);
    qint64 done = 0;
    while (done < size) {
        // Partial writes continue from where they stopped, and an interrupted call is simply
        // repeated.
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        // A write of zero bytes counts as an I/O error, so the loop cannot spin forever.
        if (n == 0)
            return fail(EIO);
        done += n;
    }
    return true;
}

bool WholeFileWriter::copyFrom(QIODevice &source)
{
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(block.data(), block.size());
        // End of input gives true only if no write failed. A read error gives false with failed()
        // still false, which is how callers tell it apart.
        if (n <= 0)
            return n == 0 && !failed();
        if (!write(block.constData(), n))
            return false;
    }
}

bool WholeFileWriter::commit()
{
    // A commit without a successful open fails with EBADF.
    if (fd_ < 0 && error_.isEmpty())
        fail(EBADF);
    if (!error_.isEmpty()) {
        cancel();
        return false;
    }
    // What the disk could not take shows at the latest here, or at the close.
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        fail(errno);
    const int fd = fd_;
    // fd_ is cleared before close, so cancel cannot close the descriptor a second time.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
    // The rename within one folder replaces the target in one step; a file written in place needs
    // none.
    if (error_.isEmpty() && !inPlace_ && ::rename(diskName(temporary_).constData(), diskName(path_).constData()) != 0)
        fail(errno);
    if (!error_.isEmpty()) {
        cancel();
        return false;
    }
    // With the name cleared, the destructor's cancel has nothing left to remove.
    temporary_.clear();
    inPlace_ = false;
    return true;
}

void WholeFileWriter::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(diskName(temporary_).constData());
        temporary_.clear();
    }
    // A file written in place keeps whatever bytes already reached it.
    inPlace_ = false;
}

QString WholeFileWriter::errorText() const
{
    return QStringLiteral("无法写入文件%1(%2)").arg(QDir::toNativeSeparators(path_), error_);
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    WholeFileWriter file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorText();
    return false;
}

bool copyWholeFile(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件%1(%2)").arg(QDir::toNativeSeparators(source), in.errorString());
        return false;
    }
    WholeFileWriter out(target);
    if (out.open() && out.copyFrom(in) && out.commit())
        return true;
    if (error)
        *error = out.failed() ? out.errorText()
                              : QStringLiteral("无法读取文件%1(%2)").arg(QDir::toNativeSeparators(source), in.errorString());
    return false;
}

} // namespace platform
