#include "sound/AudioOutputProcessing.h"

#include "asm/AsmCode.h"
#include "asm/ConstantCodeScope.h"
#include "asm/DataBlockLayout.h"
#include "asm/RoutineLinker.h"
#include "asm/StreamCodeTemplates.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ConstantStream.h"
#include "model/Inst.h"
#include "model/ModelEngine.h"
#include "model/MonoSoundProcess.h"
#include "model/RunMode.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/Sync.h"
#include "platform/TextException.h"
#include "sound/EngineMutex.h"
#include "sound/GeneratedCode.h"
#include "sound/InstStreamPolyToMonoBase.h"
#include "sound/PlaybackValues.h"
#include "sound/StreamEndPoint.h"
#include "sound/StreamEngine.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

const char* const IAudioOutputProcessing::kRoutineTooLarge =
    "The sound code is larger than the code size limit; the audio output stays silent.";
const char* const IAudioOutputProcessing::kInitRoutineTooLarge =
    "The sound initialisation code is larger than the code size limit; the audio output stays silent.";

namespace {

IStreamEngine* EngineOf(CInst* component)
{
    return component ? GetStreamEngine(component->GetEngine()) : nullptr;
}

std::vector<IStreamEndPoint*> EndPointsOf(CInst* component)
{
    IStreamEngine* engine = EngineOf(component);
    return engine ? engine->GetStreamEndPoints() : std::vector<IStreamEndPoint*>{};
}

const CAsmCode* Snippet(int n)
{
    IStreamCodeTemplates* templates = GetStreamCodeTemplates();
    return templates ? templates->GetBuiltinSnippet(n) : nullptr;
}

void AppendSnippet(int n, BYTE* code, int& position)
{
    if (const CAsmCode* snippet = Snippet(n))
        AppendStageCode(*snippet, 1, code, position);
}

// Lane 0 of the frame position: the routine reads the frame of its sample there.
void StoreFramePosition(BYTE* block, int frame)
{
    const float value = static_cast<float>(frame);
    std::memcpy(block + DataBlock::FramePosition, &value, sizeof value);
}

} // namespace

IAudioOutputProcessing::~IAudioOutputProcessing()
{
    Release();
}

void IAudioOutputProcessing::Release()
{
    m_compiled = false;
    m_mainProcess.reset();
    m_routine.Free();
    m_constantRoutine.Free();
    m_initRoutine.Free();
}

CMonoSoundProcess* IAudioOutputProcessing::CreateSoundProcess(int size)
{
    CInst* component = GetComponent();
    m_mainProcess.reset();
    IModelEngine* modelEngine = component ? component->GetEngine() : nullptr;
    if (modelEngine) {
        m_mainProcess = std::make_unique<CMonoSoundProcess>(modelEngine, size);
        if (IStreamEngine* engine = GetStreamEngine(modelEngine))
            engine->OnMainSoundProcessChanged(m_mainProcess.get());
    }
    if (component)
        component->SetSoundProcess(m_mainProcess.get());
    return m_mainProcess.get();
}

void IAudioOutputProcessing::EnableAllChannels()
{
    if (m_mainProcess && m_mainProcess->GetData().GetBuffer())
        std::memset(m_mainProcess->GetData().GetBuffer() + DataBlock::ChannelMask, 0xFF, 16);
}

void IAudioOutputProcessing::Compile()
{
    CInst* component = GetComponent();
    IStreamEngine* engine = EngineOf(component);
    if (!engine)
        return;
    const int generation = engine->GetCompileGeneration();
    int offset = DataBlock::ComponentData;
    for (int i = 0; i < component->GetInputCount(); ++i)
        component->GetInput(i)->AllocateOffsets(generation, offset);
    for (IStreamEndPoint* endPoint : EndPointsOf(component))
        endPoint->AllocateOffsets(generation, offset);
    CreateSoundProcess(offset);
    m_sampleIndex = 0;
    EnableAllChannels();
    BuildCode(generation);
    BindProcess(generation);
    RunInitCode();
}

