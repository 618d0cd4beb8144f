/*
 * Keeps a list of floats per program and a live list, with one host parameter per element. An edit
 * of one element goes through SetElement, which writes the live list and the stored program; an
 * edit of the whole list changes m_live and then calls StoreLiveUnlessLocked. Changes are
 * announced as outBegin, the array, the selected value and outDone, in that order. The first
 * stored list stands for the component's element count, while access to the live list is bounded
 * by its own length. m_guard and m_lastTriggerId keep a change from being handled again when it
 * comes back.
 */
#include "engine/presets/InstPresetFloatArray.h"

#include "model/RunMode.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

#include <algorithm>

namespace {

enum Input {
    inPreset,
    inCount,
    inSelected,
    inValue,
    inName,
    inDisplay,
    inLabel,
    inHostParameter,
    inInPreset,
    inDefault,
    inArray,
    inReset,
    inEditing,
    inOrder,
};
enum Output { outArray, outSelectedValue, outSelected, outBegin, outDone };

constexpr PresetPins kPins = {inName, inInPreset, inHostParameter, inDisplay, inLabel};

constexpr WORD kLiveArrayVersion = 72;

} // namespace

CInstPresetFloatArray::CInstPresetFloatArray(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : TInstPresetValues<FloatArray>(kPins, typeId, engine, parent, x, y)
{
    // Initialise is needed for each instance, loaded or new, because the editing flag and the
    // selected element are not part of the saved record and are taken from the inputs there.
    QueueForInit();
}

CString CInstPresetFloatArray::GetName()
{
    return "Preset Float Array";
}

CString CInstPresetFloatArray::GetDescription()
{
    return "A list of float values kept per program; one host parameter per element";
}

void CInstPresetFloatArray::LoadData(CArchive& ar, WORD version)
{
    int programs = 0, elements = 0;
    ar >> programs >> elements;
    // A program without elements takes no bytes, so the counts themselves
    // must be sound before anything is made of them.
    if (programs < 0 || programs > kMaxProgramCount || elements < 0)
        throw CArchiveException(CArchiveException::badSchema);
    m_stored.clear();
    for (int p = 0; p < programs; ++p) {
        FloatArray values;
        // Values are appended as they are read instead of sizing the list from the count, so a
        // count larger than the record meets the end of the file before much memory is taken.
        for (int e = 0; e < elements; ++e) {
            float value = 0.0f;
            ar >> value;
            values.push_back(value);
        }
        m_stored.push_back(std::move(values));
    }
    ar >> m_lock;
    if (version >= kLiveArrayVersion) {
        m_live.clear();
        for (int e = 0; e < elements; ++e) {
            float value = 0.0f;
            ar >> value;
            m_live.push_back(value);
        }
    } else {
        // Without programs nothing here shows that the elements exist.
        if (m_stored.empty() && elements > 0)
            throw CArchiveException(CArchiveException::badSchema);
        // Files before version 72 hold no live list, so the first program's list becomes the live
        // one.
        m_live = m_stored.empty() ? FloatArray() : m_stored.front();
        m_live.resize(static_cast<std::size_t>(elements), 0.0f);
    }
    // A record without programs: one of the live array's length, which
    // the record has shown to be there.
    if (m_stored.empty())
        m_stored.emplace_back(m_live.size(), 0.0f);
    LoadOrder(ar, version);
}

// The format has one element count for all lists, so each is written with exactly that many
// values. With four elements, a list of three is followed by the default and a list of five loses
// its last value. LoadData relies on this to find the fields that follow.
void CInstPresetFloatArray::SaveData(CArchive& ar)
{
    const int elements = GetParameterSlotCount();
    const float fallback = DefaultValue();
    ar << GetStoredCount() << elements;
    for (const FloatArray& values : m_stored)
        for (int e = 0; e < elements; ++e)
            ar << (e < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(e)] : fallback);
    ar << m_lock;
    for (int e = 0; e < elements; ++e)
        ar << (e < ElementCount() ? m_live[static_cast<std::size_t>(e)] : fallback);
    ar << m_order;
}

void CInstPresetFloatArray::Initialise()
{
    TInstPresetValues<FloatArray>::Initialise();
    if (!GetSynth())
        return;
    const int id = NewTriggerId();
    m_editing = ReadBooleanInput(inEditing, id);
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a low
    // bound that is not above the high one. The selection is then 0 without an element behind it,
    // which is why its users test the length as well.
    m_selected = std::clamp(ReadIntInput(inSelected, id), 0, std::max(ElementCount() - 1, 0));
    // A fresh id, recorded before the triggers below, so that an echo of this first announcement
    // is dropped.
    m_lastTriggerId = NewTriggerId();
    if (MayNotify()) {
        TriggerOutput(outArray, m_lastTriggerId);
        TriggerOutput(outSelectedValue, m_lastTriggerId);
    }
}

