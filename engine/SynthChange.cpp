// The engine's edit brackets and compiling: every change of what the audio
// side reads runs between BeginChange and EndChange, which keep the audio
// silent and compile once at the end.

#include "engine/Synth.h"

#include "sound/devices/AsioHost.h"
#include "sound/devices/DirectSoundHost.h"
#include "sound/EngineMutex.h"
#include "engine/SynthRunState.h"
#include "model/InstCustom.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/InstVoicesToPoly.h"
#include "model/MonoSoundProcess.h"
#include "platform/MessageBox.h"

#include <vector>

namespace {

// A link the sound code could not make is shown once the engine's locks are
// released, so that the audio paths never wait for the message.
void ReportLinkErrors(IAudioOutputProcessing* output, const std::vector<CInstVoicesToPoly*>& voices)
{
    std::vector<CString> texts;
    for (CInstVoicesToPoly* source : voices)
        texts.push_back(source->TakeLinkError());
    if (output)
        texts.push_back(output->TakeLinkError());
    for (const CString& text : texts)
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
        DirectSoundSuspend();
        AsioSuspend();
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
            ReportLinkErrors(GetActiveOutput(), GetListeners<CInstVoicesToPoly>().Items());
        }
        WithPluginInterface([](IVstPlugin& plugin) { plugin.UpdateDisplay(); });
    }
    // Whatever stopAudio is: a count of 0 stays 0, and one raised by an
    // enclosing bracket is lowered while the busy count keeps audio silent.
    CSingleLock lock(&m_mutex, TRUE);
    WithPluginInterface([](IVstPlugin& plugin) { plugin.UnmuteOutput(); });
    DirectSoundResume();
    AsioResume();
}

void CSynth::LowerBusyCount()
{
    LowerCount(m_busyCount);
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
    ReportLinkErrors(output, GetListeners<CInstVoicesToPoly>().Items());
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
    ++m_redrawSuspendCount;
    RefreshPresetManagers();
    LowerCount(m_redrawSuspendCount);
}

void CSynth::RefreshWirelessLinks()
{
    if (m_rootModule)
        m_rootModule->RefreshWirelessOuts();
}

// The walks over the voices-to-poly components, in registration order. A
// copy is walked: the calls reach components that may leave the registry
// meanwhile (through their own removal under the same lock, never by these
// calls).

void CSynth::ClearPolyCode()
{
    CEngineLock lock;
    Listeners<CInstVoicesToPoly>().Notify([](CInstVoicesToPoly* source) { source->ClearProcesses(); });
}

void CSynth::PrepareVoices(int generation)
{
    CEngineLock lock;
    Listeners<CInstVoicesToPoly>().Notify(
        [generation](CInstVoicesToPoly* source) { source->CompileSoundProcess(generation); });
}

void CSynth::RestartVoices(int generation)
{
    CEngineLock lock;
    Listeners<CInstVoicesToPoly>().Notify(
        [generation](CInstVoicesToPoly* source) { source->RelinkSoundProcess(generation); });
}

void CSynth::AdvanceVoices()
{
    // The audio thread after every block: no copy, nothing allocated; the
    // registry changes only under the lock held here.
    CEngineLock lock;
    Listeners<CInstVoicesToPoly>().NotifyLocked([](CInstVoicesToPoly* source) { source->RemoveIdleProcesses(); });
}

void CSynth::MakeVoiceRoom()
{
    CEngineLock lock;
    Listeners<CInstVoicesToPoly>().NotifyLocked([](CInstVoicesToPoly* source) { source->MakeVoiceRoom(); });
}

void CSynth::ForgetVstOutput(IAudioOutputProcessing* output)
{
    if (m_vstPorts.audioOutput == output)
        m_vstPorts.audioOutput = nullptr;
}
