/*
 * Holds back triggers whose input value equals the one remembered. A trigger pulls input 0 by its
 * connector type and compares the result with the buffer; on a difference the value is stored, a
 * new id is taken and the output fires. Consumers then read the value from the buffer, not from
 * the input. The buffer is a kind tag plus a struct with one slot per kind, and the tag says which
 * slot counts. Triggers, type changes and loading set the tag through the same type mapping.
 */
#include "components/data/adaptive/InstAllChanged.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "platform/Archive.h"
#include "platform/ArchiveLists.h"

namespace {

// Files older than this end after the type data, so loading them leaves the buffer untouched.
constexpr WORD kValueVersion = 132;
// Both ends of this range count: versions 148 and 149 are read with the type data layout of 147.
constexpr WORD kMisreadFrom = 148;
constexpr WORD kMisreadTo = 149;
constexpr WORD kOneTypeVersion = 147;

// Exact comparison without a tolerance; a NaN in one member makes an area differ even from itself.
bool AreaDiffers(const RectF& a, const RectF& b)
{
    return a.X != b.X || a.Y != b.Y || a.Width != b.Width || a.Height != b.Height;
}

} // namespace

CInstAllChanged::CInstAllChanged(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllBase(typeId, engine, parent, x, y)
{}

const CInstAllBase::TypeRows& CInstAllChanged::GetTypeCombinations()
{
    // Each row pairs an input type with an output type. The two are equal because the output hands
    // out the very value that came in. The table is static since callers get a reference to it.
    static const TypeRows rows = {{20, 20}, {2, 2}, {3, 3},   {1, 1},   {15, 15},
                                  {13, 13}, {8, 8}, {23, 23}, {24, 24}, {33, 33}};
    return rows;
}

CInstAllChanged::Kind CInstAllChanged::KindOfType(int type)
{
    switch (type) {
    case ctFloat: return kFloat;
    case ctInt: return kInt;
    case ctString: return kString;
    case ctBoolean: return kBoolean;
    case ctColour: return kColour;
    case ctArea: return kArea;
    case ctFloatArray: return kFloatArray;
    case ctIntArray: return kIntArray;
    case ctStringArray: return kStringArray;
    // A type without a kind gives kNone, and with that CheckForChange returns false, so no trigger
    // passes.
    default: return kNone;
    }
}

void CInstAllChanged::MakeBuffer(Kind kind)
{
    // This runs on every check, so an unchanged kind must keep its value; resetting here would
    // compare each arrival with zero.
    if (kind == m_kind)
        return;
    // The whole struct is replaced so that no slot keeps data from an earlier kind.
    m_value = Value();
    m_kind = kind;
}

// Needs a linked input 0 unless kind is kNone; CheckForChange sees to that by returning early.
// Only the slot of the given kind is filled, the rest keep their defaults.
CInstAllChanged::Value CInstAllChanged::PullValue(Kind kind, int id)
{
    Value value;
    CConnectorIn* input = GetInput(0);
    switch (kind) {
    case kFloat: value.f = input->GetFloat(id); break;
    case kInt: value.i = input->GetInt(id); break;
    case kString: value.s = input->GetString(id); break;
    case kBoolean: value.b = input->GetBoolean(id); break;
    case kColour:
        // A null colour leaves the default 0xFF000000, so it compares equal to opaque black.
        if (const Gdiplus::Color* colour = input->GetColor(id))
            value.colour = *colour;
        break;
    case kArea:
        if (const RectF* area = input->GetArea(id))
            value.area = *area;
        break;
    case kFloatArray:
        // A null array reads as an empty one, so going from null to empty is no change. The
        // elements are copied, which keeps the remembered list independent of the source's later
        // edits.
        if (const FloatArray* list = input->GetFloatArray(id))
            value.floats = *list;
        break;
    case kIntArray:
        if (const IntArray* list = input->GetIntArray(id))
            value.ints = *list;
        break;
    case kStringArray:
        if (const StringArray* list = input->GetStringArray(id))
            value.strings = *list;
        break;
    case kNone: break;
    }
    return value;
}

bool CInstAllChanged::Differs(Kind kind, const Value& a, const Value& b)
{
    switch (kind) {
    case kFloat: return a.f != b.f; // NaN always differs
    case kInt: return a.i != b.i;
    // Compare is case-sensitive, so "on" followed by "On" counts as a change.
    case kString: return a.s.Compare(b.s) != 0;
    case kBoolean: return a.b != b.b;
    // The packed value includes alpha, so a change of opacity alone counts.
    case kColour: return a.colour.GetValue() != b.colour.GetValue();
    case kArea: return AreaDiffers(a.area, b.area);
    case kFloatArray: return a.floats != b.floats; // element-wise, so NaN differs
    case kIntArray: return a.ints != b.ints;
    case kStringArray: {
        // Testing the sizes first also keeps the index into b in range.
        if (a.strings.size() != b.strings.size())
            return true;
        for (std::size_t k = 0; k < a.strings.size(); ++k)
            if (a.strings[k].Compare(b.strings[k]) != 0)
                return true;
        return false;
    }
    case kNone: return false;
    }
    return false;
}

bool CInstAllChanged::CheckForChange(int id)
{
    // Taken before MakeBuffer overwrites m_kind, as the test below needs the kind from before this
    // call.
    const Kind noted = m_kind;
    CConnectorIn* input = GetInput(0);
    MakeBuffer(input ? KindOfType(input->GetType()) : kNone);
    if (m_kind == kNone)
        return false;
    Value value = PullValue(m_kind, id);
    // A kind that has just switched counts as a change even when the values match. With Int 0
    // remembered and Float 0.0 arriving, MakeBuffer resets the buffer to 0.0 and Differs is false,
    // yet the result is true.
    if (m_kind == noted && !Differs(m_kind, value, m_value))
        return false;
    m_value = std::move(value);
    return true;
}

void CInstAllChanged::OnTypesChanged(int id)
{
    // The result is dropped on purpose: the value becomes the new baseline, so the next trigger
    // with the same value stays quiet.
    CheckForChange(id);
}

void CInstAllChanged::L2R_TriggerId(int id, short /*index*/)
{
    if (!CheckForChange(id))
        return;
    // The id is replaced before firing, so components that act once per id see a new wave.
    AssignNewId(id);
    FireOutput(id);
}

// ---- The remembered value -----------------------------------------------------------

bool CInstAllChanged::Holds(short index, int type, Kind kind)
{
    // If the output type and the buffer kind disagree, the getters answer zero or null instead of
    // reading a slot that was not filled.
    return IsOutputOfType(index, type) && m_kind == kind;
}

bool CInstAllChanged::R2L_GetBoolean(int, short index)
{
    return Holds(index, ctBoolean, kBoolean) && m_value.b;
}

int CInstAllChanged::R2L_GetInt(int, short index)
{
    return Holds(index, ctInt, kInt) ? m_value.i : 0;
}

float CInstAllChanged::R2L_GetFloat(int, short index)
{
    return Holds(index, ctFloat, kFloat) ? m_value.f : 0.0f;
}

CString CInstAllChanged::R2L_GetString(int, short index)
{
    return Holds(index, ctString, kString) ? m_value.s : CString();
}

RectF* CInstAllChanged::R2L_GetArea(int, short index)
{
    // This and the other pointer getters hand out the member itself, so the next stored change
    // shows through a pointer that was kept.
    return Holds(index, ctArea, kArea) ? &m_value.area : nullptr;
}

Gdiplus::Color* CInstAllChanged::R2L_GetColor(int, short index)
{
    return Holds(index, ctColour, kColour) ? &m_value.colour : nullptr;
}

IntArray* CInstAllChanged::R2L_GetIntArray(int, short index)
{
    return Holds(index, ctIntArray, kIntArray) ? &m_value.ints : nullptr;
}

FloatArray* CInstAllChanged::R2L_GetFloatArray(int, short index)
{
    return Holds(index, ctFloatArray, kFloatArray) ? &m_value.floats : nullptr;
}

StringArray* CInstAllChanged::R2L_GetStringArray(int, short index)
{
    return Holds(index, ctStringArray, kStringArray) ? &m_value.strings : nullptr;
}

// ---- Saved data ---------------------------------------------------------------------

void CInstAllChanged::SaveData(CArchive& ar)
{
    CInstAllBase::SaveData(ar);
    CConnectorIn* input = GetInput(0);
    // The input's type picks the format, not m_kind, because LoadData has only the restored input
    // type to tell it what to read.
    const Kind kind = input ? KindOfType(input->GetType()) : kNone;
    // A buffer of another kind writes the zero value of the input's kind.
    const Value zero;
    const Value& value = kind == m_kind ? m_value : zero;
    switch (kind) {
    case kString: ar << value.s; break;
    case kFloat: ar << value.f; break;
    case kInt: ar << value.i; break;
    case kArea: ar << value.area.X << value.area.Y << value.area.Width << value.area.Height; break;
    // The colour is written as one packed DWORD and must stay in step with the DWORD read in
    // LoadData.
    case kColour: ar << static_cast<DWORD>(value.colour.GetValue()); break;
    case kBoolean: ar << static_cast<BYTE>(value.b ? 1 : 0); break;
    case kFloatArray: WriteArchiveList(ar, value.floats); break;
    case kIntArray: WriteArchiveList(ar, value.ints); break;
    case kStringArray: WriteArchiveList(ar, value.strings); break;
    case kNone: break;
    }
}

void CInstAllChanged::LoadData(CArchive& ar, WORD version)
{
    // Only the version passed on is replaced: 149 is read as 147, while 150 goes through
    // unchanged.
    LoadTypeData(ar, version >= kMisreadFrom && version <= kMisreadTo ? kOneTypeVersion : version);
    if (version < kValueVersion)
        return;
    CConnectorIn* input = GetInput(0);
    // The type data has to be read first, since the input type it restores decides which value
    // follows in the archive.
    MakeBuffer(input ? KindOfType(input->GetType()) : kNone);
    switch (m_kind) {
    case kString: ar >> m_value.s; break;
    case kFloat: ar >> m_value.f; break;
    case kInt: ar >> m_value.i; break;
    case kArea: ar >> m_value.area.X >> m_value.area.Y >> m_value.area.Width >> m_value.area.Height; break;
    case kColour: {
        DWORD argb = 0;
        ar >> argb;
        m_value.colour.SetValue(argb);
        break;
    }
    case kBoolean: {
        BYTE flag = 0;
        ar >> flag;
        m_value.b = flag != 0;
        break;
    }
    case kFloatArray: ReadArchiveList(ar, m_value.floats); break;
    case kIntArray: ReadArchiveList(ar, m_value.ints); break;
    case kStringArray: ReadArchiveList(ar, m_value.strings); break;
    case kNone: break;
    }
}

REGISTER_COMPONENT_CLASS(CInstAllChanged, CreateComponentOf<CInstAllChanged>);