int CInstPresetFloatArray::R2L_GetInt(int /*id*/, short index)
{
    return index == outSelected ? m_selected : 0;
}

float CInstPresetFloatArray::R2L_GetFloat(int /*id*/, short index)
{
    if (index != outSelectedValue || m_selected < 0 || m_selected >= ElementCount())
        return 0.0f;
    return m_live[static_cast<std::size_t>(m_selected)];
}

FloatArray* CInstPresetFloatArray::R2L_GetFloatArray(int /*id*/, short index)
{
    // Hands out the address of the live list, not a copy: its contents change with the next edit,
    // and a resize may move its elements.
    return index == outArray ? &m_live : nullptr;
}

void CInstPresetFloatArray::L2R_TriggerId(int id, short index)
{
    // The selection remembers its last id separately, so one trigger id can move the selection and
    // still set a value or another input afterwards.
    if (index == inSelected) {
        if (UpdateIfChanged(id, m_lastSelectionId))
            SelectElement(id);
        return;
    }
    // The remaining inputs share one id: once one of them has handled it, the same id is dropped
    // on the others too.
    if (!UpdateIfChanged(id, m_lastTriggerId))
        return;
    const bool valuesReachable = HasCurrentProgram() && ElementCount() > 0;
    switch (index) {
    case inCount: {
        // The element count can change in run mode 0 only; in another mode the trigger ends here,
        // before outBegin.
        if (GetRunMode() != 0)
            return;
        TriggerOutput(outBegin, id);
        // A negative count makes an empty list.
        const auto count = static_cast<std::size_t>(std::max(ReadIntInput(inCount, id), 0));
        const float fallback = DefaultValue();
        // Every stored list and the live list are resized together, whatever the lock says, so
        // that their lengths stay equal. Existing values are kept: with a default of 0.5, {1, 2,
        // 3} becomes {1, 2, 3, 0.5, 0.5} for a count of 5 and {1, 2} for a count of 2.
        for (FloatArray& values : m_stored)
            values.resize(count, fallback);
        m_live.resize(count, fallback);
        // A selection beyond the new end moves to the last element: 4 becomes 2 when three
        // elements remain.
        m_selected = std::clamp(m_selected, 0, std::max(ElementCount() - 1, 0));
        if (MayNotify()) {
            TriggerOutput(outArray, id);
            TriggerOutput(outSelectedValue, id);
        }
        TriggerOutput(outDone, id);
        break;
    }
    case inValue: {
        if (!valuesReachable || m_selected >= ElementCount())
            return;
        TriggerOutput(outBegin, id);
        const float value = ReadFloatInput(inValue, id);
        SetElement(m_selected, value);
        // Notes whether the trigger came during one of the component's own pushes. The outputs
        // fire in either case, but the host is told only of a change that did not.
        const bool echo = m_guard;
        {
            CPresetGuard guard(m_guard);
            TriggerOutput(outArray, id);
            TriggerOutput(outSelectedValue, id);
        }
        TriggerOutput(outDone, id);
        if (!echo && IsHostParameter()) {
            CPresetGuard guard(m_guard);
            SendAutomation(HostIndexOfSlot(m_selected), value);
        }
        break;
    }
    case inArray: {
        if (!valuesReachable)
            return;
        TriggerOutput(outBegin, id);
        CConnectorIn* input = GetInput(inArray);
        const FloatArray* values = input ? input->GetFloatArray(id) : nullptr;
        const bool echo = m_guard;
        // The incoming list is fitted to the live length and so cannot alter the element count:
        // with four elements, {1, 2} gains two defaults and a list of six is cut to four. A
        // missing or empty list leaves the values alone, though the outputs still fire.
        if (values && !values->empty()) {
            FloatArray copy(*values);
            copy.resize(m_live.size(), DefaultValue());
            m_live = std::move(copy);
            StoreLiveUnlessLocked();
        }
        TriggerOutput(outArray, id);
        TriggerOutput(outSelectedValue, id);
        TriggerOutput(outDone, id);
        if (!echo && IsHostParameter())
            AutomateEveryElement();
        break;
    }
    case inReset: {
        if (!valuesReachable)
            return;
        TriggerOutput(outBegin, id);
        const bool echo = m_guard;
        // Resets the live list in full; the stored program follows only while the component is not
        // locked.
        std::fill(m_live.begin(), m_live.end(), DefaultValue());
        StoreLiveUnlessLocked();
        TriggerOutput(outArray, id);
        TriggerOutput(outSelectedValue, id);
        TriggerOutput(outDone, id);
        if (!echo && IsHostParameter())
            AutomateEveryElement();
        break;
    }
    case inEditing:
        m_editing = ReadBooleanInput(inEditing, id);
        // The gesture is reported for the selected element's host parameter alone, not for the
        // whole list.
        if (IsHostParameter())
            SendAutomationRecording(HostIndexOfSlot(m_selected), m_editing);
        RefreshPresetManagers();
        break;
    case inOrder:
        m_order = ReadFloatInput(inOrder, id);
        RefreshPresetManagers();
        break;
    default: break;
    }
}

