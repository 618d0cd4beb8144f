#include "engine/presets/InstPresetString.h"

#include "model/ComponentFactory.h"

namespace {

enum Input { inPreset, inValue, inName, inDefault, inOrder, inInPreset };
enum Output { outValue, outBegin, outDone };

} // namespace

CInstPresetString::CInstPresetString(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : TInstPresetValues<CString>(typeId, engine, parent, x, y)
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
    int count = 0;
    ar >> count;
    m_stored.clear();
    // Every text takes at least its length byte.
    for (int i = 0; i < count; ++i) {
        CString text;
        ar >> text;
        m_stored.push_back(text);
    }
    if (m_stored.empty())
        m_stored.emplace_back();
    ar >> m_lock >> m_live;
    LoadOrder(ar, version, 0);
}

void CInstPresetString::SaveData(CArchive& ar)
{
    ar << GetStoredCount();
    for (const CString& text : m_stored)
        ar << text;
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

CString CInstPresetString::GetParameterName()
{
    return ReadStringInput(inName, NewTriggerId());
}

bool CInstPresetString::IsInPreset()
{
    return ReadFlagInput(inInPreset, NewTriggerId());
}

void CInstPresetString::WriteText(CString& text, bool single)
{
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
