/*
 * Carries stereo sample blocks between a sound stream and the component graph, through a buffer of
 * interleaved floats on each side. For input, ReceiveInput fills the buffer and restarts the
 * counter, and the generated code then takes one frame per run and spreads it over the lanes of
 * two outputs. For output, BuildCode locates the two input lanes, CopyOutputs stores them frame by
 * frame, and FetchOutput turns the collected block into 16-bit samples. Selecting, inserting and
 * removing go through the audio driver engine, which is asked to start or stop the one stream that
 * both sides share.
 */
#include "sound/devices/InstStreamDirectSound.h"

#include "asm/RoutineLinker.h"
#include "asm/StreamCodeTemplates.h"
#include "asm/Var.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/ModelEngine.h"
#include "model/MonoSoundProcess.h"
#include "model/RunMode.h"
#include "model/RunTimeId.h"
#include "sound/EngineMutex.h"
#include "sound/SoundEngine.h"
#include "sound/StreamEngine.h"
#include "sound/devices/AudioDriverEngine.h"
#include "sound/devices/CpuMeter.h"
#include "sound/devices/DirectSoundHost.h"
#include "sound/devices/InstStreamAsio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Four float lanes of 4 bytes each, the space one output takes in the process data.
constexpr int kLaneBytes = 16;

DWORD AddressOf(const void* p)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace

// ---- Shared ---------------------------------------------------------------------------------

CInstStreamDirectSoundBase::CInstStreamDirectSoundBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                       int y, bool input)
    : CInstOptionSelector(typeId, engine, parent, x, y), m_buffer(kBufferFloats, 0.0f)
{
    m_singleSelect = 1;
    m_selectionLine = 0;
    m_outlineColour = 0xFF8080FF;
    m_selectedFill = 0xFF000080;
    m_optionsLeft = input ? 1 : 0;
    // One call fills both lists, because GetSelectedDeviceId uses the index of the chosen option
    // to look up its id.
    if (input)
        DirectSoundGetInputDevices(m_options, m_deviceIds);
    else
        DirectSoundGetOutputDevices(m_options, m_deviceIds);
}

void CInstStreamDirectSoundBase::DetachLinks()
{
    CInst::DetachLinks();
    OnRemoved();
    UnregisterFromParent();
}

void CInstStreamDirectSoundBase::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
    RegisterWithParent();
}

// The box must also be tall enough for its pins: two connectors need at least 2 * 2 + 3 = 7 rows,
// however short the device list is.
int CInstStreamDirectSoundBase::GetVisibleRows()
{
    const int connectors = m_optionsLeft ? GetOutputCount() : GetInputCount();
    return std::max(CInstOptionSelector::GetVisibleRows(), 2 * connectors + 3);
}

int CInstStreamDirectSoundBase::GetSelectedDeviceId() const
{
    const int chosen = GetSelectedIndex();
    if (chosen < 0 || chosen >= static_cast<int>(m_deviceIds.size()))
        return -1;
    return m_deviceIds[static_cast<std::size_t>(chosen)];
}

// Clears the choice with SetSelection and not DeselectOption, whose overrides would ask the engine
// to stop the stream while it is already doing so.
void CInstStreamDirectSoundBase::DeselectDevice()
{
    if (GetSelectedIndex() < 0)
        return;
    SetSelection(-1);
    // Otherwise the last block would stay in the buffer and could be delivered again.
    std::fill(m_buffer.begin(), m_buffer.end(), 0.0f);
    if (GetRunMode() != 1 && IsInViewedModule())
        if (ISoundEngine* engine = SoundEngineOf(GetEngine()))
            engine->InvalidateView(this);
}

// ---- Input component ------------------------------------------------------------------------

const char* const CInstStreamDirectSoundIn::kTemplateKey = "CInstStreamDirectSoundIn";

// Per sample: the left and right samples at the counter into the four
// lanes of outputs 0 and 1; the counter moves on by a frame and wraps
// within the buffer.
const char* const CInstStreamDirectSoundIn::kTemplateText =
    "__const p_counter;__const p_bufferSize;__const p_buffer;mov eax,[p_counter];fld [rax*4+p_buffer]; "
    "fst out0[0]; fst out0[1]; fst out0[2]; fstp out0[3];fld [rax*4+p_buffer+4]; fst out1[0]; fst out1[1]; "
    "fst out1[2]; fstp out1[3];add eax,2;and eax,16383;mov [p_counter],eax;";

