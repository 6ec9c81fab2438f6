#include "core/settings_file.h"

#include "platform/private_profile.h"
#include "platform/program_folder.h"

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

QString SettingsFileProblem(const QString &file)
{
    QByteArray content;
    QString problem;
    platform::readProfileFile(settingsPath(file), &content, &problem);
    return problem;
}
