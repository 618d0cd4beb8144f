/*
 * Builds one array from the linked inputs, in two components that hold it in a CArrayResult and
 * lend out pointers to it. Append works on push: a trigger recomputes and then fires the output,
 * so later pulls usually find the result ready. Sort works on pull: its trigger only passes on,
 * and the first pull with a new id or kind does the sorting. In both, Answers stands between the
 * typed getters and Compute and decides whether the held result still serves.
 */
#include "components/data/arrays/InstAllArrayResults.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/ModelEngine.h"

#include <algorithm>

namespace {

// Older files carry no type data for the append.
constexpr WORD kAppendTypeDataVersion = 152;

// Adds to what result already holds, so callers empty it first, as Compute does through Reset. A
// null array counts as empty: {1, 2} and null give {1, 2}.
template <class T>
void AppendTo(std::vector<T>& result, const std::vector<T>* first, const std::vector<T>* second)
{
    result.reserve((first ? first->size() : 0) + (second ? second->size() : 0));
    if (first)
        result.insert(result.end(), first->begin(), first->end());
    if (second)
        result.insert(result.end(), second->begin(), second->end());
}

} // namespace

// A type that is no array type gives kNone, for which Compute pulls nothing and leaves the result
// empty.
CArrayResult::Kind CArrayResult::KindOfType(int type)
{
    switch (type) {
    case ctFloatArray: return kFloat;
    case ctIntArray: return kInt;
    case ctStringArray: return kString;
    default: return kNone;
    }
}

// Clears all three arrays, not just the one of the new kind, so no elements of the former kind
// stay behind.
void CArrayResult::Reset(Kind kind)
{
    floats.clear();
    ints.clear();
    strings.clear();
    m_kind = kind;
}

// ---- Append -----------------------------------------------------------------------------

