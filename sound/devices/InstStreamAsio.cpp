/*
 * Connects the schematic's two multichannel driver components to the audio engine. A click on an
 * option marks it, has the engine start the driver and then fits the connectors to its channel
 * count; the engine reports its own starts and stops through SelectDevice and DeselectDevice,
 * which only mark. Recorded blocks go through ReceiveInput into channel buffers that generated
 * code reads one sample at a time. In the other direction, BuildCode finds each input's value in
 * the data block, CopyOutputs gathers the samples and FetchOutput hands them to the driver. The
 * buffers are fixed in size, because generated code holds their address.
 */
#include "sound/devices/InstStreamAsio.h"

#include "asm/Disassembler.h"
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
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/Gdiplus.h"
#include "sound/EngineMutex.h"
#include "sound/SoundEngine.h"
#include "sound/StreamEngine.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/AudioDriverEngine.h"
#include "sound/devices/CpuMeter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace Gdiplus;

namespace {

// Diameter in grid units. The box below leaves a margin of 0.5 at the side: with a width of 12 a
// right-hand button runs from 9.9 to 11.5.
constexpr float kButtonSize = 1.6f;
constexpr DWORD kButtonColour = 0xFF808080;
// The Off colours apply while no driver is chosen, when the button also ignores clicks and hits.
constexpr DWORD kButtonOffColour = 0xFF737373;
constexpr DWORD kSpannerColour = 0xFFFFFFFF;
constexpr DWORD kSpannerOffColour = 0xFFC0C0C0;
// A damaged record's connector count is served on at most this many.
constexpr int32_t kMaxSavedConnectors = CInstStreamAsioBase::kChannels;
// Bytes of one mono stream value (four lanes) in the data block.
constexpr int kLaneBytes = 16;

// Keeps the low 32 bits, the width in which BindSymbol gets its addresses here. What is passed in
// must therefore lie below 4 GB.
DWORD AddressOf(const void* p)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace

// ---- Shared ---------------------------------------------------------------------------------

CInstStreamAsioBase::CInstStreamAsioBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                         bool optionsLeft)
    : CInstOptionSelector(typeId, engine, parent, x, y), m_outputsOnRight(optionsLeft)
{
    // HasDriverChosen and SelectDevice work with one driver index, so the selector has to stay
    // single-select.
    m_singleSelect = 1;
    m_selectionLine = 0;
    m_outlineColour = 0xFF8080FF;
    m_selectedFill = 0xFF000080;
    m_optionsLeft = optionsLeft ? 1 : 0;
    // An option's index doubles as the driver's index: the engine's device index goes unchanged
    // into SelectDevice. Reordering or filtering the list would break that match.
    AsioGetDriverNames(m_options);
}

// Taking the component out of the schematic also ends its role in the engine. The hook OnRemoved
// runs after the base has handled the links, and AttachLinks mirrors the sequence when the
// component returns.
void CInstStreamAsioBase::DetachLinks()
{
    CInst::DetachLinks();
    OnRemoved();
    UnregisterFromParent();
}

void CInstStreamAsioBase::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
    RegisterWithParent();
}

// The two extra rows make space for the button below the options; the second term makes space for
// the pins. With 2 options and 4 connectors the terms are 7 + 2 = 9 and 2 x 4 + 3 = 11, so the
// symbol is 11 rows high and its last pin sits at row 9.
int CInstStreamAsioBase::GetVisibleRows()
{
    return std::max(CInstOptionSelector::GetVisibleRows() + 2, 2 * GetChannelConnectorCount() + 3);
}

RectF CInstStreamAsioBase::GetPanelButtonBox()
{
    const float x = m_optionsLeft ? 0.5f : m_width - 2.1f;
    return RectF(x, static_cast<float>(GetVisibleRows()) - 2.0f, kButtonSize, kButtonSize);
}

