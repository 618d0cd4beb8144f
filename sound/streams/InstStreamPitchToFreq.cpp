/*
 * Generates the assembler that turns a pitch into a fraction of the sample rate, and keeps 440 /
 * sample rate in two static blocks, one per precision. A constructor takes the template, binds the
 * block's address into it and then fills the block. After that, insertion and sample-rate
 * notifications only rewrite the block, so running code picks up a new rate without being linked
 * again. The block belongs to the class, so the latest write applies to all instances of that
 * precision.
 */
#include "sound/streams/InstStreamPitchToFreq.h"

#include "sound/StreamEngine.h"
#include "sound/streams/StreamComponentSupport.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace {

// Code linked into a routine reads this block by address until the routine
// is replaced, which may be after the last instance has gone, so the block
// lives as long as the process.
alignas(16) float s_baseNoteFreqs[4] = {};
std::atomic<int> s_instanceCount{0};
// The 16-byte alignment is required: mulpd faults on a memory operand that is not on such a
// boundary. Two doubles fill the 16 bytes it reads.
alignas(16) double s_baseNoteFreqsDouble[2] = {};
std::atomic<int> s_instanceCountDouble{0};

CString Declaration(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// "overf03" to "overf12": 1/n!, rounded to a float first when asked.
CString SeriesDeclarations(const char* keyword, bool asFloat)
{
    // The factorial starts at 2!, so the first round makes it 3! = 6 and declares overf03.
    // Formatting runs twice: the first pass writes the keyword and number and turns %%.10f into
    // %.10f, which Declaration then fills. The double text gets 0.1666666667, the float text
    // 0.1666666716.
    CString text;
    double factorial = 2.0;
    for (int n = 3; n <= 12; ++n) {
        factorial *= n;
        CString format;
        format.Format("%s overf%02d=%%.10f;", keyword, n);
        const double value = asFloat ? static_cast<double>(static_cast<float>(1.0 / factorial)) : 1.0 / factorial;
        text += Declaration(format.GetString(), value);
    }
    return text;
}

} // namespace

// ---- Shared lifecycle ----------------------------------------------------------------------

CInstStreamPitchToFreqBase::CInstStreamPitchToFreqBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                       int y)
    : CInstStreamBase(typeId, engine, parent, x, y), ISampleRateListener(engine)
{
    // The block is not filled here, because UpdateBaseNoteFreqs is still pure at this stage; the
    // derived constructors do it.
    RegisterWithParent();
    ListenToSampleRate(true);
}

CInstStreamPitchToFreqBase::~CInstStreamPitchToFreqBase()
{
    // The derived destructor has already left the listeners, so this call must be harmless when
    // repeated. The base class's OnRemoved is then named directly, which avoids leaving once more
    // through the override here.
    ListenToSampleRate(false);
    CInstStreamBase::OnRemoved();
    UnregisterFromParent();
}

void CInstStreamPitchToFreqBase::ListenToSampleRate(bool listen)
{
    // Only joining looks up the engine. Leaving uses the one set earlier, so a change of engine
    // takes effect at the next join.
    if (listen) {
        // The engine of the module the component is in now.
        ISampleRateListener::ListenTo(GetEngine());
        Register();
    } else {
        Unregister();
    }
}

float CInstStreamPitchToFreqBase::GetEngineSampleRate()
{
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    // Without an engine the block gets 440 / 44100, about 0.009977.
    return engine ? engine->GetSampleRate() : 44100.0f;
}

void CInstStreamPitchToFreqBase::DetachLinks()
{
    CInstStreamBase::DetachLinks();
    UnregisterFromParent();
}

void CInstStreamPitchToFreqBase::AttachLinks()
{
    CInstStreamBase::AttachLinks();
    RegisterWithParent();
}

void CInstStreamPitchToFreqBase::OnInserted()
{
    CInstStreamBase::OnInserted();
    // Joining comes before the refresh: a rate change falling between the two is then still
    // announced, whereas in the opposite order it would be missed.
    ListenToSampleRate(true);
    UpdateBaseNoteFreqs();
}

void CInstStreamPitchToFreqBase::OnRemoved()
{
    ListenToSampleRate(false);
    CInstStreamBase::OnRemoved();
}

// ---- Float ---------------------------------------------------------------------------------

CString CInstStreamPitchToFreq::BuildTemplateText()
{
    CString text = "__const p_baseNoteFreqs;float basenote=57.0;";
    const float ln2 = static_cast<float>(std::log(2.0));
    text += Declaration("float ln2over12=%.10f;", static_cast<double>(ln2 / 12.0f));
    text += "float one=1.0;float overf02=0.5;";
    text += SeriesDeclarations("float", true);
    text += "float twelve=12.0;float over12=0.0833333358;int bias=127;";
    // s = pitch - 57; n = round(s / 12); x = (s - 12 n) ln 2 / 12, |x| <= ln 2 / 2.
    text += "movaps xmm0,in0;subps xmm0,basenote;movaps xmm1,xmm0;mulps xmm1,over12;cvtps2dq xmm1,xmm1;"
            "cvtdq2ps xmm2,xmm1;mulps xmm2,twelve;subps xmm0,xmm2;mulps xmm0,ln2over12;"
            "movaps xmm3,xmm0;movaps xmm4,xmm0;addps xmm4,one;";
    // xmm3 gains one factor of x per round, so it holds x^n when the term x^n / n! is added to
    // xmm4, which began as 1 + x. For pitch 64, s = 7 and n = 1, so x is about -0.2888 and the sum
    // about 0.7492; doubling it for the one octave gives 1.4983, which is 2^(7/12).
    for (int n = 2; n <= 12; ++n) {
        CString term;
        term.Format("mulps xmm3,xmm0;movaps xmm5,xmm3;mulps xmm5,overf%02d;addps xmm4,xmm5;", n);
        text += term;
    }
    // 2^n from the exponent bits, then 440 / sample rate.
    text += "paddd xmm1,bias;pslld xmm1,23;mulps xmm4,xmm1;mulps xmm4,[p_baseNoteFreqs];movaps out0,xmm4;";
    return text;
}

