/*
 * Supplies the type rows and the element operations of the two-operand components. The
 * constructors pass on the type ids that carry no type data. Each Compute method handles one pair
 * of values and keeps no state, so its result depends on its arguments alone; only Max and Min
 * look at the flags that tell whether an operand is present. The registrations at the end pair
 * each concrete class with its creator.
 */
#include "components/data/adaptive/InstAllArithmetic.h"

#include "model/ComponentFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Two's-complement arithmetic without signed overflow.
int Wrap(std::uint32_t value)
{
    // Callers compute in unsigned, where overflow wraps modulo 2^32 instead of being undefined,
    // and convert back here: 2147483647 + 1 becomes -2147483648.
    return static_cast<int>(value);
}

constexpr int kIntMin = std::numeric_limits<int>::min();

} // namespace

CInstAllArithmetic::CInstAllArithmetic(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                       std::initializer_list<short> idsWithoutTypeData)
    : CInstAllMaths(typeId, engine, parent, x, y)
{
    SetIdsWithoutTypeData(idsWithoutTypeData);
}

const CInstAllBase::TypeRows& CInstAllArithmetic::GetTypeCombinations()
{
    // Built once, on the first call, and shared by all instances. Each mixed pair is listed in
    // both orders, such as {2, 23, 23} and {23, 2, 23}, so a new mixed row needs its mirror too.
    static const TypeRows rows = {
        {20, 20, 20}, {2, 2, 2},    {2, 23, 23}, {2, 24, 23},  {3, 3, 3},   {3, 24, 24}, {3, 23, 23},  {23, 23, 23},
        {23, 2, 23},  {23, 24, 23}, {23, 3, 23}, {24, 24, 24}, {24, 3, 24}, {24, 2, 23}, {24, 23, 23},
    };
    return rows;
}

const CInstAllBase::TypeRows& CInstAllFloatPair::GetTypeCombinations()
{
    // A subset of the shared rows, without those that contain 3 or 24.
    static const TypeRows rows = {{20, 20, 20}, {2, 2, 2}, {2, 23, 23}, {23, 23, 23}, {23, 2, 23}};
    return rows;
}

// ---- Add, Subtract, Multiply -------------------------------------------------------

CInstAllAdd::CInstAllAdd(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, engine, parent, x, y, {128, 359})
{}

const CInstAllBase::TypeRows& CInstAllAdd::GetTypeCombinations()
{
    // The 15 shared rows plus four that combine 1 and 33; a change to the shared table has to be
    // repeated here.
    static const TypeRows rows = {
        {20, 20, 20}, {2, 2, 2},   {2, 23, 23},  {2, 24, 23},  {3, 3, 3},    {3, 24, 24}, {3, 23, 23},
        {1, 1, 1},    {1, 33, 33}, {23, 23, 23}, {23, 2, 23},  {23, 24, 23}, {23, 3, 23}, {24, 24, 24},
        {24, 3, 24},  {24, 2, 23}, {24, 23, 23}, {33, 33, 33}, {33, 1, 33},
    };
    return rows;
}