void CInstStreamAsioBase::DrawAt(Graphics& g, const PointF& position, float zoom, int value)
{
    CInstOptionSelector::DrawAt(g, position, zoom, value);
    if (zoom == 0.0f)
        return;
    const bool chosen = HasDriverChosen();
    const RectF box = GetPanelButtonBox();
    const float d = kButtonSize * zoom;
    const float x = (position.X + box.X) * zoom;
    const float y = (position.Y + box.Y) * zoom;
    SolidBrush fill{Color(chosen ? kButtonColour : kButtonOffColour)};
    g.FillEllipse(&fill, RectF(x, y, d, d));
    // The spanner is laid out on an 8 x 8 grid across the button, so it scales with the zoom: at
    // zoom 10 the diameter is 16 pixels and u is 2. The arcs form the two jaws and the line joins
    // them.
    const float u = d / 8.0f;
    Pen pen(Color(chosen ? kSpannerColour : kSpannerOffColour), 0.1f * zoom);
    g.DrawArc(&pen, RectF(x + 1.4f * u, y + 4.6f * u, 2.0f * u, 2.0f * u), 185.0f, 240.0f);
    g.DrawArc(&pen, RectF(x + 4.6f * u, y + 1.4f * u, 2.0f * u, 2.0f * u), 15.0f, 240.0f);
    g.DrawLine(&pen, x + 3.0f * u, y + 5.0f * u, x + 5.0f * u, y + 3.0f * u);
}

// The point is compared with the box as it stands, so it has to be relative to the component,
// unlike the point of a click.
CHitRecord* CInstStreamAsioBase::HitTestItem(const PointF& point)
{
    if (HasDriverChosen() && GetPanelButtonBox().Contains(point)) {
        m_hitItem.m_item = -1;
        return &m_hitItem;
    }
    return CInstOptionSelector::HitTestItem(point);
}

void CInstStreamAsioBase::OnItemClick(CViewMouseEvent& event)
{
    if (event.m_kind == CViewMouseEvent::leftPressed && HasDriverChosen()) {
        // The click arrives in schematic coordinates, so the box is moved by the component's
        // position. At (10, 20) with 9 rows and the options on the left, the button covers x from
        // 10.5 to 12.1 and y from 27 to 28.6.
        RectF box = GetPanelButtonBox();
        box.Offset(static_cast<float>(m_x), static_cast<float>(m_y));
        if (box.Contains(event.m_point)) {
            OnPanelButton();
            // Returning here keeps a click on the button from also reaching the option rows.
            return;
        }
    }
    CInstOptionSelector::OnItemClick(event);
}

void CInstStreamAsioBase::SelectDevice(int index)
{
    // SetSelection bypasses SelectOption, which would ask the engine to start the driver again
    // while it is reporting that very start.
    SetSelection(index);
    UpdateChannels();
    if (IsInViewedModule())
        RedrawOptions();
}

void CInstStreamAsioBase::DeselectDevice()
{
    if (!HasDriverChosen())
        return;
    SetSelection(-1);
    if (GetRunMode() != 1 && IsInViewedModule())
        if (ISoundEngine* engine = SoundEngineOf(GetEngine()))
            engine->InvalidateView(this);
}

// Index and position have to change together, since the pin's row follows from its index: index 0
// sits at row 3, index 1 at row 5.
void CInstStreamAsioBase::RenumberPin(CConnectorBase* connector, int index)
{
    connector->SetIndex(index);
    connector->SetOffset(m_outputsOnRight ? static_cast<short>(m_width) : 0, static_cast<short>(2 * index + 3));
}

// Brings the connector list in line with the driver. With 8 connectors, a driver of 2 channels and
// a link on index 4, connectors 7, 6 and 5 become spares, while 2 to 4 stay as Template pins
// because the linked one blocks the end of the list.
void CInstStreamAsioBase::UpdateChannels()
{
    const int n = std::clamp(DriverChannelCount(), 0, kChannels);
    // All spares return before anything is added, so a new connector is created only when the old
    // ones do not suffice. The subclass must lower m_spareCount in RestoreSpare or this loop does
    // not end.
    while (m_spareCount > 0)
        RestoreSpare();
    while (GetChannelConnectorCount() < n)
        AddChannelConnector();
    // Only the end of the list is trimmed, so the indices of the remaining connectors do not
    // shift. The last spare taken is the first one restored, which gives each its former index
    // back.
    while (GetChannelConnectorCount() > n && !ConnectorAt(GetChannelConnectorCount() - 1)->HasLinks())
        TakeLastAsSpare();
    for (int i = 0; i < GetChannelConnectorCount(); ++i) {
        CConnectorBase* connector = ConnectorAt(i);
        connector->SetType(i < n ? ctMono : ctTemplate);
        connector->SetName(i < n ? DriverChannelName(i) : CString("*not applicable"));
    }
    // Runs last, when the number of connectors is final; the input component derives its loop
    // limit from it.
    OnChannelsUpdated();
}

