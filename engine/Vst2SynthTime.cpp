// The plug-in's reading of the host's time: before every block and every
// event delivery it asks the host for its time information, hands the
// transport to the process-wide playback values and the engine, and tells
// the playback listeners what changed.

#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "engine/Vst2Synth.h"
#include "sound/EngineMutex.h"
#include "sound/PlaybackValues.h"

#include <cmath>
#include <cstdint>

namespace {

// The host's sample position as the engine's 32-bit frame position: the
// whole samples, wrapping past 2^31 as a 32-bit integer does (a double
// beyond the int range would otherwise convert to nothing defined).
int FramePositionOf(double samplePosition)
{
    if (!std::isfinite(samplePosition) || std::fabs(samplePosition) >= 9.0e18)
        return 0;
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(samplePosition)));
}

} // namespace

void CVst2Synth::UpdateTimeInfo()
{
    // EngineMutex for the whole update, not only the host's answer: suspend
    // and resume change the pending all-sound-off and the last sample rate
    // from the host's GUI side while a block may be starting here.
    CEngineLock lock;
    const VstTimeInfo* record = getTimeInfo(kTimeInfoFilter);
    if (record == nullptr)
        return;
    const VstTimeInfo info = *record;

    bool playing = m_lastPlaying;
    if (info.flags & kVstTransportChanged)
        playing = (info.flags & kVstTransportPlaying) != 0;
    const bool offline = getCurrentProcessLevel() == kVstProcessLevelOffline;
    double tempo = m_lastTempo;
    if (info.flags & kVstTempoValid) {
        tempo = info.tempo;
        SetTransportTempo(tempo);
    }

    if (m_engine) {
        m_hostSamplePosition = FramePositionOf(info.samplePos);
        m_engine->m_hostSamplePosition = m_hostSamplePosition;
        if (info.sampleRate != m_lastSampleRate)
            m_engine->SetSampleRate(static_cast<float>(info.sampleRate), false);
        if (playing != m_lastPlaying) {
            m_engine->GetRunState().SetPlaying(playing);
            SetTransportPlaying(playing);
        } else if (!playing && m_allSoundOffPending) {
            ReceiveMidi(CMidiMessage(0xB0, 1, 120, 0));
        }
        m_allSoundOffPending = false;
        if (tempo != m_lastTempo || info.sampleRate != m_lastSampleRate) {
            m_tempoFactor = info.sampleRate > 0.0 ? tempo / (info.sampleRate * 60.0) : 0.0;
            m_engine->SetTempoFactor(m_tempoFactor);
        }
    }

    SetTransportOffline(offline);
    if (info.flags & kVstPpqPosValid)
        SetTransportPpqPosition(info.ppqPos);
    if (info.flags & kVstBarsValid)
        SetTransportBarStart(info.barStartPos);
    if (info.flags & kVstTimeSigValid) {
        SetTransportTimeSigDenominator(static_cast<double>(info.timeSigDenominator));
        SetTransportTimeSigNumerator(static_cast<double>(info.timeSigNumerator));
    }

    m_lastSampleRate = info.sampleRate;
    m_lastTempo = tempo;
    m_lastPlaying = playing;
    NotifyPlaybackListeners();
}
