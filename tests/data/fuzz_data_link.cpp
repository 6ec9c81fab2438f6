// "Data.dlk" may be edited by hand or copied from another computer: whatever its
// bytes, its connection string is read, split by the init-string rules and taken
// for an engine or refused with a reason; every value quoted as the program
// writes it reads back as it was, and a masked string shows no password.
#include "data/ado_connection.h"
#include "data/data_link_file.h"
#include "platform/db/init_string.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    const QString initString = DataLinkString(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    FUZZ_REQUIRE(!initString.contains(u'\n') && !initString.contains(u'\r'));
    const QList<QPair<QString, QString>> pairs = platform::db::splitInitString(initString);
    for (const auto &[key, value] : pairs) {
        if (key.contains(u'=') || key.contains(u';') || key.trimmed() != key || key.isEmpty())
            continue;
        const QString again = QStringLiteral("%1=%2").arg(key, platform::db::quoteInitStringValue(value));
        const QList<QPair<QString, QString>> read = platform::db::splitInitString(again);
        FUZZ_REQUIRE(read.size() == 1 && read[0].second == value);
    }
    platform::db::ConnectionParams params;
    platform::db::Error error;
    if (!platform::db::connectionParams(initString, QString(), QString(), &params, &error))
        FUZZ_REQUIRE(!error.description.isEmpty());
    else
        FUZZ_REQUIRE(params.engine != platform::db::Engine::None);
    const QString password = platform::db::initStringValue(pairs, QStringLiteral("Password"));
    const QString masked = MaskConnectionPassword(initString);
    if (password.size() >= 4 && !password.contains(u'*'))
        FUZZ_REQUIRE(!masked.contains(QStringLiteral("Password=") + password, Qt::CaseInsensitive));
    return 0;
}
