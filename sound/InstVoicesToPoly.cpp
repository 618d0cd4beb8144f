/*
 * Turns voice messages into lanes of poly sound processes and links the code those processes run.
 * A compile collects the active end points, attaches them, lays out their data, links the routines
 * and then rebuilds the process list from the gathered init data; a relink keeps the layout. Three
 * routines result: one per sample, one for values that are constant between samples, and one for
 * new voices. Whatever changes voice data clears m_constantsCurrent, so that UpdateConstants runs
 * the constant routine again. The process list, the end points and the routines are changed under
 * the engine lock.
 */
#include "sound/InstVoicesToPoly.h"

#include "asm/ConstantCodeScope.h"
#include "asm/DataBlockLayout.h"
#include "asm/Disassembler.h"
#include "asm/StreamCodeTemplates.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "platform/DebugOutput.h"
#include "platform/TextException.h"
#include "sound/EngineMutex.h"
#include "sound/GeneratedCode.h"
#include "sound/PolyStreamEndPoint.h"
#include "sound/StreamEngine.h"
#include "sound/Voices.h"

#include <algorithm>
#include <cmath>
#include <vector>

const char* const CInstVoicesToPoly::kVoiceRoutineTooLarge =
    "The voice code is larger than the code size limit; the voices stay silent.";
const char* const CInstVoicesToPoly::kInitRoutineTooLarge =
    "The voice initialisation code is larger than the code size limit; new voices are not initialised.";

namespace {

// The voice parameter each output carries, by output index.
constexpr int kOutputOffsets[] = {
    DataBlock::VoiceFrequency, // 0 frequency / (sample rate / 2)
    DataBlock::VoiceNote,      // 1 note number
    DataBlock::VoiceVelocity,  // 2 velocity / 127
    DataBlock::ChannelGate,    // 3 gate mask
    DataBlock::ChannelTrigger, // 4 trigger count
    DataBlock::VoiceTag,       // 5 tag
    DataBlock::VoiceChannel,   // 6 lane + 4 x process index
    DataBlock::ChannelGlobalId // 7 global id
};

constexpr int kListingLines = 400;
// Takes one dword off the stack, so it has to stay paired with what the opening snippets of the
// voice routine leave there.
constexpr const char* kVoiceEpilogue = "pop ecx;";

IStreamCodeTemplates* Templates()
{
    return GetStreamCodeTemplates();
}

// Without templates, or without that snippet, nothing is appended and position stays as it is.
void AppendSnippet(int n, BYTE* code, int& position)
{
    if (const CAsmCode* snippet = Templates() ? Templates()->GetBuiltinSnippet(n) : nullptr)
        AppendStageCode(*snippet, 1, code, position);
}

// A text compiled through the template cache, the text as its key.
void AppendText(const char* text, BYTE* code, int& position)
{
    IStreamCodeTemplates* templates = Templates();
    if (!templates)
        return;
    const CAsmCode* cached = templates->FindCodeTemplate(text);
    if (!cached)
        cached = templates->CompileCodeTemplate(text, text);
    if (cached)
        AppendStageCode(*cached, 1, code, position);
}

} // namespace

CInstVoicesToPoly::CInstVoicesToPoly(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), m_processes(GetEngine())
{
    SetRegistered(true);
    RegisterWithParent();
}

// Runs the removal even if OnRemoved has run before, so each step there must bear repeating: the
// second time the end-point set is empty and no mixer is called.
CInstVoicesToPoly::~CInstVoicesToPoly()
{
    CInstVoicesToPoly::OnRemoved();
    UnregisterFromParent();
}

void CInstVoicesToPoly::SetRegistered(bool registered)
{
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    if (!engine)
        return;
    if (registered)
        engine->RegisterVoicesToPoly(this);
    else
        engine->UnregisterVoicesToPoly(this);
}

// The constructor has registered already; this restores the registration after an OnRemoved.
void CInstVoicesToPoly::OnInserted()
{
    CInst::OnInserted();
    SetRegistered(true);
}