void CInstPresetFloatArray::SelectElement(int id)
{
    // Out-of-range requests go to the nearest element: with four elements, 9 selects 3 and -2
    // selects 0.
    m_selected = std::clamp(ReadIntInput(inSelected, id), 0, std::max(ElementCount() - 1, 0));
    TriggerOutput(outSelected, id);
}

// The caller must have checked the element against the live list, which is indexed without a test.
// The stored list is tested here because its length may differ.
void CInstPresetFloatArray::SetElement(int element, float value)
{
    m_live[static_cast<std::size_t>(element)] = value;
    if (m_lock || !HasCurrentProgram())
        return;
    FloatArray& stored = m_stored[static_cast<std::size_t>(m_currentProgram)];
    if (element < static_cast<int>(stored.size()))
        stored[static_cast<std::size_t>(element)] = value;
}

void CInstPresetFloatArray::AutomateEveryElement()
{
    // Held over the whole loop, so that host answers to any of these requests do not come back in
    // through SetFromHost while the rest are still being sent.
    CPresetGuard guard(m_guard);
    for (int e = 0; e < ElementCount(); ++e)
        SendAutomation(HostIndexOfSlot(e), m_live[static_cast<std::size_t>(e)]);
}

int CInstPresetFloatArray::GetParameterSlotCount()
{
    return m_stored.empty() ? 0 : static_cast<int>(m_stored.front().size());
}

// "(E)", then one row per element: its number from 1 and its value, or for
// a bank its value in every program (the default where a program's list is
// shorter).
void CInstPresetFloatArray::WriteText(CString& text, bool single)
{
    // A single program is written from the live list, a bank from the stored ones, so each takes
    // its row count from its own source.
    const int elements = single ? ElementCount() : GetParameterSlotCount();
    text.AppendFormat("(%d)", elements);
    const float fallback = DefaultValue();
    for (int e = 0; e < elements; ++e) {
        if (single) {
            text.AppendFormat("\r\n%d\t\t", e + 1);
            text += FormatPresetFloat(m_live[static_cast<std::size_t>(e)]);
            continue;
        }
        // Together with the tab before each value, this puts two tabs after the row number, as in
        // the single form above. A single program thus reads like a bank of one: number, empty
        // column, value.
        text.AppendFormat("\r\n%d\t", e + 1);
        for (const FloatArray& values : m_stored) {
            text += '\t';
            text +=
                FormatPresetFloat(e < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(e)] : fallback);
        }
    }
}

void CInstPresetFloatArray::ReadText(CPresetTextReader& text, bool single)
{
    text.SkipBlanks();
    RequirePresetData(text.TakeChar('('));
    const std::optional<int> rows = text.TakeInt();
    RequirePresetData(rows.has_value() && *rows >= 0);
    RequirePresetData(text.TakeChar(')'));
    // ReadRowText indexes the current program's list without a check, so its existence has to be
    // settled here.
    if (single)
        RequirePresetData(HasCurrentProgram());
    ReadRowText(text, single, *rows);
}

// The rows fill the elements in order; elements without a row take the
// default, and rows beyond the elements are read and dropped so that the
// next line is read from its start.
void CInstPresetFloatArray::ReadRowText(CPresetTextReader& text, bool single, int rows)
{
    const float fallback = DefaultValue();
    std::vector<FloatArray*> targets;
    // Even for a single program the rows go into the stored list; the live list is not touched
    // here.
    if (single)
        targets.push_back(&m_stored[static_cast<std::size_t>(m_currentProgram)]);
    else
        for (FloatArray& values : m_stored)
            targets.push_back(&values);
    const int elements = single ? static_cast<int>(targets.front()->size()) : GetParameterSlotCount();
    // With four elements and two rows the loop runs four times, the last two filling in defaults;
    // with six rows it runs six times, the last two dropping their text.
    const int count = std::max(elements, rows);
    for (int e = 0; e < count; ++e) {
        // Rows past the elements only drop text: once none is left, the
        // rest of a count that runs past the text drops nothing.
        if (e >= elements && text.AtEnd())
            break;
        const bool hasRow = e < rows;
        if (hasRow) {
            text.SkipWhiteSpace();
            text.TakeInt(); // the row's number
        }
        for (FloatArray* values : targets) {
            // One value is taken per program, in program order, even if that program's list is too
            // short to keep it. Skipping the read would shift the columns of the programs after
            // it.
            const float value = hasRow ? text.TakeFloat(fallback) : fallback;
            if (e < static_cast<int>(values->size()))
                (*values)[static_cast<std::size_t>(e)] = value;
        }
        if (hasRow)
            text.SkipRestOfLine();
    }
}

