/*
 * Plays a wave file without blocking. playWaveFileAsync parses the file and starts a detached
 * thread running play on its own copy of the samples. The thread writes them to ALSA in short
 * chunks. A counter shared by all threads gives each sound a generation number, and a thread stops
 * as soon as a newer sound has raised the counter past its own number.
 */
#include "platform/sound_player.h"

#include "platform/wave_file.h"

#include <QFile>

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdarg>
#include <thread>

namespace platform {

namespace {

std::atomic<unsigned> currentSound{0};

// Swallows ALSA's own error printing. A missing or busy device then shows only as failed calls,
// which play answers by returning.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

snd_pcm_format_t alsaFormat(WaveSound::Sample sample)
{
    switch (sample) {
    case WaveSound::Sample::UnsignedInt8: return SND_PCM_FORMAT_U8;
    case WaveSound::Sample::Int16: return SND_PCM_FORMAT_S16_LE;
    case WaveSound::Sample::Int24: return SND_PCM_FORMAT_S24_3LE;
    case WaveSound::Sample::Int32: return SND_PCM_FORMAT_S32_LE;
    case WaveSound::Sample::Float32: return SND_PCM_FORMAT_FLOAT_LE;
    }
    return SND_PCM_FORMAT_S16_LE;
}

void play(WaveSound sound, unsigned generation)
{
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return;
    // The 1 lets ALSA resample when the device lacks the rate; 200000 microseconds is the latency
    // asked for.
    if (snd_pcm_set_params(pcm, alsaFormat(sound.sample), SND_PCM_ACCESS_RW_INTERLEAVED,
                           unsigned(sound.channels), unsigned(sound.sampleRate), 1, 200000)
        < 0) {
        snd_pcm_close(pcm);
        return;
    }
    const snd_pcm_sframes_t frameBytes = snd_pcm_frames_to_bytes(pcm, 1);
    const snd_pcm_uframes_t total = snd_pcm_uframes_t(sound.frames.size() / frameBytes);
    // About a twentieth of a second per write: 44100 Hz gives 2206 frames. A newer sound therefore
    // interrupts this one within one chunk.
    const snd_pcm_uframes_t chunk = snd_pcm_uframes_t(sound.sampleRate / 20 + 1);
    snd_pcm_uframes_t done = 0;
    bool stopped = false;
    while (done < total) {
        if (currentSound.load() != generation) {
            stopped = true;
            break;
        }
        const snd_pcm_sframes_t n = snd_pcm_writei(
            pcm, sound.frames.constData() + done * frameBytes, qMin(chunk, total - done));
        if (n < 0) {
            // Recovers from an underrun or a suspend (the 1 keeps it silent) and retries the same
            // frames. An error it cannot recover ends playback.
            if (snd_pcm_recover(pcm, int(n), 1) < 0)
                break;
            continue;
        }
        done += snd_pcm_uframes_t(n);
    }
    // An interrupted sound drops what is still buffered; a finished one drains so its end is
    // heard.
    if (stopped)
        snd_pcm_drop(pcm);
    else
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
}

} // namespace

bool playWaveFileAsync(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::optional<WaveSound> sound = parseWave(file.readAll());
    if (!sound)
        return false;
    // The static initializer runs once, even with callers on several threads.
    static const bool silenced = (snd_lib_error_set_handler(quietAlsa), true);
    (void)silenced;
    const unsigned generation = ++currentSound;
    // Touches no window and owns its samples, so it may outlive its caller.
    std::thread(play, std::move(*sound), generation).detach();
    return true;
}

} // namespace platform