// ---- Input component ------------------------------------------------------------------------

const char* const CInstStreamAsioIn::kTemplateKey = "CInstStreamAsioIn";

// Per sample: channel buffer c [counter] into the four lanes of output c
// (16 bytes apart from the outputs' offset, p_outsOffset) while 16 c is
// below p_outputsByteSize, then the counter moves on and wraps at the
// driver's block length. Channel buffers are 131072 bytes apart.
const char* const CInstStreamAsioIn::kTemplateText =
    "__const p_counter;__const p_bufferSize;__const p_buffer;__const p_outputsByteSize;__const p_outsOffset;"
    "mov eax,[p_counter];push rcx;push rbx;push rdx;mov ecx,p_buffer;mov ebx,0;mov edx,[p_outsOffset];"
    "processChannel:cmp ebx,[p_outputsByteSize];jnl doneChannels;fld [rcx+4*rax];fst [rbp+rdx];"
    "fst [rbp+rdx+4];fst [rbp+rdx+8];fstp [rbp+rdx+12];add ecx,131072;add ebx,16;add edx,16;"
    "jmp processChannel;doneChannels:pop rdx;pop rbx;pop rcx;inc eax;cmp eax,[p_bufferSize];jl writeCounter;"
    "mov eax,0;writeCounter:mov [p_counter],eax;";

// The generated code gets the addresses of these members, not their values, so later changes to
// the counter, block length or offsets reach it through memory. The object must not move and
// m_buffers must not be resized while that code can run.
CInstStreamAsioIn::CInstStreamAsioIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamAsioBase(typeId, engine, parent, x, y, true),
      m_buffers(static_cast<std::size_t>(kChannels) * kChannelFrames, 0.0f)
{
    m_code.Take(*this, kTemplateKey, kTemplateText);
    if (CAsmCode* code = m_code.Get()) {
        code->BindSymbol("p_counter", AddressOf(&m_counter), 0);
        code->BindSymbol("p_bufferSize", AddressOf(&m_bufferSize), 0);
        code->BindSymbol("p_buffer", AddressOf(m_buffers.data()), 0);
        code->BindSymbol("p_outputsByteSize", AddressOf(&m_outputsByteSize), 0);
        code->BindSymbol("p_outsOffset", AddressOf(&m_outsOffset), 0);
    }
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
        {
            // Registration and the takeover of an already selected driver happen under one lock,
            // so the driver's thread cannot deliver a block between them. The notification follows
            // once the lock is released.
            CEngineLock lock;
            engine->SetAsioInput(this);
            if (engine->HasAsioSelection()) {
                ActiveAsioInput = this;
                // The virtual calls behind SelectDevice already reach this class's versions,
                // because its constructor body is running. From the base constructor they would be
                // pure virtual.
                SelectDevice(engine->GetAsioDeviceIndex());
            }
        }
        engine->NotifyAudioDevicesChanged();
    }
    QueueForInit();
    RegisterWithParent();
}

CInstStreamAsioIn::~CInstStreamAsioIn()
{
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine()))
        engine->ForgetAsioInput(this);
}

// Does nothing unless this is the input registered with the engine, so removing a second one
// leaves the active one alone.
void CInstStreamAsioIn::OnRemoved()
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!engine || engine->GetAsioInput() != this)
        return;
    // Both components share one driver. It keeps running while the output component still has it
    // chosen.
    CInstStreamAsioOut* other = engine->GetAsioOutput();
    if (!other || !other->HasDriverChosen())
        engine->StopAsio(false);
    engine->ForgetAsioInput(this);
    engine->RefreshSampleRate(false);
    engine->NotifyAudioDevicesChanged();
}

void CInstStreamAsioIn::OnInserted()
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!engine)
        return;
    engine->SetAsioInput(this);
    if (engine->HasAsioSelection())
        engine->StartAsio(false);
    engine->NotifyAudioDevicesChanged();
    engine->RefreshSampleRate(false);
}

void CInstStreamAsioIn::Initialise()
{
    // Without a driver the connector list stays as it was loaded.
    if (HasDriverChosen())
        UpdateChannels();
}

