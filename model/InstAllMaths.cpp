/*
 * Answers value pulls on a two-operand component by pulling both inputs and passing the operands
 * to the derived class's Compute operations. Scalar getters compute afresh on every call. Array
 * getters copy both inputs into Operand values, run Combine over them and keep the result in one
 * variant buffer that all three share and rebuild only for a new request id. A wrong output type
 * or fewer than two inputs gives zero, an empty string or null.
 */
#include "model/InstAllMaths.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/ModelEngine.h"
#include "model/RunTimeId.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The order of the tests matters: NaN fails both range comparisons, so it is caught first, and the
// final cast is undefined in C++ for values outside int. So -2.9 gives -2 and 3e9 gives
// 2147483647.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

namespace {

// One operand of an element-wise computation: an array, or a scalar that
// every element sees.
template <class T>
struct Operand {
    bool isArray = false;
    std::vector<T> elements;
    T scalar{};

    // A scalar counts as length 0, so it never sets the size of the result; two scalars combine to
    // an empty list.
    std::size_t Length() const { return isArray ? elements.size() : 0; }
    bool PresentAt(std::size_t j) const { return !isArray || j < elements.size(); }
    // Past the end of a float array this yields scalar, still at its default 0, so only PresentAt
    // tells a missing element from a real 0.
    T At(std::size_t j) const { return isArray && j < elements.size() ? elements[j] : scalar; }
};

Operand<float> FloatOperand(CConnectorIn& input, int id)
{
    Operand<float> operand;
    switch (input.GetType()) {
    case ctFloatArray:
        operand.isArray = true;
        // A null list leaves an array with no elements, absent at every position, and not a scalar
        // 0.
        if (const FloatArray* list = input.GetFloatArray(id))
            operand.elements = *list;
        break;
    case ctIntArray:
        operand.isArray = true;
        if (const IntArray* list = input.GetIntArray(id))
            for (int value : *list)
                operand.elements.push_back(static_cast<float>(value));
        break;
    case ctFloat: operand.scalar = input.GetFloat(id); break;
    case ctInt: operand.scalar = static_cast<float>(input.GetInt(id)); break;
    default: break;
    }
    return operand;
}

Operand<int> IntOperand(CConnectorIn& input, int id)
{
    Operand<int> operand;
    if (input.GetType() == ctIntArray) {
        operand.isArray = true;
        if (const IntArray* list = input.GetIntArray(id))
            operand.elements = *list;
    } else if (input.GetType() == ctInt) {
        operand.scalar = input.GetInt(id);
    }
    return operand;
}

Operand<CString> StringOperand(CConnectorIn& input, int id)
{
    Operand<CString> operand;
    if (input.GetType() == ctStringArray) {
        operand.isArray = true;
        if (const StringArray* list = input.GetStringArray(id))
            operand.elements = *list;
    } else if (input.GetType() == ctString) {
        operand.scalar = input.GetString(id);
    }
    return operand;
}

// The integer-and-string builder's operands: an array only when the array
// pull returns a list.
Operand<int> IntSideOperand(CConnectorIn& input, int id)
{
    Operand<int> operand;
    // The array pull is made whatever the input's type is. An input that gives no list and is not
    // ctInt acts as a scalar 0 present at every element.
    if (const IntArray* list = input.GetIntArray(id)) {
        operand.isArray = true;
        operand.elements = *list;
    }
    if (input.GetType() == ctInt)
        operand.scalar = input.GetInt(id);
    return operand;
}

Operand<CString> StringSideOperand(CConnectorIn& input, int id)
{
    Operand<CString> operand;
    if (const StringArray* list = input.GetStringArray(id)) {
        operand.isArray = true;
        operand.elements = *list;
    }
    if (input.GetType() == ctString)
        operand.scalar = input.GetString(id);
    return operand;
}

template <class A, class B, class Compute, class Result>
void Combine(const Operand<A>& a, const Operand<B>& b, Result& result, Compute compute)
{
    // With a of length 3 and b of length 2, n is 3 and at j = 2 compute gets b's default with its
    // presence flag false. A scalar b is present at all three. An empty array against a scalar
    // gives n = 0.
    const std::size_t n = std::max(a.Length(), b.Length());
    result.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        result[j] = compute(a.At(j), b.At(j), a.PresentAt(j), b.PresentAt(j));
}

bool IsIntKind(int type)
{
    return type == ctInt || type == ctIntArray;
}

} // namespace

