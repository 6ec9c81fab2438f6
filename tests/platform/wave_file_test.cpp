/*
 * Builds RIFF/WAVE images in memory and checks that parseWave reads the sample kind, channel
 * count, rate and whole frames from them, refuses images it cannot play, and that
 * playWaveFileAsync returns for a file it can read and gives false otherwise. The helpers nest:
 * u16 and u32 write little-endian fields, chunk wraps a body with its id and size, format builds a
 * fmt body, and wave puts the RIFF header in front of the chunks.
 */
#include "platform/sound_player.h"
#include "platform/wave_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// RIFF fields are little-endian whatever the host's byte order.
QByteArray u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// The size field is the body's real size unless declared gives another. An odd body gets one zero
// pad byte that the size does not count, so "abc" is written with size 3 and four body bytes.
QByteArray chunk(const QByteArray &id, const QByteArray &body, quint32 declared = 0xFFFFFFFF)
{
    QByteArray out = id + u32(declared == 0xFFFFFFFF ? quint32(body.size()) : declared) + body;
    if (body.size() % 2)
        out.append('\0');
    return out;
}

QByteArray format(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    // Block align is channels*bits/8; for example, 2 channels of 16 bits gives 4, and the byte
    // rate at 22050 Hz is 22050*4 = 88200.
    const quint16 align = quint16(channels * bits / 8);
    return u16(tag) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits);
}

QByteArray wave(const QByteArray &chunks)
{
    // The RIFF size counts the four bytes of "WAVE" as well as the chunks, hence the +4.
    return "RIFF" + u32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

TEST(WaveFileTest, ReadsPcmAndFloatFormats)
{
    const QByteArray samples(400, '\x10');
    const struct {
        quint16 tag, channels, bits;
        platform::WaveSound::Sample sample;
    } cases[] = {
        {1, 1, 8, platform::WaveSound::Sample::UnsignedInt8},
        {1, 2, 16, platform::WaveSound::Sample::Int16},
        {1, 2, 24, platform::WaveSound::Sample::Int24},
        {3, 1, 32, platform::WaveSound::Sample::Float32},
    };
    for (const auto &c : cases) {
        // An odd-sized chunk before the format, as some writers add ("LIST").
        const auto sound = platform::parseWave(wave(chunk("LIST", "abc")
                                                    + chunk("fmt ", format(c.tag, c.channels, 22050, c.bits))
                                                    + chunk("data", samples)));
        ASSERT_TRUE(sound) << c.bits;
        EXPECT_EQ(sound->sample, c.sample);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->sampleRate, 22050);
        // Only whole frames are kept: 24-bit stereo has 6-byte frames, so 400 bytes give 400 - 4 =
        // 396.
        const int frame = c.channels * c.bits / 8;
        EXPECT_EQ(sound->frames.size(), 400 - 400 % frame);
    }
}

TEST(WaveFileTest, DataSizePastTheEndPlaysWhatIsThere)
{
    // The data header claims 1000000 bytes but only 101 follow; 16-bit mono frames are 2 bytes, so
    // the 100 bytes of whole frames are expected.
    const auto sound = platform::parseWave(
        wave(chunk("fmt ", format(1, 1, 8000, 16)) + "data" + u32(1000000) + QByteArray(101, 'x')));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->frames.size(), 100);
}

TEST(WaveFileTest, RefusesWhatCannotBePlayed)
{
    const QByteArray refused[] = {
        QByteArray(),
        QByteArray("RIFF\0\0\0\0WAVX", 12),
        wave(chunk("data", "abcd")),                                  // no format first
        wave(chunk("fmt ", format(2, 1, 8000, 4)) + chunk("data", "abcd")), // ADPCM
        wave(chunk("fmt ", format(1, 0, 8000, 16)) + chunk("data", "abcd")),
        wave(chunk("fmt ", "short")),
        wave(chunk("fmt ", format(1, 1, 8000, 16))),                  // no data
    };
    for (const QByteArray &bytes : refused)
        EXPECT_FALSE(platform::parseWave(bytes)) << bytes.toHex().toStdString();
}

TEST(WaveFileTest, PlayingReturnsAtOnceAndRefusesNonWaves)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("tada.wav"));
    const QString bad = dir.filePath(QStringLiteral("bad.wav"));
    QFile g(good), b(bad);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    g.write(wave(chunk("fmt ", format(1, 1, 8000, 16)) + chunk("data", QByteArray(16000, '\0'))));
    b.write("not a wave");
    g.close();
    b.close();
    // One second of silence; without a sound device it plays nothing, either way it returns.
    EXPECT_TRUE(platform::playWaveFileAsync(good));
    // A second call on the same file while the first may still be sounding must also return true.
    EXPECT_TRUE(platform::playWaveFileAsync(good));
    EXPECT_FALSE(platform::playWaveFileAsync(bad));
    EXPECT_FALSE(platform::playWaveFileAsync(dir.filePath(QStringLiteral("missing.wav"))));
}

} // namespace
