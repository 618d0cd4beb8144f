/*
 * Gives a component its connectors, its place in a module and its share of timed MIDI. The
 * constructor builds inputs and outputs from the symbol found by type id, and later calls reach
 * them through bounds-checked access. The engine is fetched through the parent module at each use,
 * so the calls that need it depend on the parent being set and have a defined result without one.
 * Removal detaches links, runs the hook and unregisters; insertion mirrors that with attaching.
 * Timed MIDI goes out to the engine's GUI event heap and returns through T_Event for delivery.
 */
#include "model/Inst.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/FeedbackLimits.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"
#include "model/ModelPreferences.h"
#include "model/RunMode.h"
#include "model/RunTimeId.h"
#include "model/TimedEventMIDI.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/MessageBox.h"
#include "platform/Sync.h"

#include <algorithm>

namespace {

// Positions live on a grid of 0..1020 units: files fold larger values back
// into it, so a component may not be moved beyond it.
constexpr int kMaxGridPosition = 1020;

struct CursorRow {
    int kind;
    int resourceId;
};

// Kind 2 is listed with resource 0, so it does not fall to kOtherCursorResource as an unlisted
// kind such as 0 or 15 does.
constexpr CursorRow kCursorResources[] = {
    {1, 5000}, {2, 0},    {3, 5007},  {4, 5012},  {5, 5018},  {6, 5021},  {7, 5008},
    {8, 5022}, {9, 5023}, {10, 5006}, {11, 5005}, {12, 5003}, {13, 5004}, {14, 5019},
};
constexpr int kOtherCursorResource = 5011;

} // namespace

CInst::CInst(short typeId, IModelEngine* /*engine*/, CInstCustom* parent, int x, int y)
    : m_parent(parent), m_typeId(typeId), m_x(static_cast<WORD>(x)), m_y(static_cast<WORD>(y))
{
    // The cast keeps the 16 bits but drops the sign: a type id of -1 is looked up as 65535.
    m_symbol = GetPrimitiveSymbol(static_cast<unsigned short>(typeId));
    // A module's connectors follow its port components, not its symbol.
    if (m_symbol && typeId != CInstCustom::kTypeId) {
        m_outputs.reserve(m_symbol->GetOutputPins().size());
        m_inputs.reserve(m_symbol->GetInputPins().size());
        m_symbol->CreateOutputConnectors(*this);
        m_symbol->CreateInputConnectors(*this);
    }
    // One mono or poly stream input is enough, and the break queues the component once however
    // many it has. Types 5 and 6 match; the generic stream type 39 does not. A module has no
    // inputs yet at this point, so it is not queued here.
    for (const auto& input : m_inputs) {
        if (IsConnectorTypeOfClass(input->GetType(), ctcMonoOrPoly)) {
            QueueForInit();
            break;
        }
    }
}

CInst::~CInst()
{
    // Cleared by hand so that inputs go before outputs, and both while the other members of the
    // component still exist.
    m_inputs.clear();
    m_outputs.clear();
}

// ---- Identity and engine access -------------------------------------------------

IModelEngine* CInst::GetEngine()
{
    return m_parent ? m_parent->GetEngine() : nullptr;
}

bool CInst::IsEngineClosing()
{
    IModelEngine* engine = GetEngine();
    return engine && engine->IsClosing();
}

bool CInst::IsInViewedModule()
{
    IModelEngine* engine = GetEngine();
    return engine && engine->GetViewedModule() == m_parent;
}

bool CInst::IsAttached()
{
    // A set parent pointer is not enough: the parent's contents must also list this component.
    return GetEngine() && m_parent && m_parent->GetContents().Contains(this);
}

bool CInst::IsDescendantOf(const CInstCustom* module) const
{
    // Starts at the parent, so a module does not count as its own descendant.
    for (const CInstCustom* up = m_parent; up; up = up->GetParent())
        if (up == module)
            return true;
    return false;
}

bool CInst::IsSuperseded()
{
    return m_symbol && (m_symbol->GetFlags() & CPrimitiveSymbol::tfSuperseded);
}

bool CInst::SymbolHasPinOfType(int type) const
{
    return m_symbol && m_symbol->HasPinOfType(type);
}

void CInst::QueueForInit()
{
    // Only a loading engine takes the component; at other times the call does nothing.
    IModelEngine* engine = GetEngine();
    if (engine && engine->IsLoading())
        engine->QueueForInit(this);
}

void CInst::RegisterWithParent()
{
    if (GetEngine() && !IsPluginOrExportRunMode() && m_parent)
        m_parent->AddRegisteredChild(this);
}

void CInst::UnregisterFromParent()
{
    // Tests the same conditions as RegisterWithParent, so a run mode that skips registering skips
    // this too.
    if (GetEngine() && !IsPluginOrExportRunMode() && m_parent)
        m_parent->RemoveRegisteredChild(this);
}