CInstStreamDirectSoundIn::CInstStreamDirectSoundIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamDirectSoundBase(typeId, engine, parent, x, y, true)
{
    // The older id has no symbol of its own: the current one's pins.
    if (!GetSymbol())
        for (int i = 0; i < 2; ++i)
            AddOutput(std::make_unique<CConnectorOut>(this, i, 0, static_cast<short>(2 * i + 3)))->SetType(ctMono);
    m_code.Take(*this, kTemplateKey, kTemplateText);
    if (CAsmCode* code = m_code.Get()) {
        // The generated code keeps these absolute addresses. The component must therefore stay
        // where it is, and m_buffer must keep the size the base constructor gave it, since a
        // reallocation would move the samples away from the bound address.
        code->BindSymbol("p_counter", AddressOf(&m_counter), 0);
        code->BindSymbol("p_buffer", AddressOf(m_buffer.data()), 0);
    }
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
        engine->SetDirectSoundInput(this);
        engine->NotifyAudioDevicesChanged();
    }
    RegisterWithParent();
}

CInstStreamDirectSoundIn::~CInstStreamDirectSoundIn()
{
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine()))
        engine->ForgetDirectSoundInput(this);
}

// Does nothing when the engine has a different input registered, so removing a component that was
// replaced leaves the current one alone.
void CInstStreamDirectSoundIn::OnRemoved()
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!engine || engine->GetDirectSoundInput() != this)
        return;
    // The output may still need the shared stream, so a stop is requested only when the output's
    // index is negative.
    if (engine->GetDirectSoundOutIndex() < 0)
        engine->StopDirectSound(false);
    engine->ForgetDirectSoundInput(this);
    engine->GetCpuMeter().Reset();
    engine->RefreshSampleRate(false);
    engine->NotifyAudioDevicesChanged();
}

// Registers with the engine before StartDirectSound, so that the input is already known when the
// stream starts.
void CInstStreamDirectSoundIn::OnInserted()
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!engine)
        return;
    engine->SetDirectSoundInput(this);
    if (engine->HasDirectSoundSelection())
        engine->StartDirectSound();
    engine->NotifyAudioDevicesChanged();
    engine->RefreshSampleRate(false);
}

// Reserves process data for the outputs, then for the code's other variables, and moves the shared
// offset past them. An id that was already handled reserves nothing more. Starting at 64, out0
// gets 64 and out1 gets 80, and the next variable begins at 96.
void CInstStreamDirectSoundIn::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    if (!UpdateIfChanged(id, m_allocateId))
        return;
    m_outputOffsets.clear();
    CString name;
    for (int c = 0; c < GetOutputCount(); ++c) {
        if (CAsmCode* code = m_code.Get()) {
            name.Format("out%d", c);
            code->BindVariable(name, static_cast<DWORD>(offset));
        }
        m_outputOffsets.push_back(offset);
        offset += kLaneBytes;
    }
    CAsmCode* code = m_code.Get();
    if (!code)
        return;
    for (int v = 0; v < code->GetVariableCount(); ++v) {
        CVar* variable = code->GetVariable(v);
        // These were bound above to the offsets that R2L_GetOffset reports; binding them again
        // would make the code write somewhere else.
        if (variable->GetName().Left(3) == "out")
            continue;
        code->BindVariable(variable->GetName(), static_cast<DWORD>(offset));
        // Sizes are rounded up to a multiple of 16, which keeps later offsets aligned like the
        // first: 4 bytes take 16 and 20 take 32.
        offset += static_cast<int>((variable->GetByteSize() + 15) & ~15u);
    }
}

void CInstStreamDirectSoundIn::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    m_code.Compile(id, stage, code, position);
}

void CInstStreamDirectSoundIn::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
    SetSoundProcess(process);
    m_code.InitData(id, process);
}

// Gives useful offsets only after R2L_AllocateOffsets has run; before that, or for an index
// outside the outputs, the result is 0.
int CInstStreamDirectSoundIn::R2L_GetOffset(int /*id*/, short index)
{
    if (index < 0 || index >= static_cast<int>(m_outputOffsets.size()))
        return 0;
    return m_outputOffsets[static_cast<std::size_t>(index)];
}