void CInstPresetFloatArray::SetFromHost(int index, float value)
{
    const int element = ElementOfHostIndex(index);
    // The element is tested before it is used as an index, so an index that belongs to no element
    // stops here. The other conditions drop the component's own push, a set during an editing
    // gesture and a value already held.
    if (m_guard || m_editing || element < 0 || m_live[static_cast<std::size_t>(element)] == value)
        return;
    CHostChangeMarks marks(m_guard);
    const int id = NewTriggerId();
    m_lastTriggerId = id;
    TriggerOutput(outBegin, id);
    SetElement(element, value);
    // During a silent change the value is stored all the same; only the array and selected value
    // outputs are held back.
    if (MayNotify()) {
        TriggerOutput(outArray, id);
        TriggerOutput(outSelectedValue, id);
    }
    TriggerOutput(outDone, id);
}

float CInstPresetFloatArray::GetHostValue(int index)
{
    const int element = ElementOfHostIndex(index);
    return element < 0 ? DefaultValue() : m_live[static_cast<std::size_t>(element)];
}

CString CInstPresetFloatArray::GetHostName(int index)
{
    const int element = ElementOfHostIndex(index);
    const CString name = GetParameterName();
    // Elements are numbered from 1 for the host: with the name "Gain", the first is "Gain-1".
    return element < 0 ? name : FormatString("%s-%d", name.GetString(), element + 1);
}

// Indexes past the end mean the last element: with a first host index of 10 and four elements, 12
// gives 2, 20 gives 3 and 9 gives -1. Callers must handle -1, which also stands for an empty list
// or no place in the host's table.
int CInstPresetFloatArray::ElementOfHostIndex(int index) const
{
    if (m_firstHostIndex < 0 || index < m_firstHostIndex || m_live.empty())
        return -1;
    return std::min(index - m_firstHostIndex, ElementCount() - 1);
}

// Reads the input on each call, so the loops in this class fetch the value once beforehand.
float CInstPresetFloatArray::DefaultValue()
{
    return ReadFloatInput(inDefault, NewTriggerId());
}

FloatArray CInstPresetFloatArray::DefaultProgram()
{
    return FloatArray(static_cast<std::size_t>(GetParameterSlotCount()), DefaultValue());
}

FloatArray CInstPresetFloatArray::DefaultFor(const FloatArray& value)
{
    // Takes its length from the given list, unlike DefaultProgram, which uses the first stored
    // one; a reset therefore keeps the list's size.
    return FloatArray(value.size(), DefaultValue());
}

void CInstPresetFloatArray::OnLiveLoaded(int id)
{
    TriggerOutput(outArray, id);
    TriggerOutput(outSelectedValue, id);
}

void CInstPresetFloatArray::WriteValue(CArchive& ar, const FloatArray& value)
{
    // Each list carries its own count here, unlike in SaveData, so ReadValue can take a record
    // whose length differs from the list it fills.
    ar << static_cast<int>(value.size());
    for (float element : value)
        ar << element;
}

// The record's elements fill the list's own, in order; elements beyond the
// record take the default, values beyond the list are dropped.
void CInstPresetFloatArray::ReadValue(CArchive& ar, FloatArray& into)
{
    int count = 0;
    ar >> count;
    RequirePresetData(count >= 0);
    // All recorded values are read, including those that find no place, so that the archive stands
    // at the start of whatever follows.
    for (int e = 0; e < count; ++e) {
        float value = 0.0f;
        ar >> value;
        if (e < static_cast<int>(into.size()))
            into[static_cast<std::size_t>(e)] = value;
    }
    if (count < static_cast<int>(into.size())) {
        const float fallback = DefaultValue();
        // A record of two values read into a list of three leaves the third at the default. The
        // list itself is never resized.
        std::fill(into.begin() + count, into.end(), fallback);
    }
}

REGISTER_COMPONENT_CLASS(CInstPresetFloatArray, CreateComponentOf<CInstPresetFloatArray>);
