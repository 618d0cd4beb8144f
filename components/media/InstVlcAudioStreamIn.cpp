/*
 * Plays a medium through libvlc and feeds its sound to the synth's per-sample code. libvlc's
 * callbacks write 16-bit frames as floats into a ring, OnBlockStart moves one block from the ring
 * into m_blockBuffer, and the code template reads that block by a counter. m_ringLock guards the
 * ring and its two positions between writer and reader. Triggers open, pause and stop; afterwards
 * the sync events posted with the decoded buffers keep state and position current. libvlc holds a
 * raw pointer to the component, so playback has to be stopped before the object goes.
 */
#include "components/media/InstVlcAudioStreamIn.h"

#include "components/data/floats/FloatPulls.h"
#include "components/data/memory/MemPins.h"
#include "engine/OptionalDlls.h"
#include "engine/SyncEvent.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "platform/VlcLibrary.h"
#include "sound/streams/StreamComponentSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

REGISTER_COMPONENT_CLASS(CInstVlcAudioStreamIn, CreateComponentOf<CInstVlcAudioStreamIn>);

namespace {

// Byte offset of the right channel in m_blockBuffer, behind kBlockFrames left samples of four
// bytes each.
constexpr int kRightChannelBytes = 4 * CInstVlcAudioStreamIn::kBlockFrames;
constexpr int kPlaying = 3, kPaused = 4; // libvlc_state_t

// Half a ring from the other side when the two positions came closer than
// a quarter ring or went farther than three quarters.
bool TooCloseOrFar(int a, int b, int length)
{
    // The upper bound is needed because the positions wrap. In a ring of 44100, positions 100 and
    // 44000 differ by 43900 but lie only 200 frames apart; anything below 11025 or above 33075
    // counts as too close.
    const int distance = std::abs(a - b);
    return distance < length / 4 || distance > 3 * length / 4;
}

} // namespace

CInstVlcAudioStreamIn::CInstVlcAudioStreamIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y), IBufferedInput(engine)
{
    // Per sample: left and right at the counter into all four lanes of
    // out0 and out1; the counter wraps at the block buffer's length.
    TakeCodeTemplate(*this, "CInstVlcAudioStreamIn", [] {
        // Each channel is loaded once, stored three times with fst and popped by the last fstp,
        // which leaves the FPU stack balanced.
        CString text = "__const p_buffer;__const p_counter;mov eax,[p_counter];push ecx;fld [p_buffer+eax*4]; fst "
                       "out0[0]; fst out0[1]; fst out0[2]; fstp out0[3];";
        text.AppendFormat("fld [p_buffer+%d+eax*4];", kRightChannelBytes);
        text += "fst out1[0]; fst out1[1]; fst out1[2]; fstp out1[3];pop ecx;inc eax;";
        // The mask wraps the counter only if kBlockFrames is a power of two.
        text.AppendFormat("and eax,%d;", kBlockFrames - 1);
        text += "mov [p_counter],eax;";
        return text;
    });
    // The code gets the addresses of this object's own buffer and counter, so both must stay in
    // place while it runs.
    if (m_code) {
        m_code->BindSymbol("p_buffer", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_blockBuffer)), 0);
        m_code->BindSymbol("p_counter", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&m_blockCounter)), 0);
    }
    Register();
    QueueForInit();
}

CInstVlcAudioStreamIn::~CInstVlcAudioStreamIn()
{
    // Comes first because the callbacks use the ring and the scratch buffer through the raw
    // pointer.
    Stop();
    Unregister();
    CSingleLock lock(&m_ringLock, TRUE);
    m_ring.clear();
}

void CInstVlcAudioStreamIn::OnRemoved()
{
    Stop();
    Unregister();
    CInstStreamBase::OnRemoved();
}

void CInstVlcAudioStreamIn::OnInserted()
{
    CInstStreamBase::OnInserted();
    // Makes up for the Unregister in OnRemoved. Playback does not resume by itself; it takes a new
    // trigger on input 1.
    Register();
}

void CInstVlcAudioStreamIn::Initialise()
{
    Fire(*this, 2, NewTriggerId());
    Fire(*this, 3, NewTriggerId());
}