bool IAudioOutputProcessing::LinkRoutine(int generation, CLinkedRoutine& routine, const int* stages, int stageCount,
                                         const char* tooLarge, CLinkedRoutine* constant)
{
    CInst* component = GetComponent();
    // Without the prologue and epilogue no routine can be called.
    if (!Snippet(0) || !Snippet(1)) {
        OutputDebugStringA("Audio output: the routine snippets are missing; nothing is linked\n");
        return false;
    }
    // Only linked with a sound process, which only an engine's component has.
    const DWORD limit = EngineOf(component)->GetCodeSizeLimit();
    const auto append = [&](BYTE* buffer, int& position) {
        AppendSnippet(0, buffer, position);
        const std::vector<IStreamEndPoint*> endPoints = EndPointsOf(component);
        for (int s = 0; s < stageCount; ++s) {
            for (int i = 0; i < component->GetInputCount(); ++i)
                component->GetInput(i)->Compile(generation, stages[s], buffer, position);
            for (IStreamEndPoint* endPoint : endPoints)
                endPoint->Compile(generation, stages[s], buffer, position);
        }
        if (GetRunMode() == 0)
            AppendSnippet(3, buffer, position);
        AppendSnippet(1, buffer, position);
        // Even a routine of prologue and epilogue alone is run every sample.
        return true;
    };
    CLinkedRoutine::Result result = CLinkedRoutine::kLinked;
    if (!constant) {
        result = routine.Link(limit, append);
    } else {
        // Both at once: the walk sends the constant values' code to the
        // second routine as it meets them.
        const CLinkedRoutine::Result outer = constant->Link(limit, [&](BYTE* buffer, int& position) {
            AppendSnippet(0, buffer, position);
            bool hasCode = false;
            result = routine.Link(limit, [&](BYTE* perSample, int& perSamplePosition) {
                CConstantCodeScope scope(perSample, buffer, position);
                const bool added = append(perSample, perSamplePosition);
                hasCode = scope.HasCode();
                return added;
            });
            AppendSnippet(1, buffer, position);
            return hasCode;
        });
        if (result == CLinkedRoutine::kLinked)
            result = outer;
    }
    if (result != CLinkedRoutine::kLinked) {
        AfxMessageBox(tooLarge);
        return false;
    }
    return true;
}

void IAudioOutputProcessing::BuildCode(int generation)
{
    m_compiled = false;
    if (!m_mainProcess || !GetComponent())
        return;
    static constexpr int kInitStages[] = {0};
    // A link that the snippets cannot convert throws its text out of the
    // walk; the scopes and locks on the way release themselves, and the
    // output stays silent until the next compile.
    try {
        if (!LinkRoutine(generation, m_routine, CAsmCode::kPerSampleBuffers, 3, kRoutineTooLarge, &m_constantRoutine))
            return;
        if (!LinkRoutine(generation, m_initRoutine, kInitStages, 1, kInitRoutineTooLarge, nullptr))
            return;
    } catch (const CTextException& error) {
        CSingleLock lock(&m_linkErrorLock, TRUE);
        m_linkError = error.GetText();
        CString message("Sound code not linked: ");
        message += error.GetText();
        message += "\n";
        OutputDebugStringA(message.GetString());
        return;
    }
    ++m_linkCount;
    m_linkGeneration = generation;
    m_nanReported = false;
    m_compiled = true;
    // The constant values are computed again before the next block.
    m_constantsCurrent = false;
}

CString IAudioOutputProcessing::TakeLinkError()
{
    CSingleLock lock(&m_linkErrorLock, TRUE);
    CString text = m_linkError;
    m_linkError.Empty();
    return text;
}

void IAudioOutputProcessing::BindProcess(int generation)
{
    CInst* component = GetComponent();
    if (!m_mainProcess || !component)
        return;
    // The outputs of the constant values are initialised with the rest.
    m_constantsCurrent = false;
    for (int i = 0; i < component->GetInputCount(); ++i)
        component->GetInput(i)->InitData(generation, m_mainProcess.get());
    for (IStreamEndPoint* endPoint : EndPointsOf(component))
        endPoint->InitData(generation, m_mainProcess.get());
}

bool IAudioOutputProcessing::RelinkOnce(int generation, bool changeInProgress)
{
    if (changeInProgress || generation == m_lastRelinkGeneration)
        return false;
    m_lastRelinkGeneration = generation;
    CEngineLock lock;
    BuildCode(generation);
    RunInitCode();
    return true;
}

void IAudioOutputProcessing::RunInitCode()
{
    if (!m_compiled || !m_initRoutine.GetCode() || !m_mainProcess || !m_mainProcess->GetData().GetBuffer())
        return;
    m_constantsCurrent = false;
    RunGeneratedCodeGuarded(m_initRoutine.GetCode(), m_initRoutine.GetCapacity(), m_sampleIndex,
                            m_mainProcess->GetData().GetBuffer());
}

