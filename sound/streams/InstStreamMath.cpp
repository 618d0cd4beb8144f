/*
 * Holds the assembly texts of the stateless stream operators and gives each new component the one
 * its type id asks for. A constructor turns a retired id into its current one where its class has
 * such ids, looks the id up in its mode table and takes the template under the class name plus the
 * mode's suffix. Selection has one text per precision and needs no lookup. When a routine is
 * compiled, the shared base sends an operator whose inputs are all constant to the routine of
 * constant values instead of the caller's buffer.
 */
#include "sound/streams/InstStreamMath.h"

#include "sound/streams/StreamComponentSupport.h"

#include "asm/ConstantCodeScope.h"
#include "model/ConnectorIn.h"
#include "model/RunTimeId.h"

#include <array>

namespace {

// One row of a mode table. The tables are static, because FindMode and CModeKeys keep references
// into them rather than copies.
struct Mode {
    short typeId;
    // Joined to the class name to form the template key, which keeps ":add" of the float class
    // apart from ":add" of the double class.
    const char* suffix;
    bool unary;
    const char* text;
};

// Float arithmetic by current type id.
constexpr Mode kMathModes[] = {
    {15, ":add", false, "movaps xmm0,in0;addps xmm0,in1;movaps out0,xmm0;"},
    {295, ":sub", false, "movaps xmm0,in0;subps xmm0,in1;movaps out0,xmm0;"},
    {20, ":mul", false, "movaps xmm0,in0;mulps xmm0,in1;movaps out0,xmm0;"},
    {294, ":div", false, "movaps xmm0,in0;divps xmm0,in1;movaps out0,xmm0;"},
    {86, ":min", false, "movaps xmm0,in0;minps xmm0,in1;movaps out0,xmm0;"},
    {85, ":max", false, "movaps xmm0,in0;maxps xmm0,in1;movaps out0,xmm0;"},
    {38, ":rcp", true, "rcpps xmm0,in0;movaps out0,xmm0;"},
    {1133, ":abs", true, "float mask=0x7fffffff;movaps xmm0,mask;andps xmm0,in0;movaps out0,xmm0;"},
    {1135, ":inv", true, "xorps xmm0,xmm0;subps xmm0,in0;movaps out0,xmm0;"},
    {1137, ":sqrt", true, "sqrtps xmm0,in0;movaps out0,xmm0;"},
};

// A double stream holds its four lanes as two 16-byte halves: [0] is lanes 0 and 1, [2] is lanes 2
// and 3, so each operation runs twice. The op argument is spliced in by literal concatenation and
// must be a string literal.
#define QM_DOUBLE_BINARY(op)                                                                                           \
    "streamdoublein in0;streamdoublein in1;streamdoubleout out0;movapd xmm0,in0[0];movapd xmm1,in0[2];" op             \
    " xmm0,in1[0];" op " xmm1,in1[2];movapd out0[0],xmm0;movapd out0[2],xmm1;"

// Here ":rcp" is a true division of 1 by each lane, while the float table's rcpps is an
// approximation good to about 12 bits. ":inv" subtracts from zero, so an input of 0 gives +0, not
// -0.
constexpr Mode kMathDoubleModes[] = {
    {522, ":add", false, QM_DOUBLE_BINARY("addpd")},
    {524, ":sub", false, QM_DOUBLE_BINARY("subpd")},
    {525, ":mul", false, QM_DOUBLE_BINARY("mulpd")},
    {1114, ":div", false, QM_DOUBLE_BINARY("divpd")},
    {1118, ":min", false, QM_DOUBLE_BINARY("minpd")},
    {1119, ":max", false, QM_DOUBLE_BINARY("maxpd")},
    {1132, ":rcp", true,
     "streamdoublein in0;streamdoubleout out0;double f1=1;movapd xmm0,f1;movapd xmm1,xmm0;divpd xmm0,in0[0];"
     "divpd xmm1,in0[2];movapd out0[0],xmm0;movapd out0[2],xmm1;"},
    {1134, ":abs", true,
     "streamdoublein in0;streamdoubleout out0;double mask=0x7fffffffffffffff;movapd xmm0,mask;movapd xmm1,xmm0;"
     "andpd xmm0,in0[0];andpd xmm1,in0[2];movapd out0[0],xmm0;movapd out0[2],xmm1;"},
    {1136, ":inv", true,
     "streamdoublein in0;streamdoubleout out0;xorpd xmm0,xmm0;xorpd xmm1,xmm1;subpd xmm0,in0[0];subpd xmm1,in0[2];"
     "movapd out0[0],xmm0;movapd out0[2],xmm1;"},
    {1138, ":sqrt", true,
     "streamdoublein in0;streamdoubleout out0;sqrtpd xmm0,in0[0];sqrtpd xmm1,in0[2];movapd out0[0],xmm0;"
     "movapd out0[2],xmm1;"},
};
#undef QM_DOUBLE_BINARY

// The argument is the SSE predicate number: 0 equal, 1 less, 2 less or equal, 5 not less, 6 not
// less or equal. A lane becomes all ones when true and all zeros when false. With a NaN operand 5
// and 6 are true and the other three false.
#define QM_COMPARE(p) "movaps xmm0,in0;cmpps xmm0,in1," p ";movaps out0,xmm0;"
constexpr Mode kCompareModes[] = {
    {1123, ":eq", false, QM_COMPARE("0")}, {318, ":lt", false, QM_COMPARE("1")},  {319, ":lte", false, QM_COMPARE("2")},
    {320, ":gt", false, QM_COMPARE("6")},  {321, ":gte", false, QM_COMPARE("5")},
};
#undef QM_COMPARE

// Each cmppd leaves two 64-bit masks. shufps with 136 takes dwords 0 and 2 of both registers,
// which packs the four results into one 16-byte mask with a lane per comparison.
#define QM_COMPARE_DOUBLE(p)                                                                                           \
    "streamdoublein in0;streamdoublein in1;streamdoubleout out0;movapd xmm0,in0[0]; movapd xmm1,in0[2];cmppd "         \
    "xmm0,in1[0]," p "; cmppd xmm1,in1[2]," p ";shufps xmm0,xmm1,136;movaps out0,xmm0;"
constexpr Mode kCompareDoubleModes[] = {
    {1124, ":eq", false, QM_COMPARE_DOUBLE("0")},  {1125, ":lt", false, QM_COMPARE_DOUBLE("1")},
    {1126, ":lte", false, QM_COMPARE_DOUBLE("2")}, {1127, ":gt", false, QM_COMPARE_DOUBLE("6")},
    {1128, ":gte", false, QM_COMPARE_DOUBLE("5")},
};
#undef QM_COMPARE_DOUBLE

constexpr const char* kRoundNearest = "cvtps2dq xmm0,in0;cvtdq2ps xmm0,xmm0;movaps out0,xmm0;";
constexpr const char* kRoundFloor = "cvttps2dq xmm0,in0;cvtdq2ps xmm0,xmm0;movaps out0,xmm0;";
// Each conversion turns two doubles into two integers in the low half of the register, and
// cvtdq2pd widens them again. The 32-bit range limits doubles too.
constexpr const char* kRoundDoubleNearest =
    "streamdoublein in0;streamdoubleout out0;cvtpd2dq xmm0,in0[0];cvtpd2dq xmm1,in0[2];cvtdq2pd xmm0,xmm0;"
    "cvtdq2pd xmm1,xmm1;movapd out0[0],xmm0;movapd out0[2],xmm1;";
constexpr const char* kRoundDoubleFloor =
    "streamdoublein in0;streamdoubleout out0;cvttpd2dq xmm0,in0[0];cvttpd2dq xmm1,in0[2];cvtdq2pd xmm0,xmm0;"
    "cvtdq2pd xmm1,xmm1;movapd out0[0],xmm0;movapd out0[2],xmm1;";
// Rounding to the nearest unless the type id is the floor's.
constexpr Mode kRoundModes[] = {{0, ":nearest", true, kRoundNearest}, {1122, ":floor", true, kRoundFloor}};
// No component needs to have id 0: FindMode falls back to the first row, so each id but 1120
// rounds to the nearest.
constexpr Mode kRoundDoubleModes[] = {{0, ":nearest", true, kRoundDoubleNearest},
                                      {1120, ":floor", true, kRoundDoubleFloor}};

// xmm2 is all ones where in2 differs from 0; its complement keeps in0, it keeps in1, and the two
// are joined with or. Predicate 4 is also true for NaN, which matters because a comparison's
// all-ones mask reads as NaN: it still selects in1.
constexpr const char* kSelect = "float mask=0xffffffff;xorps xmm2,xmm2;cmpps xmm2,in2,4;movaps xmm0,mask;"
                                "xorps xmm0,xmm2;andps xmm0,in0; movaps xmm1,xmm2;andps xmm1,in1;orps xmm1,xmm0;"
                                "movaps out0,xmm1;";

// Per half: lanes of in2 widened to doubles, compared with 0.0 for
// inequality, blend in1 where true and in0 where false.
constexpr const char* kSelectDouble =
    "streamdoublein in0;streamdoublein in1;streamboolin in2;streamdoubleout out0;float mask=0xffffffff;"
    "xorpd xmm3,xmm3;movaps xmm2,in2;cvtps2pd xmm2,xmm2;cmppd xmm2,xmm3,4;movapd xmm1,xmm2;andpd xmm1,in1[0];"
    "movaps xmm0,mask;xorps xmm0,xmm2;andpd xmm0,in0[0];orpd xmm1,xmm0;movapd out0[0],xmm1;"
    "movaps xmm2,in2;shufps xmm2,xmm2,14;cvtps2pd xmm2,xmm2;cmppd xmm2,xmm3,4;movapd xmm1,xmm2;andpd xmm1,in1[2];"
    "movaps xmm0,mask;xorps xmm0,xmm2;andpd xmm0,in0[2];orpd xmm1,xmm0;movapd out0[2],xmm1;";

// Returns a reference to the row inside the table itself, as TakeInto works out the row's index
// from its address.
template <std::size_t N>
const Mode& FindMode(const Mode (&modes)[N], short typeId)
{
    for (const Mode& mode : modes)
        if (mode.typeId == typeId)
            return mode;
    // An unknown id is no error: it silently gets the first row, such as ":add" in kMathModes.
    return modes[0];
}

// The template keys of a multi-mode class, class name + suffix per mode,
// joined once per process: most are longer than a string holds in place,
// and every component of the class needs its key as it is made.
template <std::size_t N>
class CModeKeys {
public:
    // Keeps a reference to the table, which has to outlive this object.
    CModeKeys(const char* className, const Mode (&modes)[N]) : m_modes(modes)
    {
        for (std::size_t m = 0; m < N; ++m)
            m_keys[m] = CString(className) + modes[m].suffix;
    }
    // The template of the type id's mode (the first mode when none has it).
    void TakeInto(CInstStreamBase& component, short typeId) const
    {
        const Mode& mode = FindMode(m_modes, typeId);
        // The row's distance from the start of the table is also the index of its key: id 20 is
        // row 2 of kMathModes, so the key is "CInstStreamMath:mul".
        TakeCodeTemplate(component, m_keys[static_cast<std::size_t>(&mode - m_modes)],
                         [&] { return CString(mode.text); });
    }

private:
    const Mode (&m_modes)[N];
    std::array<CString, N> m_keys;
};

} // namespace

