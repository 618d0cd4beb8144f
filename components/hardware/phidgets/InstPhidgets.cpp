/*
 * Opens a Phidgets device and turns its events into stored output values. Open creates the handle
 * on first use, hooks up the handlers and starts the opening; the outcome arrives later as a sync
 * event, which HandleSyncEvent hands to Attach, Detach or OnReport. Reports go into m_values
 * before their output fires, and the pulls answer from there. m_attached is set only by Attach
 * after the device id check, and families test it through Device before they touch the hardware.
 */
#include "components/hardware/phidgets/InstPhidgets.h"

#include "components/data/floats/FloatPulls.h"
#include "engine/OptionalDlls.h"
#include "engine/TextUtils.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum { inOpen, inAddress, inFirstSetting };
enum { outAttached };
enum Kind { kindDetached = -1, kindAttached = 0 };

// Parsing stops at the first character that is not part of the number: "12ab" gives 12, and text
// without a leading number gives 0.
int LeadingInt(const CString& text)
{
    return static_cast<int>(std::strtol(text.GetString(), nullptr, 10));
}

int OnAttachHandler(PhidgetHandle, void* user)
{
    PhidgetsCallbacks::Of(user).Post(std::make_unique<SyncEventBool>(true, kindAttached));
    return 0;
}

int OnDetachHandler(PhidgetHandle, void* user)
{
    PhidgetsCallbacks::Of(user).Post(std::make_unique<SyncEventBool>(true, kindDetached));
    return 0;
}

} // namespace

bool IsDottedAddress(const CString& part)
{
    if (part.IsEmpty())
        return false;
    const int first = part.Find('.');
    if (first < 1)
        return false;
    const int second = part.Find('.', first + 1);
    if (second < 3)
        return false;
    return part.Find('.', second + 1) >= 5;
}

// The kind is kept by reference and must outlive the component, so families pass rows with static
// storage. m_values is indexed by output number; slot 0 stays unused because the attached state
// lives in m_attached.
CInstPhidgets::CInstPhidgets(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                             const PhidgetsKind& kind)
    : CInstIOComponentBase(typeId, engine, parent, x, y), m_kind(kind),
      m_callbacks(std::make_unique<PhidgetsCallbacks>(GetSyncHandle())),
      m_values(static_cast<std::size_t>(std::max(GetOutputCount(), 1)))
{
    QueueForInit();
}

CInstPhidgets::~CInstPhidgets()
{
    // Posting is stopped before the handle is closed and deleted, while the callbacks object the
    // handlers point to still exists. The library pointer saved by Open is used, so no lookup or
    // missing-library warning runs here.
    m_callbacks->Stop();
    m_attached = false;
    if (m_callbacks->device && m_callbacks->library) {
        m_callbacks->library->close(m_callbacks->device);
        m_callbacks->library->deleteHandle(m_callbacks->device);
    }
}

const PhidgetLibrary* CInstPhidgets::Library()
{
    const PhidgetLibrary* library = GetPhidgetLibrary();
    if (!library)
        ReportOptionalDllGroupMissing(OptionalDllGroup::Phidgets);
    return library;
}

const PhidgetLibrary* CInstPhidgets::Device(bool attached)
{
    // Checked before Library(), so a component that was never opened causes no warning about a
    // missing library.
    if (!m_callbacks->device || (attached && !m_attached))
        return nullptr;
    return Library();
}

const PhidgetLibrary* CInstPhidgets::OwnInputDevice(int id, short index, short first, short last, bool attached)
{
    if (index < first || index > last) {
        // The qualified call bypasses the family's override, which would otherwise come straight
        // back here and recurse without end.
        CInstPhidgets::L2R_TriggerId(id, index);
        return nullptr;
    }
    return GetEngine() ? Device(attached) : nullptr;
}

void CInstPhidgets::OnRemoved()
{
    const PhidgetLibrary* library = Device(true);
    if (!library)
        return;
    m_attached = false;
    // The handle itself is kept, so a later Open can reuse it with its handlers in place.
    library->close(m_callbacks->device);
}

void CInstPhidgets::Initialise()
{
    for (int output = 0; output < GetOutputCount(); ++output)
        Fire(output);
}

bool CInstPhidgets::IsInputActive(int index)
{
    return index != inOpen && HasLinks(*this, index);
}

bool CInstPhidgets::R2L_GetBoolean(int /*id*/, short index)
{
    if (index == outAttached)
        return m_attached;
    // Each typed pull reads its own field of the slot: an output reported as Int still answers
    // false here. Indexes outside the outputs give the default value.
    return index > 0 && index < GetOutputCount() && Value(index).b;
}

int CInstPhidgets::R2L_GetInt(int /*id*/, short index)
{
    return index > 0 && index < GetOutputCount() ? Value(index).i : 0;
}

float CInstPhidgets::R2L_GetFloat(int /*id*/, short index)
{
    return index > 0 && index < GetOutputCount() ? Value(index).f : 0.0f;
}

CString CInstPhidgets::R2L_GetString(int /*id*/, short index)
{
    return index > 0 && index < GetOutputCount() ? Value(index).s : CString();
}