namespace {

// One block of samples: the routine's call, the copy to the outputs and,
// while the host plays, the song and frame positions per sample. Where a
// fault left it is in done; each sample's index, output position and
// frame follow from it.
struct SampleRun {
    IAudioOutputProcessing* output;
    GeneratedRoutine routine; // null: the samples without the routine
    BYTE* block;
    const std::vector<IAudioOutputProcessing::OutputCopy>* copies; // null: the output's CopyOutputs
    bool replace;
    int channels;
    bool playing;
    double quarterNotesPerSample;
    int firstIndex;
    int firstPosition;
    int firstFrame;
    int count;
    volatile int done;
};

// The samples of a block with the routine and planned copies, from
// run.done on: everything the loop needs is read into locals first, since
// the routine may write any memory, and the choices that hold for the
// block (replace or add, playing or not, one copy or a list) are made once.
template <bool Replace, bool Playing, bool OneCopy>
void RunPlannedSamples(SampleRun& run, const IAudioOutputProcessing::OutputCopy* copies,
                       const IAudioOutputProcessing::OutputCopy* copiesEnd)
{
    const GeneratedRoutine routine = run.routine;
    BYTE* const block = run.block;
    const float* const lane = OneCopy ? copies->lane : nullptr;
    float* const buffer = OneCopy ? copies->buffer : nullptr;
    const double quarterNotes = run.quarterNotesPerSample;
    const int count = run.count;
    const int firstIndex = run.firstIndex;
    int n = run.done;
    int position = run.firstPosition + n;
    const int frameAfter = run.firstFrame + 1;
    if (Playing)
        MarkPpqPositionMoved(quarterNotes);
    for (; n < count; ++n, ++position) {
        run.done = n;
        CallRoutine(routine, firstIndex + n, block);
        if (OneCopy) {
            if (Replace)
                buffer[position] = *lane;
            else
                buffer[position] += *lane;
        } else {
            for (const IAudioOutputProcessing::OutputCopy* copy = copies; copy != copiesEnd; ++copy) {
                if (Replace)
                    copy->buffer[position] = *copy->lane;
                else
                    copy->buffer[position] += *copy->lane;
            }
        }
        if (Playing) {
            StepPpqPosition(quarterNotes);
            StoreFramePosition(block, frameAfter + n);
        }
    }
}

template <bool Replace, bool Playing>
void RunPlannedSamples(SampleRun& run)
{
    const IAudioOutputProcessing::OutputCopy* const copies = run.copies->data();
    const IAudioOutputProcessing::OutputCopy* copiesEnd = copies + run.copies->size();
    // The copies are in channel order: those of the block's channels lead.
    for (const IAudioOutputProcessing::OutputCopy* copy = copies; copy != copiesEnd; ++copy) {
        if (copy->channel >= run.channels) {
            copiesEnd = copy;
            break;
        }
    }
    if (run.done >= run.count)
        return;
    if (copiesEnd - copies == 1)
        RunPlannedSamples<Replace, Playing, true>(run, copies, copiesEnd);
    else
        RunPlannedSamples<Replace, Playing, false>(run, copies, copiesEnd);
}

// Entered from the guarded call with the stack of a routine: realigned
// for the C++ calls. Without the routine (after a fault) or with an
// output that copies its own samples, a sample at a time through the
// general path.
__attribute__((fastcall, force_align_arg_pointer)) void RunSamples(int /*unused*/, void* context)
{
    SampleRun& run = *static_cast<SampleRun*>(context);
    if (run.routine && run.copies) {
        if (run.replace)
            run.playing ? RunPlannedSamples<true, true>(run) : RunPlannedSamples<true, false>(run);
        else
            run.playing ? RunPlannedSamples<false, true>(run) : RunPlannedSamples<false, false>(run);
        return;
    }
    for (int n = run.done; n < run.count; ++n) {
        run.done = n;
        const int position = run.firstPosition + n;
        if (run.routine)
            CallRoutine(run.routine, run.firstIndex + n, run.block);
        if (run.copies)
            IAudioOutputProcessing::CopyLanes(*run.copies, run.replace, position, run.channels);
        else
            run.output->CopyOutputs(position, run.channels);
        if (run.playing) {
            AdvancePpqPosition(run.quarterNotesPerSample);
            StoreFramePosition(run.block, run.firstFrame + n + 1);
        }
    }
}

} // namespace