void CInstStreamOperator::R2L_Compile(int id, int stage, BYTE* code, int& position, short index)
{
    // The code of a constant value, and of everything it is computed from,
    // goes to the routine of constant values.
    BYTE* destination = code;
    // Redirect works on these copies, so code and position are still the caller's if the stream
    // turns out not to be constant.
    int* at = &position;
    // The order matters: the inputs are examined only when Redirect offers another destination.
    if (CConstantCodeScope::Redirect(destination, at) && IsConstantStream(id))
        CInstStreamBase::R2L_Compile(id, stage, destination, *at, index);
    else
        CInstStreamBase::R2L_Compile(id, stage, code, position, index);
}

// Asks the inputs in turn and stops at the first that changes. With no inputs the answer depends
// on the code alone.
bool CInstStreamOperator::IsConstantStream(int id)
{
    // A second request with the same id gets the stored answer, so an operator feeding several
    // others is examined once.
    if (!UpdateIfChanged(id, m_constantId))
        return m_constant;
    // Set before the inputs are asked: a loop that comes back here with the same id must read
    // false, not the answer of an earlier wave.
    m_constant = false;
    for (int i = 0; i < GetInputCount(); ++i)
        if (!::IsConstantStream(*GetInput(i), id))
            return false;
    // Without code there is nothing to link into the constant routine, so the operator is not
    // reported as constant.
    m_constant = m_code != nullptr;
    return m_constant;
}