CInstAllMaths::CInstAllMaths(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllBase(typeId, engine, parent, x, y)
{}

CInstAllMaths::~CInstAllMaths() = default;

int CInstAllMaths::ComputeInt(int a, int b, bool aPresent, bool bPresent)
{
    return TruncateToInt(ComputeFloat(static_cast<float>(a), static_cast<float>(b), aPresent, bPresent));
}

// ---- Scalars ------------------------------------------------------------------------

float CInstAllMaths::R2L_GetFloat(int id, short index)
{
    if (!IsOutputOfType(index, ctFloat) || GetInputCount() < 2)
        return 0.0f;
    // The pulls go into locals because C++ leaves the order of argument evaluation open; this way
    // input 0 is asked first.
    const float a = GetInput(0)->GetFloat(id);
    const float b = GetInput(1)->GetFloat(id);
    return ComputeFloat(a, b, true, true);
}

int CInstAllMaths::R2L_GetInt(int id, short index)
{
    if (!IsOutputOfType(index, ctInt) || GetInputCount() < 2)
        return 0;
    const int a = GetInput(0)->GetInt(id);
    const int b = GetInput(1)->GetInt(id);
    return ComputeInt(a, b, true, true);
}

CString CInstAllMaths::R2L_GetString(int id, short index)
{
    if (!IsOutputOfType(index, ctString) || GetInputCount() < 2)
        return CString();
    CConnectorIn* first = GetInput(0);
    CConnectorIn* second = GetInput(1);
    // The first integer input decides: with ctInt on both, input 0 is the integer and input 1 is
    // read as a string. The string side is pulled before the integer.
    if (first->GetType() == ctInt) {
        const CString s = second->GetString(id);
        return ComputeIntString(first->GetInt(id), s, true, true);
    }
    if (second->GetType() == ctInt) {
        const CString s = first->GetString(id);
        return ComputeIntString(second->GetInt(id), s, true, true);
    }
    const CString b = second->GetString(id);
    const CString a = first->GetString(id);
    return ComputeString(a, b, true, true);
}

// ---- Arrays -------------------------------------------------------------------------

template <class List>
List& CInstAllMaths::SwitchBuffer()
{
    // Replacing the list only on a type change keeps its address stable between builds of one
    // type. A switch destroys the old list, and pointers returned for it go stale.
    if (!std::holds_alternative<List>(m_buffer))
        m_buffer = List();
    return std::get<List>(m_buffer);
}

void CInstAllMaths::BuildFloats(int id)
{
    const Operand<float> a = FloatOperand(*GetInput(0), id);
    const Operand<float> b = FloatOperand(*GetInput(1), id);
    Combine(a, b, SwitchBuffer<FloatArray>(),
            [this](float x, float y, bool xp, bool yp) { return ComputeFloat(x, y, xp, yp); });
}

void CInstAllMaths::BuildInts(int id)
{
    const Operand<int> a = IntOperand(*GetInput(0), id);
    const Operand<int> b = IntOperand(*GetInput(1), id);
    Combine(a, b, SwitchBuffer<IntArray>(),
            [this](int x, int y, bool xp, bool yp) { return ComputeInt(x, y, xp, yp); });
}

void CInstAllMaths::BuildStrings(int id)
{
    const Operand<CString> a = StringOperand(*GetInput(0), id);
    const Operand<CString> b = StringOperand(*GetInput(1), id);
    Combine(a, b, SwitchBuffer<StringArray>(),
            [this](const CString& x, const CString& y, bool xp, bool yp) { return ComputeString(x, y, xp, yp); });
}

void CInstAllMaths::BuildIntStrings(int id, int intSide)
{
    // Inputs are read in their order whichever side is the integer one.
    Operand<int> ints;
    Operand<CString> strings;
    if (intSide == 0) {
        ints = IntSideOperand(*GetInput(0), id);
        strings = StringSideOperand(*GetInput(1), id);
    } else {
        strings = StringSideOperand(*GetInput(0), id);
        ints = IntSideOperand(*GetInput(1), id);
    }
    Combine(ints, strings, SwitchBuffer<StringArray>(),
            [this](int n, const CString& s, bool np, bool sp) { return ComputeIntString(n, s, np, sp); });
}

FloatArray* CInstAllMaths::R2L_GetFloatArray(int id, short index)
{
    if (!IsOutputOfType(index, ctFloatArray) || GetInputCount() < 2)
        return nullptr;
    // m_cachedRequestId is shared by the three array getters, and the input pulls also run under
    // the lock.
    if (UpdateIfChanged(id, m_cachedRequestId)) {
        CAudioLock lock(GetEngine());
        BuildFloats(id);
    }
    // get_if gives null when the buffer holds no FloatArray, for instance after FreeValueBuffer
    // when the same id asks again and nothing is rebuilt.
    return std::get_if<FloatArray>(&m_buffer);
}

IntArray* CInstAllMaths::R2L_GetIntArray(int id, short index)
{
    if (!IsOutputOfType(index, ctIntArray) || GetInputCount() < 2)
        return nullptr;
    if (UpdateIfChanged(id, m_cachedRequestId)) {
        CAudioLock lock(GetEngine());
        BuildInts(id);
    }
    return std::get_if<IntArray>(&m_buffer);
}

StringArray* CInstAllMaths::R2L_GetStringArray(int id, short index)
{
    if (!IsOutputOfType(index, ctStringArray) || GetInputCount() < 2)
        return nullptr;
    if (UpdateIfChanged(id, m_cachedRequestId)) {
        CAudioLock lock(GetEngine());
        // Array kinds count as integer too, so ctInt with ctStringArray pairs that one integer
        // with every string. With integers on both sides, input 0 is the integer side.
        if (IsIntKind(GetInput(0)->GetType()))
            BuildIntStrings(id, 0);
        else if (IsIntKind(GetInput(1)->GetType()))
            BuildIntStrings(id, 1);
        else
            BuildStrings(id);
    }
    return std::get_if<StringArray>(&m_buffer);
}

void CInstAllMaths::L2R_TriggerId(int id, short /*index*/)
{
    // Triggers keep their own id, apart from m_cachedRequestId, so an array pull and a trigger
    // with the same id do not suppress each other.
    if (UpdateIfChanged(id, m_lastTriggerId))
        FireOutput(id);
}
