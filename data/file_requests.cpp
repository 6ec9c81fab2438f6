#include "data/file_requests.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "data/request_rights.h"
#include "data/upload_claims.h"

#include "core/login_state.h"

#include "platform/program_folder.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace {

// Enough tries to step past every upload of the same millisecond.
constexpr int kNameTries = 1000;

quint32 tickCount()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool holdsPathSyntax(const QString &text)
{
    return text.contains(u'/') || text.contains(u'\\') || text.contains(QChar(0));
}

bool isAbsoluteStored(const QString &path)
{
    return path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':');
}

bool climbsOut(const QString &path)
{
    const QStringList parts = path.split(u'/');
    return parts.contains(QStringLiteral(".."));
}

// The first bytes of an SQLite database, of its rollback journal and of its
// write-ahead log (either byte order): copies of every stored digest.
bool holdsDatabasePages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    return head.startsWith(QByteArrayLiteral("SQLite format 3\0"))
           || head.startsWith(QByteArrayLiteral("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7"))
           || head.startsWith(QByteArrayLiteral("\x37\x7f\x06\x82")) || head.startsWith(QByteArrayLiteral("\x37\x7f\x06\x83"));
}

} // namespace

QString UploadExtension(const QString &chosenName)
{
    const qsizetype dot = chosenName.indexOf(u'.');
    return dot >= 0 ? chosenName.mid(dot + 1) : chosenName.mid(1);
}

QString UploadStoredName(const QDateTime &now, quint32 tick, const QString &extension)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1%2%3%4%5%6%7.%8")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .arg(tick)
        .arg(extension);
}

QString CreateUploadFile(const QString &chosenName, QFile &file)
{
    // A record reads "file name:stored name" after the last ":" (SplitFileValue):
    // a ":" of the file's own name does not go into the stored name.
    QString extension = UploadExtension(chosenName);
    extension.replace(u':', u'_');
    // The extension becomes part of a file name inside "Temporary": a separator in
    // it would put the file somewhere else.
    if (holdsPathSyntax(extension))
        return QString();
    const QString folder = platform::programFolder() + QStringLiteral("/Temporary");
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    const QDateTime now = QDateTime::currentDateTime();
    const quint32 tick = tickCount();
    const QString stored = platform::programFolder() + QStringLiteral("/UserData/");
    for (int i = 0; i < kNameTries; ++i) {
        const QString name = UploadStoredName(now, tick + quint32(i), extension);
        // Nor the name of a file some row keeps already.
        if (QFileInfo::exists(stored + name))
            continue;
        file.setFileName(folder + u'/' + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!file.exists())
            return QString(); // not a taken name: the folder cannot hold files
    }
    return QString();
}

void FillUploadReply(const CSendData &request, const QString &storedName, CGetData &reply)
{
    reply.ResultXml = request.KeyValue;
    reply.NewKey = storedName;
    reply.Text2 = request.FileName;
    reply.Status = ReplyStatus::Succeeded;
}

QString UploadNotStoredText(const QString &reason)
{
    return QStringLiteral("上传的文件未能完整写入(%1)").arg(reason);
}

void ExecuteUpload(CDataService &, CSendData &request, CGetData &reply)
{
    QFile target;
    const QString storedName = CreateUploadFile(request.KeyValue, target);
    if (storedName.isEmpty())
        return;
    target.close();
    // The copy takes the reserved name's place once it is whole; otherwise
    // nothing of it stays, the reserved name neither.
    QFile source(platform::toDiskPath(request.FileName));
    platform::WholeFileWriter copy(target.fileName());
    if (!QFileInfo(source.fileName()).isFile() || !source.open(QIODevice::ReadOnly) || !copy.open()
        || !copy.copyFrom(source) || !copy.commit()) {
        copy.cancel();
        target.remove();
        if (copy.failed())
            reply.Message = UploadNotStoredText(copy.reason());
        return;
    }
    RegisterUpload(storedName, CurrentLogin().Token);
    FillUploadReply(request, storedName, reply);
}

QString DownloadSourcePath(const CSendData &request)
{
    const QString folder = platform::toDiskPath(request.KeyField.isEmpty() ? QStringLiteral("UserData") : request.KeyField);
    const QString name = platform::toDiskPath(request.FileName);
    if (name.isEmpty() || isAbsoluteStored(folder) || isAbsoluteStored(name) || climbsOut(folder) || climbsOut(name))
        return QString();
    const QString base = QDir::cleanPath(platform::programFolder());
    const QString folderPath = QDir::cleanPath(base + u'/' + folder);
    const QString path = QDir::cleanPath(folderPath + u'/' + name);
    if (!folderPath.startsWith(base + u'/') || !path.startsWith(folderPath + u'/'))
        return QString();
    // Where the links lead, the whole path resolved: the file still inside the
    // folder right below the program folder. That folder itself may be a link
    // the installation made; any link below it (a folder or the file) must
    // stay inside it.
    const QString top = folderPath.mid(base.size() + 1).section(u'/', 0, 0);
    const QString realTop = QFileInfo(base + u'/' + top).canonicalFilePath();
    const QString realPath = QFileInfo(path).canonicalFilePath();
    if (realTop.isEmpty() || realPath.isEmpty() || !realPath.startsWith(realTop + u'/'))
        return QString();
    // Backups and database files hold every digest: they are for administrators.
    const bool backups = top.compare(QLatin1String("BackUp"), Qt::CaseInsensitive) == 0;
    if (CurrentRequestRights().Restricted && (backups || holdsDatabasePages(realPath)))
        return QString();
    return realPath;
}

void ExecuteDownload(CDataService &, CSendData &request, CGetData &reply)
{
    const QString source = DownloadSourcePath(request);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    const QString target = platform::toDiskPath(request.KeyValue);
    if (target.isEmpty())
        return;
    // Onto itself: removing the target first would lose the stored file.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return;
    // Whole or not at all: a file that stood there stays until the copy is.
    if (!platform::copyWholeFile(source, target, &reply.Message))
        return;
    reply.NewKey = request.KeyValue;
    reply.Status = ReplyStatus::Succeeded;
}
