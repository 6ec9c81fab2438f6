#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace platform {

// A file written whole or not at all. The bytes go to a new file beside the
// target, which takes the target's place only once every write, the flush to the
// disk and the close succeeded; otherwise nothing of it is left and the target
// stays as it was. A short write (a full disk) is a failure, never a file cut
// short: every write, the sync and the close are checked.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString &path);
    ~WholeFileWriter(); // an unfinished file is taken away
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // Where the file goes is a symbolic link: the file the link names is written.
    // A target that exists lends the new file its permissions. With
    // `inPlaceWhenFolderRefuses`, a target whose folder refuses a new file but
    // which itself may be written is written where it stands (then a failure
    // leaves it cut; a settings file in a folder of someone else's, say).
    bool open(bool inPlaceWhenFolderRefuses = false);
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Everything the device reads from where it stands; false when a write
    // failed or the device could not be read (failed() tells which).
    bool copyFrom(QIODevice &source);
    // Syncs, closes and puts the file in place; false, leaving nothing, when any
    // step (or a write before) failed.
    bool commit();
    void cancel();

    bool failed() const { return !error_.isEmpty(); }
    // The system's words for the first failure: "无法写入文件<path>(<reason>)".
    QString errorText() const;
    // The reason alone, as the system gives it ("No space left on device").
    QString reason() const { return error_; }

private:
    bool fail(int error);

    QString path_;   // the target, links followed
    QString temporary_;
    int fd_ = -1;
    bool inPlace_ = false;
    QString error_;
};

// The bytes as the whole file at `path`; false with the system's words.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// A copy of the file `source` as the whole file at `target`; false with the
// system's words (a source that cannot be read says so too).
bool copyWholeFile(const QString &source, const QString &target, QString *error = nullptr);

} // namespace platform
