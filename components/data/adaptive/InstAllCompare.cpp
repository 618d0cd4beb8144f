/*
 * Compares two inputs with one of five operators through one function that both components share.
 * The operator is fixed at construction from the component type id and also picks the displayed
 * name. The plain component compares whenever its Boolean is pulled and forwards triggers whatever
 * the outcome; the trigger component compares as the trigger arrives and fires only on success.
 * Single numbers and Booleans must satisfy the operator, while strings and array elements must not
 * break it, which matters only for NaN.
 */
#include "components/data/adaptive/InstAllCompare.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/RunTimeId.h"

namespace {

constexpr WORD kFirstFullTypeDataVersion = 152;
constexpr WORD kOneTypeVersion = 147;
constexpr WORD kMisreadFrom = 148;

// Indexed by the enumerator's value, so the order must match CompareOperator.
constexpr const char* kOperatorNames[] = {"Equal", "Less Than", "Less Or Equal", "Greater Than", "Greater Or Equal"};

CompareOperator OperatorOf(int typeId, int equalId)
{
    // The five type ids are consecutive. With equalId 1048, id 1050 gives offset 2, which is
    // LessOrEqual; an id outside the five falls back to Equal.
    const int offset = typeId - equalId;
    return offset >= 0 && offset <= 4 ? static_cast<CompareOperator>(offset) : CompareOperator::Equal;
}

// Whether a and b, in this order, satisfy the operator: a pair that is
// unordered (a NaN) satisfies none.
template <class T>
bool Holds(const T& a, const T& b, CompareOperator op)
{
    switch (op) {
    case CompareOperator::Equal: return a == b;
    case CompareOperator::Less: return a < b;
    case CompareOperator::LessOrEqual: return a <= b;
    case CompareOperator::Greater: return a > b;
    case CompareOperator::GreaterOrEqual: return a >= b;
    }
    return false;
}

// Whether a and b, in this order, are ordered against the operator: an
// unordered pair breaks only Equal.
template <class T>
bool Breaks(const T& a, const T& b, CompareOperator op)
{
    switch (op) {
    case CompareOperator::Equal: return !(a == b);
    // NaN >= 1 is false, so a NaN element does not break Less. In Holds, NaN < 1 is false as well,
    // so the same pair fails as single numbers.
    case CompareOperator::Less: return a >= b;
    case CompareOperator::LessOrEqual: return a > b;
    case CompareOperator::Greater: return a <= b;
    case CompareOperator::GreaterOrEqual: return a < b;
    }
    return true;
}

// Every pair has to pass: {1, 2} Less {3, 2} is false because 2 >= 2 breaks it. Two empty lists
// have no pair to break, so they pass with every operator.
template <class T>
bool CompareLists(const std::vector<T>* a, const std::vector<T>* b, CompareOperator op)
{
    if (!a || !b || a->size() != b->size())
        return false;
    for (std::size_t k = 0; k < a->size(); ++k)
        if (Breaks((*a)[k], (*b)[k], op))
            return false;
    return true;
}

// Strings compare by their CString order, as ints do.
struct Ordered {
    // Holds a result of CString::Compare, of which only the sign matters, or the 0 it is measured
    // against.
    int order;
    bool operator==(const Ordered& o) const { return order == o.order; }
    bool operator<(const Ordered& o) const { return order < o.order; }
    bool operator<=(const Ordered& o) const { return order <= o.order; }
    bool operator>(const Ordered& o) const { return order > o.order; }
    bool operator>=(const Ordered& o) const { return order >= o.order; }
};

bool StringBreaks(const CString& a, const CString& b, CompareOperator op)
{
    // "apple" against "pear" gives a negative order; for Less, negative >= 0 is false, so nothing
    // breaks. Two strings always have an order, so not breaking an operator equals satisfying it.
    return Breaks(Ordered{a.Compare(b)}, Ordered{0}, op);
}

} // namespace

