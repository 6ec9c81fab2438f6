/*
 * Routes reads and writes of settings keys to the platform's profile functions. An empty file name
 * resolves to "system.ini" in the program folder, and any other name goes through
 * platform::toDiskPath.
 */
#include "core/settings_file.h"

#include "platform/private_profile.h"
#include "platform/program_folder.h"

#include <QDir>

namespace {

QString settingsPath(const QString &file)
{
    return file.isEmpty() ? platform::programPath(QStringLiteral("system.ini"))
                          : platform::toDiskPath(file);
}

} // namespace

QString ReadIniString(const QString &section, const QString &key, const QString &file)
{
    return platform::readProfileString(settingsPath(file), section, key);
}

bool WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &file)
{
    return platform::writeProfileString(settingsPath(file), section, key, value);
}

bool WriteIniStrings(const QString &section, const QList<QPair<QString, QString>> &keys, const QString &file)
{
    bool all = true;
    for (const auto &[key, value] : keys)
        all = WriteIniString(section, key, value, file) && all;
    return all;
}

QString SettingsNotWrittenText(const QString &file)
{
    // The message names the resolved path with native separators, so the user sees the actual
    // file.
    return QStringLiteral("设置未能全部写入%1(磁盘已满或文件不可写)")
        .arg(QDir::toNativeSeparators(settingsPath(file)));
}

QString SettingsFileProblem(const QString &file)
{
    QByteArray content;
    QString problem;
    // Only the problem text is wanted; the content read is discarded.
    platform::readProfileFile(settingsPath(file), &content, &problem);
    return problem;
}
