/*
 * Computes float functions and random integers for components that answer pulls from their outputs
 * and pass triggers on. A pull reads the inputs under the same id, so one id stands for one wave
 * through the graph. The trigonometric group and the power keep their last result and decide by
 * that id whether to compute again; negation, reciprocal and pitch conversion keep none and
 * compute at each pull. Where a result is kept, it is stored before the trigger goes out, since
 * receivers may pull it at once. The random components on a thread share one generator state, so a
 * seed or a draw in one changes what the others draw next.
 */
#include "components/data/floats/InstFloatFunctions.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ComponentTypeTable.h"
#include "platform/Archive.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

struct MathsType {
    const char* name;
    const char* description;
};

// Types 410 to 418.
const MathsType kMathsTypes[] = {
    {"Float Sin", "The sine of an angle in radians"},
    {"Float Cos", "The cosine of an angle in radians"},
    {"Float Tan", "The tangent of an angle in radians"},
    {"Float Asin", "The angle in radians whose sine is the value"},
    {"Float Acos", "The angle in radians whose cosine is the value"},
    {"Float Atan", "The angle in radians whose tangent is the value"},
    {"Float Sinh", "The hyperbolic sine"},
    {"Float Cosh", "The hyperbolic cosine"},
    {"Float Tanh", "The hyperbolic tangent"},
};

constexpr short kLogType = 240;

// Gives null for an id outside the table, which GetName and GetDescription turn into an empty
// text. The rows must stay in the order of the cases in Evaluate, as the row is found by typeId -
// 410: 413 gives row 3, the arc sine.
const MathsType* MathsTypeOf(short typeId)
{
    if (typeId == kLogType) {
        static const MathsType log = {"Float Log10", "The base-10 logarithm; 0 for values of 0 or less"};
        return &log;
    }
    if (typeId >= 410 && typeId <= 418)
        return &kMathsTypes[typeId - 410];
    return nullptr;
}

bool InUnitRange(double x)
{
    return x >= -1.0 && x <= 1.0; // false for not-a-number
}

// The generator's state; a thread that never seeds starts from 1.
thread_local std::uint32_t randomState = 1;

} // namespace

// ---- Functions --------------------------------------------------------------------------