void CInstStreamDirectSoundIn::SelectOption(int index, int byUser)
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!IsListedIndex(index) || !engine)
        return;
    // The choice is stored first, so that the engine starts the stream with the new selection in
    // place.
    CInstOptionSelector::SelectOption(index, byUser);
    engine->StartDirectSound();
    engine->Rebuild();
    engine->RefreshSampleRate(false);
}

void CInstStreamDirectSoundIn::DeselectOption(int index)
{
    if (!IsListedIndex(index))
        return;
    CInstOptionSelector::DeselectOption(index);
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
        // Unlike OnRemoved, this asks for the stop without looking at the output's selection.
        engine->StopDirectSound(false);
        engine->RefreshSampleRate(false);
    }
}

void CInstStreamDirectSoundIn::DeselectDevice()
{
    CInstStreamDirectSoundBase::DeselectDevice();
}

void CInstStreamDirectSoundIn::ReceiveInput(const short* samples, int frames)
{
    // The new block begins at the start of the buffer, so the generated code has to read from
    // there again.
    m_counter = 0;
    // At most 8192 frames fit; the rest of a longer block is dropped, and a negative count copies
    // nothing.
    const int count = std::clamp(2 * frames, 0, kBufferFloats);
    for (int i = 0; i < count; ++i)
        m_buffer[static_cast<std::size_t>(i)] = static_cast<float>(samples[i]) / 32767.0f;
}

// ---- Output component -----------------------------------------------------------------------

CInstStreamDirectSoundOut::CInstStreamDirectSoundOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInstStreamDirectSoundBase(typeId, engine, parent, x, y, false)
{
    // The older id has no symbol of its own: the current one's pins.
    if (!GetSymbol()) {
        for (int i = 0; i < 2; ++i)
            AddInput(std::make_unique<CConnectorIn>(this, i, 0, static_cast<short>(2 * i + 3)))->SetType(ctMono);
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 3))->SetType(ctString);
    }
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
        engine->SetDirectSoundOutput(this);
        engine->NotifyAudioDevicesChanged();
    }
    QueueForInit();
    RegisterWithParent();
}

// The lock is held for the whole body, so the stream's thread cannot render through this component
// while the engine forgets it and Release runs.
CInstStreamDirectSoundOut::~CInstStreamDirectSoundOut()
{
    CEngineLock lock;
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine()))
        engine->ForgetDirectSoundOutput(this);
    Release();
}

void CInstStreamDirectSoundOut::OnRemoved()
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!engine || engine->GetDirectSoundOutput() != this)
        return;
    // The counterpart of the input's check: the stream goes on while the input's index is not
    // negative.
    if (engine->GetDirectSoundInIndex() < 0)
        engine->StopDirectSound(false);
    engine->ForgetDirectSoundOutput(this);
    engine->GetCpuMeter().Reset();
    engine->RefreshSampleRate(false);
    engine->NotifyAudioDevicesChanged();
}

void CInstStreamDirectSoundOut::OnInserted()
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!engine)
        return;
    engine->SetDirectSoundOutput(this);
    if (engine->HasDirectSoundSelection())
        engine->StartDirectSound();
    engine->NotifyAudioDevicesChanged();
    engine->Rebuild();
    engine->RefreshSampleRate(false);
}

void CInstStreamDirectSoundOut::Initialise()
{
    // A new trigger id gets past the m_lastId check, so the inputs receive their type.
    if (GetEngine())
        L2R_UpdateStreamType(NewTriggerId(), 0);
}

CString CInstStreamDirectSoundOut::R2L_GetString(int id, short /*index*/)
{
    return FormatDeviceOutputListing(*this, *this, id, GetSelectedIndex() >= 0);
}

void CInstStreamDirectSoundOut::FireCodeOutput(int id)
{
    if (CConnectorOut* code = GetOutput(0))
        code->Trigger(id);
}

void CInstStreamDirectSoundOut::L2R_ReLink(int id, short /*index*/)
{
    // Without a chosen device the component counts as inactive, as in L2R_StreamIsActive, and link
    // changes are ignored.
    if (!GetEngine() || GetSelectedIndex() < 0)
        return;
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    if (RelinkOnce(id, engine && engine->IsChangeInProgress()))
        FireCodeOutput(GetEngine()->GetRunTimeIdCounter());
}

void CInstStreamDirectSoundOut::L2R_UpdateStreamType(int id, short /*index*/)
{
    if (!UpdateIfChanged(id, m_lastId))
        return;
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->SetInOutType(NewTriggerId(), ctMono);
}

