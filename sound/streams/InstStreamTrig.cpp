/*
 * Builds the code for sine, cosine and tangent by table lookup, in float and double precision. The
 * input is a phase in which 1.0 is one full pass through a table; it is scaled to an index and
 * masked, so it repeats in both directions. Each constructor picks a body for its tables, and
 * FloatText or DoubleText puts the declarations that the body relies on in front of it.
 */
#include "sound/streams/InstStreamTrig.h"

#include "sound/streams/StreamComponentSupport.h"

namespace {

// The mask is the size minus 1 and wraps correctly only while the size is a power of two; change
// both together.
constexpr int kTableSize = 65536;
constexpr int kTableMask = 65535;

#define QM_FLOAT_LOOKUP(table)                                                                                         \
    "int tmp=0;movaps xmm0,in0;mulps xmm0,fTABLESIZE;cvtps2dq xmm0,xmm0;pand xmm0,iTABLEMASK;movaps tmp,xmm0;"         \
    "mov eax,tmp[0];fld [" table "+eax*4];mov eax,tmp[1];fld [" table "+eax*4];mov eax,tmp[2];fld [" table             \
    "+eax*4];mov eax,tmp[3];fld [" table "+eax*4];fstp out0[3];fstp out0[2];fstp out0[1];fstp out0[0];"

// Each lane pushes its sine, then its cosine, which fills all eight FPU registers; one more load
// would overflow the stack. Each fdivp then replaces the top pair by sine / cosine, and fstp pops
// it, lane 3 first.
constexpr const char* kTan1Body =
    "int tmp=0;movaps xmm0,in0;addps xmm0,cosoffset;mulps xmm0,fTABLESIZE;cvtps2dq xmm0,xmm0;pand xmm0,iTABLEMASK;"
    "movaps tmp,xmm0;mov eax,tmp[0];fld [sine+eax*4];fld [cosine+eax*4];mov eax,tmp[1];fld [sine+eax*4];"
    "fld [cosine+eax*4];mov eax,tmp[2];fld [sine+eax*4];fld [cosine+eax*4];mov eax,tmp[3];fld [sine+eax*4];"
    "fld [cosine+eax*4];fdivp;fstp out0[3];fdivp;fstp out0[2];fdivp;fstp out0[1];fdivp;fstp out0[0];";

// Each cvtpd2dq yields two indexes in the low half of its register, and shufps with 68 joins them
// as lanes 0 to 3. The shift by 3 turns an index into a byte offset for eight-byte entries, 16384
// into 131072, so the lookups add eax unscaled.
#define QM_DOUBLE_INDEX                                                                                                \
    "int tmp=0;movapd xmm0,in0[0];mulpd xmm0,dTABLESIZE;cvtpd2dq xmm0,xmm0;movapd xmm1,in0[2];mulpd xmm1,dTABLESIZE;"  \
    "cvtpd2dq xmm1,xmm1;shufps xmm0,xmm1,68;pand xmm0,iTABLEMASK;pslld xmm0,3;movaps tmp,xmm0;"
#define QM_DOUBLE_LOOKUP(table)                                                                                        \
    QM_DOUBLE_INDEX "mov eax,tmp[0];dfld [" table "+eax];mov eax,tmp[1];dfld [" table                                  \
                    "+eax];mov eax,tmp[2];dfld [" table "+eax];mov eax,tmp[3];dfld [" table                            \
                    "+eax];dfstp out0[3];dfstp out0[2];dfstp out0[1];dfstp out0[0];"

// Uses the FPU stack to its full depth, as kTan1Body does, but with byte offsets.
constexpr const char* kTan1DoubleBody =
    QM_DOUBLE_INDEX "mov eax,tmp[0];dfld [dsine+eax];dfld [dcosine+eax];mov eax,tmp[1];dfld [dsine+eax];"
                    "dfld [dcosine+eax];mov eax,tmp[2];dfld [dsine+eax];dfld [dcosine+eax];mov eax,tmp[3];"
                    "dfld [dsine+eax];dfld [dcosine+eax];dfdivp;dfstp out0[3];dfdivp;dfstp out0[2];dfdivp;"
                    "dfstp out0[1];dfdivp;dfstp out0[0];";

CString FloatText(const char* body)
{
    CString size, mask;
    size.Format("float fTABLESIZE=%d;", kTableSize);
    mask.Format("int iTABLEMASK=%d;", kTableMask);
    return size + mask + body;
}

CString DoubleText(const char* body)
{
    CString size, mask;
    size.Format("double dTABLESIZE=%d;", kTableSize);
    mask.Format("int iTABLEMASK=%d;", kTableMask);
    return CString("streamdoublein in0;streamdoubleout out0;") + size + mask + body;
}

void TakeFloat(CInstStreamBase& component, const char* key, const char* body)
{
    // The lambda keeps only the pointer to the body, which is enough because the bodies are string
    // literals. The text differs by table, so each class needs its own key.
    TakeCodeTemplate(component, key, [body] { return FloatText(body); });
}

void TakeDouble(CInstStreamBase& component, const char* key, const char* body)
{
    TakeCodeTemplate(component, key, [body] { return DoubleText(body); });
}

} // namespace

CInstStreamSin1::CInstStreamSin1(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeFloat(*this, "CInstStreamSin1", QM_FLOAT_LOOKUP("sine"));
}

CInstStreamCos1::CInstStreamCos1(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeFloat(*this, "CInstStreamCos1", QM_FLOAT_LOOKUP("cosine"));
}

CInstStreamTan1::CInstStreamTan1(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeFloat(*this, "CInstStreamTan1", kTan1Body);
}

CInstStreamSin1Double::CInstStreamSin1Double(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeDouble(*this, "CInstStreamSin1Double", QM_DOUBLE_LOOKUP("dsine"));
}

CInstStreamCos1Double::CInstStreamCos1Double(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeDouble(*this, "CInstStreamCos1Double", QM_DOUBLE_LOOKUP("dcosine"));
}

CInstStreamTan1Double::CInstStreamTan1Double(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeDouble(*this, "CInstStreamTan1Double", kTan1DoubleBody);
}
