/*
 * Reads the start-up settings once and pushes them into process-wide state: the network mode, the
 * recordset number precision and a precision value DefaultPrecision returns later. The caption and
 * the precision live in function-local statics that exist from first use, the precision as an
 * atomic.
 */
#include "shell/app_settings.h"

#include "core/decimal_text.h"
#include "core/request_environment.h"
#include "core/server_addresses.h"
#include "core/settings_file.h"
#include "core/shared_value.h"
#include "core/show_message.h"
#include "data/ado_recordset.h"
#include "platform/message_box.h"

#include <QJSEngine>

#include <atomic>

namespace {

SharedValue<QString> &caption()
{
    // Allocated and never deleted, so it stays valid even during static destruction.
    static auto *instance = new SharedValue<QString>;
    return *instance;
}

std::atomic<int> &precision()
{
    static std::atomic<int> value{0};
    return value;
}

} // namespace

StartupSettings LoadSettings()
{
    const QString section = QStringLiteral("BaseSet");
    StartupSettings settings;
    // A file far too large is not read: said once here, its keys read as missing.
    if (const QString problem = SettingsFileProblem(); !problem.isEmpty())
        ShowMessage(0, problem);
    if (ReadIniString(section, QStringLiteral("NetSign")) == QLatin1String("1"))
        settings.NetworkMode = 1;
    const ServerAddresses servers = LoadServerAddresses();
    settings.Server = servers.Server;
    settings.SecondServer = servers.SecondServer;
    settings.Port = servers.Port;
    settings.SoftPrecision = DecimalTextValue(ReadIniString(section, QStringLiteral("SoftPrecision")));

    // The settings become current only after every key has been read.
    SetNetworkMode(settings.NetworkMode);
    precision().store(settings.SoftPrecision);
    CADORecordset::SetNumberPrecision(settings.SoftPrecision);
    EnsureScriptControl();
    return settings;
}

bool EnsureScriptControl()
{
    QJSEngine engine;
    // A probe: an error value or any result other than 2 counts as no working engine.
    const QJSValue two = engine.evaluate(QStringLiteral("1+1"));
    if (!two.isError() && two.toInt() == 2)
        return true;
    ShowMessage(0, QStringLiteral("未能启动JavaScript引擎,可能系统未正确安装该引擎"));
    return false;
}

QString ApplicationCaption()
{
    return caption().get();
}

void SetApplicationCaption(const QString &text)
{
    caption().set(text);
    // The system's name is the title of the boxes that name no caption.
    platform::setProgramTitle(text);
}

int DefaultPrecision()
{
    // Gives 0 until LoadSettings has stored a value.
    return precision().load();
}
