#pragma once

#include <QString>

// Plays the wave file without waiting for it, when FileExists finds it.
void PlaySoundFile(const QString &path);
