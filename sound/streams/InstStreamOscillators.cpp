#include "sound/streams/InstStreamOscillators.h"

#include "asm/StreamCodeTemplates.h"
#include "asm/Var.h"
#include "model/ComponentTypeTable.h"
#include "model/ConnectorIn.h"
#include "sound/EngineMutex.h"
#include "sound/streams/StreamComponentSupport.h"

namespace {

constexpr int kLastWave = 1023;
constexpr int kWaveSamples = 2048;
constexpr int kWaveShift = 11; // t x 2048
constexpr int kSineEntries = 65536;

const char* TableName(OscillatorShape shape, bool wide)
{
    switch (shape) {
    case OscillatorShape::Saw: return wide ? "dsawtooth" : "sawtooth";
    case OscillatorShape::Triangle: return wide ? "dtriangle" : "triangle";
    case OscillatorShape::Sine: break;
    }
    return wide ? "dsine" : "sine";
}

// p in xmm1: edge = a rising sync; p = 0 there, else the phase.
const char* const kSyncedPhase = "movaps xmm0,in2;movaps xmm1,lastsync;movaps lastsync,xmm0;andnps xmm1,xmm0;"
                                 "movaps xmm2,ramp;andnps xmm1,xmm2;";
// The same without a sync: p = the phase.
const char* const kFreePhase = "movaps xmm1,ramp;";
// Then ramp = frac(p + in0 / 2), p left in xmm1.
const char* const kPhaseStep = "movaps xmm3,in0;mulps xmm3,fHALF;addps xmm3,xmm1;"
                               "cvttps2dq xmm4,xmm3;cvtdq2ps xmm4,xmm4;subps xmm3,xmm4;movaps ramp,xmm3;";

CString FloatPhase(bool freeRunning)
{
    return CString(freeRunning ? kFreePhase : kSyncedPhase) + kPhaseStep;
}

// p + the phase offset in xmm1; nothing to add without one.
const char* AddPhaseOffset(bool freeRunning)
{
    return freeRunning ? "" : "addps xmm1,in1;";
}

// The rising sync of all four lanes into xmm6.
const char* const kDoubleEdge =
    "movaps xmm6,in2;movaps xmm0,lastsync;movaps lastsync,xmm6;andnps xmm0,xmm6;movaps xmm6,xmm0;";

// p and the new phase of one double half; the edge masks are widened from
// the half's two lanes. Leaves p in xmm1.
CString DoublePhase(int half)
{
    CString text;
    text.Format("movaps xmm1,xmm6;%s xmm1,xmm1;movapd xmm2,ramp[%d];andnpd xmm1,xmm2;movapd xmm3,in0[%d];"
                "mulpd xmm3,dHALF;addpd xmm3,xmm1;cvttpd2dq xmm4,xmm3;cvtdq2pd xmm4,xmm4;subpd xmm3,xmm4;"
                "movapd ramp[%d],xmm3;",
                half == 0 ? "unpcklps" : "unpckhps", half, half, half);
    return text;
}

// The integers of one double half (in xmm2) into the four lanes of xmm5.
const char* CollectHalf(int half)
{
    return half == 0 ? "movaps xmm5,xmm2;" : "shufps xmm5,xmm2,68;";
}

// Lane by lane from the index lanes of xmm5 and xmm6 into the four
// lanes of xmm0 and xmm2, entries of 4 bytes: the index lanes are stored
// once into index1 and index2 and read from there into eax and edx, and
// the entries gathered in registers, so that the result is not read back
// from four smaller stores. Ends with xmm5 and xmm6 used up.
CString FloatGather(const char* table)
{
    CString text = "movaps index1,xmm5;movaps index2,xmm6;";
    auto load = [&](int n, const char* first, const char* second) {
        CString one;
        one.Format("mov eax,index1[%d];mov edx,index2[%d];movd %s,[%s+eax*4];movd %s,[%s+edx*4];", n, n, first, table,
                   second, table);
        return one;
    };
    text += load(0, "xmm0", "xmm2") + load(1, "xmm3", "xmm4");
    text += "unpcklps xmm0,xmm3;unpcklps xmm2,xmm4;";
    text += load(2, "xmm3", "xmm4") + load(3, "xmm5", "xmm6");
    text += "unpcklps xmm3,xmm5;unpcklps xmm4,xmm6;movlhps xmm0,xmm3;movlhps xmm2,xmm4;";
    return text;
}

CString FloatWavetable(const char* table, bool freeRunning)
{
    CString text = "float fHALF=0.5;float ramp=0;float lastsync=0;int iONE=1;float fABS=0x7fffffff;"
                   "int index1=0;int index2=0;";
    text.AppendFormat("float fLASTWAVE=%d;int iWAVEMASK=%d;float fSAMPLES=%d;int iSAMPLEMASK=%d;", kLastWave, kLastWave,
                      kWaveSamples, kWaveSamples - 1);
    text += FloatPhase(freeRunning);
    // t = min(trunc(1 / |in0|), 1023) AND 1023, as the table's first sample.
    text.AppendFormat("movaps xmm7,in0;andps xmm7,fABS;rcpps xmm7,xmm7;minps xmm7,fLASTWAVE;cvttps2dq xmm7,xmm7;"
                      "pand xmm7,iWAVEMASK;pslld xmm7,%d;",
                      kWaveShift);
    // x = (p + in1) x 2048, i = round(x), f = x - i; samples i and i + 1.
    text += AddPhaseOffset(freeRunning);
    text += "mulps xmm1,fSAMPLES;cvtps2dq xmm5,xmm1;cvtdq2ps xmm6,xmm5;subps xmm1,xmm6;"
            "movaps xmm6,xmm5;pand xmm5,iSAMPLEMASK;paddd xmm5,xmm7;"
            "paddd xmm6,iONE;pand xmm6,iSAMPLEMASK;paddd xmm6,xmm7;";
    text += FloatGather(table);
    text += "subps xmm2,xmm0;mulps xmm2,xmm1;addps xmm0,xmm2;movaps out0,xmm0;";
    return text;
}

CString DoubleWavetable(const char* table)
{
    CString text = "streamdoublein in0;streamdoublein in1;streamboolin in2;streamdoubleout out0;"
                   "double dHALF=0.5;double dONE=1;double ramp=0;float lastsync=0;double fraction=0;int iONE=1;"
                   "double dABS=0x7fffffffffffffff;";
    text.AppendFormat("double dLASTWAVE=%d;int iWAVEMASK=%d;double dSAMPLES=%d;int iSAMPLEMASK=%d;", kLastWave,
                      kLastWave, kWaveSamples, kWaveSamples - 1);
    text += kDoubleEdge;
    // The table of each lane, divided exactly.
    for (int half = 0; half <= 2; half += 2)
        text.AppendFormat("movapd xmm7,in0[%d];andpd xmm7,dABS;movapd xmm%d,dONE;divpd xmm%d,xmm7;"
                          "minpd xmm%d,dLASTWAVE;cvttpd2dq xmm%d,xmm%d;",
                          half, half / 2, half / 2, half / 2, half / 2, half / 2);
    text.AppendFormat("shufps xmm0,xmm1,68;pand xmm0,iWAVEMASK;pslld xmm0,%d;movaps xmm7,xmm0;", kWaveShift);
    for (int half = 0; half <= 2; half += 2) {
        text += DoublePhase(half);
        text.AppendFormat("addpd xmm1,in1[%d];mulpd xmm1,dSAMPLES;cvtpd2dq xmm2,xmm1;cvtdq2pd xmm4,xmm2;"
                          "subpd xmm1,xmm4;movapd fraction[%d],xmm1;",
                          half, half);
        text += CollectHalf(half);
    }
    text += "movaps xmm4,xmm5;pand xmm5,iSAMPLEMASK;paddd xmm5,xmm7;"
            "paddd xmm4,iONE;pand xmm4,iSAMPLEMASK;paddd xmm4,xmm7;";
    // Two lanes at a time into both halves of xmm0 (entry i) and xmm2
    // (entry i + 1), gathered in registers.
    const char* const rotate = "shufps xmm5,xmm5,57;shufps xmm4,xmm4,57;";
    for (int half = 0; half <= 2; half += 2) {
        text.AppendFormat("movd eax,xmm5;movd edx,xmm4;movsd xmm0,[%s+eax*8];movsd xmm2,[%s+edx*8];%s"
                          "movd eax,xmm5;movd edx,xmm4;movhpd xmm0,[%s+eax*8];movhpd xmm2,[%s+edx*8];%s",
                          table, table, rotate, table, table, rotate);
        text.AppendFormat("subpd xmm2,xmm0;mulpd xmm2,fraction[%d];addpd xmm0,xmm2;movapd out0[%d],xmm0;", half, half);
    }
    return text;
}

CString FloatSine(bool freeRunning)
{
    CString text = "float fHALF=0.5;float ramp=0;float lastsync=0;";
    text.AppendFormat("float fTABLESIZE=%d;int iTABLEMASK=%d;", kSineEntries, kSineEntries - 1);
    text += FloatPhase(freeRunning);
    // The entries gathered in registers, two lanes at a time.
    text += AddPhaseOffset(freeRunning);
    text += "mulps xmm1,fTABLESIZE;cvtps2dq xmm5,xmm1;pand xmm5,iTABLEMASK;";
    const char* const pair = "movd eax,xmm5;shufps xmm5,xmm5,57;movd edx,xmm5;shufps xmm5,xmm5,57;"
                             "movd %s,[sine+eax*4];movd %s,[sine+edx*4];unpcklps %s,%s;";
    text.AppendFormat(pair, "xmm0", "xmm2", "xmm0", "xmm2");
    text.AppendFormat(pair, "xmm3", "xmm4", "xmm3", "xmm4");
    text += "movlhps xmm0,xmm3;movaps out0,xmm0;";
    return text;
}

CString DoubleSine()
{
    CString text = "streamdoublein in0;streamdoublein in1;streamboolin in2;streamdoubleout out0;"
                   "double dHALF=0.5;double ramp=0;float lastsync=0;";
    text.AppendFormat("double dTABLESIZE=%d;int iTABLEMASK=%d;", kSineEntries, kSineEntries - 1);
    text += kDoubleEdge;
    for (int half = 0; half <= 2; half += 2) {
        text += DoublePhase(half);
        text.AppendFormat("addpd xmm1,in1[%d];mulpd xmm1,dTABLESIZE;cvtpd2dq xmm2,xmm1;", half);
        text += CollectHalf(half);
    }
    text += "pand xmm5,iTABLEMASK;";
    for (int half = 0; half <= 2; half += 2)
        text.AppendFormat("movd eax,xmm5;shufps xmm5,xmm5,57;movd edx,xmm5;shufps xmm5,xmm5,57;"
                          "movsd xmm0,[dsine+eax*8];movhpd xmm0,[dsine+edx*8];movapd out0[%d],xmm0;",
                          half);
    return text;
}

} // namespace

