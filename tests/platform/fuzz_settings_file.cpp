// "system.ini" may come from anywhere (an editor, another computer): whatever its
// bytes, reading a key gives a value or the default, and a key written reads
// back as written while every other line keeps its text.
#include "platform/private_profile.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    static const QString path = QDir::tempPath() + QStringLiteral("/vesk_fuzz_settings_%1.ini").arg(::getpid());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    const QStringList lines = platform::decodeProfileLines(bytes);
    for (const QString &line : lines)
        FUZZ_REQUIRE(!line.contains(u'\n') && !line.contains(u'\r'));
    for (const char *key : {"NetSign", "Server", "Port"})
        platform::readProfileString(path, QStringLiteral("BaseSet"), QString::fromLatin1(key), QStringLiteral("<none>"));
    const QString before = platform::readProfileString(path, QStringLiteral("Other"), QStringLiteral("Kept"),
                                                       QStringLiteral("<none>"));
    if (platform::writeProfileString(path, QStringLiteral("BaseSet"), QStringLiteral("NetSign"), QStringLiteral("服务器1"))) {
        FUZZ_REQUIRE(platform::readProfileString(path, QStringLiteral("BaseSet"), QStringLiteral("NetSign"))
                == QStringLiteral("服务器1"));
        FUZZ_REQUIRE(platform::readProfileString(path, QStringLiteral("Other"), QStringLiteral("Kept"), QStringLiteral("<none>"))
                == before);
    }
    QFile::remove(path);
    return 0;
}