void CInstVoicesToPoly::OnRemoved()
{
    {
        CEngineLock lock;
        // The mixers' linked code reads the block table and calls the voice
        // routine by address until the main routine is linked again.
        if (IStreamEngine* engine = GetStreamEngine(GetEngine()); engine && !m_endPoints.empty())
            engine->InvalidateMainRoutine();
        m_processes.Clear();
        SetRegistered(false);
        DetachEndPoints();
    }
    CInst::OnRemoved();
}

// The set is emptied before the calls, so nothing they lead to can change the set being walked.
// While the engine closes, the pointers are dropped without a call: mixers that go then do not
// take themselves out of the set, so some may be dangling.
void CInstVoicesToPoly::DetachEndPoints()
{
    PolyStreamEndPointSet endPoints;
    endPoints.swap(m_endPoints);
    if (IsEngineClosing())
        return;
    for (IPolyStreamEndPoint* endPoint : endPoints)
        endPoint->DetachVoices(this);
}

void CInstVoicesToPoly::ForgetEndPoint(IPolyStreamEndPoint* endPoint)
{
    CEngineLock lock;
    m_endPoints.erase(endPoint);
}

int CInstVoicesToPoly::R2L_GetOffset(int /*id*/, short index)
{
    // An index without a table entry gives offset 0.
    if (index < 0 || index >= static_cast<int>(std::size(kOutputOffsets)))
        return 0;
    return kOutputOffsets[index];
}

// This is the process list's text; the listing of the routines comes from GetDumpText, which the
// mixers show.
CString CInstVoicesToPoly::R2L_GetString(int /*id*/, short /*index*/)
{
    CEngineLock lock;
    return m_processes.GetDumpText();
}

// ---- Voice protocol ----------------------------------------------------------------------

int CInstVoicesToPoly::VelocityByte(float velocity)
{
    // Converting a float that does not fit an int is undefined, so NaN and infinities become 0 and
    // the rest is clamped first. The fraction is cut off: 100.7 becomes 100 before ToByte.
    if (!std::isfinite(velocity))
        return 0;
    return ToByte(static_cast<int>(std::clamp(velocity, -65536.0f, 65536.0f)));
}

void CInstVoicesToPoly::L2R_VoiceNew(int /*id*/, int voice, int note, float velocity, int tag, IVoices* owner,
                                     short /*index*/)
{
    const DWORD voiceId = static_cast<DWORD>(voice);
    // A voice that gets no channel is over at once: told so, its source
    // does not keep counting it as sounding.
    auto drop = [&] {
        if (owner && voiceId != 0)
            owner->VoiceFinished(voiceId);
    };
    if (!GetEngine()) {
        drop();
        return;
    }
    CEngineLock lock;
    // With no end point to hear it, a voice would only take up a channel, so it ends here.
    if (m_endPoints.empty()) {
        drop();
        return;
    }
    // Null when no init code is linked; the voice is started all the same.
    const BYTE* init = m_initRoutine.IsRunnable() ? m_initRoutine.GetCode() : nullptr;
    if (!m_processes.StartVoice(voiceId, ToByte(note), VelocityByte(velocity), tag, owner, init,
                                m_initRoutine.GetCapacity(), NewTriggerId()))
        drop();
    else
        m_constantsCurrent = false;
}

// Attack, update and release find the channel by voice id and ignore an id that has none, such as
// a voice that has already finished. A change to a lane makes the constant values stale.
void CInstVoicesToPoly::L2R_VoiceAttack(int /*id*/, int voice, int note, float velocity, int tag, short /*index*/)
{
    if (!GetEngine())
        return;
    CEngineLock lock;
    if (auto [process, channel] = m_processes.FindVoice(static_cast<DWORD>(voice)); process) {
        process->AttackVoice(channel, ToByte(note), VelocityByte(velocity), tag);
        m_constantsCurrent = false;
    }
}