CString CInstStreamOscillator::BuildTemplateText(OscillatorShape shape, bool wide, bool freeRunning)
{
    if (shape == OscillatorShape::Sine)
        return wide ? DoubleSine() : FloatSine(freeRunning);
    return wide ? DoubleWavetable(TableName(shape, true)) : FloatWavetable(TableName(shape, false), freeRunning);
}

CInstStreamOscillator::CInstStreamOscillator(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                             OscillatorShape shape, bool wide, const char* key, const char* name,
                                             const char* description)
    : CInstStreamBase(typeId, engine, parent, x, y), m_name(name), m_description(description)
{
    TakeCodeTemplate(*this, key, [shape, wide] { return BuildTemplateText(shape, wide); });
    if (!wide && m_code)
        TakeTemplateInto(m_freeRunning, CString(key) + ":free",
                         [shape] { return BuildTemplateText(shape, false, true); });
}

bool CInstStreamOscillator::IsFreeRunning()
{
    return m_freeRunning && !GetInput(1)->HasLinks() && !GetInput(2)->HasLinks();
}

const CAsmCode* CInstStreamOscillator::GetAppendedCode()
{
    if (!IsFreeRunning())
        return m_code.get();
    // Every variable of the second text is one of the first's.
    for (int v = 0; v < m_freeRunning->GetVariableCount(); ++v) {
        const CString& name = m_freeRunning->GetVariable(v)->GetName();
        if (const CVar* bound = m_code->FindVariable(name))
            m_freeRunning->BindVariable(name, bound->GetDataOffset());
    }
    return m_freeRunning.get();
}

