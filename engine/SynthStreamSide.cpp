#include "engine/SynthStreamSide.h"

#include "engine/CodeSizeLimit.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/RunMode.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/EngineMutex.h"
#include "sound/InstVoicesToPoly.h"

namespace {
constexpr DWORD kDefaultCodeSizeLimit = 500000;
}

int CSynthStreamSide::GetCompileGeneration()
{
    return m_synth.GetRunTimeIdCounter();
}

CMonoSoundProcess* CSynthStreamSide::GetActiveSoundProcess()
{
    IAudioOutputProcessing* output = m_synth.GetActiveOutput();
    return output ? output->GetSoundProcess() : nullptr;
}

float CSynthStreamSide::GetSampleRate()
{
    return m_synth.GetSampleRate();
}

bool CSynthStreamSide::IsCompilingPolyProcess()
{
    return m_synth.IsCompilingPolyProcess();
}

void CSynthStreamSide::SetCompilingPolyProcess(bool compiling)
{
    m_synth.SetCompilingPolyProcess(compiling);
}

bool CSynthStreamSide::IsAudioRunning()
{
    // The plug-in and exported programs always run audio; the editor
    // application does so only through an audio driver.
    return IsPluginOrExportRunMode() || AudioDriverState.load() != adsNone;
}

int CSynthStreamSide::GetActiveOutputSampleIndex()
{
    IAudioOutputProcessing* output = m_synth.GetActiveOutput();
    return output ? output->GetSampleIndex() : 0;
}

void CSynthStreamSide::RelinkMainRoutine(int generation)
{
    m_synth.PrepareOutput(generation);
}

void CSynthStreamSide::InvalidateMainRoutine()
{
    m_synth.InvalidateSoundCode();
}

void CSynthStreamSide::RegisterVoicesToPoly(CInstVoicesToPoly* voices)
{
    m_synth.AddListener(voices);
}

void CSynthStreamSide::UnregisterVoicesToPoly(CInstVoicesToPoly* voices)
{
    m_synth.RemoveListener(voices);
}

void CSynthStreamSide::UpdateVoiceConstants()
{
    // The audio path: the caller holds the lock under which the list changes.
    m_synth.GetListeners<CInstVoicesToPoly>().NotifyLocked(
        [](CInstVoicesToPoly* voices) { voices->UpdateConstants(); });
}

DWORD CSynthStreamSide::GetCodeSizeLimit()
{
    // A limit of 0 or below would silence every routine: such a setting
    // falls back to the default.
    const int limit = ::GetCodeSizeLimit();
    return limit > 0 ? static_cast<DWORD>(limit) : kDefaultCodeSizeLimit;
}

bool CSynthStreamSide::IsHostPlaying()
{
    return m_synth.GetRunState().IsPlaying();
}

int CSynthStreamSide::GetFramePosition()
{
    return m_synth.m_hostSamplePosition.load();
}

void CSynthStreamSide::SetFramePosition(int position)
{
    m_synth.m_hostSamplePosition = position;
}

double CSynthStreamSide::GetQuarterNotesPerSample()
{
    return m_synth.GetTempoFactor();
}

bool CSynthStreamSide::IsChangeInProgress()
{
    return m_synth.IsRebuildSuspended();
}

std::vector<IStreamEndPoint*> CSynthStreamSide::GetStreamEndPoints()
{
    return m_synth.GetListeners<IStreamEndPoint>().Items();
}

void CSynthStreamSide::RegisterStreamEndPoint(IStreamEndPoint* endPoint)
{
    m_synth.AddListener(endPoint);
}

void CSynthStreamSide::UnregisterStreamEndPoint(IStreamEndPoint* endPoint)
{
    m_synth.RemoveListener(endPoint);
}

void CSynthStreamSide::OnMainSoundProcessChanged(CMonoSoundProcess* /*process*/)
{
    m_synth.NotifyMainSoundProcessListeners();
}

void CSynthStreamSide::SetVstInput(CInstStreamVstInput* input)
{
    m_synth.SetVstInput(input);
}

void CSynthStreamSide::ForgetVstInput(CInstStreamVstInput* input)
{
    m_synth.ForgetVstInput(input);
}

void CSynthStreamSide::SetVstOutput(CInstStreamVstOutput* output)
{
    m_synth.SetVstOutput(output);
}

void CSynthStreamSide::ForgetVstOutput(CInstStreamVstOutput* output)
{
    m_synth.ForgetVstOutput(output);
}

void CSynthStreamSide::CopyValueIntoVoices(CInst* voicesToPoly, int offset, float value)
{
    // Under the lock under which voice blocks are made and freed (and the
    // component leaves the registry), so no block is written after it is gone.
    CEngineLock lock;
    for (CInstVoicesToPoly* voices : m_synth.GetListeners<CInstVoicesToPoly>().Items())
        if (static_cast<CInst*>(voices) == voicesToPoly) {
            voices->SetDataValue(offset, value);
            return;
        }
}