int CInstVlcAudioStreamIn::R2L_GetInt(int /*id*/, short index)
{
    return index == 2 ? m_state : 0;
}

float CInstVlcAudioStreamIn::R2L_GetFloat(int /*id*/, short index)
{
    return index == 3 ? m_position : 0.0f;
}

int CInstVlcAudioStreamIn::SampleRate()
{
    // The ring's length and libvlc's transcoding both use this rate, so frames arrive at the speed
    // the synth consumes them.
    CSynth* synth = SynthOf(GetEngine());
    const float rate = synth ? synth->GetSampleRate() : 0.0f;
    return rate > 0.0f ? static_cast<int>(rate) : 44100;
}

bool CInstVlcAudioStreamIn::CheckLibrary()
{
    // GetVlc can still give null after the group check has passed, which is reported separately.
    // The trigger handler calls this first, so the code behind it uses the function table without
    // testing it.
    if (!CheckOptionalDlls(OptionalDllGroup::VlcAudio, true, true))
        return false;
    if (GetVlc())
        return true;
    ReportOptionalDllGroupMissing(OptionalDllGroup::VlcAudio);
    return false;
}

void CInstVlcAudioStreamIn::L2R_TriggerId(int /*id*/, short index)
{
    if (index < 1 || index > 3 || !CheckLibrary())
        return;
    switch (index) {
    case 1:
        Open();
        UpdateState();
        break;
    case 2:
        // libvlc's pause call toggles, so the same input pauses and resumes: state 1 becomes 2 and
        // 2 becomes 1. In state 0 the trigger does nothing.
        if (m_state > 0) {
            if (m_open)
                GetVlc()->pause(m_player);
            SetState(m_state == 2 ? 1 : 2);
            UpdateState();
        }
        break;
    case 3:
        // No sync event follows a stop: the position goes to 0 here.
        Stop();
        UpdateState();
        UpdatePosition();
        break;
    default: break;
    }
}

// ---- Playing ---------------------------------------------------------------------------------

void CInstVlcAudioStreamIn::Open()
{
    Stop();
    float seconds = 1.0f;
    if (HasLinks(*this, 4)) {
        seconds = PullFloat(*this, 4, NewTriggerId());
        // Written as a negation so that NaN also ends up at 0.25. At 44100 Hz a pulled 0.5 asks
        // for 22050 frames, and kMinimumRingFrames is the lower limit.
        if (!(seconds > 0.25f))
            seconds = 0.25f;
    }
    const int length = std::max(static_cast<int>(static_cast<float>(SampleRate()) * seconds), kMinimumRingFrames);
    if (length != m_ringLength) {
        // All left samples come first, then all right ones. The positions start half a ring apart,
        // the middle of what TooCloseOrFar accepts. With an unchanged length the ring and both
        // positions are kept.
        CSingleLock lock(&m_ringLock, TRUE);
        m_ringLength = length;
        m_ring.assign(2 * static_cast<std::size_t>(length), 0.0f);
        m_readPos = 0;
        m_writePos = length / 2;
    }
    CreateVlcInstance();
    CString location = PullString(*this, 0, NewTriggerId());
    location.Trim();
    Play(location);
}

void CInstVlcAudioStreamIn::CreateVlcInstance()
{
    char transcode[96];
    std::snprintf(transcode, sizeof transcode, "#transcode{vcodec=none,acodec=s16l,samplerate=%d}:smem", SampleRate());
    // libvlc 3 finds its plug-ins itself; it has no plug-in path option.
    const char* arguments[] = {"-I", "<dummy>", "--ignore-config", "--sout", transcode};
    m_vlc = GetVlc()->create(static_cast<int>(std::size(arguments)), arguments);
}

