/*
 * Keeps the server addresses and the last tried address as process-wide values, each behind a
 * SharedValue lock; every accessor returns a copy. LoadServerAddresses reads the three settings
 * keys and publishes them through SetServerAddresses.
 */
#include "core/server_addresses.h"

#include "core/decimal_text.h"
#include "core/settings_file.h"
#include "core/shared_value.h"

namespace {

SharedValue<ServerAddresses> &addresses()
{
    // The value is allocated and never deleted, so it outlives static destruction while detached
    // threads may still read it.
    static auto *instance = new SharedValue<ServerAddresses>;
    return *instance;
}

SharedValue<QString> &currentAddress()
{
    static auto *instance = new SharedValue<QString>;
    return *instance;
}

} // namespace

ServerAddresses CurrentServerAddresses()
{
    return addresses().get();
}

void SetServerAddresses(const ServerAddresses &value)
{
    addresses().set(value);
}

bool IsServerPort(int port)
{
    return port >= 1 && port <= 65535;
}

bool ServerPortOfText(const QString &text, int *port)
{
    *port = DecimalTextValue(text);
    return IsServerPort(*port);
}

ServerAddresses LoadServerAddresses(const QString &settingsFile)
{
    const QString section = QStringLiteral("BaseSet");
    ServerAddresses loaded;
    loaded.Server = ReadIniString(section, QStringLiteral("Server"), settingsFile);
    loaded.SecondServer = ReadIniString(section, QStringLiteral("SecondServer"), settingsFile);
    // The port is not range-checked here; those who use it are left to call IsServerPort.
    loaded.Port = DecimalTextValue(ReadIniString(section, QStringLiteral("Port"), settingsFile));
    SetServerAddresses(loaded);
    return loaded;
}

QString CurrentServerAddress()
{
    return currentAddress().get();
}

void SetCurrentServerAddress(const QString &address)
{
    currentAddress().set(address);
}