int CInstAllAdd::ComputeInt(int a, int b, bool, bool)
{
    return Wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

CInstAllSubtract::CInstAllSubtract(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, engine, parent, x, y, {548})
{}

int CInstAllSubtract::ComputeInt(int a, int b, bool, bool)
{
    return Wrap(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

CInstAllMultiply::CInstAllMultiply(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, engine, parent, x, y, {358})
{}

int CInstAllMultiply::ComputeInt(int a, int b, bool, bool)
{
    // The low 32 bits of a product are the same for signed and unsigned operands, so -3 times 5
    // still gives -15, while 65536 times 65536 gives 0.
    return Wrap(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// ---- Divide and Modulo ------------------------------------------------------------------

namespace {
constexpr short kDivideWithoutData = 174;
}

CInstAllDivide::CInstAllDivide(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, engine, parent, x, y, {66, kDivideWithoutData, 290})
{}

void CInstAllDivide::LoadData(CArchive& ar, WORD version)
{
    // This id has nothing stored, so reading would consume archive bytes that belong to whatever
    // follows. Initialise settles its types instead.
    if (GetRequestedTypeId() != kDivideWithoutData)
        CInstAllArithmetic::LoadData(ar, version);
}

void CInstAllDivide::Initialise()
{
    if (GetRequestedTypeId() == kDivideWithoutData)
        ResolveTypes(true, -1);
}

float CInstAllDivide::ComputeFloat(float a, float b, bool, bool)
{
    // Also catches -0.0f. The result is positive infinity whatever the sign of a, and for 0 / 0
    // too, where plain division would give NaN.
    if (b == 0.0f)
        return std::numeric_limits<float>::infinity();
    return a / b;
}

int CInstAllDivide::ComputeInt(int a, int b, bool, bool)
{
    if (b == 0)
        return 0;
    // The true quotient, 2147483648, does not fit an int, and the division would be undefined
    // behaviour.
    if (a == kIntMin && b == -1)
        return kIntMin; // the quotient wraps, as the negation does
    return a / b;
}

CInstAllModulo::CInstAllModulo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllArithmetic(typeId, engine, parent, x, y, {173, 301})
{}

float CInstAllModulo::ComputeFloat(float a, float b, bool, bool)
{
    if (b == 0.0f)
        return 0.0f;
    // The remainder takes the sign of a: -7 by 3 gives -1. The Int version does the same.
    return std::fmod(a, b);
}

int CInstAllModulo::ComputeInt(int a, int b, bool, bool)
{
    if (b == 0 || b == -1)
        return 0; // any remainder by -1 is 0, the most negative Int's too
    return a % b;
}

// ---- Max and Min: a missing element never wins ------------------------------------------

float CInstAllMax::ComputeFloat(float a, float b, bool aPresent, bool bPresent)
{
    // If both are missing, this returns b as it was passed in.
    if (!aPresent)
        return b;
    if (!bPresent)
        return a;
    // A comparison with NaN is false, so a is returned if either value is NaN; Min behaves alike.
    return b > a ? b : a;
}

int CInstAllMax::ComputeInt(int a, int b, bool aPresent, bool bPresent)
{
    if (!aPresent)
        return b;
    if (!bPresent)
        return a;
    return a >= b ? a : b;
}

float CInstAllMin::ComputeFloat(float a, float b, bool aPresent, bool bPresent)
{
    if (!aPresent)
        return b;
    if (!bPresent)
        return a;
    return a > b ? b : a;
}

int CInstAllMin::ComputeInt(int a, int b, bool aPresent, bool bPresent)
{
    if (!aPresent)
        return b;
    if (!bPresent)
        return a;
    return b >= a ? a : b;
}

// ---- Atan2 and Hypot ----------------------------------------------------------------------

float CInstAllAtan2::ComputeFloat(float a, float b, bool, bool)
{
    // atan2 expects y first, hence the swap: a = 0, b = 1 gives pi / 2.
    return static_cast<float>(std::atan2(static_cast<double>(b), static_cast<double>(a)));
}

float CInstAllHypot::ComputeFloat(float a, float b, bool, bool)
{
    // hypot avoids overflow in the squares: 3e20 and 4e20 give 5e20, though 9e40 exceeds the float
    // range.
    return std::hypot(a, b);
}

REGISTER_COMPONENT_CLASS(CInstAllAdd, CreateComponentOf<CInstAllAdd>);
REGISTER_COMPONENT_CLASS(CInstAllSubtract, CreateComponentOf<CInstAllSubtract>);
REGISTER_COMPONENT_CLASS(CInstAllMultiply, CreateComponentOf<CInstAllMultiply>);
REGISTER_COMPONENT_CLASS(CInstAllDivide, CreateComponentOf<CInstAllDivide>);
REGISTER_COMPONENT_CLASS(CInstAllModulo, CreateComponentOf<CInstAllModulo>);
REGISTER_COMPONENT_CLASS(CInstAllMax, CreateComponentOf<CInstAllMax>);
REGISTER_COMPONENT_CLASS(CInstAllMin, CreateComponentOf<CInstAllMin>);
REGISTER_COMPONENT_CLASS(CInstAllAtan2, CreateComponentOf<CInstAllAtan2>);
REGISTER_COMPONENT_CLASS(CInstAllHypot, CreateComponentOf<CInstAllHypot>);
