#pragma once

#include <QString>

namespace platform {

// Starts playing a wave file on the default sound device and returns at once;
// a new sound stops the one still playing. False when the file cannot be read or
// holds no playable wave data; a missing sound device only means silence.
bool playWaveFileAsync(const QString &path);

} // namespace platform