void CInstVlcAudioStreamIn::Play(const CString& location)
{
    const VlcLibrary* vlc = GetVlc();
    if (!m_vlc)
        return;
    // libvlc takes a location as a URL; a plain file path has no scheme.
    const bool isUrl = location.Find("://") > 0;
    // A marker found at 4, as after "http", makes the text a location; -1, as for a drive path, or
    // 0, with no scheme before it, makes it a file path.
    libvlc_media_t* media =
        isUrl ? vlc->mediaNewLocation(m_vlc, location.GetString()) : vlc->mediaNewPath(m_vlc, location.GetString());
    if (!media)
        return;
    // libvlc 3 reads the memory output's callbacks only from its own
    // options in the chain, and a media player only takes the chain from
    // the media's options.
    char chain[320];
    // Options are text, so the callbacks' addresses and this pointer travel as decimal numbers;
    // the pointer comes back as the first argument of both callbacks. WriteFrames relies on the
    // s16l format when it reads 16-bit samples. The time-sync option paces delivery by the clock,
    // as a decoder running ahead would overrun the ring.
    std::snprintf(chain, sizeof chain,
                  ":sout=#transcode{vcodec=none,acodec=s16l,samplerate=%d}:smem{audio-prerender-callback=%lld,"
                  "audio-postrender-callback=%lld,audio-data=%lld,time-sync=1}",
                  SampleRate(), static_cast<long long>(reinterpret_cast<std::intptr_t>(&Prerender)),
                  static_cast<long long>(reinterpret_cast<std::intptr_t>(&Postrender)),
                  static_cast<long long>(reinterpret_cast<std::intptr_t>(this)));
    vlc->mediaAddOption(media, ":no-video-title-show");
    vlc->mediaAddOption(media, chain);
    m_player = vlc->playerNewFromMedia(media);
    // The player holds its own reference to the medium, so this one can go whether or not a player
    // was made.
    vlc->mediaRelease(media);
    if (m_player)
        vlc->play(m_player);
    m_firstBuffer = true;
    // Set even without a player, so that the next Stop still releases the instance.
    m_open = true;
}

void CInstVlcAudioStreamIn::Stop()
{
    if (!m_open)
        return;
    const VlcLibrary* vlc = GetVlc();
    // The player goes before the instance it was created from.
    if (m_player) {
        vlc->stop(m_player);
        vlc->playerRelease(m_player);
    }
    if (m_vlc)
        vlc->release(m_vlc);
    m_player = nullptr;
    m_vlc = nullptr;
    m_open = false;
    // Locked only after the player has stopped: Postrender takes the same lock, and a stop waiting
    // for that callback with the lock held would never return. Zeroing keeps the reader from
    // repeating old sound.
    CSingleLock lock(&m_ringLock, TRUE);
    std::fill(m_ring.begin(), m_ring.end(), 0.0f);
}

void CInstVlcAudioStreamIn::SetState(int state)
{
    // Sync events arrive with each decoded buffer, so output 2 fires here only on a real change.
    if (state == m_state)
        return;
    m_state = state;
    Fire(*this, 2, NewTriggerId());
}

void CInstVlcAudioStreamIn::UpdateState()
{
    int state = 0;
    if (m_player) {
        const int vlcState = GetVlc()->getState(m_player);
        // Every libvlc state other than playing and paused, such as opening or an error, counts as
        // 0.
        state = vlcState == kPlaying ? 1 : vlcState == kPaused ? 2 : 0;
    }
    // An ended medium: no trigger. Without a player (stopped) the position
    // stays at the 0 the stop gave it, also for sync events still queued.
    if (state == 0 && m_player)
        m_position = 100.0f;
    SetState(state);
}

void CInstVlcAudioStreamIn::UpdatePosition()
{
    float x = 0.0f;
    // Relies on m_state, so UpdateState has to run first. libvlc gives a fraction, which becomes
    // percent: 0.25 turns into 25. In state 0 an open medium stands at 100 and a stopped one at 0.
    if (m_state > 0)
        x = m_player ? 100.0f * GetVlc()->getPosition(m_player) : 0.0f;
    else
        x = m_open ? 100.0f : 0.0f;
    if (x == m_position)
        return;
    m_position = x;
    Fire(*this, 3, NewTriggerId());
}