CInstFloatMaths::CInstFloatMaths(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(static_cast<short>(GetCurrentTypeId(typeId)), engine, parent, x, y)
{}

CString CInstFloatMaths::GetName()
{
    const MathsType* type = MathsTypeOf(GetTypeId());
    return type ? type->name : "";
}

CString CInstFloatMaths::GetDescription()
{
    const MathsType* type = MathsTypeOf(GetTypeId());
    return type ? type->description : "";
}

// Works on the type id alone, so the class of the component plays no part. The range tests also
// catch not-a-number, which fails every comparison and so gives 0 for the arc sine, the arc cosine
// and the logarithm. An input just above 1, such as 1.0000001, gives 0 and not the arc sine of 1.
float CInstFloatMaths::Evaluate(short typeId, float x)
{
    const double v = x;
    switch (typeId) {
    case 410: return static_cast<float>(std::sin(v));
    case 411: return static_cast<float>(std::cos(v));
    case 412: return static_cast<float>(std::tan(v));
    case 413: return InUnitRange(v) ? static_cast<float>(std::asin(v)) : 0.0f;
    case 414: return InUnitRange(v) ? static_cast<float>(std::acos(v)) : 0.0f;
    case 415: return static_cast<float>(std::atan(v));
    case 416: return static_cast<float>(std::sinh(v));
    case 417: return static_cast<float>(std::cosh(v));
    case 418: return static_cast<float>(std::tanh(v));
    case kLogType: return v > 0.0 ? static_cast<float>(std::log10(v)) : 0.0f;
    default: return 0.0f;
    }
}

void CInstFloatMaths::Compute(int id)
{
    m_value = Evaluate(GetTypeId(), PullFloat(*this, 0, id));
}

// Without links no trigger will arrive to renew the value, so it is computed here from an input
// that reads 0: the cosine becomes 1, the sine 0. Nothing is fired.
void CInstFloatMaths::OnInputLinksChanged(short)
{
    if (!HasLinks(*this, 0))
        Compute(NewTriggerId());
}

float CInstFloatMaths::R2L_GetFloat(int id, short)
{
    if (m_lastTriggerId == -2) {
        m_lastTriggerId = id;
        Compute(id);
    } else if (id != m_lastTriggerId) {
        // The new id is not stored, so a later trigger with this id still counts as a new wave and
        // is passed on.
        Compute(id);
    }
    return m_value;
}

void CInstFloatMaths::L2R_TriggerId(int id, short)
{
    if (!UpdateIfChanged(id, m_lastTriggerId))
        return;
    Compute(id);
    Fire(*this, 0, id);
}

void CInstFloatPullOperator::L2R_TriggerId(int id, short)
{
    if (UpdateIfChanged(id, m_lastTriggerId))
        Fire(*this, 0, id);
}

float CInstFloatInv::R2L_GetFloat(int id, short)
{
    // Both zeros compare equal to 0 and give plain 0; negating 0 directly would give -0.
    const float x = PullFloat(*this, 0, id);
    return x == 0.0f ? 0.0f : -x;
}

float CInstFloatInvert::R2L_GetFloat(int id, short)
{
    // Zero of either sign gives positive FLT_MAX, and so does an unlinked input, which reads 0.
    const float x = PullFloat(*this, 0, id);
    return x == 0.0f ? FLT_MAX : static_cast<float>(1.0 / static_cast<double>(x));
}

void CInstFloatPow::Compute(int id)
{
    // The base is input 1 and the exponent input 0: 2 on input 1 and 3 on input 0 give 8. Nothing
    // is caught here, so a negative base with a fractional exponent gives not-a-number.
    const double base = PullFloat(*this, 1, id);
    const double exponent = PullFloat(*this, 0, id);
    m_value = static_cast<float>(std::pow(base, exponent));
}

float CInstFloatPow::R2L_GetFloat(int id, short)
{
    // A pull inside a wave that has been computed returns m_value without reading the inputs
    // again.
    if (m_cache.OnPull(*this, id))
        Compute(id);
    return m_value;
}

void CInstFloatPow::L2R_TriggerId(int id, short)
{
    if (!m_cache.OnTrigger(id))
        return;
    Compute(id);
    Fire(*this, 0, id);
}

// ---- Pitch to frequency ------------------------------------------------------------------

CInstFloatPitchToFreq::CInstFloatPitchToFreq(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), ISampleRateListener(engine)
{
    Register();
    OnSampleRateChanged();
    RegisterWithParent();
}

// Both calls run here even if DetachLinks has made them before, so each must bear being repeated.
CInstFloatPitchToFreq::~CInstFloatPitchToFreq()
{
    Unregister();
    UnregisterFromParent();
}

void CInstFloatPitchToFreq::DetachLinks()
{
    CInst::DetachLinks();
    OnRemoved();
    UnregisterFromParent();
}

// The base class attaches first, because OnInserted ends by firing output 0.
void CInstFloatPitchToFreq::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
    RegisterWithParent();
}

void CInstFloatPitchToFreq::OnRemoved()
{
    CInst::OnRemoved();
    Unregister();
}

void CInstFloatPitchToFreq::OnInserted()
{
    CInst::OnInserted();
    // The engine of the module the component is in now.
    ISampleRateListener::ListenTo(GetEngine());
    // Registration has to follow ListenTo, so that it applies to the engine just set. That engine
    // may run at another rate, hence the change notice straight after.
    Register();
    OnSampleRateChanged();
}