// A changed link can free a pin beyond the driver's channels. Once the last such pin has no link,
// the update puts it aside as a spare.
void CInstStreamAsioIn::OnOutputLinksChanged(short /*index*/)
{
    if (HasDriverChosen())
        UpdateChannels();
}

// The count follows the selector's own data as 32 bits; LoadData has to read in the same order.
// Spares are not counted.
void CInstStreamAsioIn::SaveData(CArchive& ar)
{
    CInstOptionSelector::SaveData(ar);
    ar << static_cast<int32_t>(GetOutputCount());
}

void CInstStreamAsioIn::LoadData(CArchive& ar, WORD version)
{
    CInstOptionSelector::LoadData(ar, version);
    int32_t count = 0;
    ar >> count;
    count = std::min(count, kMaxSavedConnectors);
    // Tops the list up and never shortens it. If 2 connectors exist and 6 were saved, 4 are added;
    // a zero or negative count adds none.
    while (GetOutputCount() < count)
        AddChannelConnector();
}

// Several outputs can bring the same pass here, so the id check lets only the first one reserve
// space. It takes 32 x 16 = 512 bytes whatever the connector count: an offset of 64 is kept as
// m_outsOffset and moves on to 576.
void CInstStreamAsioIn::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    if (!UpdateIfChanged(id, m_allocateId))
        return;
    m_outsOffset = offset;
    offset += kChannels * kLaneBytes;
}

void CInstStreamAsioIn::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    m_code.Compile(id, stage, code, position);
}

void CInstStreamAsioIn::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
    SetSoundProcess(process);
    m_code.InitData(id, process);
}

// Each output has its own 16-byte slot in the reserved space. With m_outsOffset at 64, output 3 is
// at 64 + 48 = 112; an index outside the 32 slots gives 0.
int CInstStreamAsioIn::R2L_GetOffset(int /*id*/, short index)
{
    if (index < 0 || index >= kChannels)
        return 0;
    return m_outsOffset + kLaneBytes * index;
}

// The order matters: the channel count and names are asked of the driver after its start, and the
// rebuild comes after the connectors are settled. A bad index or a missing engine leaves the
// selection unchanged.
void CInstStreamAsioIn::SelectOption(int index, int byUser)
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (index < 0 || index >= static_cast<int>(m_options.size()) || !engine)
        return;
    CInstOptionSelector::SelectOption(index, byUser);
    engine->StartAsio(true);
    UpdateChannels();
    engine->Rebuild();
    engine->RefreshSampleRate(false);
}

void CInstStreamAsioIn::DeselectOption(int index)
{
    if (index < 0 || index >= static_cast<int>(m_options.size()))
        return;
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    // Only the option that is actually chosen may stop the driver.
    if (engine && index == GetSelectedIndex()) {
        engine->StopAsio(true);
        engine->RefreshSampleRate(false);
    }
    CInstOptionSelector::DeselectOption(index);
}

void CInstStreamAsioIn::DeselectDevice()
{
    CInstStreamAsioBase::DeselectDevice();
    // The generated code wraps its counter and would repeat the last block for as long as it runs
    // without new input. Zeros turn that into silence.
    std::fill(m_buffers.begin(), m_buffers.end(), 0.0f);
}

// Restarts the read counter so that the generated code begins with the block's first sample, and
// sets the length at which it wraps. Blocks longer than 32768 frames are cut to that length.
void CInstStreamAsioIn::ReceiveInput(float* const* buffers, int frames, int channels)
{
    m_counter = 0;
    m_bufferSize = std::clamp(frames, 1, kChannelFrames);
    const int copied = std::min(channels, kChannels);
    for (int c = 0; c < copied; ++c)
        if (buffers[c])
            std::memcpy(&m_buffers[std::size_t(c) * kChannelFrames], buffers[c],
                        static_cast<std::size_t>(m_bufferSize) * sizeof(float));
}

void CInstStreamAsioIn::OnPanelButton()
{
    AsioShowControlPanel();
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine()))
        engine->RefreshSampleRate(false);
}

int CInstStreamAsioIn::DriverChannelCount()
{
    return AsioGetInputCount();
}

CString CInstStreamAsioIn::DriverChannelName(int channel)
{
    return AsioGetInputName(channel);
}

CConnectorBase* CInstStreamAsioIn::ConnectorAt(int index)
{
    return GetOutput(index);
}