// Lock and unlock each look the engine up anew, so the component must keep its parent between the
// two calls, or the mutex would stay locked.
void CInst::LockArrayMutex()
{
    if (IModelEngine* engine = GetEngine())
        engine->GetArrayMutex().Lock();
}

void CInst::UnlockArrayMutex()
{
    if (IModelEngine* engine = GetEngine())
        engine->GetArrayMutex().Unlock();
}

void CInst::OnRemoved()
{
    if (IModelEngine* engine = GetEngine())
        engine->ForgetDirtyModule(this);
}

// ---- Run-time ids ----------------------------------------------------------------

int CInst::NewTriggerId()
{
    IModelEngine* engine = GetEngine();
    return engine ? engine->NewRunTimeId() : NewFallbackRunTimeId();
}

void CInst::RecordStateChange(std::unique_ptr<CStateData> state)
{
    if (IModelEngine* engine = GetEngine())
        engine->RecordStateChange(this, std::move(state));
}

// Replaces the caller's id in place and also returns it. In High mode, or without an engine, the
// id stays as it was.
int CInst::AssignNewId(int& id)
{
    IModelEngine* engine = GetEngine();
    if (engine && engine->GetTriggerLimitMode() != TriggerLimitMode::High)
        id = NewTriggerId();
    return id;
}

bool CInst::IsTriggerLimitModeNormal()
{
    IModelEngine* engine = GetEngine();
    // Without an engine the preference decides: a stored 1 means High and gives false, other
    // values give true.
    const TriggerLimitMode mode =
        engine ? engine->GetTriggerLimitMode() : TriggerLimitModeForSetting(GetModelPreferences().triggerLimitMode);
    return mode == TriggerLimitMode::Normal;
}

bool CInst::IsInMultiLinkTrigger()
{
    IModelEngine* engine = GetEngine();
    // A component without an engine counts as being inside a multi-link trigger.
    return !engine || engine->GetMultiLinkTriggerDepth() > 0;
}

// ---- Connectors --------------------------------------------------------------------

CConnectorIn* CInst::GetInput(int index) const
{
    return index >= 0 && index < GetInputCount() ? m_inputs[index].get() : nullptr;
}

CConnectorOut* CInst::GetOutput(int index) const
{
    return index >= 0 && index < GetOutputCount() ? m_outputs[index].get() : nullptr;
}

// The component takes ownership. The returned pointer survives later additions, because growing
// the list moves the owning pointers and not the connectors.
CConnectorIn* CInst::AddInput(std::unique_ptr<CConnectorIn> input)
{
    m_inputs.push_back(std::move(input));
    return m_inputs.back().get();
}

CConnectorOut* CInst::AddOutput(std::unique_ptr<CConnectorOut> output)
{
    m_outputs.push_back(std::move(output));
    return m_outputs.back().get();
}

CConnectorIn* CInst::GetInputConnector(int index)
{
    return GetInput(index);
}

CConnectorIn* CInst::GetInputForLink(short index)
{
    return GetInput(index);
}

CConnectorOut* CInst::GetOutputForLink(short index)
{
    return GetOutput(index);
}

bool CInst::IsInputActive(int index)
{
    CConnectorIn* input = GetInput(index);
    return input && input->HasLinks();
}

void CInst::SetInputType(short index, int type)
{
    if (CConnectorIn* input = GetInput(index))
        input->SetType(type);
}

void CInst::SetOutputType(short index, int type)
{
    if (CConnectorOut* output = GetOutput(index))
        output->SetType(type);
}

bool CInst::IsInputTemplate(short index)
{
    CConnectorIn* input = GetInput(index);
    return input && input->GetType() == ctTemplate;
}

bool CInst::IsOutputTemplate(short index)
{
    CConnectorOut* output = GetOutput(index);
    return output && output->GetType() == ctTemplate;
}

bool CInst::IsInputStream(short index)
{
    CConnectorIn* input = GetInput(index);
    // Compares with one exact type id: boolean and double streams answer false here and have
    // queries of their own.
    return input && input->GetType() == ctStream;
}

bool CInst::IsOutputStream(short index)
{
    CConnectorOut* output = GetOutput(index);
    return output && output->GetType() == ctStream;
}

bool CInst::IsInputStreamBool(short index)
{
    CConnectorIn* input = GetInput(index);
    return input && input->GetType() == ctStreamBoolean;
}

bool CInst::IsOutputStreamBool(short index)
{
    CConnectorOut* output = GetOutput(index);
    return output && output->GetType() == ctStreamBoolean;
}

bool CInst::IsInputStreamDouble(short index)
{
    CConnectorIn* input = GetInput(index);
    return input && input->GetType() == ctStreamDouble;
}

