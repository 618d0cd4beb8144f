/*
 * Keeps one float per program and a live one, and carries each change to the stored program, the
 * outputs and the host. A change comes in through the value input, from the host or with a loaded
 * program, and each of these ways leaves its trigger id in m_lastTriggerId, so that the same id
 * coming back through the value input is dropped. The guard inherited from the base marks the
 * component's own pushes, during which host sets are ignored and no automation is sent.
 */
#include "engine/presets/InstPresetFloat.h"

#include "model/ComponentFactory.h"
#include "platform/ArchiveLists.h"

namespace {

enum Input {
    inPreset,
    inValue,
    inName,
    inDisplay,
    inLabel,
    inHostParameter,
    inInPreset,
    inDefault,
    inEditing,
    inOrder
};
enum Output { outValue, outBegin, outDone };

constexpr PresetPins kPins = {inName, inInPreset, inHostParameter, inDisplay, inLabel};

constexpr WORD kLockVersion = 23;
constexpr WORD kLiveValueVersion = 72;
constexpr WORD kEditingVersion = 101;

} // namespace

CInstPresetFloat::CInstPresetFloat(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : TInstPresetValues<float>(kPins, typeId, engine, parent, x, y)
{}

CString CInstPresetFloat::GetName()
{
    return "Preset Float";
}

CString CInstPresetFloat::GetDescription()
{
    return "A float value kept per program; a host parameter";
}

void CInstPresetFloat::LoadData(CArchive& ar, WORD version)
{
    // Every value takes bytes of the record: a damaged count ends with the
    // archive's end-of-file error rather than a huge list.
    ReadArchiveList(ar, m_stored);
    // Keeps at least one stored program, even when the record's list is empty.
    if (m_stored.empty())
        m_stored.push_back(0.0f);
    if (version >= kLockVersion)
        ar >> m_lock;
    if (version >= kLiveValueVersion)
        ar >> m_live;
    else
        m_live = HasCurrentProgram() ? m_stored[static_cast<std::size_t>(m_currentProgram)] : 0.0f;
    LoadOrder(ar, version);
    if (version >= kEditingVersion) {
        ar >> m_editing;
    } else {
        // A file this old has no editing flag, so Initialise takes it from the input instead; the
        // queueing makes sure that it runs.
        m_legacyInitialise = true;
        QueueForInit();
    }
}

void CInstPresetFloat::SaveData(CArchive& ar)
{
    // The order of the fields is the file format: list, lock, live value, order, editing, just as
    // LoadData reads them.
    WriteArchiveList(ar, m_stored);
    ar << m_lock << m_live << m_order << m_editing;
}

void CInstPresetFloat::Initialise()
{
    TInstPresetValues<float>::Initialise();
    if (m_legacyInitialise)
        m_editing = ReadBooleanInput(inEditing, NewTriggerId());
}

float CInstPresetFloat::R2L_GetFloat(int /*id*/, short /*index*/)
{
    return HasCurrentProgram() ? m_live : 0.0f;
}

void CInstPresetFloat::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case inValue: {
        if (!UpdateIfChanged(id, m_lastTriggerId) || !HasCurrentProgram())
            return;
        TriggerOutput(outBegin, id);
        m_live = ReadFloatInput(inValue, id);
        StoreLiveUnlessLocked();
        // A raised guard means that this value arrived during one of the component's own pushes.
        // It is still stored, but neither sent to the value output again nor reported to the host.
        const bool echo = m_guard;
        if (!echo) {
            CPresetGuard guard(m_guard);
            TriggerOutput(outValue, id);
        }
        TriggerOutput(outDone, id);
        if (!echo && IsHostParameter()) {
            // Raised while the request is out, so that a host answering with SetFromHost at once
            // is ignored.
            CPresetGuard guard(m_guard);
            SendAutomation(HostIndexOfSlot(0), m_live);
        }
        break;
    }
    case inEditing:
        m_editing = ReadBooleanInput(inEditing, id);
        if (IsHostParameter())
            SendAutomationRecording(HostIndexOfSlot(0), m_editing);
        RefreshPresetManagers();
        break;
    case inOrder:
        m_order = ReadFloatInput(inOrder, id);
        RefreshPresetManagers();
        break;
    default: break;
    }
}

void CInstPresetFloat::WriteText(CString& text, bool single)
{
    WriteValueText(text, single, FormatPresetFloat);
}

void CInstPresetFloat::ReadText(CPresetTextReader& text, bool single)
{
    ReadValueText(text, single, [](CPresetTextReader& reader, float fallback) { return reader.TakeFloat(fallback); });
}

void CInstPresetFloat::SetFromHost(int /*index*/, float value)
{
    // A host set is dropped during the component's own push, while the user's editing gesture
    // holds the value, and when it changes nothing.
    if (m_guard || m_editing || value == m_live)
        return;
    CHostChangeMarks marks(m_guard);
    const int id = NewTriggerId();
    // Recorded before the first trigger, so that a linked control sending the value back under
    // this id is not taken for an edit.
    m_lastTriggerId = id;
    TriggerOutput(outBegin, id);
    // Set after outBegin and before outValue: what hangs on the first still reads the old value,
    // what hangs on the second reads the new one.
    m_live = value;
    StoreLiveUnlessLocked();
    TriggerOutput(outValue, id);
    TriggerOutput(outDone, id);
}

float CInstPresetFloat::DefaultProgram()
{
    return ReadFloatInput(inDefault, NewTriggerId());
}

void CInstPresetFloat::OnLiveLoaded(int id)
{
    // A control that shows the value and sets it (a knob linked both ways)
    // echoes it back with this id: a loaded program is no edit to tell the
    // host of.
    m_lastTriggerId = id;
    TriggerOutput(outValue, id);
}

REGISTER_COMPONENT_CLASS(CInstPresetFloat, CreateComponentOf<CInstPresetFloat>);