void CInstStreamAsioIn::AddChannelConnector()
{
    const int index = GetOutputCount();
    CConnectorOut* output = AddOutput(std::make_unique<CConnectorOut>(this, index, 0, 0));
    output->SetType(ctMono);
    RenumberPin(output, index);
}

// The index is taken from the list's size before the spare is appended, so it equals the position
// the connector is about to get.
void CInstStreamAsioIn::RestoreSpare()
{
    std::unique_ptr<CConnectorOut> spare = std::move(m_spares.back());
    m_spares.pop_back();
    m_spareCount = m_spares.size();
    spare->SetType(ctMono);
    RenumberPin(spare.get(), GetOutputCount());
    m_outputs.push_back(std::move(spare));
}

// The connector is moved, not deleted, so the same object returns later. m_spareCount repeats the
// size of m_spares for the base class, which cannot see that list.
void CInstStreamAsioIn::TakeLastAsSpare()
{
    m_spares.push_back(std::move(m_outputs.back()));
    m_outputs.pop_back();
    m_spareCount = m_spares.size();
}

void CInstStreamAsioIn::OnChannelsUpdated()
{
    // The generated loop advances by 16 bytes per output and stops at this limit: 2 outputs give
    // 32, so it handles byte positions 0 and 16.
    m_outputsByteSize = kLaneBytes * std::min(GetOutputCount(), kChannels);
}

// ---- Output component -----------------------------------------------------------------------

CInstStreamAsioOut::CInstStreamAsioOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamAsioBase(typeId, engine, parent, x, y, false),
      m_buffers(static_cast<std::size_t>(kChannels) * kChannelFrames, 0.0f)
{
    // Possible here because the connector functions of this class are in place once its own
    // constructor body runs.
    UpdateChannels();
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
        engine->SetAsioOutput(this);
        engine->NotifyAudioDevicesChanged();
    }
    QueueForInit();
    RegisterWithParent();
}

CInstStreamAsioOut::~CInstStreamAsioOut()
{
    // The driver's thread works on this object under the engine's lock. Holding it until the
    // engine has forgotten the component keeps a block from reaching an object that is being
    // destroyed.
    CEngineLock lock;
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine()))
        engine->ForgetAsioOutput(this);
    Release();
}

void CInstStreamAsioOut::OnRemoved()
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!engine || engine->GetAsioOutput() != this)
        return;
    // As with the input component, the shared driver stops only if the other side has not chosen
    // it.
    CInstStreamAsioIn* other = engine->GetAsioInput();
    if (!other || !other->HasDriverChosen())
        engine->StopAsio(false);
    engine->ForgetAsioOutput(this);
    engine->GetCpuMeter().Reset();
    engine->RefreshSampleRate(false);
    engine->NotifyAudioDevicesChanged();
}

void CInstStreamAsioOut::OnInserted()
{
    IAudioDriverEngine* engine = DriverEngineOf(GetEngine());
    if (!engine)
        return;
    engine->SetAsioOutput(this);
    if (engine->HasAsioSelection()) {
        engine->StartAsio(false);
        engine->RefreshSampleRate(false);
    }
    engine->NotifyAudioDevicesChanged();
    engine->Rebuild();
}

void CInstStreamAsioOut::Initialise()
{
    if (HasDriverChosen())
        UpdateChannels();
    if (GetEngine())
        L2R_UpdateStreamType(NewTriggerId(), 0);
}

void CInstStreamAsioOut::OnInputLinksChanged(short /*index*/)
{
    if (HasDriverChosen())
        UpdateChannels();
}

void CInstStreamAsioOut::SaveData(CArchive& ar)
{
    CInstOptionSelector::SaveData(ar);
    ar << static_cast<int32_t>(GetInputCount());
}

void CInstStreamAsioOut::LoadData(CArchive& ar, WORD version)
{
    CInstOptionSelector::LoadData(ar, version);
    int32_t count = 0;
    ar >> count;
    count = std::min(count, kMaxSavedConnectors);
    while (GetInputCount() < count)
        AddChannelConnector();
}

