/*
 * Implements two components that keep a captured value between triggers. The latch switch captures
 * whichever of its two inputs was triggered last, and saves only which one that was, so the value
 * is captured again after loading. The sample and hold captures input 0 when input 1 is triggered
 * and saves the value itself, in a form chosen by input 0's type. Both capture with the incoming
 * id before they assign a new one and fire.
 */
#include "components/data/switches/InstAllSwitches.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "platform/Archive.h"
#include "platform/ArchiveLists.h"

namespace {

// The type data of files of these versions is in the older layout.
constexpr WORD kOlderLayoutFrom = 148;
constexpr WORD kOlderLayoutTo = 150;
constexpr WORD kOlderLayout = 147;
constexpr WORD kAreaVersion = 128;

const int kHeldTypes[] = {20, 2, 3, 1, 15, 13, 14, 17, 18, 8, 23, 24, 33};

} // namespace

// ---- Latch switch -------------------------------------------------------------------

CInstAllLSwitch::CInstAllLSwitch(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllHoldBase(typeId, engine, parent, x, y)
{}

const CInstAllBase::TypeRows& CInstAllLSwitch::GetTypeCombinations()
{
    static const TypeRows rows = [] {
        TypeRows built;
        // Both inputs and the output share one type.
        for (int t : kHeldTypes)
            built.push_back({t, t, t});
        return built;
    }();
    return rows;
}

void CInstAllLSwitch::Capture(int id, short input)
{
    if (input != 0 && input != 1)
        return;
    CaptureInput(input, id, true, true);
}

void CInstAllLSwitch::Refresh(int id)
{
    // Captures only while nothing is held, so later pulls do not follow changes at the input. If
    // the capture yields no value, the next pull tries again.
    if (m_held.GetKind() == CHeldValue::kNone)
        Capture(id, m_selected);
}

void CInstAllLSwitch::OnTypesChanged(int /*id*/)
{
    // The old value may be of the wrong kind now; the next pull captures the selected input under
    // its new type.
    FreeHeldValue();
}

void CInstAllLSwitch::L2R_TriggerId(int id, short index)
{
    const bool repeated = id == m_lastTriggerId;
    m_lastTriggerId = id;
    // A repeated id is dropped only on the input already selected: id 7 on input 0 and then on
    // input 1 is handled twice, since the second changes the selection. m_lastTriggerId is updated
    // even for triggers dropped here.
    if ((repeated && index == m_selected) || m_reentry != 0 || (index != 0 && index != 1))
        return;
    m_selected = static_cast<BYTE>(index);
    // The value is pulled with the id that came in, before the id is replaced for the components
    // downstream.
    Capture(id, index);
    AssignNewId(id);
    if (!IsTriggerLimitModeNormal()) {
        FireOutput(id);
        return;
    }
    // While the output fires in this mode, a trigger that loops back to either input is dropped
    // above, which ends a feedback loop after one pass. In the other modes such triggers are let
    // through.
    ++m_reentry;
    FireOutput(id);
    --m_reentry;
}

void CInstAllLSwitch::SaveData(CArchive& ar)
{
    CInstAllBase::SaveData(ar);
    ar << m_selected;
}

void CInstAllLSwitch::LoadData(CArchive& ar, WORD version)
{
    CInstAllBase::LoadData(ar, version);
    BYTE selected = 0;
    ar >> selected;
    // Anything but 1 becomes 0, so m_selected is a valid input index whatever was read.
    m_selected = selected == 1 ? 1 : 0;
    FreeHeldValue();
}

// ---- Sample and hold ----------------------------------------------------------------

CInstAllTSwitch::CInstAllTSwitch(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllHoldBase(typeId, engine, parent, x, y)
{}

const CInstAllBase::TypeRows& CInstAllTSwitch::GetTypeCombinations()
{
    static const TypeRows rows = [] {
        TypeRows built;
        for (int t : kHeldTypes)
            built.push_back({t, ctTrigger, t});
        return built;
    }();
    return rows;
}

void CInstAllTSwitch::PrepareHeldValue()
{
    CConnectorIn* input = GetInput(0);
    // Prepare leaves a value of the same kind alone, so a type change elsewhere on the component
    // does not lose the sample.
    m_held.Prepare(input ? CHeldValue::KindOfType(input->GetType(), true) : CHeldValue::kNone);
}

void CInstAllTSwitch::Capture(int id)
{
    PrepareHeldValue();
    // A kind other than kNone implies that input 0 exists, because PrepareHeldValue has just
    // derived it from that connector; this is what permits the dereference.
    if (m_held.GetKind() != CHeldValue::kNone)
        m_held.Capture(*GetInput(0), m_held.GetKind(), id, false);
}

void CInstAllTSwitch::OnTypesChanged(int /*id*/)
{
    PrepareHeldValue();
}

void CInstAllTSwitch::L2R_TriggerId(int id, short index)
{
    if (index != 1)
        return;
    // The sample is taken before firing, so components pulling in response to the trigger get the
    // new value.
    Capture(id);
    AssignNewId(id);
    FireOutput(id);
}

void CInstAllTSwitch::SaveData(CArchive& ar)
{
    CInstAllBase::SaveData(ar);
    CConnectorIn* input = GetInput(0);
    const CHeldValue::Kind kind = input ? CHeldValue::KindOfType(input->GetType(), true) : CHeldValue::kNone;
    // A value of another kind writes the default of the input's kind.
    CHeldValue defaults;
    // LoadData decides what to read from the input's type alone. The value written must therefore
    // match that type even when another kind is held, or everything read after it would be
    // shifted.
    defaults.Prepare(kind);
    const CHeldValue& value = m_held.Holds(kind) ? m_held : defaults;
    switch (kind) {
    case CHeldValue::kString: ar << value.s; break;
    case CHeldValue::kFloat: ar << value.f; break;
    case CHeldValue::kInt: ar << value.i; break;
    case CHeldValue::kArea: ar << value.area.X << value.area.Y << value.area.Width << value.area.Height; break;
    case CHeldValue::kColour: ar << static_cast<DWORD>(value.colour.GetValue()); break;
    case CHeldValue::kPen: value.pen.Save(ar); break;
    case CHeldValue::kBoolean: ar << static_cast<BYTE>(value.b ? 1 : 0); break;
    case CHeldValue::kFont: value.font.Save(ar); break;
    case CHeldValue::kStringFormat: {
        const Gdiplus::StringFormat* format = value.format.get();
        // Three integers, in the order flags, alignment, line alignment, as LoadData reads them.
        ar << (format ? format->GetFormatFlags() : 0) << static_cast<int>(format ? format->GetAlignment() : 0)
           << static_cast<int>(format ? format->GetLineAlignment() : 0);
        break;
    }
    case CHeldValue::kFloatArray: WriteArchiveList(ar, value.floats); break;
    case CHeldValue::kIntArray: WriteArchiveList(ar, value.ints); break;
    case CHeldValue::kStringArray: WriteArchiveList(ar, value.strings); break;
    case CHeldValue::kNone: break;
    }
}

void CInstAllTSwitch::LoadData(CArchive& ar, WORD version)
{
    // Versions 148 to 150 are all read as 147, so 149 becomes 147 while 151 stays 151.
    LoadTypeData(ar, version >= kOlderLayoutFrom && version <= kOlderLayoutTo ? kOlderLayout : version);
    // Must follow the type data, since input 0's type selects the case below. It also allocates
    // the string format that case writes to.
    PrepareHeldValue();
    switch (m_held.GetKind()) {
    case CHeldValue::kString: ar >> m_held.s; break;
    case CHeldValue::kFloat: ar >> m_held.f; break;
    case CHeldValue::kInt: ar >> m_held.i; break;
    case CHeldValue::kArea:
        // Earlier versions read nothing here, and the area keeps what it had after
        // PrepareHeldValue.
        if (version >= kAreaVersion)
            ar >> m_held.area.X >> m_held.area.Y >> m_held.area.Width >> m_held.area.Height;
        break;
    case CHeldValue::kColour: {
        DWORD argb = 0;
        ar >> argb;
        m_held.colour.SetValue(argb);
        break;
    }
    case CHeldValue::kPen: m_held.pen.Load(ar); break;
    case CHeldValue::kBoolean: {
        BYTE flag = 0;
        ar >> flag;
        m_held.b = flag != 0;
        break;
    }
    case CHeldValue::kFont: m_held.font.Load(ar); break;
    case CHeldValue::kStringFormat: {
        int flags = 0;
        int alignment = 0;
        int lineAlignment = 0;
        ar >> flags >> alignment >> lineAlignment;
        m_held.format->SetFormatFlags(flags);
        m_held.format->SetAlignment(static_cast<Gdiplus::StringAlignment>(alignment));
        m_held.format->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(lineAlignment));
        break;
    }
    case CHeldValue::kFloatArray: ReadArchiveList(ar, m_held.floats); break;
    case CHeldValue::kIntArray: ReadArchiveList(ar, m_held.ints); break;
    case CHeldValue::kStringArray: ReadArchiveList(ar, m_held.strings); break;
    case CHeldValue::kNone: break;
    }
}

REGISTER_COMPONENT_CLASS(CInstAllLSwitch, CreateComponentOf<CInstAllLSwitch>);
REGISTER_COMPONENT_CLASS(CInstAllTSwitch, CreateComponentOf<CInstAllTSwitch>);