float CInstFloatPitchToFreq::GetEngineSampleRate()
{
    CSynth* synth = SynthOf(GetEngine());
    return synth ? synth->GetSampleRate() : 44100.0f;
}

// Pitch 57 is 440 Hz and 12 steps make an octave: pitch 69 gives octaves 1, ratio 2 and, at 44100,
// 880 / 44100, about 0.01995. The rate is the divisor and must not be 0.
float CInstFloatPitchToFreq::PitchToFrequency(float pitch, float sampleRate)
{
    const float octaves = (pitch - 57.0f) / 12.0f;
    const float ratio = static_cast<float>(std::pow(2.0, static_cast<double>(octaves)));
    return ratio * 440.0f / sampleRate;
}

// Nothing is kept between pulls, so a changed sample rate shows in the next one.
float CInstFloatPitchToFreq::R2L_GetFloat(int id, short)
{
    return PitchToFrequency(PullFloat(*this, 0, id), GetEngineSampleRate());
}

void CInstFloatPitchToFreq::L2R_TriggerId(int id, short)
{
    Fire(*this, 0, id);
}

void CInstFloatPitchToFreq::OnSampleRateChanged()
{
    // A fresh id is needed because receivers that remember the last wave would drop a repeated
    // one.
    Fire(*this, 0, NewTriggerId());
}

// ---- Random --------------------------------------------------------------------------------

void CInstFloatRand::Seed(unsigned int seed)
{
    randomState = seed;
}

// A linear congruential step modulo 2^32. The result is taken from bits 16 to 30, as the low bits
// of such a generator repeat after short periods. From state 1 the next state is 2745024, which
// gives 41.
int CInstFloatRand::Draw()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

// Creating a component takes a number from the thread's sequence; LoadData then replaces the value
// without drawing.
CInstFloatRand::CInstFloatRand(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), m_value(Draw())
{}

void CInstFloatRand::LoadData(CArchive& ar, WORD)
{
    ar >> m_value;
}

void CInstFloatRand::SaveData(CArchive& ar)
{
    ar << m_value;
}

// Pulls never draw, so all readers see the same number until the next trigger on input 0.
int CInstFloatRand::R2L_GetInt(int, short)
{
    return m_value;
}

void CInstFloatRand::L2R_TriggerId(int id, short index)
{
    if (index == 1) {
        // Seeding neither draws nor fires; the present value stays. The clock counts whole
        // seconds, so two clock seeds within one second start the same sequence.
        const int seed = PullInt(*this, 1, id);
        Seed(seed != 0 ? static_cast<unsigned int>(seed)
                       : static_cast<unsigned int>(static_cast<std::uint64_t>(std::time(nullptr))));
        return;
    }
    if (index != 0 || id == m_lastTriggerId)
        return;
    AssignNewId(id);
    // This is the id that goes out with the draw, so a trigger coming back with it through a loop
    // of links does not draw again. Id and value are both set before Fire for that reason.
    m_lastTriggerId = id;
    m_value = Draw();
    Fire(*this, 0, id);
}

REGISTER_COMPONENT_CLASS(CInstFloatMaths, CreateComponentOf<CInstFloatMaths>);
// Adds no code of its own; the type id selects the logarithm in Evaluate.
REGISTER_COMPONENT_CLASS(CInstFloatLog, CreateComponentOf<CInstFloatLog>);
REGISTER_COMPONENT_CLASS(CInstFloatInv, CreateComponentOf<CInstFloatInv>);
REGISTER_COMPONENT_CLASS(CInstFloatInvert, CreateComponentOf<CInstFloatInvert>);
REGISTER_COMPONENT_CLASS(CInstFloatPow, CreateComponentOf<CInstFloatPow>);
REGISTER_COMPONENT_CLASS(CInstFloatPitchToFreq, CreateComponentOf<CInstFloatPitchToFreq>);
REGISTER_COMPONENT_CLASS(CInstFloatRand, CreateComponentOf<CInstFloatRand>);
