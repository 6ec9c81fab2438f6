/*
 * Makes the files that hold or open the database readable and writable by their owner only. The
 * list always starts with the data-link file and "system.ini"; the SQLite files are added only
 * when the connection string names an SQLite database with a path. Each file is then checked and
 * narrowed on its own, and the list of files actually changed is returned.
 */
#include "server/private_files.h"

#include "data/data_link_file.h"
#include "data/digest_store.h"
#include "platform/db/init_string.h"
#include "platform/program_folder.h"

#include <sys/stat.h>

QStringList KeepProgramFilesPrivate(const QString &connectionString)
{
    QStringList files{DataLinkFilePath(), platform::programPath(QStringLiteral("system.ini"))};
    platform::db::ConnectionParams params;
    platform::db::Error ignored;
    // A connection string that fails to parse is not an error here: only the two program files are
    // then checked.
    if (platform::db::connectionParams(connectionString, QString(), QString(), &params, &ignored)
        && params.engine == platform::db::Engine::Sqlite && !params.sqlitePath.isEmpty()) {
        // The empty suffix stands for the database file itself.
        for (const char *suffix : {"", "-wal", "-shm"})
            files << params.sqlitePath + QLatin1String(suffix);
        // The password digests, in a file of their own.
        files << DigestStorePath(params.sqlitePath);
    }
    QStringList tightened;
    for (const QString &file : files) {
        const QByteArray path = file.toLocal8Bit();
        struct stat info {};
        // Missing files, anything that is not a regular file, and files already without group or
        // other bits are skipped.
        if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) == 0)
            continue;
        // Masking with 0700 keeps only the owner's bits, so 0644 becomes 0600. A failed chmod just
        // leaves the file out of the result.
        if (::chmod(path.constData(), info.st_mode & 0700) == 0)
            tightened << file;
    }
    return tightened;
}
