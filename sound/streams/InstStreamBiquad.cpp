#include "sound/streams/InstStreamBiquad.h"

#include "sound/streams/StreamComponentSupport.h"

namespace {

// The cutoff is an index into the first quarter of the 65,536-entry sine
// and cosine tables: c x pi / 2 is the angle, its tangent the prewarped
// frequency of the bilinear transform.
constexpr int kQuarterTableSize = 16384;

// The double filter on the lanes of one half (element 0: lanes 0 and 1,
// element 2: lanes 2 and 3).
CString DoubleFilterHalf(int half)
{
    CString text;
    text.Format("movapd xmm0,in0[%d];movapd xmm1,d1[%d];movapd xmm2,xmm1;mulpd xmm2,in4[%d];subpd xmm0,xmm2;"
                "movapd xmm3,d2[%d];movapd xmm2,xmm3;mulpd xmm2,in5[%d];subpd xmm0,xmm2;"
                "movapd xmm4,xmm0;mulpd xmm4,in1[%d];movapd xmm2,xmm1;mulpd xmm2,in2[%d];addpd xmm4,xmm2;"
                "movapd xmm2,xmm3;mulpd xmm2,in3[%d];addpd xmm4,xmm2;movapd out0[%d],xmm4;"
                "movapd d2[%d],xmm1;movapd d1[%d],xmm0;",
                half, half, half, half, half, half, half, half, half, half, half);
    return text;
}

// The coefficients of one double half from K (tan) in the register k:
// r = K / Q, n = 1 / (K^2 + 1 + r). Keeps xmm1 and xmm2 but for k.
CString DoubleCoefsHalf(int half, const char* k)
{
    CString text;
    text.Format("movapd xmm3,%s;mulpd xmm3,%s;movapd xmm0,%s;divpd xmm0,in1[%d];movapd xmm4,xmm3;addpd xmm4,dONE;"
                "movapd xmm5,xmm4;addpd xmm5,xmm0;movapd xmm6,dONE;divpd xmm6,xmm5;"
                "mulpd xmm3,xmm6;movapd out0[%d],xmm3;movapd out2[%d],xmm3;addpd xmm3,xmm3;movapd out1[%d],xmm3;"
                "movapd xmm7,xmm6;addpd xmm7,xmm7;subpd xmm3,xmm7;movapd out3[%d],xmm3;"
                "subpd xmm4,xmm0;mulpd xmm4,xmm6;movapd out4[%d],xmm4;",
                k, k, k, half, half, half, half, half, half);
    return text;
}

// Two lanes of the table indexes in xmm0 (which moves on by two lanes)
// into the register pair: sine, cosine; entries of 8 bytes.
CString DoubleTablePair(const char* sine, const char* cosine)
{
    CString text;
    text.Format("movd eax,xmm0;shufps xmm0,xmm0,57;movd edx,xmm0;shufps xmm0,xmm0,57;"
                "movsd %s,[dsine+eax*8];movhpd %s,[dsine+edx*8];movsd %s,[dcosine+eax*8];movhpd %s,[dcosine+edx*8];",
                sine, sine, cosine, cosine);
    return text;
}

} // namespace

// ---- Filter ----------------------------------------------------------------------------------

CString CInstStreamBiquad::BuildTemplateText()
{
    // w = (x - a1 d1) - a2 d2; y = (b0 w + b1 d1) + b2 d2; d2 = d1, d1 = w.
    // Adding and taking away 1e-18 sends values far below it to zero in
    // d2. That alone does not keep the state out of the denormal range:
    // once d2 is 0, d1 goes on as d1 times -a1 and, where |a1| < 1, ends in
    // a cycle of denormal values that never stops. So x also carries 1e-18
    // (lost in the rounding of any input above about 1e-11): in silence the
    // state settles at 1e-18 / (1 + a1 + a2), at least 2.5e-19, and the
    // output at 1e-18 times the filter's gain at 0 Hz. The addition is off
    // the chain from one sample's state to the next. w is stored as d1 as
    // soon as it is known, so that b0 w is formed in its register, and d2
    // is multiplied by b2 in its own register at its last use (the inputs
    // are other components' values, never d1).
    return "float d1=0;float d2=0;float DENORM=1e-18;"
           "movaps xmm0,in0;addps xmm0,DENORM;movaps xmm1,d1;movaps xmm2,xmm1;mulps xmm2,in4;subps xmm0,xmm2;"
           "movaps xmm3,d2;movaps xmm2,xmm3;mulps xmm2,in5;subps xmm0,xmm2;"
           "movaps d1,xmm0;mulps xmm0,in1;movaps xmm2,xmm1;mulps xmm2,in2;addps xmm0,xmm2;"
           "mulps xmm3,in3;addps xmm0,xmm3;movaps out0,xmm0;"
           "addps xmm1,DENORM;subps xmm1,DENORM;movaps d2,xmm1;";
}

CInstStreamBiquad::CInstStreamBiquad(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamBiquad", [] { return BuildTemplateText(); });
}

