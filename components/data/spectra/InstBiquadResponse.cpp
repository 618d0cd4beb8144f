/*
 * Evaluates a biquad's squared magnitude or phase over a row of frequencies and hands out the
 * result as a float array. Pulls and triggers both end in Compute, with the cache deciding whether
 * the work is due for the given id. The array is a member that is refilled in place, so the
 * returned pointer refers to storage owned by the component.
 */
#include "components/data/spectra/InstBiquadResponse.h"

#include "model/ComponentFactory.h"
#include "model/ModelEngine.h"

#include <algorithm>
#include <cmath>

CInstBiquadResponse::CInstBiquadResponse(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                         Kind kind)
    : CInst(typeId, engine, parent, x, y), m_kind(kind)
{}

FloatArray* CInstBiquadResponse::R2L_GetFloatArray(int id, short)
{
    if (m_cache.OnPull(*this, id))
        Compute(id);
    return &m_result;
}

void CInstBiquadResponse::L2R_TriggerId(int id, short)
{
    if (!m_cache.OnTrigger(id))
        return;
    Compute(id);
    Fire(*this, 0, id);
}

void CInstBiquadResponse::Compute(int id)
{
    auto pull = [&](int input) { return static_cast<double>(PullFloat(*this, input, id)); };
    const double a0 = pull(3), a1 = pull(4), a2 = pull(5);
    const double b0 = pull(0), b1 = pull(1), b2 = pull(2);
    const double start = pull(6), end = pull(7), sampleRate = pull(9);
    const int count = std::min(PullInt(*this, 8, id), kMaxComputedArrayLength);
    const bool magnitude = m_kind == Kind::SquaredMagnitude;
    const bool decibels = magnitude && PullBoolean(*this, 10, id);
    // The phase kind has no decibel flag, so its spacing flag sits one input earlier.
    const bool logarithmic = PullBoolean(*this, magnitude ? 11 : 10, id);

    // Both responses rebuild their array under the engine's lock, so the
    // audio thread never meets it half built.
    CAudioLock lock(GetEngine());
    m_result.clear();
    if (count < 1)
        return;
    m_result.reserve(static_cast<std::size_t>(count));
    // Logarithmic spacing needs a start and end above 0; linear spacing ignores these two values.
    const double logStart = std::log10(start), logEnd = std::log10(end);
    const double S = b1 * (a0 + a2) + a1 * (b0 + b2), X = b0 * a0 + b1 * a1 + b2 * a2, U = b2 * a0 + b0 * a2;
    for (int i = 0; i < count; ++i) {
        // From 20 to 20000 with count 3, the logarithmic points are 20, 200 and 2000.
        const double f = logarithmic ? std::pow(10.0, logStart + i * (logEnd - logStart) / count)
                                     : start + i * (end - start) / count;
        const double w = f * 6.283185307179586 / sampleRate;
        const double c1 = std::cos(w), c2 = std::cos(2.0 * w), s1 = std::sin(w);
        // This is the squared magnitude of the denominator; at w = 0 it reduces to (a0 + a1 + a2)
        // squared.
        const double Dn = a0 * a0 + a1 * a1 + a2 * a2 + 2.0 * a1 * (a0 + a2) * c1 + 2.0 * a0 * a2 * c2;
        double value;
        if (magnitude) {
            value = (b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * b1 * (b0 + b2) * c1 + 2.0 * b0 * b2 * c2) / Dn;
            if (decibels)
                value = 10.0 * std::log10(value);
        } else {
            // P is the real part of H and Q the negated imaginary part, with sin 2w written as 2
            // sin w cos w so that sin w factors out. Passing both to atan2 keeps the quadrant.
            const double P = (S * c1 + X + U * c2) / Dn;
            const double Q = s1 * (2.0 * (b2 * a0 - b0 * a2) * c1 + (b1 * a0 - b0 * a1 + b2 * a1 - b1 * a2)) / Dn;
            value = std::atan2(Q, P);
        }
        m_result.push_back(static_cast<float>(value));
    }
}

REGISTER_COMPONENT_CLASS(CInstBiquadFreq, CreateComponentOf<CInstBiquadFreq>);
REGISTER_COMPONENT_CLASS(CInstBiquadPhase, CreateComponentOf<CInstBiquadPhase>);