void CInstVoicesToPoly::L2R_VoiceUpdate(int /*id*/, int voice, int note, float velocity, int tag, short /*index*/)
{
    if (!GetEngine())
        return;
    CEngineLock lock;
    if (auto [process, channel] = m_processes.FindVoice(static_cast<DWORD>(voice)); process) {
        process->UpdateVoice(channel, ToByte(note), VelocityByte(velocity), tag);
        m_constantsCurrent = false;
    }
}

void CInstVoicesToPoly::L2R_VoiceRelease(int /*id*/, int voice, int /*note*/, float /*velocity*/, int /*tag*/,
                                         short /*index*/)
{
    if (!GetEngine())
        return;
    CEngineLock lock;
    if (auto [process, channel] = m_processes.FindVoice(static_cast<DWORD>(voice)); process) {
        process->ReleaseVoice(channel);
        m_constantsCurrent = false;
    }
}

// ---- Compiling ------------------------------------------------------------------------------

void CInstVoicesToPoly::CollectEndPoints(int generation)
{
    // A set, as one end point may be reached from several outputs. Those that compile themselves
    // or have no active output are left out. Newly taken ones are not attached here; both callers
    // do that next.
    PolyStreamEndPointSet found;
    for (int c = 0; c < GetOutputCount(); ++c)
        GetOutput(c)->GetPolyStreamEndPoints(generation, found);
    PolyStreamEndPointSet taking;
    for (IPolyStreamEndPoint* endPoint : found)
        if (!endPoint->IsSelfCompiling() && endPoint->IsActive())
            taking.insert(endPoint);
    // End points no longer reached stop reading this component's table.
    for (IPolyStreamEndPoint* endPoint : m_endPoints)
        if (!taking.count(endPoint))
            endPoint->DetachVoices(this);
    m_endPoints.swap(taking);
}

// Called twice per compile, first with reset, which empties the lists, then without, which adds to
// them. Each call needs its own id, because components skip a walk whose id they have already
// seen.
void CInstVoicesToPoly::GatherInitInfo(int id, bool reset)
{
    if (reset) {
        m_initInfo.envelopes.clear();
        m_initInfo.variables.clear();
        m_initInfo.valueOutputs.clear();
        m_initInfo.groupMemories.clear();
        m_initInfo.poly = true;
        m_initInfo.firstPassId = id;
    }
    m_initInfo.firstPass = reset;
    m_initInfo.owner = this;
    for (IPolyStreamEndPoint* endPoint : m_endPoints)
        endPoint->GatherInitInfo(id, &m_initInfo);
}

// The full compile: data offsets are given out anew and the processes are rebuilt to the new block
// size. The generation check makes it run once, however many paths lead here.
void CInstVoicesToPoly::CompileSoundProcess(int generation)
{
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    if (!engine || !engine->IsAudioRunning() || generation == m_lastCompileGeneration)
        return;
    m_lastCompileGeneration = generation;
    CEngineLock lock;
    // Makes IsConstantStream answer true for the length of the compile, so it has to be cleared
    // again at the end.
    engine->SetCompilingPolyProcess(true);
    CollectEndPoints(generation);
    // The fixed voice parameters, which R2L_GetOffset hands out, keep their places; component data
    // starts at ComponentData.
    int offset = DataBlock::ComponentData;
    for (IPolyStreamEndPoint* endPoint : m_endPoints) {
        endPoint->AttachVoices(this);
        endPoint->AllocateOffsets(generation, offset);
    }
    m_dataSize = offset;
    LinkCode(generation);
    GatherInitInfo(NewTriggerId(), true);
    GatherInitInfo(NewTriggerId(), false);
    m_processes.Rebuild(CPolySoundProcessList::kMadeAhead, m_initInfo, m_dataSize);
    engine->SetCompilingPolyProcess(false);
}