CInstAllArrayAppend::CInstAllArrayAppend(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllBase(typeId, engine, parent, x, y)
{}

// The table is static because callers get a reference to it, which must outlive the call.
const CInstAllBase::TypeRows& CInstAllArrayAppend::GetTypeCombinations()
{
    static const TypeRows rows = {{20, 20, 20}, {23, 23, 23}, {24, 24, 24}, {33, 33, 33}};
    return rows;
}

// Version 152 reads the type data; version 151 takes nothing from the archive here and has its
// types resolved instead.
void CInstAllArrayAppend::LoadData(CArchive& ar, WORD version)
{
    if (version >= kAppendTypeDataVersion)
        CInstAllBase::LoadData(ar, version);
    else
        ResolveTypes(false, -1);
}

// The element kind comes from the first input's connector type, not from the pull being answered,
// so Answers has to compare kinds again afterwards.
void CInstAllArrayAppend::Compute(int id)
{
    CAudioLock lock(GetEngine());
    CConnectorIn* first = GetInput(0);
    CConnectorIn* second = GetInput(1);
    const CArrayResult::Kind kind = first ? CArrayResult::KindOfType(first->GetType()) : CArrayResult::kNone;
    m_result.Reset(kind);
    switch (kind) {
    case CArrayResult::kFloat: AppendTo(m_result.floats, first->GetFloatArray(id), second->GetFloatArray(id)); break;
    case CArrayResult::kInt: AppendTo(m_result.ints, first->GetIntArray(id), second->GetIntArray(id)); break;
    case CArrayResult::kString:
        AppendTo(m_result.strings, first->GetStringArray(id), second->GetStringArray(id));
        break;
    case CArrayResult::kNone: break;
    }
}

// A result of another kind is recomputed at once, which also covers the first pull, when the kind
// is still kNone. With a matching kind, a new id recomputes only during a multi-link trigger, and
// not for the id this component itself just sent out.
bool CInstAllArrayAppend::Answers(int id, short index, int type, CArrayResult::Kind kind)
{
    if (!IsOutputOfType(index, type))
        return false;
    if (m_result.GetKind() != kind) {
        m_lastRequestId = id;
        Compute(id);
    } else if (id != m_lastRequestId) {
        m_lastRequestId = id;
        if (id != m_lastTriggerId && IsInMultiLinkTrigger())
            Compute(id);
    }
    // Compute may have settled on another kind: with an integer array on the first input, a float
    // pull ends here with false and gets null.
    return m_result.GetKind() == kind;
}

// The pointer leads into m_result itself, so its contents change with the next Compute.
IntArray* CInstAllArrayAppend::R2L_GetIntArray(int id, short index)
{
    return Answers(id, index, ctIntArray, CArrayResult::kInt) ? &m_result.ints : nullptr;
}

FloatArray* CInstAllArrayAppend::R2L_GetFloatArray(int id, short index)
{
    return Answers(id, index, ctFloatArray, CArrayResult::kFloat) ? &m_result.floats : nullptr;
}

StringArray* CInstAllArrayAppend::R2L_GetStringArray(int id, short index)
{
    return Answers(id, index, ctStringArray, CArrayResult::kString) ? &m_result.strings : nullptr;
}

// The id is stored before Compute, so the same trigger coming back meanwhile is dropped. It is
// stored again after renewal, so pulls caused by FireOutput match it in Answers and reuse the
// result.
void CInstAllArrayAppend::L2R_TriggerId(int id, short /*index*/)
{
    if (id == m_lastTriggerId)
        return;
    m_lastTriggerId = id;
    Compute(id);
    AssignNewId(id);
    m_lastTriggerId = id;
    FireOutput(id);
}

// ---- Sort -------------------------------------------------------------------------------

CInstAllSort::CInstAllSort(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllBase(typeId, engine, parent, x, y)
{
    // The older ids saved no type data.
    SetIdsWithoutTypeData({147, 277});
}

const CInstAllBase::TypeRows& CInstAllSort::GetTypeCombinations()
{
    static const TypeRows rows = {{20, 20}, {23, 23}, {24, 24}, {33, 33}};
    return rows;
}

// Here the kind is the one the pull asks for. The input's array is copied before sorting, so its
// owner keeps its order. A missing input or a null array leaves an empty result of that kind.
void CInstAllSort::Compute(int id, CArrayResult::Kind kind)
{
    CAudioLock lock(GetEngine());
    m_result.Reset(kind);
    CConnectorIn* input = GetInput(0);
    if (!input)
        return;
    switch (kind) {
    case CArrayResult::kFloat:
        if (const FloatArray* given = input->GetFloatArray(id))
            m_result.floats = *given;
        std::sort(m_result.floats.begin(), m_result.floats.end());
        break;
    case CArrayResult::kInt:
        if (const IntArray* given = input->GetIntArray(id))
            m_result.ints = *given;
        std::sort(m_result.ints.begin(), m_result.ints.end());
        break;
    case CArrayResult::kString:
        if (const StringArray* given = input->GetStringArray(id))
            m_result.strings = *given;
        std::sort(m_result.strings.begin(), m_result.strings.end(),
                  [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
        break;
    case CArrayResult::kNone: break;
    }
}

// Two integer pulls with id 7 sort once; a float pull with id 7 sorts again because the kind
// differs. Without an input the answer is still true, so the caller gets an empty array, not null.
bool CInstAllSort::Answers(int id, short index, int type, CArrayResult::Kind kind)
{
    if (!IsOutputOfType(index, type))
        return false;
    if (id != m_lastRequestId || m_result.GetKind() != kind) {
        m_lastRequestId = id;
        Compute(id, kind);
    }
    return true;
}

IntArray* CInstAllSort::R2L_GetIntArray(int id, short index)
{
    return Answers(id, index, ctIntArray, CArrayResult::kInt) ? &m_result.ints : nullptr;
}

FloatArray* CInstAllSort::R2L_GetFloatArray(int id, short index)
{
    return Answers(id, index, ctFloatArray, CArrayResult::kFloat) ? &m_result.floats : nullptr;
}

StringArray* CInstAllSort::R2L_GetStringArray(int id, short index)
{
    return Answers(id, index, ctStringArray, CArrayResult::kString) ? &m_result.strings : nullptr;
}

// Nothing is sorted here. The id goes on unchanged, and the pull that follows with it brings the
// result up to date.
void CInstAllSort::L2R_TriggerId(int id, short /*index*/)
{
    if (id == m_lastTriggerId)
        return;
    m_lastTriggerId = id;
    FireOutput(id);
}

REGISTER_COMPONENT_CLASS(CInstAllArrayAppend, CreateComponentOf<CInstAllArrayAppend>);
REGISTER_COMPONENT_CLASS(CInstAllSort, CreateComponentOf<CInstAllSort>);
