/*
 * Starts a wave file playing without waiting, and only when FileExists finds it.
 */
#include "core/play_sound.h"

#include "core/file_helpers.h"
#include "platform/program_folder.h"
#include "platform/sound_player.h"

void PlaySoundFile(const QString &path)
{
    // The check takes the path as given, while playback gets its disk form.
    if (FileExists(path))
        platform::playWaveFileAsync(platform::toDiskPath(path));
}
