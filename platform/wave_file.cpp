/*
 * Reads a RIFF/WAVE file chunk by chunk, starting after the 12-byte header. A "fmt " chunk sets
 * the sample kind, channels and rate. The first "data" chunk after it returns the frames, and a
 * "data" chunk seen before any format gives nothing. Unknown chunks are skipped by their declared
 * size, rounded up to an even length.
 */
#include "platform/wave_file.h"

#include "platform/little_endian.h"

namespace platform {

std::optional<WaveSound> parseWave(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;

    WaveSound sound;
    bool haveFormat = false;
    int bitsPerSample = 0;
    int blockAlign = 0;
    qsizetype at = 12;
    // Each chunk needs its 8-byte header (id and 32-bit size) inside the buffer; a shorter tail
    // ends the walk.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        // Kept as 64 bits so that comparing and adding a size near 4 GiB cannot overflow.
        const quint64 size = leU32(bytes, at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = bytes.size() - body;
        if (id == "fmt ") {
            // A format chunk must both declare and actually hold the 16 bytes read below.
            if (size < 16 || available < 16)
                return std::nullopt;
            quint16 tag = leU16(bytes, body);
            sound.channels = leU16(bytes, body + 2);
            sound.sampleRate = int(leU32(bytes, body + 4));
            blockAlign = leU16(bytes, body + 12);
            bitsPerSample = leU16(bytes, body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real tag opens the sub-format GUID.
            if (tag == 0xFFFE && size >= 40 && available >= 40)
                tag = leU16(bytes, body + 24);
            if (tag == 1 && bitsPerSample == 8)
                sound.sample = WaveSound::Sample::UnsignedInt8;
            else if (tag == 1 && bitsPerSample == 16)
                sound.sample = WaveSound::Sample::Int16;
            else if (tag == 1 && bitsPerSample == 24)
                sound.sample = WaveSound::Sample::Int24;
            else if (tag == 1 && bitsPerSample == 32)
                sound.sample = WaveSound::Sample::Int32;
            else if (tag == 3 && bitsPerSample == 32)
                sound.sample = WaveSound::Sample::Float32;
            else
                return std::nullopt;
            // The block size must equal whole samples per frame: stereo 16-bit gives 2 * 16 / 8 =
            // 4. With at least one channel and 8 bits or more, this also keeps blockAlign at least
            // 1 for the modulo below.
            if (sound.channels < 1 || sound.channels > 32 || sound.sampleRate < 1
                || blockAlign != sound.channels * bitsPerSample / 8)
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return std::nullopt;
            // A size past the end (streams written without a final size) plays what is there.
            qsizetype length = qsizetype(qMin<quint64>(size, quint64(available)));
            // Only whole frames are kept: 1023 bytes of 4-byte frames give 1020.
            length -= length % blockAlign;
            sound.frames = bytes.mid(body, length);
            return sound;
        }
        // A chunk other than "data" running past the end leaves no chunk after it to reach, so the
        // file gives nothing.
        if (size > quint64(available))
            break;
        // Odd-sized chunks carry one pad byte: a size of 5 puts the next chunk at body + 6.
        at = body + qsizetype(size) + qsizetype(size & 1);
    }
    return std::nullopt;
}

} // namespace platform