void CInstStreamDirectSoundOut::SelectOption(int index, int byUser)
{
    if (IsListedIndex(index)) {
        CInstOptionSelector::SelectOption(index, byUser);
        if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
            engine->StartDirectSound();
            engine->Rebuild();
            engine->RefreshSampleRate(false);
        }
    }
    // Fires even for an unlisted index or without a driver engine, so whatever reads the listing
    // from R2L_GetString is always told to look again.
    FireCodeOutput(NewTriggerId());
}

void CInstStreamDirectSoundOut::DeselectOption(int index)
{
    if (IsListedIndex(index)) {
        CInstOptionSelector::DeselectOption(index);
        if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
            engine->StopDirectSound(false);
            engine->GetCpuMeter().Reset();
            engine->RefreshSampleRate(false);
        }
    }
    FireCodeOutput(NewTriggerId());
}

void CInstStreamDirectSoundOut::BuildCode(int generation)
{
    IAudioOutputProcessing::BuildCode(generation);
    // Cleared before the early return, so that without a process CopyOutputs writes zeros and does
    // not read through pointers into an earlier buffer.
    m_left = m_right = nullptr;
    CMonoSoundProcess* process = GetSoundProcess();
    if (!process)
        return;
    const CSoundProcessData& data = process->GetData();
    auto lane = [&](int input) -> const float* {
        CConnectorIn* connector = GetInput(input);
        // A missing connector gives -1 and is treated like a failed lookup: the pointer stays null
        // and its channel silent. Four bytes are checked because only the first lane is read.
        const int offset = connector ? connector->GetOffset(generation) : -1;
        if (offset < 0 || !data.Contains(static_cast<DWORD>(offset), 4))
            return nullptr;
        return reinterpret_cast<const float*>(data.GetBuffer() + offset);
    };
    m_left = lane(0);
    m_right = lane(1);
}

void CInstStreamDirectSoundOut::Compile()
{
    // The base class compiles first, so the code output fires only once that is done.
    IAudioOutputProcessing::Compile();
    if (GetEngine())
        FireCodeOutput(GetEngine()->GetRunTimeIdCounter());
}

void CInstStreamDirectSoundOut::CopyOutputs(int position, int /*channels*/)
{
    // Frame 8191 is the last that fits, as 2 * 8191 + 1 = 16383; later positions are ignored.
    if (position < 0 || 2 * position + 1 >= kBufferFloats)
        return;
    m_buffer[std::size_t(2 * position)] = m_left ? *m_left : 0.0f;
    m_buffer[std::size_t(2 * position + 1)] = m_right ? *m_right : 0.0f;
}

// Clipped at full scale: a float beyond -1 .. 1 would otherwise wrap round
// to the opposite sign (1.5 to -16386) and sound as a loud crackle.
void CInstStreamDirectSoundOut::FetchOutput(short* samples, int frames)
{
    const int count = std::clamp(2 * frames, 0, kBufferFloats);
    for (int i = 0; i < count; ++i) {
        const float x = m_buffer[static_cast<std::size_t>(i)];
        // NaN needs its own test, because std::clamp would pass it through and converting it to
        // int is undefined.
        const float clipped = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
        // The conversion truncates toward zero: 0.5 becomes 16383, and -1 becomes -32767, so
        // -32768 is never produced.
        samples[i] = static_cast<short>(static_cast<int>(clipped * 32767.0f));
    }
}

// The same block object is returned each time, so a new call also redirects references handed out
// earlier. With null samples, silence and copying are skipped while rendering still runs.
IDriverBlockOutput& CInstStreamDirectSoundOut::GetDriverBlock(short* samples)
{
    m_block.m_samples = samples;
    return m_block;
}

void CInstStreamDirectSoundOut::CDriverBlock::WriteSilence(int count)
{
    // The count is in frames of two 16-bit samples, 4 bytes each: 256 frames clear 1024 bytes.
    if (m_samples)
        std::memset(m_samples, 0, static_cast<std::size_t>(count) * 4);
}

void CInstStreamDirectSoundOut::CDriverBlock::RenderSamples(int first, int count)
{
    // Nothing goes into m_samples here; CopyToDriver fills them from the start of m_buffer, so the
    // whole block must be rendered before it.
    m_owner.Process(first, count, 2);
}

void CInstStreamDirectSoundOut::CDriverBlock::CopyToDriver(int count)
{
    if (m_samples)
        m_owner.FetchOutput(m_samples, count);
}