void IAudioOutputProcessing::Process(int start, int count, int channels)
{
    IStreamEngine* engine = EngineOf(GetComponent());
    if (!engine)
        return;
    CEngineLock lock;
    const bool playing = engine->IsHostPlaying();
    BYTE* block = m_mainProcess ? m_mainProcess->GetData().GetBuffer() : nullptr;
    if (!m_compiled || !block)
        return;
    // The guard is entered once for the block, around all its samples. After
    // a fault (or with a crash recorded) the rest of the block goes on
    // without the routine, as every later block does: the outputs are
    // copied and the positions move on.
    // Value slots are written under the audio lock, which this block holds:
    // the count read here stays until the block ends.
    engine->UpdateVoiceConstants();
    const unsigned writes = StreamValueWriteCount();
    if (!m_constantsCurrent || writes != m_constantsWriteCount) {
        m_constantsCurrent = true;
        m_constantsWriteCount = writes;
        if (m_constantRoutine.IsRunnable())
            RunGeneratedCodeGuarded(m_constantRoutine.GetCode(), m_constantRoutine.GetCapacity(), m_sampleIndex, block);
    }
    CGeneratedCodeRunner routine(m_routine.GetCode(), m_routine.GetCapacity());
    SampleRun run{};
    run.output = this;
    run.routine = routine.GetRoutine();
    run.block = block;
    run.copies = GetOutputCopies(run.replace);
    run.channels = channels;
    run.playing = playing;
    run.quarterNotesPerSample = playing ? engine->GetQuarterNotesPerSample() : 0.0;
    run.firstIndex = m_sampleIndex;
    run.firstPosition = start;
    run.firstFrame = engine->GetFramePosition();
    run.count = count;
    run.done = 0;
    StoreFramePosition(block, run.firstFrame);
    if (!routine.RunBlock(RunSamples, &run)) {
        run.routine = nullptr;
        RunSamples(0, &run);
    }
    if (!m_nanReported)
        CheckForNan(run.copies, start, count, channels);
    const int samples = count > 0 ? count : 0;
    int i = m_sampleIndex + samples;
    if (i > kSampleIndexWrap)
        i -= kSampleIndexWrap;
    m_sampleIndex = i;
    if (playing)
        engine->SetFramePosition(run.firstFrame + samples);
}

void IAudioOutputProcessing::CheckForNan(const std::vector<OutputCopy>* copies, int start, int count, int channels)
{
    if (!copies)
        return;
    for (const OutputCopy& copy : *copies) {
        if (copy.channel >= channels)
            break;
        for (int n = 0; n < count; ++n) {
            if (!std::isnan(copy.buffer[start + n]))
                continue;
            m_nanReported = true;
            CInst* source = FindNanSource();
            PostGeneratedCodeReport(source ? "The code of " + GetCodeOwnerName(*source) + " makes NaN samples"
                                           : std::string("Generated code makes NaN samples"));
            return;
        }
    }
}

CInst* IAudioOutputProcessing::FindNanSource()
{
    CInst* const output = GetComponent();
    const BYTE* block = m_mainProcess ? m_mainProcess->GetData().GetBuffer() : nullptr;
    const int size = m_mainProcess ? m_mainProcess->GetData().GetSize() : 0;
    if (!output || !block)
        return nullptr;
    // Only streams of this, the mono, process have their values in its block.
    const auto bringsNan = [&](CConnectorOut& source) {
        if (source.GetType() != ctMono && source.GetType() != ctStream)
            return false;
        const int offset = source.GetOffset(m_linkGeneration);
        float value;
        if (offset < 0 || offset > size - static_cast<int>(sizeof value))
            return false;
        std::memcpy(&value, block + offset, sizeof value);
        return std::isnan(value);
    };
    const auto inputsOf = [](CInst& component) {
        std::vector<CConnectorIn*> inputs;
        for (int i = 0; i < component.GetInputCount(); ++i)
            inputs.push_back(component.GetInput(i));
        return inputs;
    };
    std::vector<CConnectorIn*> inputs = inputsOf(*output);
    CInst* found = nullptr;
    // Bounded: a feedback loop of NaN streams ends the walk where it closes.
    for (int step = 0; step < 100000; ++step) {
        CConnectorOut* source = nullptr;
        for (CConnectorIn* input : inputs) {
            if (!input)
                continue;
            for (CLink* link : input->GetLinks())
                if (CConnectorOut* from = link->GetSource(); from && bringsNan(*from)) {
                    source = from;
                    break;
                }
            if (source)
                break;
        }
        CInst* owner = source ? source->GetOwner() : nullptr;
        if (!owner || owner == output || owner == found)
            break;
        // A module's output: on inside, at its output port's input. A
        // module's input port leads out of the code of the module: the walk
        // ends there.
        if (auto* module = dynamic_cast<CInstCustom*>(owner)) {
            CConnectorIn* inside = module->GetPullTarget(static_cast<short>(source->GetIndex()), "R2L_GetOffset");
            inputs.assign(1, inside);
            continue;
        }
        if (dynamic_cast<CInstAllIn*>(owner))
            break;
        found = owner;
        // Above a poly-to-mono mix the voices' streams lie in the voices' blocks.
        if (dynamic_cast<CInstStreamPolyToMonoBase*>(owner))
            break;
        inputs = inputsOf(*owner);
    }
    return found;
}