// Links the code again but allocates no offsets, so the end points must still hold those of the
// last full compile. It does nothing while a change is in progress or no sound process is active.
void CInstVoicesToPoly::RelinkSoundProcess(int generation)
{
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    if (!engine || !engine->GetActiveSoundProcess() || engine->IsChangeInProgress() || !engine->IsAudioRunning()
        || generation == m_lastCompileGeneration)
        return;
    // Stored before any walk: a mixer reached by the ReLink calls below comes back here with the
    // same generation and is turned away.
    m_lastCompileGeneration = generation;
    CEngineLock lock;
    engine->SetCompilingPolyProcess(true);
    CollectEndPoints(generation);
    for (IPolyStreamEndPoint* endPoint : m_endPoints)
        endPoint->AttachVoices(this);
    LinkCode(generation);
    GatherInitInfo(NewTriggerId(), true);
    GatherInitInfo(NewTriggerId(), false);
    m_processes.Rebuild(0, m_initInfo, 0);
    engine->SetCompilingPolyProcess(false);
    // Taken out: relinking downstream may reach this component again.
    const PolyStreamEndPointSet endPoints = m_endPoints;
    for (IPolyStreamEndPoint* endPoint : endPoints) {
        // LinkCode has already reported the new code; the end points hear of it again once
        // everything downstream has been relinked.
        endPoint->ReLink(generation);
        endPoint->OnCodeLinked(generation);
    }
    m_processes.ForceReleaseStages();
}

void CInstVoicesToPoly::LinkCode(int generation)
{
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    // The limit is 0 without an engine.
    const DWORD limit = engine ? engine->GetCodeSizeLimit() : 0;
    // The first message is kept until TakeLinkError collects it; later ones are dropped.
    auto report = [this](const char* text) {
        if (m_linkError.IsEmpty())
            m_linkError = text;
    };
    try {
        // Unlike the main routine, the three passes are made per end point:
        // all of the first end point's code comes before the next one's.
        // The code of values that cannot change between samples goes to the
        // routine of constant values as the walk meets it; both routines
        // are linked at once.
        CLinkedRoutine::Result voice = CLinkedRoutine::kLinked;
        // The voice routine is linked inside the writer of the constant one, because a single walk
        // over the end points fills both buffers. The opening snippet of the constants must
        // therefore be written before the walk and the closing one after it.
        const CLinkedRoutine::Result constant = m_constantRoutine.Link(limit, [&](BYTE* constants, int& at) {
            AppendSnippet(0, constants, at);
            bool hasConstants = false;
            voice = m_voiceRoutine.Link(limit, [&](BYTE* code, int& position) {
                CConstantCodeScope scope(code, constants, at);
                AppendSnippet(0, code, position);
                AppendSnippet(2, code, position);
                const int start = position;
                for (IPolyStreamEndPoint* endPoint : m_endPoints)
                    for (int stage : CAsmCode::kPerSampleBuffers)
                        endPoint->Compile(generation, stage, code, position);
                // Compared with the position after the opening snippets, so a routine of nothing
                // but frame code reports that it has no content.
                const bool added = position != start;
                AppendText(kVoiceEpilogue, code, position);
                AppendSnippet(1, code, position);
                hasConstants = scope.HasCode();
                return added;
            });
            AppendSnippet(1, constants, at);
            return hasConstants;
        });
        // Either routine may fail on its own, so both results are checked; they share one message.
        if (voice != CLinkedRoutine::kLinked || constant != CLinkedRoutine::kLinked)
            report(kVoiceRoutineTooLarge);
        const CLinkedRoutine::Result init = m_initRoutine.Link(limit, [&](BYTE* code, int& position) {
            AppendSnippet(0, code, position);
            const int start = position;
            // Stage 0 goes into a routine of its own, which StartVoice is given for a new voice;
            // the per-sample stages are not part of it.
            for (IPolyStreamEndPoint* endPoint : m_endPoints)
                endPoint->Compile(generation, 0, code, position);
            const bool added = position != start;
            AppendSnippet(1, code, position);
            return added;
        });
        if (init != CLinkedRoutine::kLinked)
            report(kInitRoutineTooLarge);
    } catch (const CTextException& error) {
        // A link the snippets cannot convert: the routine stays empty.
        CString message("Voice code not linked: ");
        message += error.GetText();
        report(message.GetString());
        OutputDebugStringA((message + "\n").GetString());
    }
    // Also reached after an error, so the constants are computed again with whatever is linked
    // now.
    m_constantsCurrent = false;
    for (IPolyStreamEndPoint* endPoint : m_endPoints)
        endPoint->OnCodeLinked(generation);
}

