#include "core/server_addresses.h"

#include "core/settings_file.h"

#include <QMutex>

namespace {

struct SharedAddresses {
    QMutex mutex;
    ServerAddresses addresses;
    QString current;
};

// Never destroyed: detached request workers may connect during exit.
SharedAddresses &shared()
{
    static auto *instance = new SharedAddresses;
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
    SharedAddresses &s = shared();
    QMutexLocker lock(&s.mutex);
    return s.addresses;
}

void SetServerAddresses(const ServerAddresses &addresses)
{
    SharedAddresses &s = shared();
    QMutexLocker lock(&s.mutex);
    s.addresses = addresses;
}

ServerAddresses LoadServerAddresses(const QString &settingsFile)
{
    const QString section = QStringLiteral("BaseSet");
    ServerAddresses addresses;
    addresses.Server = ReadIniString(section, QStringLiteral("Server"), settingsFile);
    addresses.SecondServer = ReadIniString(section, QStringLiteral("SecondServer"), settingsFile);
    addresses.Port = decimalValue(ReadIniString(section, QStringLiteral("Port"), settingsFile));
    SetServerAddresses(addresses);
    return addresses;
}

QString CurrentServerAddress()
{
    SharedAddresses &s = shared();
    QMutexLocker lock(&s.mutex);
    return s.current;
}

void SetCurrentServerAddress(const QString &address)
{
    SharedAddresses &s = shared();
    QMutexLocker lock(&s.mutex);
    s.current = address;
}
