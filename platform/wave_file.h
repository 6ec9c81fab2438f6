#pragma once

#include <QByteArray>

#include <optional>

namespace platform {

// The sample data of a RIFF/WAVE file with plain PCM or 32-bit float samples.
struct WaveSound {
    enum class Sample { UnsignedInt8, Int16, Int24, Int32, Float32 };
    Sample sample = Sample::Int16;
    int channels = 0;
    int sampleRate = 0;
    QByteArray frames; // interleaved, little-endian, whole frames only
};

// Nothing for files that are no wave file or hold compressed samples.
std::optional<WaveSound> parseWave(const QByteArray &bytes);

} // namespace platform