void CInstVlcAudioStreamIn::HandleSyncEvent(SyncEvent* /*event*/)
{
    // The first buffer after an open fires output 2 once even if the state has not changed. The
    // exchange reads and clears the flag in one step, as libvlc's thread may set it meanwhile.
    if (m_fireState.exchange(false))
        Fire(*this, 2, NewTriggerId());
    UpdateState();
    UpdatePosition();
}

// ---- The ring --------------------------------------------------------------------------------

void CInstVlcAudioStreamIn::OnBlockStart(int count)
{
    // The code template starts each block at index 0, where the copy below puts the first frame.
    m_blockCounter = 0;
    CSingleLock lock(&m_ringLock, TRUE);
    const int length = m_ringLength;
    if (m_ring.empty() || length < 1)
        return;
    int read = m_readPos;
    // With length 44100, read 1000 and write 2000, the reader jumps to 24050. WriteFrames makes
    // the same correction for the writer; whichever side notices first moves, and the other then
    // finds half a ring between them.
    if (TooCloseOrFar(read, m_writePos, length))
        read = (m_writePos + length / 2) % length;
    const int frames = std::min(count, kBlockFrames);
    float* left = m_ring.data();
    float* right = left + length;
    for (int i = 0; i < frames; ++i) {
        const int at = (read + i) % length;
        m_blockBuffer[i] = left[at];
        m_blockBuffer[kBlockFrames + i] = right[at];
        // A reader that overtakes the writer reads silence.
        left[at] = 0.0f;
        right[at] = 0.0f;
    }
    m_readPos = (read + frames) % length;
}

void CInstVlcAudioStreamIn::Prerender(void* component, std::uint8_t** buffer, std::size_t size)
{
    auto* self = static_cast<CInstVlcAudioStreamIn*>(component);
    // The component owns this block, which must stay valid until Postrender has read the samples
    // libvlc puts there.
    if (self->m_scratch.size() != size)
        self->m_scratch.assign(size, 0);
    *buffer = self->m_scratch.data();
}

void CInstVlcAudioStreamIn::Postrender(void* component, std::uint8_t* pcm, unsigned channels, unsigned /*rate*/,
                                       unsigned samples, unsigned /*bits*/, std::size_t /*size*/, std::int64_t /*pts*/)
{
    auto* self = static_cast<CInstVlcAudioStreamIn*>(component);
    self->WriteFrames(reinterpret_cast<const std::int16_t*>(pcm), channels, samples);
    // The flag is set before the event is posted, so that the handler of this event finds it.
    // Firing is left to the handler because this runs on a libvlc thread.
    if (self->m_firstBuffer.exchange(false))
        self->m_fireState = true;
    self->PostSyncEvent(std::make_unique<SyncEventBool>(true, 0));
}

void CInstVlcAudioStreamIn::WriteFrames(const std::int16_t* pcm, unsigned channels, unsigned samples)
{
    CSingleLock lock(&m_ringLock, TRUE);
    const int length = m_ringLength;
    if (m_ring.empty() || length < 1)
        return;
    int write = m_writePos;
    if (TooCloseOrFar(m_readPos, write, length))
        write = (m_readPos + length / 2) % length;
    float* left = m_ring.data();
    float* right = left + length;
    // One and two channels as they come; of more channels the first two.
    const unsigned stride = std::max(channels, 1u);
    // With six channels, frame 2 starts at pcm[12], and 12 and 13 are taken; a mono sample goes to
    // both sides. If a buffer holds more frames than the ring, later ones overwrite earlier ones.
    for (unsigned i = 0; i < samples; ++i) {
        const int at = static_cast<int>((static_cast<unsigned>(write) + i) % static_cast<unsigned>(length));
        const std::int16_t l = pcm[stride * i];
        const std::int16_t r = channels >= 2 ? pcm[stride * i + 1] : l;
        // Full scale 32767 becomes 1.0, so the lowest value, -32768, lands slightly below -1.
        left[at] = static_cast<float>(l) / 32767.0f;
        right[at] = static_cast<float>(r) / 32767.0f;
    }
    m_writePos = static_cast<int>((static_cast<unsigned>(write) + samples) % static_cast<unsigned>(length));
}
