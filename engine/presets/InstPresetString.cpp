/*
 * Keeps one text per program plus the live text that output 0 gives. A text arriving at input 1
 * becomes the live text and, unless storing is locked, the current program's; a program change
 * goes the other way, through the base, and ends in OnLiveLoaded. The name, default and in-preset
 * inputs are read when needed and so have no case in L2R_TriggerId.
 */
#include "engine/presets/InstPresetString.h"

#include "model/ComponentFactory.h"
#include "platform/ArchiveLists.h"

namespace {

enum Input { inPreset, inValue, inName, inDefault, inOrder, inInPreset };
enum Output { outValue, outBegin, outDone };

constexpr PresetPins kPins = {inName, inInPreset, kNoPin, kNoPin, kNoPin};

} // namespace

CInstPresetString::CInstPresetString(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : TInstPresetValues<CString>(kPins, typeId, engine, parent, x, y)
{}

CString CInstPresetString::GetName()
{
    return "Preset String";
}

CString CInstPresetString::GetDescription()
{
    return "A text kept per program";
}

void CInstPresetString::LoadData(CArchive& ar, WORD version)
{
    // Every text takes at least its length byte.
    ReadArchiveList(ar, m_stored);
    // At least one program has to exist, so an empty list gets one empty text.
    if (m_stored.empty())
        m_stored.emplace_back();
    ar >> m_lock >> m_live;
    LoadOrder(ar, version, 0);
}

void CInstPresetString::SaveData(CArchive& ar)
{
    WriteArchiveList(ar, m_stored);
    ar << m_lock << m_live << m_order;
}

CString CInstPresetString::R2L_GetString(int /*id*/, short /*index*/)
{
    return HasCurrentProgram() ? m_live : CString();
}

void CInstPresetString::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case inValue:
        if (!UpdateIfChanged(id, m_lastTriggerId) || !HasCurrentProgram())
            return;
        // Fired before m_live changes, so that whoever reads output 0 on it still gets the old
        // text.
        TriggerOutput(outBegin, id);
        m_live = ReadStringInput(inValue, id);
        StoreLiveUnlessLocked();
        TriggerOutput(outValue, id);
        TriggerOutput(outDone, id);
        break;
    case inOrder:
        m_order = ReadFloatInput(inOrder, id);
        RefreshPresetManagers();
        break;
    default: break;
    }
}

void CInstPresetString::WriteText(CString& text, bool single)
{
    // A tab separates the values of a table line, so each text is escaped before it is written.
    WriteValueText(text, single, EscapePresetText);
}

void CInstPresetString::ReadText(CPresetTextReader& text, bool single)
{
    ReadValueText(text, single,
                  [](CPresetTextReader& reader, const CString& fallback) { return reader.TakeField(fallback); });
}

CString CInstPresetString::DefaultProgram()
{
    return ReadStringInput(inDefault, NewTriggerId());
}

void CInstPresetString::OnLiveLoaded(int id)
{
    TriggerOutput(outValue, id);
}

REGISTER_COMPONENT_CLASS(CInstPresetString, CreateComponentOf<CInstPresetString>);