// Reading the message clears it, so each error is handed out once.
CString CInstVoicesToPoly::TakeLinkError()
{
    CEngineLock lock;
    CString text = m_linkError;
    m_linkError.Empty();
    return text;
}

// The id of the last caller is remembered: a second call with the same id gets null, and a new id
// gets the routine again. Null may also mean that no voice routine can run.
const BYTE* CInstVoicesToPoly::GetCodeOnce(int callerId)
{
    if (callerId == m_lastCodeCaller)
        return nullptr;
    m_lastCodeCaller = callerId;
    return GetRunnableVoiceRoutine();
}

bool CInstVoicesToPoly::IsConstantStream(int /*id*/)
{
    // The main routine's blocks hold no voices; only the voice routine
    // reads the parameters as constants.
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    return engine && engine->IsCompilingPolyProcess();
}

void CInstVoicesToPoly::SetDataValue(int offset, float value)
{
    CEngineLock lock;
    m_processes.SetDataValue(offset, value);
    m_constantsCurrent = false;
}

void CInstVoicesToPoly::UpdateConstants()
{
    if (m_constantsCurrent)
        return;
    // Set before the check below, so a missing constant routine is not looked at again until
    // something changes.
    m_constantsCurrent = true;
    if (!m_constantRoutine.IsRunnable())
        return;
    // The routine reads no sample index: its values are the same in every
    // sample, lane and voice group.
    for (int k = 0; k < m_processes.GetActiveCount(); ++k)
        if (BYTE* block = m_processes.GetActive(k)->GetData().GetBuffer())
            RunGeneratedCodeGuarded(m_constantRoutine.GetCode(), m_constantRoutine.GetCapacity(), 0, block);
}

void CInstVoicesToPoly::ClearProcesses()
{
    CEngineLock lock;
    m_processes.Clear();
}

void CInstVoicesToPoly::RemoveIdleProcesses()
{
    CEngineLock lock;
    // Freeing a voice zeroes its trigger and id lanes.
    if (m_processes.RemoveIdleProcesses())
        m_constantsCurrent = false;
}

// Lists the init and the voice routine, each up to kListingLines lines, as soon as one of them is
// linked. The routine of constant values is not shown.
CString CInstVoicesToPoly::GetDumpText()
{
    CEngineLock lock;
    if (!m_voiceRoutine.IsLinked() && !m_initRoutine.IsLinked())
        return "No compiled yet";
    CString text;
    text.Format("Data Size=%d\r\nInit Code Size=%d\r\nCode Size=%d\r\n", m_dataSize,
                static_cast<int>(m_initRoutine.GetCapacity()), static_cast<int>(m_voiceRoutine.GetCapacity()));
    text += "***** Init ***** \r\n";
    text += FormatMachineCodeListing(m_initRoutine.GetCode(), m_initRoutine.GetCapacity(), 0, kListingLines);
    text += "\r\n***** Sample Rate ***** \r\n";
    text += FormatMachineCodeListing(m_voiceRoutine.GetCode(), m_voiceRoutine.GetCapacity(), 0, kListingLines);
    return text;
}

REGISTER_COMPONENT_CLASS(CInstVoicesToPoly, CreateComponentOf<CInstVoicesToPoly>);
