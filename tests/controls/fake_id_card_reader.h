#pragma once

// A card reader for tests: fills the record at the card's offsets and writes a
// photo, or fails at the step it is told to. The reader library itself does not
// exist on this system.
#include "controls/id_card_reader.h"

#include <QImage>
#include <QtEndian>

namespace vesk::test {

class FakeIdCardReader : public IdCardReader {
public:
    enum Step { FailNowhere, FailLoad, FailFunctions, FailOpen, FailRead };

    struct Log {
        bool closed = false;
        bool destroyed = false;
        bool photoWritten = false;
    };

    FakeIdCardReader(Step failAt, Log &log) : failAt_(failAt), log_(log) {}
    ~FakeIdCardReader() override { log_.destroyed = true; }

    bool Load() override { return failAt_ != FailLoad; }
    bool FindFunctions(QString &) override { return failAt_ != FailFunctions; }
    bool Open(QString &error) override
    {
        if (failAt_ == FailOpen)
            error = QStringLiteral("端口打开失败");
        return failAt_ != FailOpen;
    }
    bool ReadCard(QByteArray &record, const QString &photoPath, QString &error) override
    {
        QImage photo(26, 32, QImage::Format_RGB32);
        photo.fill(Qt::gray);
        log_.photoWritten = photo.save(photoPath, "BMP");
        if (failAt_ == FailRead) {
            error = QStringLiteral("请放卡");
            return false;
        }
        const auto put = [&record](int offset, const char16_t *text) {
            for (int i = 0; text[i]; ++i)
                qToLittleEndian<quint16>(text[i], record.data() + offset + 2 * i);
        };
        put(0, u"张三");
        put(32, u"男");
        put(36, u"汉");
        put(56, u"19900102");
        put(76, u"北京市东城区某街1号");
        put(148, u"110101199001021234");
        put(188, u"北京市公安局");
        put(220, u"20150301");
        put(240, u"20350301");
        return true;
    }
    void Close() override { log_.closed = true; }

private:
    Step failAt_;
    Log &log_;
};

} // namespace vesk::test
