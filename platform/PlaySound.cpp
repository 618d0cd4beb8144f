/*
 * Parses RIFF wave files into raw samples and streams them to an ALSA device through one
 * process-wide channel. Play works under the channel's lock: it stops the current player, reads
 * the file, then renders on the caller's thread or hands the samples to a new one. Caller and
 * player share the atomics m_stop, which ends rendering early, and m_playing, which IsPlaying
 * reads without the lock. m_stop may be cleared only once the old player is joined, or that player
 * could miss its order to end.
 */
#include "platform/PlaySound.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct WaveSound {
    snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
    unsigned int channels = 0;
    unsigned int rate = 0;
    // Size of one sample across all channels: 2 channels of 16 bits give 2 * (16 / 8) = 4.
    unsigned int frameBytes = 0;
    std::vector<char> data;
};

std::uint32_t Little32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // The top byte is widened first because shifting an int by 24 could reach its sign bit. Bytes
    // 44 AC 00 00 (hex) give 44100.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint16_t Little16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

snd_pcm_format_t FormatOf(std::uint16_t tag, std::uint16_t bits)
{
    constexpr std::uint16_t kPcm = 1, kFloat = 3;
    if (tag == kPcm && bits == 8)
        return SND_PCM_FORMAT_U8;
    if (tag == kPcm && bits == 16)
        return SND_PCM_FORMAT_S16_LE;
    if (tag == kPcm && bits == 32)
        return SND_PCM_FORMAT_S32_LE;
    if (tag == kFloat && bits == 32)
        return SND_PCM_FORMAT_FLOAT_LE;
    // 24-bit PCM, for instance, ends here and leaves haveFormat false in ReadWave.
    return SND_PCM_FORMAT_UNKNOWN;
}

// The format and samples of a RIFF wave file; false for anything else.
bool ReadWave(const char* path, WaveSound& sound)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    // Chunks start after the 12-byte RIFF header. A 16-byte "fmt " chunk at 12 has its body at 20,
    // so the next chunk starts at 36. A "data" chunk met before a usable format is skipped.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const char* chunk = bytes.data() + at;
        const std::size_t size = Little32(chunk + 4);
        const std::size_t body = at + 8;
        // A chunk may claim more bytes than the file holds; a cut-off file then plays as far as it
        // goes.
        const std::size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            const std::uint16_t bits = Little16(chunk + 8 + 14);
            sound.format = FormatOf(Little16(chunk + 8), bits);
            sound.channels = Little16(chunk + 8 + 2);
            sound.rate = Little32(chunk + 8 + 4);
            sound.frameBytes = sound.channels * (bits / 8u);
            haveFormat = sound.format != SND_PCM_FORMAT_UNKNOWN && sound.channels > 0 && sound.rate > 0;
        } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
            sound.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                              bytes.begin() + static_cast<std::ptrdiff_t>(body + available));
            // At least one whole frame is required, since a looping Render would otherwise spin
            // without writing anything.
            return sound.data.size() >= sound.frameBytes;
        }
        at = body + size + (size & 1); // chunks are padded to even sizes
    }
    return false;
}

class CSoundChannel {
public:
    ~CSoundChannel() { Stop(); }

    void SetDevice(const char* device)
    {
        std::lock_guard lock(m_lock);
        m_device = device ? device : "default";
    }

    BOOL Play(LPCSTR name, DWORD flags)
    {
        std::lock_guard lock(m_lock);
        // Comes before the checks below, so a call without a name, or with a file that can't be
        // read, still silences the old sound.
        Stop();
        if (!name || !*name || !(flags & SND_FILENAME))
            return TRUE;
        WaveSound sound;
        if (!ReadWave(name, sound))
            return FALSE;
        m_stop = false;
        if (!(flags & SND_ASYNC))
            return Render(m_device, sound, false, m_stop) ? TRUE : FALSE;
        // Set before the thread starts; set afterwards, it could overwrite the false that a very
        // short sound has already stored.
        m_playing = true;
        // The player owns its device name and samples, so a later SetDevice affects only the next
        // sound.
        m_player = std::thread([this, device = m_device, sound = std::move(sound), loop = (flags & SND_LOOP) != 0] {
            Render(device, sound, loop, m_stop);
            m_playing = false;
        });
        return TRUE;
    }

    bool IsPlaying() const { return m_playing.load(); }

private:
    // Play calls this with m_lock held. The join is needed before m_player is assigned again,
    // because assigning to a joinable std::thread terminates the process.
    void Stop()
    {
        m_stop = true;
        if (m_player.joinable())
            m_player.join();
    }

    // Writes the sound to the device (again and again with loop) until it
    // has played or stop is raised.
    static bool Render(const std::string& device, const WaveSound& sound, bool loop, const std::atomic<bool>& stop)
    {
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return false;
        constexpr unsigned int kLatencyMicroseconds = 100000;
        bool played = snd_pcm_set_params(pcm, sound.format, SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels, sound.rate,
                                         1, kLatencyMicroseconds)
                      == 0;
        const snd_pcm_uframes_t frames = sound.data.size() / sound.frameBytes;
        // Bounds the frames written between two looks at stop: 1024 frames at 44100 Hz last about
        // 23 ms.
        constexpr snd_pcm_uframes_t kChunk = 1024;
        do {
            for (snd_pcm_uframes_t at = 0; played && at < frames && !stop;) {
                const snd_pcm_uframes_t count = std::min(kChunk, frames - at);
                const snd_pcm_sframes_t written = snd_pcm_writei(pcm, sound.data.data() + at * sound.frameBytes, count);
                // After an underrun or suspend that ALSA can recover from, the position stays put
                // and the same frames are written again. A short write advances only by what was
                // taken.
                if (written < 0)
                    played = snd_pcm_recover(pcm, static_cast<int>(written), 1) == 0;
                else
                    at += static_cast<snd_pcm_uframes_t>(written);
            }
        } while (loop && played && !stop);
        // Closing at once would cut off frames still buffered; a stopped sound doesn't wait for
        // them.
        if (played && !stop)
            snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
        return played;
    }

    std::mutex m_lock;
    std::string m_device = "default";
    std::thread m_player;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_playing{false};
};

CSoundChannel& Channel()
{
    static CSoundChannel channel;
    return channel;
}

} // namespace

BOOL PlaySoundA(LPCSTR sound, HMODULE /*module*/, DWORD flags)
{
    return Channel().Play(sound, flags);
}

namespace qm {

void SetPlaySoundDevice(const char* device)
{
    Channel().SetDevice(device);
}

bool IsSoundPlaying()
{
    return Channel().IsPlaying();
}

} // namespace qm