bool CInst::IsOutputStreamDouble(short index)
{
    CConnectorOut* output = GetOutput(index);
    return output && output->GetType() == ctStreamDouble;
}

// Reads the type the symbol declares, not the connector's current one, which SetInputType may have
// changed. Gives -1 without a symbol or such a pin.
int CInst::DeclaredInputPinType(int j) const
{
    if (!m_symbol || j < 0 || j >= static_cast<int>(m_symbol->GetInputPins().size()))
        return -1;
    return m_symbol->GetInputPins()[j].type->GetId();
}

int CInst::DeclaredOutputPinType(int j) const
{
    if (!m_symbol || j < 0 || j >= static_cast<int>(m_symbol->GetOutputPins().size()))
        return -1;
    return m_symbol->GetOutputPins()[j].type->GetId();
}

// ---- Links of the component ------------------------------------------------------------

void CInst::DetachLinks()
{
    for (const auto& input : m_inputs)
        input->DetachLinks();
    for (const auto& output : m_outputs)
        output->DetachLinks();
}

void CInst::AttachLinks()
{
    for (const auto& input : m_inputs)
        input->ReattachLinks();
    for (const auto& output : m_outputs)
        output->ReattachLinks();
}

void CInst::DetachRemoveAndUnregister()
{
    // OnRemoved and UnregisterFromParent both find the engine through the parent, so this must run
    // before the parent is cleared.
    DetachLinks();
    OnRemoved();
    UnregisterFromParent();
}

void CInst::AttachInsertAndRegister()
{
    AttachLinks();
    OnInserted();
    RegisterWithParent();
}

// ---- User interface ------------------------------------------------------------------------

CStateData* CInst::GetData()
{
    AfxMessageBox("Error: GetData");
    return nullptr;
}

bool CInst::IsInputInProcess(CMonoSoundProcess* process, short /*index*/)
{
    // The first test keeps a null process from matching a component that has none.
    return m_soundProcess && m_soundProcess == process;
}

bool CInst::IsOutputInProcess(CMonoSoundProcess* process, short /*index*/)
{
    return m_soundProcess && m_soundProcess == process;
}

void CInst::MoveBy(int dx, int dy, int /*value*/)
{
    // Clamped as int before narrowing to WORD: from 10, a step of -30 gives 0, where narrowing -20
    // directly would give 65516. From 1000, a step of 50 stops at 1020.
    m_x = static_cast<WORD>(std::clamp(m_x + dx, 0, kMaxGridPosition));
    m_y = static_cast<WORD>(std::clamp(m_y + dy, 0, kMaxGridPosition));
}

// ---- MIDI ------------------------------------------------------------------------------------

void CInst::ScheduleMidi(const CMidiMessage& message, short index)
{
    // A component that uses timed MIDI gets the message back from the GUI
    // event heap on index 99. Without an engine there is no heap and no
    // time stamp: the message is delivered at once, as for the others.
    IModelEngine* engine = GetEngine();
    if (UsesTimedMidi() && engine) {
        auto event = std::make_unique<CTimedEventMIDI>(this, engine->GetEngineTime());
        // The caller's index is replaced by the one T_Event recognizes as the return from the
        // heap.
        event->m_index = kTimedMidiIndex;
        event->m_message = message;
        engine->ScheduleGuiEvent(std::move(event));
        return;
    }
    L2R_Midi(NewTriggerId(), message, index);
}

void CInst::T_Event(CTimedEventBase* event, short index)
{
    // The base hands MIDI events on, and a Ruby value that is a MIDI
    // message as that message; other kinds are the subclasses' own.
    if (!event)
        return;
    if (event->GetKind() == TimedEventKind::RubyValue) {
        // A Ruby value without a MIDI message, or one arriving on the timed index, ends here
        // without effect.
        if (const CMidiMessage* message = event->GetCarriedMidi(); message && index != kTimedMidiIndex)
            ScheduleMidi(*message, index);
        return;
    }
    if (event->GetKind() != TimedEventKind::Midi)
        return;
    auto* midi = dynamic_cast<CTimedEventMIDI*>(event);
    if (!midi)
        return;
    // The timed index marks a message that has already waited in the heap, so it is delivered now;
    // scheduling it again would send it round without end. On another index the message is new and
    // goes through ScheduleMidi.
    if (index == kTimedMidiIndex) {
        // Copied so that the handler's message does not depend on the event staying alive or
        // unchanged.
        const CMidiMessage copy = midi->m_message;
        L2R_Midi(NewTriggerId(), copy, kTimedMidiIndex);
    } else {
        ScheduleMidi(midi->m_message, index);
    }
}

// Searches the table row by row: kind 3 gives 5007, kind 15 matches nothing and gives 5011.
int KindToResourceId(int kind)
{
    for (const CursorRow& row : kCursorResources)
        if (row.kind == kind)
            return row.resourceId;
    return kOtherCursorResource;
}