CString CInstStreamBiquadDouble::BuildTemplateText()
{
    CString text = "streamdoublein in0;streamdoublein in1;streamdoublein in2;streamdoublein in3;streamdoublein in4;"
                   "streamdoublein in5;streamdoubleout out0;double d1=0;double d2=0;";
    text += DoubleFilterHalf(0);
    text += DoubleFilterHalf(2);
    return text;
}

CInstStreamBiquadDouble::CInstStreamBiquadDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamBiquadDouble", [] { return BuildTemplateText(); });
}

// ---- Coefficients ----------------------------------------------------------------------------

CString CInstStreamBiquadCoefs::BuildTemplateText()
{
    CString text = "float fMAXCUTOFF=0.997;float fMINCUTOFF=0.01;";
    text.AppendFormat("float fQUARTERTABLESIZE=%d;", kQuarterTableSize);
    text += "float fONE=1;"
            "test ecx,3;jnz coefs_done;"
            "movaps xmm0,in0;minps xmm0,fMAXCUTOFF;maxps xmm0,fMINCUTOFF;mulps xmm0,fQUARTERTABLESIZE;"
            "cvtps2dq xmm0,xmm0;";
    // sine[i] into xmm1 and cosine[i] into xmm3, gathered in registers two
    // lanes at a time.
    const char* const pair = "movd eax,xmm0;shufps xmm0,xmm0,57;movd edx,xmm0;shufps xmm0,xmm0,57;"
                             "movd %s,[sine+eax*4];movd xmm4,[sine+edx*4];unpcklps %s,xmm4;"
                             "movd %s,[cosine+eax*4];movd xmm4,[cosine+edx*4];unpcklps %s,xmm4;";
    text.AppendFormat(pair, "xmm1", "xmm1", "xmm3", "xmm3");
    text.AppendFormat(pair, "xmm2", "xmm2", "xmm5", "xmm5");
    text += "movlhps xmm1,xmm2;movlhps xmm3,xmm5;";
    // K = s / k, r = K / Q, n = 1 / (K^2 + 1 + r);
    // b0 = b2 = K^2 n, b1 = 2 b0, a1 = 2 b0 - 2 n, a2 = (K^2 + 1 - r) n.
    // n is divided exactly: near the top of the cutoff range |a1| comes
    // within 1e-4 of 1 + a2, and the approximate reciprocal's error (up to
    // 3.7e-4) would put a pole outside the unit circle.
    text += "movaps xmm0,xmm1;divps xmm0,xmm3;movaps xmm3,xmm0;mulps xmm3,xmm0;divps xmm0,in1;"
            "movaps xmm1,xmm3;addps xmm1,fONE;movaps xmm5,xmm1;addps xmm5,xmm0;movaps xmm2,fONE;divps xmm2,xmm5;"
            "mulps xmm3,xmm2;movaps out0,xmm3;movaps out2,xmm3;addps xmm3,xmm3;movaps out1,xmm3;"
            "movaps xmm4,xmm2;addps xmm4,xmm4;subps xmm3,xmm4;movaps out3,xmm3;"
            "subps xmm1,xmm0;mulps xmm1,xmm2;movaps out4,xmm1;"
            "coefs_done:";
    return text;
}

CInstStreamBiquadCoefs::CInstStreamBiquadCoefs(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamBiquadCoefs", [] { return BuildTemplateText(); });
}

CString CInstStreamBiquadCoefsDouble::BuildTemplateText()
{
    CString text = "streamdoublein in0;streamdoublein in1;streamdoubleout out0;streamdoubleout out1;"
                   "streamdoubleout out2;streamdoubleout out3;streamdoubleout out4;"
                   "double dMAXCUTOFF=0.997;double dMINCUTOFF=0.01;";
    text.AppendFormat("double dQUARTERTABLESIZE=%d;", kQuarterTableSize);
    text += "double dONE=1;"
            "test ecx,3;jnz coefs_done;"
            "movapd xmm0,in0[0];minpd xmm0,dMAXCUTOFF;maxpd xmm0,dMINCUTOFF;mulpd xmm0,dQUARTERTABLESIZE;"
            "cvtpd2dq xmm0,xmm0;movapd xmm1,in0[2];minpd xmm1,dMAXCUTOFF;maxpd xmm1,dMINCUTOFF;"
            "mulpd xmm1,dQUARTERTABLESIZE;cvtpd2dq xmm1,xmm1;shufps xmm0,xmm1,68;";
    // K of both halves into xmm1 and xmm2 from table values gathered in
    // registers, then each half's coefficients.
    text += DoubleTablePair("xmm1", "xmm3");
    text += DoubleTablePair("xmm2", "xmm4");
    text += "divpd xmm1,xmm3;divpd xmm2,xmm4;";
    text += DoubleCoefsHalf(0, "xmm1");
    text += DoubleCoefsHalf(2, "xmm2");
    text += "coefs_done:";
    return text;
}

CInstStreamBiquadCoefsDouble::CInstStreamBiquadCoefsDouble(short typeId, IModelEngine* engine, CInstCustom* parent,
                                                           int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamBiquadCoefsDouble", [] { return BuildTemplateText(); });
}
