// The engine's edit brackets and compiling: every change of what the audio
// side reads runs between BeginChange and EndChange, which keep the audio
// silent and compile once at the end.

#include "engine/Synth.h"

#include "engine/EngineMutex.h"
#include "engine/SynthRunState.h"
#include "model/InstCustom.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/MonoSoundProcess.h"
#include "platform/MessageBox.h"

namespace {

// A link the sound code could not make is shown once the engine's locks are
// released, so that the audio paths never wait for the message.
void ReportLinkError(IAudioOutputProcessing* output)
{
    if (output == nullptr)
        return;
    const CString text = output->TakeLinkError();
    if (!text.IsEmpty())
        AfxMessageBox(text);
}

// Unbalanced ends leave a count at 0 rather than below it, so that the next
// bracket still silences and suspends.
void LowerCount(std::atomic<int>& count)
{
    int value = count.load();
    while (value > 0 && !count.compare_exchange_weak(value, value - 1)) {
    }
}

} // namespace

void CSynth::BeginChange(bool rebuildAtEnd, bool stopAudio, bool clearPolyCode)
{
    if (stopAudio) {
        CSingleLock lock(&m_mutex, TRUE);
        WithPluginInterface([](IVstPlugin& plugin) { plugin.MuteOutput(); });
    }
    if (stopAudio)
        ++m_busyCount;
    {
        CEngineLock lock;
        ++m_redrawSuspendCount;
        SuspendRebuilds();
        if (clearPolyCode)
            ClearPolyCode();
    }
    if (!rebuildAtEnd)
        ++m_bracketsWithoutRebuild;
}

void CSynth::EndChange(bool rebuildAtEnd, bool stopAudio, bool /*redraw*/, bool notifyPreCompile)
{
    {
        CEngineLock lock;
        LowerCount(m_redrawSuspendCount);
        ResumeRebuilds();
        if (stopAudio)
            LowerCount(m_busyCount);
    }
    if (!rebuildAtEnd) {
        LowerCount(m_bracketsWithoutRebuild);
    } else {
        if (notifyPreCompile) {
            NotifyPreCompileListeners();
            Rebuild();
        } else {
            const int generation = NewRunTimeId();
            {
                CEngineLock lock;
                RestartVoices(generation);
                PrepareOutput(generation);
            }
            ReportLinkError(GetActiveOutput());
        }
        WithPluginInterface([](IVstPlugin& plugin) { plugin.UpdateDisplay(); });
    }
    // Whatever stopAudio is: a count of 0 stays 0, and one raised by an
    // enclosing bracket is lowered while the busy count keeps audio silent.
    CSingleLock lock(&m_mutex, TRUE);
    WithPluginInterface([](IVstPlugin& plugin) { plugin.UnmuteOutput(); });
}

void CSynth::ResumeRebuilds()
{
    LowerCount(m_rebuildSuspendCount);
}

void CSynth::Rebuild()
{
    IAudioOutputProcessing* output = GetActiveOutput();
    if (IsRebuildSuspended() || !output)
        return;
    {
        CEngineLock lock;
        if (CMonoSoundProcess* process = output->GetSoundProcess())
            process->DetachAll();
        ClearPolyCode();
        PrepareVoices(GetRunTimeIdCounter());
        output->Compile();
    }
    NewRunTimeId();
    m_compiled = true;
    ReportLinkError(output);
}

void CSynth::RebuildAfterBusChange()
{
    NotifyPreCompileListeners();
    Rebuild();
}

void CSynth::PrepareOutput(int generation)
{
    if (!m_compiled)
        return;
    IAudioOutputProcessing* output = GetActiveOutput();
    if (CInst* component = output ? output->GetComponent() : nullptr)
        component->L2R_ReLink(generation, 0);
}

bool CSynth::AllSoundOff()
{
    if (m_runState->IsAllSoundOffLatched())
        return false;
    {
        CEngineLock lock;
        m_runState->ResetPlayingComponents();
        ClearPolyCode();
        if (IAudioOutputProcessing* output = GetActiveOutput()) {
            output->BindProcess(NewRunTimeId());
            output->RunInitCode();
        }
    }
    m_runState->SetAllSoundOffLatch(true);
    return true;
}

void CSynth::ClearRunStateFlag()
{
    m_runState->SetAllSoundOffLatch(false);
}

void CSynth::RefreshAll(bool rebuild, bool refreshWireless, bool refreshComponents)
{
    if (IsRebuildSuspended())
        return;
    CEngineLock lock;
    if (refreshWireless)
        RefreshWirelessLinks();
    if (rebuild) {
        NotifyPreCompileListeners();
        Rebuild();
    }
    if (!refreshComponents)
        return;
    if (CInstCustom* module = m_viewedModule) {
        const CModuleContents& contents = module->GetContents();
        for (int i = 0; i < contents.GetComponentCount(); ++i)
            if (CInst* component = contents.GetComponent(i); component && !component->IsModule())
                component->Refresh();
    }
}

void CSynth::RefreshWirelessLinks()
{
    if (m_rootModule)
        m_rootModule->RefreshWirelessOuts();
}

void CSynth::ClearPolyCode() {}
void CSynth::PrepareVoices(int /*generation*/) {}
void CSynth::RestartVoices(int /*generation*/) {}
void CSynth::AdvanceVoices() {}

void CSynth::ForgetVstOutput(IAudioOutputProcessing* output)
{
    if (m_vstPorts.audioOutput == output)
        m_vstPorts.audioOutput = nullptr;
}