bool CompareInputs(CInst& component, int id, CompareOperator op)
{
    CConnectorIn* first = component.GetInput(0);
    CConnectorIn* second = component.GetInput(1);
    if (!first || !second)
        return false;
    // Input 0 alone picks the getter, and input 1 is pulled as that same type.
    switch (first->GetType()) {
    case ctInt: {
        // Pulled into a local first because C++ leaves the evaluation order of function arguments
        // open; this fixes the order in which the two inputs are asked.
        const int b = second->GetInt(id);
        return Holds(first->GetInt(id), b, op);
    }
    case ctFloat: {
        const float b = second->GetFloat(id);
        return Holds(first->GetFloat(id), b, op);
    }
    case ctString: {
        const CString b = second->GetString(id);
        return !StringBreaks(first->GetString(id), b, op);
    }
    case ctBoolean: {
        const bool b = second->GetBoolean(id);
        return Holds(first->GetBoolean(id), b, op);
    }
    case ctFloatArray: {
        const FloatArray* b = second->GetFloatArray(id);
        return CompareLists(first->GetFloatArray(id), b, op);
    }
    case ctIntArray: {
        const IntArray* b = second->GetIntArray(id);
        return CompareLists(first->GetIntArray(id), b, op);
    }
    case ctStringArray: {
        const StringArray* b = second->GetStringArray(id);
        const StringArray* a = first->GetStringArray(id);
        // Same rule as CompareLists: a null list or unequal lengths fail, two empty lists pass.
        if (!a || !b || a->size() != b->size())
            return false;
        for (std::size_t k = 0; k < a->size(); ++k)
            if (StringBreaks((*a)[k], (*b)[k], op))
                return false;
        return true;
    }
    default: return false;
    }
}

// ---- Compare ------------------------------------------------------------------------

CInstAllCompare::CInstAllCompare(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllBase(typeId, engine, parent, x, y), m_operator(OperatorOf(GetTypeId(), kEqualTypeId))
{}

CString CInstAllCompare::GetName()
{
    return kOperatorNames[static_cast<int>(m_operator)];
}

const CInstAllBase::TypeRows& CInstAllCompare::GetTypeCombinations()
{
    // The first two columns are equal, so both inputs share one type; the last column is the
    // output, the same in each row.
    static const TypeRows rows = {{20, 20, 15}, {2, 2, 15},   {3, 3, 15},   {1, 1, 15},
                                  {15, 15, 15}, {23, 23, 15}, {24, 24, 15}, {33, 33, 15}};
    return rows;
}

void CInstAllCompare::LoadData(CArchive& ar, WORD version)
{
    // Versions 148 to 151 are read with the 147 layout; 152 and later are passed on as they are.
    const bool misread = version >= kMisreadFrom && version < kFirstFullTypeDataVersion;
    LoadTypeData(ar, misread ? kOneTypeVersion : version);
}

bool CInstAllCompare::R2L_GetBoolean(int id, short /*index*/)
{
    // Nothing is cached, so each pull reads both inputs again.
    return CompareInputs(*this, id, m_operator);
}

void CInstAllCompare::L2R_TriggerId(int id, short /*index*/)
{
    // The comparison plays no part here: the output fires for true and false alike.
    if (UpdateIfChanged(id, m_lastTriggerId))
        FireOutput(id);
}

// ---- Compare trigger -------------------------------------------------------------------

CInstAllCompareTrigger::CInstAllCompareTrigger(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllBase(typeId, engine, parent, x, y), m_operator(OperatorOf(GetTypeId(), kEqualTypeId))
{}

CString CInstAllCompareTrigger::GetName()
{
    return CString(kOperatorNames[static_cast<int>(m_operator)]) + " Trigger";
}

const CInstAllBase::TypeRows& CInstAllCompareTrigger::GetTypeCombinations()
{
    // Same input pairs as the plain component; only the output column differs.
    static const TypeRows rows = {{20, 20, 9}, {2, 2, 9},   {3, 3, 9},   {1, 1, 9},
                                  {15, 15, 9}, {23, 23, 9}, {24, 24, 9}, {33, 33, 9}};
    return rows;
}

void CInstAllCompareTrigger::L2R_TriggerId(int id, short /*index*/)
{
    // The id is recorded before the comparison runs. A second trigger with the same id is
    // therefore not compared again, even if the first one failed.
    if (UpdateIfChanged(id, m_lastTriggerId) && CompareInputs(*this, id, m_operator))
        FireOutput(id);
}

REGISTER_COMPONENT_CLASS(CInstAllCompare, CreateComponentOf<CInstAllCompare>);
REGISTER_COMPONENT_CLASS(CInstAllCompareTrigger, CreateComponentOf<CInstAllCompareTrigger>);