#define QM_OSCILLATOR(Name, type, shape, wide, name, description)                                                      \
    Name::Name(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)                                  \
        : CInstStreamOscillator(type, engine, parent, x, y, OscillatorShape::shape, wide, #Name, name, description)    \
    {}

QM_OSCILLATOR(CInstStreamOscSaw, static_cast<short>(GetCurrentTypeId(typeId)), Saw, false, "Saw Oscillator",
              "Band-limited sawtooth")
QM_OSCILLATOR(CInstStreamOscSawDouble, typeId, Saw, true, "Saw Oscillator (Double)",
              "Band-limited sawtooth, double precision")
QM_OSCILLATOR(CInstStreamOscTriangle, typeId, Triangle, false, "Triangle Oscillator", "Band-limited triangle")
QM_OSCILLATOR(CInstStreamOscTriangleDouble, typeId, Triangle, true, "Triangle Oscillator (Double)",
              "Band-limited triangle, double precision")
QM_OSCILLATOR(CInstStreamOscSine, typeId, Sine, false, "Sine Oscillator", "Sine from the 65,536-point table")
QM_OSCILLATOR(CInstStreamOscSineDouble, typeId, Sine, true, "Sine Oscillator (Double)",
              "Sine from the 65,536-point double table")

#undef QM_OSCILLATOR