CString FormatDeviceOutputListing(CInst& component, IAudioOutputProcessing& output, int id, bool chosen)
{
    if (IAudioDriverEngine* engine = DriverEngineOf(component.GetEngine())) {
        // A crash report replaces the whole listing, even when no device is chosen.
        const CString crash = engine->GetCrashReportText();
        if (!crash.IsEmpty())
            return crash;
    }
    if (!chosen)
        return "No audio code compiled";
    CString text;
    CString line;
    for (int i = 0; i < component.GetInputCount(); ++i) {
        line.Format("in%d=%d\r\n", i, component.GetInput(i)->GetOffset(id));
        text += line;
    }
    text += "\r\n***** Init ***** \r\n";
    // A missing routine leaves its heading with nothing below it.
    if (output.GetInitRoutine())
        text += FormatMachineCodeListing(output.GetInitRoutine(), output.GetInitRoutineSize(), 0, 400);
    text += "\r\n***** Sample Rate ***** \r\n";
    if (output.GetRoutine())
        text += FormatMachineCodeListing(output.GetRoutine(), output.GetRoutineSize(), 0, 400);
    return text;
}

CString CInstStreamAsioOut::R2L_GetString(int id, short /*index*/)
{
    return FormatDeviceOutputListing(*this, *this, id, HasDriverChosen());
}

// Announces a changed listing on output 0. If there is no such output, nothing happens.
void CInstStreamAsioOut::FireCodeOutput(int id)
{
    if (CConnectorOut* code = GetOutput(0))
        code->Trigger(id);
}

// RelinkOnce decides whether this id still needs work; a missing stream engine counts as no change
// in progress.
void CInstStreamAsioOut::L2R_ReLink(int id, short /*index*/)
{
    if (!GetEngine() || !HasDriverChosen())
        return;
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    if (RelinkOnce(id, engine && engine->IsChangeInProgress()))
        FireCodeOutput(GetEngine()->GetRunTimeIdCounter());
}

void CInstStreamAsioOut::L2R_UpdateStreamType(int id, short /*index*/)
{
    // A pass that arrives again with the same id ends here, so the inputs are set once per pass.
    if (!UpdateIfChanged(id, m_lastId))
        return;
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->SetInOutType(NewTriggerId(), ctMono);
}

bool CInstStreamAsioOut::L2R_StreamIsActive(int /*id*/, short /*index*/)
{
    return HasDriverChosen();
}

// The code output fires even for an index out of range. Without an engine the option is still
// marked, but no driver starts and the connectors stay as they are.
void CInstStreamAsioOut::SelectOption(int index, int byUser)
{
    if (index >= 0 && index < static_cast<int>(m_options.size())) {
        CInstOptionSelector::SelectOption(index, byUser);
        if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
            engine->StartAsio(false);
            UpdateChannels();
            engine->Rebuild();
            engine->RefreshSampleRate(false);
        }
    }
    FireCodeOutput(NewTriggerId());
}

// The driver is stopped before the base handles the deselection; the code output then fires in
// every case, so the listing can follow.
void CInstStreamAsioOut::DeselectOption(int index)
{
    if (index >= 0 && index < static_cast<int>(m_options.size())) {
        if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
            engine->StopAsio(true);
            engine->GetCpuMeter().Reset();
            engine->RefreshSampleRate(false);
        }
        CInstOptionSelector::DeselectOption(index);
    }
    FireCodeOutput(NewTriggerId());
}

// Looks up where each input's current sample lies in the data block, so that CopyOutputs only has
// to follow a pointer. It must run again whenever the block or the offsets change.
void CInstStreamAsioOut::BuildCode(int generation)
{
    IAudioOutputProcessing::BuildCode(generation);
    // Cleared before the early return, so no pointer into a former data block survives when there
    // is no process.
    std::fill(std::begin(m_lanes), std::end(m_lanes), nullptr);
    CMonoSoundProcess* process = GetSoundProcess();
    if (!process)
        return;
    const CSoundProcessData& data = process->GetData();
    const int inputs = std::min(GetInputCount(), kChannels);
    for (int i = 0; i < inputs; ++i) {
        CConnectorIn* input = GetInput(i);
        // A Template pin carries no stream, so it gets -1 and no lane. The other offsets must have
        // room for 4 bytes, one float: only the first of the four lanes is read.
        const int offset = input->GetType() == ctTemplate ? -1 : input->GetOffset(generation);
        if (offset >= 0 && data.Contains(static_cast<DWORD>(offset), 4))
            m_lanes[i] = reinterpret_cast<const float*>(data.GetBuffer() + offset);
    }
}

