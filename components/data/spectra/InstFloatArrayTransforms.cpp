/*
 * Turns a pair of input arrays into a pair of result arrays when input 2 fires, and keeps the
 * results for later pulls. L2R_TriggerId sends the two Fourier kinds to Transform and the two
 * polar kinds to Convert. Both methods read through PullPair, fill m_first and m_second and only
 * then fire, since a receiver may pull at once. R2L_GetFloatArray computes nothing: it hands out
 * pointers to those two members.
 */
#include "components/data/spectra/InstFloatArrayTransforms.h"

#include "components/data/collections/CollectionElement.h"
#include "components/data/floats/FloatPulls.h"
#include "components/media/UtilityRoutines.h"
#include "model/ComponentFactory.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Copies of inputs 0 and 1, the shorter padded with zeros.
void PullPair(CInst& component, int id, FloatArray& first, FloatArray& second)
{
    const FloatArray* a = PullFloatArray(component, 0, id);
    first = a ? *a : FloatArray();
    const FloatArray* b = PullFloatArray(component, 1, id);
    second = b ? *b : FloatArray();
    // Lengths 3 and 5 both become 5. The padding touches the copies only, not the arrays of the
    // connected components.
    const std::size_t length = std::max(first.size(), second.size());
    first.resize(length, 0.0f);
    second.resize(length, 0.0f);
}

} // namespace

CInstFloatArrayTransform::CInstFloatArrayTransform(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y, Kind kind)
    : CInst(typeId, engine, parent, x, y), m_kind(kind)
{}

void CInstFloatArrayTransform::LoadData(CArchive& ar, WORD)
{
    m_first.clear();
    m_second.clear();
    // The order must match SaveData: first result, then second.
    ReadCountedValues(ar, m_first);
    ReadCountedValues(ar, m_second);
}

void CInstFloatArrayTransform::SaveData(CArchive& ar)
{
    WriteCountedValues(ar, m_first);
    WriteCountedValues(ar, m_second);
}

FloatArray* CInstFloatArrayTransform::R2L_GetFloatArray(int, short index)
{
    const bool transform = m_kind == Kind::Forward || m_kind == Kind::Inverse;
    // An index other than 0 and 1 gives the first result for the transforms but the second for the
    // conversions.
    const bool second = transform ? index == 1 : index != 0;
    return second ? &m_second : &m_first;
}

void CInstFloatArrayTransform::L2R_TriggerId(int id, short index)
{
    if (index != 2)
        return;
    if (m_kind == Kind::Forward || m_kind == Kind::Inverse)
        Transform(id);
    else
        Convert(id);
}

void CInstFloatArrayTransform::Transform(int id)
{
    FloatArray re, im;
    PullPair(*this, id, re, im);
    // 1000 elements give n = 512, and the last 488 are ignored. The cap of 2^30 keeps n within the
    // 32-bit signed length passed to ComputeFFT.
    const std::size_t n = FloorPowerOfTwo(static_cast<std::uint32_t>(std::min<std::size_t>(re.size(), 1u << 30)));
    if (n == 0)
        return;
    // ComputeFFT works in place, so it gets copies in double precision; the results are narrowed
    // to float when stored.
    std::vector<double> wideRe(re.begin(), re.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<double> wideIm(im.begin(), im.begin() + static_cast<std::ptrdiff_t>(n));
    ComputeFFT(m_kind == Kind::Forward ? 1 : -1, static_cast<std::int32_t>(n), wideRe.data(), wideIm.data());
    // The results hold the transformed elements only; elements past the
    // power of two would be input, not spectrum.
    m_first.assign(wideRe.begin(), wideRe.end());
    m_second.assign(wideIm.begin(), wideIm.end());
    Fire(*this, 0, NewTriggerId());
    Fire(*this, 1, NewTriggerId());
}

void CInstFloatArrayTransform::Convert(int id)
{
    FloatArray a, b;
    PullPair(*this, id, a, b);
    // Unlike Transform, an empty pair empties the results and still fires.
    m_first.resize(a.size());
    m_second.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (m_kind == Kind::ToMagPhase) {
            // The parts 3 and 4 give magnitude 5 and phase atan2(4, 3), about 0.927; the other
            // branch turns these back into 3 and 4.
            m_first[i] = std::hypot(a[i], b[i]);
            m_second[i] = static_cast<float>(std::atan2(static_cast<double>(b[i]), static_cast<double>(a[i])));
        } else {
            const double phase = b[i];
            m_first[i] = static_cast<float>(std::cos(phase)) * a[i];
            m_second[i] = static_cast<float>(std::sin(phase)) * a[i];
        }
    }
    // Both outputs share one id here, whereas Transform asks for a separate one for each.
    AssignNewId(id);
    Fire(*this, 0, id);
    Fire(*this, 1, id);
}

REGISTER_COMPONENT_CLASS(CInstFloatArrayFFT, CreateComponentOf<CInstFloatArrayFFT>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayIFFT, CreateComponentOf<CInstFloatArrayIFFT>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayToMagPhase, CreateComponentOf<CInstFloatArrayToMagPhase>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayFromMagPhase, CreateComponentOf<CInstFloatArrayFromMagPhase>);
