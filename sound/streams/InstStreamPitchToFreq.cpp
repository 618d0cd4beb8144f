#include "sound/streams/InstStreamPitchToFreq.h"

#include "model/ConnectorTypeId.h"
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

CString Declaration(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

} // namespace

CString CInstStreamPitchToFreq::BuildTemplateText()
{
    CString text = "__const p_baseNoteFreqs;float basenote=57.0;";
    const float ln2 = static_cast<float>(std::log(2.0));
    text += Declaration("float ln2over12=%.10f;", static_cast<double>(ln2 / 12.0f));
    text += "float one=1.0;float overf02=0.5;";
    double factorial = 2.0;
    for (int n = 3; n <= 12; ++n) {
        factorial *= n;
        CString format;
        format.Format("float overf%02d=%%.10f;", n);
        text += Declaration(format.GetString(), static_cast<double>(static_cast<float>(1.0 / factorial)));
    }
    text += "float twelve=12.0;float over12=0.0833333358;int bias=127;";
    // s = pitch - 57; n = round(s / 12); x = (s - 12 n) ln 2 / 12, |x| <= ln 2 / 2.
    text += "movaps xmm0,in0;subps xmm0,basenote;movaps xmm1,xmm0;mulps xmm1,over12;cvtps2dq xmm1,xmm1;"
            "cvtdq2ps xmm2,xmm1;mulps xmm2,twelve;subps xmm0,xmm2;mulps xmm0,ln2over12;"
            "movaps xmm3,xmm0;movaps xmm4,xmm0;addps xmm4,one;";
    for (int n = 2; n <= 12; ++n) {
        CString term;
        term.Format("mulps xmm3,xmm0;movaps xmm5,xmm3;mulps xmm5,overf%02d;addps xmm4,xmm5;", n);
        text += term;
    }
    // 2^n from the exponent bits, then 440 / sample rate.
    text += "paddd xmm1,bias;pslld xmm1,23;mulps xmm4,xmm1;mulps xmm4,[p_baseNoteFreqs];movaps out0,xmm4;";
    return text;
}

CInstStreamPitchToFreq::CInstStreamPitchToFreq(short typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, synth, parent, x, y)
{
    ++s_instanceCount;
    EnsureStreamPins(*this, {ctStream}, {ctStream});
    TakeCodeTemplate(*this, "CInstStreamPitchToFreq", [] { return BuildTemplateText(); });
    if (m_code)
        m_code->BindSymbol("p_baseNoteFreqs", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(s_baseNoteFreqs)),
                           0);
    RegisterWithParent();
    UpdateBaseNoteFreqs();
}

CInstStreamPitchToFreq::~CInstStreamPitchToFreq()
{
    CInstStreamBase::OnRemoved();
    UnregisterFromParent();
    --s_instanceCount;
}

void CInstStreamPitchToFreq::DetachLinks()
{
    CInstStreamBase::DetachLinks();
    UnregisterFromParent();
}

void CInstStreamPitchToFreq::AttachLinks()
{
    CInstStreamBase::AttachLinks();
    RegisterWithParent();
}

void CInstStreamPitchToFreq::OnInserted()
{
    CInstStreamBase::OnInserted();
    UpdateBaseNoteFreqs();
}

void CInstStreamPitchToFreq::UpdateBaseNoteFreqs()
{
    IStreamEngine* engine = GetStreamEngine(GetSynth());
    const float rate = engine ? engine->GetSampleRate() : 44100.0f;
    const float value = 440.0f / rate;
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