void CInstStreamAsioOut::Compile()
{
    // Removes the samples of the former code, so that channels which get no lane stay silent.
    std::fill(m_buffers.begin(), m_buffers.end(), 0.0f);
    IAudioOutputProcessing::Compile();
    if (GetEngine())
        FireCodeOutput(GetEngine()->GetRunTimeIdCounter());
}

// Stores one sample per channel, at the given place in the block: channel 1 at position 10 goes to
// element 32768 + 10 = 32778. A position outside the buffer is ignored, since it would land in
// another channel.
void CInstStreamAsioOut::CopyOutputs(int position, int channels)
{
    if (position < 0 || position >= kChannelFrames)
        return;
    const int n = std::min(channels, kChannels);
    for (int i = 0; i < n; ++i)
        if (m_lanes[i])
            m_buffers[std::size_t(i) * kChannelFrames + std::size_t(position)] = *m_lanes[i];
}

// Keeps only the pointer, not a copy, so the driver's buffers must stay valid until the block has
// been delivered.
void CInstStreamAsioOut::SetDriverOutputs(float* const* buffers, int channels)
{
    m_driverOutputs = buffers;
    m_driverChannels = std::clamp(channels, 0, kChannels);
}

// Copies from the start of each channel buffer, so frame 0 of the driver's block is what
// CopyOutputs stored at position 0. Channels without a driver buffer are skipped.
void CInstStreamAsioOut::FetchOutput(float* const* buffers, int channels, int frames)
{
    const int n = std::min(channels, kChannels);
    const int count = std::clamp(frames, 0, kChannelFrames);
    for (int c = 0; c < n; ++c)
        if (buffers[c])
            std::memcpy(buffers[c], &m_buffers[std::size_t(c) * kChannelFrames],
                        static_cast<std::size_t>(count) * sizeof(float));
}

// Writes straight into the driver's buffers and leaves m_buffers alone. Before the first
// SetDriverOutputs the channel count is 0, so nothing is touched.
void CInstStreamAsioOut::CDriverBlock::WriteSilence(int count)
{
    for (int c = 0; c < m_owner.m_driverChannels; ++c)
        if (m_owner.m_driverOutputs[c])
            std::fill_n(m_owner.m_driverOutputs[c], count, 0.0f);
}

// Rendered samples are gathered in m_buffers through CopyOutputs and reach the driver only with
// CopyToDriver.
void CInstStreamAsioOut::CDriverBlock::RenderSamples(int first, int count)
{
    m_owner.Process(first, count, m_owner.m_driverChannels);
}

void CInstStreamAsioOut::CDriverBlock::CopyToDriver(int count)
{
    if (m_owner.m_driverOutputs)
        m_owner.FetchOutput(m_owner.m_driverOutputs, m_owner.m_driverChannels, count);
}

// Stops and starts the driver after the panel call, whereas the input component only refreshes the
// sample rate.
void CInstStreamAsioOut::OnPanelButton()
{
    AsioShowControlPanel();
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine())) {
        engine->RefreshSampleRate(false);
        engine->StopAsio(false);
        engine->StartAsio(false);
    }
}

int CInstStreamAsioOut::DriverChannelCount()
{
    return AsioGetOutputCount();
}

CString CInstStreamAsioOut::DriverChannelName(int channel)
{
    return AsioGetOutputName(channel);
}

CConnectorBase* CInstStreamAsioOut::ConnectorAt(int index)
{
    return GetInput(index);
}

void CInstStreamAsioOut::AddChannelConnector()
{
    const int index = GetInputCount();
    CConnectorIn* input = AddInput(std::make_unique<CConnectorIn>(this, index, 0, 0));
    input->SetType(ctMono);
    RenumberPin(input, index);
}

// Counterpart of TakeLastAsSpare: taking from the back of m_spares reverses the order of removal,
// so the connectors line up as before.
void CInstStreamAsioOut::RestoreSpare()
{
    std::unique_ptr<CConnectorIn> spare = std::move(m_spares.back());
    m_spares.pop_back();
    m_spareCount = m_spares.size();
    spare->SetType(ctMono);
    RenumberPin(spare.get(), GetInputCount());
    m_inputs.push_back(std::move(spare));
}

void CInstStreamAsioOut::TakeLastAsSpare()
{
    m_spares.push_back(std::move(m_inputs.back()));
    m_inputs.pop_back();
    m_spareCount = m_spares.size();
}