// Ids not listed pass through unchanged, so current ids may be given as well.
short MapOldStreamMathType(short typeId)
{
    switch (typeId) {
    case 78: return 20;
    case 296: return 294;
    case 297: return 295;
    case 298: return 15;
    case 307: return 86;
    case 308: return 85;
    default: return typeId;
    }
}

// The four retired ids follow the order of the current ones, so subtracting 4 is enough: 322
// becomes 318 (":lt") and 325 becomes 321 (":gte").
short MapOldStreamCompareType(short typeId)
{
    return typeId >= 322 && typeId <= 325 ? static_cast<short>(typeId - 4) : typeId;
}

CInstStreamMath::CInstStreamMath(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamOperator(MapOldStreamMathType(typeId), engine, parent, x, y)
{
    // Built when the first component of the class is made, then shared by the later ones.
    static const CModeKeys keys("CInstStreamMath", kMathModes);
    // Looks up the mapped id, not the parameter: a raw 78 is in no row and would fall back to
    // ":add" instead of ":mul".
    keys.TakeInto(*this, GetTypeId());
}

CInstStreamMathDouble::CInstStreamMathDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamOperator(typeId, engine, parent, x, y)
{
    static const CModeKeys keys("CInstStreamMathDouble", kMathDoubleModes);
    keys.TakeInto(*this, typeId);
}

CInstStreamCompare::CInstStreamCompare(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamOperator(MapOldStreamCompareType(typeId), engine, parent, x, y)
{
    static const CModeKeys keys("CInstStreamCompare", kCompareModes);
    // The mapped id again: a raw 322 would fall back to ":eq".
    keys.TakeInto(*this, GetTypeId());
}

CInstStreamCompareDouble::CInstStreamCompareDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamOperator(typeId, engine, parent, x, y)
{
    static const CModeKeys keys("CInstStreamCompareDouble", kCompareDoubleModes);
    keys.TakeInto(*this, typeId);
}

CInstStreamRound::CInstStreamRound(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamOperator(typeId, engine, parent, x, y)
{
    static const CModeKeys keys("CInstStreamRound", kRoundModes);
    keys.TakeInto(*this, typeId);
}

CInstStreamRoundDouble::CInstStreamRoundDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamOperator(typeId, engine, parent, x, y)
{
    static const CModeKeys keys("CInstStreamRoundDouble", kRoundDoubleModes);
    keys.TakeInto(*this, typeId);
}

CInstStreamSelect::CInstStreamSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamOperator(typeId, engine, parent, x, y)
{
    // One text serves the class, so the key has no suffix and the type id plays no part in the
    // choice.
    TakeCodeTemplate(*this, "CInstStreamSelect", [] { return CString(kSelect); });
}

CInstStreamSelectDouble::CInstStreamSelectDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamOperator(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamSelectDouble", [] { return CString(kSelectDouble); });
}