void CInstPhidgets::L2R_TriggerId(int id, short index)
{
    if (GetEngine() && index == inOpen)
        Open(id);
}

void CInstPhidgets::HandleSyncEvent(SyncEvent* event)
{
    if (!event)
        return;
    switch (event->GetIndex()) {
    case kindAttached: Attach(); break;
    case kindDetached: Detach(); break;
    default: OnReport(*event); break;
    }
}

bool CInstPhidgets::IsExpectedDevice(int deviceId)
{
    if (m_kind.deviceIds[0] == 0)
        return true;
    // Unused places in the id list are 0, so {64} is stored as 64, 0, 0. The test against 0 keeps
    // an unread device id from matching that padding.
    return std::find(m_kind.deviceIds.begin(), m_kind.deviceIds.end(), deviceId) != m_kind.deviceIds.end()
           && deviceId != 0;
}

void CInstPhidgets::OnReport(SyncEvent& event)
{
    const int output = event.GetIndex();
    if (output < 1 || output >= GetOutputCount())
        return;
    OutputValue& value = Value(output);
    if (const bool* b = event.AsBool())
        value.b = *b;
    else if (const int* i = event.AsInt())
        value.i = *i;
    else if (const float* f = event.AsFloat())
        value.f = *f;
    else if (const CString* s = event.AsString())
        value.s = *s;
    // Fired after the value is stored, so a pull made during the trigger sees the new one.
    Fire(output);
}

void CInstPhidgets::Fire(int output, int id)
{
    if (CConnectorOut* connector = GetOutput(output))
        connector->Trigger(id);
}

void CInstPhidgets::FireRange(int first, int last)
{
    for (int output = first; output <= last; ++output)
        Fire(output);
}

void CInstPhidgets::Open(int id)
{
    const PhidgetLibrary* library = Library();
    if (!library)
        return;
    PhidgetsCallbacks& callbacks = *m_callbacks;
    // Creation and registration happen once per handle; later opens only close it and open it
    // again.
    if (!callbacks.device) {
        (library->*m_kind.create)(&callbacks.device);
        if (!callbacks.device)
            return;
        // Set before the handlers are registered, because handlers call the library through this
        // pointer.
        callbacks.library = library;
        RegisterHandlers(*library);
        library->setOnDetach(callbacks.device, OnDetachHandler, &callbacks);
        library->setOnAttach(callbacks.device, m_kind.onAttach ? m_kind.onAttach : OnAttachHandler, &callbacks);
    }
    // A repeated open first drops the current device and reports it as detached, then goes on to
    // the new address.
    m_attached = false;
    library->close(callbacks.device);
    Fire(outAttached, NewTriggerId());

    CStringVector parts;
    SplitString(PullString(*this, inAddress, id), parts, ",", false, true);
    const int serial = parts.empty() ? -1 : LeadingInt(parts[0]);
    switch (parts.size()) {
    case 0:
    case 1: library->open(callbacks.device, serial); break;
    case 2: library->openRemote(callbacks.device, serial, parts[1].GetString(), ""); break;
    case 3:
        if (IsDottedAddress(parts[1]))
            library->openRemoteIP(callbacks.device, serial, parts[1].GetString(), LeadingInt(parts[2]), "");
        else
            library->openRemote(callbacks.device, serial, parts[1].GetString(), parts[2].GetString());
        break;
    default:
        library->openRemoteIP(callbacks.device, serial, parts[1].GetString(), LeadingInt(parts[2]),
                              parts[3].GetString());
        break;
    }
}

void CInstPhidgets::Attach()
{
    bool expected = false;
    if (m_callbacks->device) {
        if (const PhidgetLibrary* library = Library()) {
            // Stays 0 if the id cannot be read, which only a kind without an id list accepts.
            int deviceId = 0;
            library->getDeviceID(m_callbacks->device, &deviceId);
            expected = IsExpectedDevice(deviceId);
            if (!expected)
                library->close(m_callbacks->device);
        }
    }
    // Must be set before the inputs are re-sent, since setters that ask for an attached device
    // would otherwise do nothing.
    m_attached = expected;
    Fire(outAttached, NewTriggerId());
    if (m_attached) {
        BeforeResend();
        // Runs in ascending order through the virtual handler, so input 2 is applied before the
        // inputs that may depend on it. Trigger inputs are skipped because re-sending them would
        // carry out an action nobody asked for.
        for (int input = inFirstSetting; input < GetInputCount(); ++input) {
            CConnectorIn* connector = GetInput(input);
            if (connector->GetType() != ctTrigger && connector->HasLinks())
                L2R_TriggerId(NewTriggerId(), static_cast<short>(input));
        }
    }
    // Also called when the device was refused, so an override has to check IsDeviceAttached
    // itself.
    OnAttached();
}

void CInstPhidgets::Detach()
{
    // The handle and the stored output values are left alone; a new attach event runs the whole of
    // Attach again.
    m_attached = false;
    Fire(outAttached, NewTriggerId());
    OnDetached();
}
