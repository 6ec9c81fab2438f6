/*
 * Reads and writes the program folder's connection file. The reader takes the third decoded line
 * of the file's bytes. The writer lays down the two fixed header lines and the string, commits the
 * whole file, and then narrows its permissions when the string carries a password.
 */
#include "data/data_link_file.h"

#include "data/connection_strings.h"
#include "platform/codepage.h"
#include "platform/db/init_string.h"
#include "platform/private_profile.h"
#include "platform/program_folder.h"

#include <QFile>
#include "platform/whole_file.h"

QString DataLinkFilePath()
{
    return platform::programPath(QStringLiteral("Data.dlk"));
}

QString DataLinkString(const QByteArray &content)
{
    return platform::decodeProfileLines(content).value(2);
}

bool ReadDataLinkFile(const QString &path, QString *connectionString, QString *problem)
{
    QByteArray content;
    // On a read failure the output string is left untouched.
    if (!platform::readProfileFile(path, &content, problem))
        return false;
    *connectionString = DataLinkString(content);
    return true;
}

bool WriteDataLinkString(const QString &path, const QString &connectionString)
{
    platform::WholeFileWriter file(path);
    if (!file.open())
        return false;
    // Code page 936 as ever; a string with a character that code page lacks
    // (a "?" there would name another file or database) goes in UTF-8 with a
    // byte-order mark, which the reader takes as well.
    const QByteArray bytes = platform::toCodePage936OrUtf8(
        QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + connectionString);
    // This is worked out before writing. Only a Password key with a non-empty value leads to
    // owner-only permissions; the key with an empty value does not.
    const bool secret = !platform::db::initStringValue(platform::db::splitInitString(connectionString),
                                                       QStringLiteral("Password"))
                             .isEmpty();
    if (!file.write(bytes) || !file.commit())
        return false;
    // Permissions change only after a successful commit. A failure to change them does not make
    // the result false.
    if (secret)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool WriteDataLinkFile(int loginKind, const QString &user, const QString &password, const QString &server,
                       const QString &database)
{
    return WriteDataLinkString(DataLinkFilePath(), LoginConnectionString(loginKind, user, password, database, server));
}
