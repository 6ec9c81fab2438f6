/*
 * Turns a reader's record buffer into an IdCardRecord and hands out readers through one
 * replaceable, process-wide factory. ParseIdCardRecord cuts each field out by byte offset and
 * character count through Field. CreateIdCardReader calls the installed factory. It falls back to
 * a reader whose every step fails when no factory is set or the factory returns null.
 * SetIdCardReaderFactory swaps the factory and returns the previous one.
 */
#include "controls/id_card_reader.h"

#include <QtEndian>

#include <utility>

namespace {

// The reader library is a Windows DLL with its device driver; nothing loads here.
class UnavailableIdCardReader : public IdCardReader {
public:
    bool Load() override { return false; }
    bool FindFunctions(QString &) override { return false; }
    bool Open(QString &) override { return false; }
    bool ReadCard(QByteArray &, const QString &, QString &) override { return false; }
    void Close() override {}
};

IdCardReaderFactory &factory()
{
    // A function-local static, built empty on first use, so CreateIdCardReader falls back until a
    // factory is installed.
    static IdCardReaderFactory instance;
    return instance;
}

// Reads up to `characters` little-endian UTF-16 units starting at `offset`. It stops at a NUL or
// at the buffer's end, so a short buffer gives a shorter or empty field. For example, the units
// "AB  " followed by a NUL yield "AB".
QString Field(const QByteArray &bytes, int offset, int characters)
{
    QString text;
    for (int i = 0; i < characters; ++i) {
        const int at = offset + 2 * i;
        if (at + 2 > bytes.size())
            break;
        const char16_t unit = qFromLittleEndian<quint16>(bytes.constData() + at);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

IdCardRecord ParseIdCardRecord(const QByteArray &bytes)
{
    IdCardRecord card;
    card.Name = Field(bytes, 0, 16);
    card.Sex = Field(bytes, 32, 2);
    card.Nation = Field(bytes, 36, 10);
    card.BirthDate = Field(bytes, 56, 10);
    card.Address = Field(bytes, 76, 36);
    card.IdNumber = Field(bytes, 148, 20);
    card.Authority = Field(bytes, 188, 16);
    card.ValidFrom = Field(bytes, 220, 10);
    card.ValidTo = Field(bytes, 240, 10);
    return card;
}

IdCardReaderFactory SetIdCardReaderFactory(IdCardReaderFactory next)
{
    return std::exchange(factory(), std::move(next));
}

std::unique_ptr<IdCardReader> CreateIdCardReader()
{
    if (factory())
        if (std::unique_ptr<IdCardReader> reader = factory()())
            return reader;
    return std::make_unique<UnavailableIdCardReader>();
}
