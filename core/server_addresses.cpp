#include "core/server_addresses.h"

#include "core/settings_file.h"
#include "core/shared_value.h"

namespace {

SharedValue<ServerAddresses> &addresses()
{
    static auto *instance = new SharedValue<ServerAddresses>;
    return *instance;
}

SharedValue<QString> &currentAddress()
{
    static auto *instance = new SharedValue<QString>;
    return *instance;
}

// Decimal text as the C library reads it: leading blanks, a sign, the digits that
// follow; anything else ends the number, and no digits give 0.
int decimalValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), 0x7FFFFFFF);
    return int(negative ? -value : value);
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

ServerAddresses LoadServerAddresses(const QString &settingsFile)
{
    const QString section = QStringLiteral("BaseSet");
    ServerAddresses loaded;
    loaded.Server = ReadIniString(section, QStringLiteral("Server"), settingsFile);
    loaded.SecondServer = ReadIniString(section, QStringLiteral("SecondServer"), settingsFile);
    loaded.Port = decimalValue(ReadIniString(section, QStringLiteral("Port"), settingsFile));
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