CInstStreamPitchToFreq::CInstStreamPitchToFreq(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamPitchToFreqBase(typeId, engine, parent, x, y)
{
    ++s_instanceCount;
    TakeCodeTemplate(*this, "CInstStreamPitchToFreq", [] { return BuildTemplateText(); });
    if (m_code)
        m_code->BindSymbol("p_baseNoteFreqs", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(s_baseNoteFreqs)), 0);
    // Needed here as well as in OnInserted, so the block is filled even before the component is
    // inserted.
    UpdateBaseNoteFreqs();
}

CInstStreamPitchToFreq::~CInstStreamPitchToFreq()
{
    ListenToSampleRate(false);
    --s_instanceCount;
}

void CInstStreamPitchToFreq::UpdateBaseNoteFreqs()
{
    const float value = 440.0f / GetEngineSampleRate();
    // Generated code may read the block meanwhile: every lane is stored whole.
    for (float& lane : s_baseNoteFreqs)
        std::atomic_ref<float>(lane).store(value, std::memory_order_relaxed);
}

const float* CInstStreamPitchToFreq::GetBaseNoteFreqs()
{
    return s_baseNoteFreqs;
}

int CInstStreamPitchToFreq::GetInstanceCount()
{
    return s_instanceCount.load();
}

// ---- Double --------------------------------------------------------------------------------

CString CInstStreamPitchToFreqDouble::BuildTemplateText()
{
    CString text = "streamdoublein in0;streamdoubleout out0;__const p_baseNoteFreqs;double basenote=57.0;";
    text += Declaration("double ln2over12=%.10f;", std::log(2.0) / 12.0);
    text += "double one=1.0;double overf02=0.5;";
    text += SeriesDeclarations("double", false);
    text += "double twelve=12.0;double over12=0.0833333333;int octaves=0;double popped=0;";
    // An SSE register holds two doubles, so the body is emitted twice, for lanes 0 and 1 and then
    // for lanes 2 and 3, reusing the same registers and variables.
    for (int half = 0; half <= 2; half += 2) {
        CString body;
        body.Format("movapd xmm0,in0[%d];subpd xmm0,basenote;movapd xmm1,xmm0;mulpd xmm1,over12;cvtpd2dq xmm1,xmm1;"
                    "cvtdq2pd xmm2,xmm1;mulpd xmm2,twelve;subpd xmm0,xmm2;mulpd xmm0,ln2over12;"
                    "movapd xmm3,xmm0;movapd xmm4,xmm0;addpd xmm4,one;",
                    half);
        text += body;
        for (int n = 2; n <= 12; ++n) {
            CString term;
            term.Format("mulpd xmm3,xmm0;movapd xmm5,xmm3;mulpd xmm5,overf%02d;addpd xmm4,xmm5;", n);
            text += term;
        }
        // 440 / sample rate, then each lane scaled by its octaves.
        CString scale;
        // cvtpd2dq left the two octave counts in the low integers of xmm1, hence octaves[0] and
        // octaves[1]. fscale multiplies the top of the x87 stack by 2 to the power of the entry
        // below, so the count is loaded first. It leaves the count in place, and the store to
        // popped removes it; otherwise each lane would leave an entry on the stack.
        scale.Format("mulpd xmm4,[p_baseNoteFreqs];movapd out0[%d],xmm4;movaps octaves,xmm1;"
                     "fild octaves[0];dfld out0[%d];fscale;dfstp out0[%d];dfstp popped[0];"
                     "fild octaves[1];dfld out0[%d];fscale;dfstp out0[%d];dfstp popped[0];",
                     half, half, half, half + 1, half + 1);
        text += scale;
    }
    return text;
}

CInstStreamPitchToFreqDouble::CInstStreamPitchToFreqDouble(short typeId, IModelEngine* engine, CInstCustom* parent,
                                                           int x, int y)
    : CInstStreamPitchToFreqBase(typeId, engine, parent, x, y)
{
    ++s_instanceCountDouble;
    TakeCodeTemplate(*this, "CInstStreamPitchToFreqDouble", [] { return BuildTemplateText(); });
    if (m_code)
        m_code->BindSymbol("p_baseNoteFreqs",
                           static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(s_baseNoteFreqsDouble)), 0);
    UpdateBaseNoteFreqs();
}

CInstStreamPitchToFreqDouble::~CInstStreamPitchToFreqDouble()
{
    ListenToSampleRate(false);
    --s_instanceCountDouble;
}

void CInstStreamPitchToFreqDouble::UpdateBaseNoteFreqs()
{
    const double value = 440.0 / static_cast<double>(GetEngineSampleRate());
    for (double& lane : s_baseNoteFreqsDouble)
        std::atomic_ref<double>(lane).store(value, std::memory_order_relaxed);
}

const double* CInstStreamPitchToFreqDouble::GetBaseNoteFreqs()
{
    return s_baseNoteFreqsDouble;
}
