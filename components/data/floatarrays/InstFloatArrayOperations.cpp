/*
 * Components that take a float array from input 0 and derive something from it: a section, a
 * rotation, the largest or smallest value, a normalised, decibel or resampled copy, or a memory
 * block. A trigger pulls the inputs, rebuilds the stored result and then fires the outputs. The
 * getters hand out that stored result without recomputing it, except that the shift computes on a
 * first pull. The result must therefore be complete before Fire, since receivers may read it
 * during the call. Array getters return the address of the member itself, so its contents change
 * with the next computation.
 */
#include "components/data/floatarrays/InstFloatArrayOperations.h"

#include "components/data/collections/CollectionElement.h"
#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The conversion of the processor's truncating instruction: out of range
// and not-a-number give the smallest integer.
int TruncateToInt(float value)
{
    // The lower bound is the next float below -2147483648, so that value itself still converts.
    // The negated test also catches not-a-number, for which both comparisons are false.
    if (!(value > -2147483904.0f && value < 2147483648.0f))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

// ---- Section ------------------------------------------------------------------------------

CInstFloatArraySection::CInstFloatArraySection(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

// A missing array or a start at or past its end leaves the result empty and fires nothing.
void CInstFloatArraySection::Compute(int id)
{
    m_result.clear();
    const FloatArray* array = PullFloatArray(*this, 0, id);
    if (!array || static_cast<std::size_t>(m_start) >= array->size())
        return;
    // The sum is made in size_t, where start plus length cannot overflow an int. With 10 values,
    // start 7 and length 5, the end is min(10, 12) and three values are copied.
    const std::size_t end = std::min(array->size(), static_cast<std::size_t>(m_start) + m_length);
    m_result.assign(array->begin() + m_start, array->begin() + static_cast<std::ptrdiff_t>(end));
    AssignNewId(id);
    Fire(*this, 0, id);
}

void CInstFloatArraySection::Initialise()
{
    const int id = NewTriggerId();
    m_length = std::max(PullInt(*this, 1, id), 1);
    const int start = PullInt(*this, 2, id);
    // A negative start is refused, here and on a trigger, and m_start keeps its value.
    if (start < 0)
        return;
    m_start = start;
    Compute(id);
}

FloatArray* CInstFloatArraySection::R2L_GetFloatArray(int, short)
{
    return &m_result;
}

void CInstFloatArraySection::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 0: Compute(id); break;
    case 1: {
        const int length = PullInt(*this, 1, id);
        if (length == m_length)
            return;
        // A length below 1 counts as 1.
        m_length = std::max(length, 1);
        Compute(id);
        break;
    }
    case 2: {
        const int start = PullInt(*this, 2, id);
        if (start == m_start || start < 0)
            return;
        m_start = start;
        Compute(id);
        break;
    }
    default: break;
    }
}

// ---- Shift --------------------------------------------------------------------------------

void CInstFloatArrayShift::Compute(int id)
{
    m_result.clear();
    const FloatArray* array = PullFloatArray(*this, 0, id);
    const int shift = PullInt(*this, 1, id);
    if (!array || array->empty())
        return;
    const auto n = static_cast<std::int64_t>(array->size());
    // A remainder, not repeated additions: a large negative shift costs nothing.
    const auto k = static_cast<std::size_t>(((shift % n) + n) % n);
    m_result.resize(array->size());
    // Positive shifts move values towards the end, and those pushed out reappear at the front: 1 2
    // 3 4 shifted by 1 is 4 1 2 3.
    std::rotate_copy(array->begin(), array->end() - static_cast<std::ptrdiff_t>(k), array->end(), m_result.begin());
}

FloatArray* CInstFloatArrayShift::R2L_GetFloatArray(int id, short)
{
    // The value -2 means nothing has been computed yet. Storing the id ends that state, so later
    // pulls return the stored array until input 2 triggers.
    if (m_lastComputedId == -2) {
        m_lastComputedId = id;
        Compute(id);
    }
    return &m_result;
}

void CInstFloatArrayShift::L2R_TriggerId(int id, short index)
{
    // New arrays or shifts on the other inputs take effect only with the next trigger here.
    if (index != 2)
        return;
    Compute(id);
    AssignNewId(id);
    m_lastComputedId = id;
    Fire(*this, 0, id);
}

// ---- Max and min --------------------------------------------------------------------------

CInstFloatArrayExtreme::CInstFloatArrayExtreme(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                               bool largest)
    : CInst(typeId, engine, parent, x, y), m_largest(largest)
{}

int CInstFloatArrayExtreme::R2L_GetInt(int, short index)
{
    // Output 0 is the position and output 1 the value, cut towards zero: -3.9 reads as -3.
    return index == 0 ? m_index : index == 1 ? TruncateToInt(m_value) : 0;
}

float CInstFloatArrayExtreme::R2L_GetFloat(int, short index)
{
    return index == 0 ? static_cast<float>(m_index) : index == 1 ? m_value : 0.0f;
}

// Without values both outputs report 0 and still fire. Position and value are both final before
// the first output fires, so a receiver sees a matching pair.
void CInstFloatArrayExtreme::L2R_TriggerId(int id, short)
{
    m_index = 0;
    m_value = 0.0f;
    if (const FloatArray* array = PullFloatArray(*this, 0, id); array && !array->empty()) {
        m_value = (*array)[0];
        for (std::size_t i = 1; i < array->size(); ++i) {
            const float v = (*array)[i];
            // Strict comparisons keep the first of equal values: the largest of 3 7 7 is at
            // position 1.
            if (m_largest ? v > m_value : v < m_value) {
                m_value = v;
                m_index = static_cast<int>(i);
            }
        }
    }
    AssignNewId(id);
    Fire(*this, 0, id);
    Fire(*this, 1, id);
}

// ---- Norm ---------------------------------------------------------------------------------

CInstFloatArrayNorm::CInstFloatArrayNorm(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

// Data up to version kResultSavedAfter carries no result, so nothing is read for it and Initialise
// computes the result from the input.
void CInstFloatArrayNorm::LoadData(CArchive& ar, WORD version)
{
    m_result.clear();
    if (version > kResultSavedAfter)
        ReadCountedValues(ar, m_result);
    else
        m_computeAtInit = true;
}

void CInstFloatArrayNorm::SaveData(CArchive& ar)
{
    WriteCountedValues(ar, m_result);
}

void CInstFloatArrayNorm::Initialise()
{
    if (m_computeAtInit)
        Compute(NewTriggerId());
}

void CInstFloatArrayNorm::Compute(int id)
{
    m_result.clear();
    const FloatArray* array = PullFloatArray(*this, 0, id);
    if (!array || array->empty())
        return;
    m_result.assign(array->size(), 0.0f);
    // The largest absolute value is at one of the two extremes: for -4 and 2 the peak is 4, the
    // scale 0.25 and the result -1 and 0.5.
    const auto [smallest, largest] = std::minmax_element(array->begin(), array->end());
    const float peak = std::max(std::fabs(*largest), std::fabs(*smallest));
    // An array of zeros stays all zeros, which avoids dividing by 0.
    if (peak == 0.0f)
        return;
    const float scale = 1.0f / peak;
    for (std::size_t i = 0; i < array->size(); ++i)
        m_result[i] = (*array)[i] * scale;
}

FloatArray* CInstFloatArrayNorm::R2L_GetFloatArray(int, short)
{
    return &m_result;
}

void CInstFloatArrayNorm::L2R_TriggerId(int id, short)
{
    // A repeated id is ignored. The id is stored before firing, so a call that comes back with it
    // during Fire stops here.
    if (id == m_lastId)
        return;
    Compute(id);
    AssignNewId(id);
    m_lastId = id;
    Fire(*this, 0, id);
}

// ---- Decibel ------------------------------------------------------------------------------

FloatArray* CInstFloatArrayDecibel::R2L_GetFloatArray(int, short)
{
    return &m_result;
}

void CInstFloatArrayDecibel::L2R_TriggerId(int, short)
{
    m_result.clear();
    if (const FloatArray* array = PullFloatArray(*this, 0, NewTriggerId())) {
        // Turns the natural logarithm into a decimal one, so each value becomes 20 * log10(x): 10
        // gives 20 and 0.1 gives -20. Zero gives minus infinity and negative input not-a-number.
        const float perNeper = static_cast<float>(1.0 / std::log(10.0));
        m_result.reserve(array->size());
        for (float x : *array)
            m_result.push_back(static_cast<float>(std::log(static_cast<double>(x))) * 20.0f * perNeper);
    }
    Fire(*this, 0, NewTriggerId());
}

// ---- Resample -----------------------------------------------------------------------------

CInstFloatArrayResample::CInstFloatArrayResample(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

int CInstFloatArrayResample::PullSize(int id)
{
    return std::clamp(PullInt(*this, 1, id), 0, kMaxComputedArrayLength);
}

int CInstFloatArrayResample::PullMode(int id)
{
    return std::clamp(PullInt(*this, 2, id), 0, 2);
}

// Pulls all settings afresh whichever input caused it. A missing array or size 0 leaves an empty
// result and fires nothing; an empty array gives m_size zeros and does fire.
void CInstFloatArrayResample::Compute(int id)
{
    const FloatArray* array = PullFloatArray(*this, 0, id);
    m_size = PullSize(id);
    m_mode = PullMode(id);
    m_wrap = PullBoolean(*this, 3, id);
    m_result.clear();
    if (!array || m_size == 0)
        return;
    m_result.assign(static_cast<std::size_t>(m_size), 0.0f);
    const int w = static_cast<int>(array->size());
    if (w > 0) {
        const FloatArray& a = *array;
        m_result[0] = a[0];
        // A single output value is just the first element; without wrapping, the step would divide
        // by 0.
        if (m_size > 1) {
            const int W = m_wrap ? 1 : 0;
            // Without wrapping, the first and last elements are both hit: 3 values to 5 give a
            // step of 2/4 and positions 0 to 2. With wrapping, the gap from the last element back
            // to the first counts as well: 4 values to 8 give 4/8, ending at 3.5.
            const float step = static_cast<float>(w - 1 + W) / static_cast<float>(m_size - 1 + W);
            // Without wrapping, positions past the last element (the single-
            // precision sum may overshoot it) read the last element.
            auto at = [&](int i) { return m_wrap ? a[static_cast<std::size_t>(i % w)] : a[std::min(i, w - 1)]; };
            float p = 0.0f;
            for (int i = 0; i < m_size; ++i, p += step) {
                const int F = static_cast<int>(p);
                const float t = p - static_cast<float>(F);
                switch (m_mode) {
                case 0: m_result[i] = at(static_cast<int>(p + 0.5f)); break;
                case 1: {
                    const float y0 = at(F);
                    // Blends the two neighbours by the fraction: halfway between 0 and 10 gives 5.
                    m_result[i] = y0 + (at(F + 1) - y0) * t;
                    break;
                }
                default: {
                    // The element before position 0 needs its own case, because -1 % w is negative
                    // in C++ and would index outside the array.
                    const float ym = m_wrap ? (F == 0 ? a[w - 1] : at(F - 1)) : a[std::max(F - 1, 0)];
                    const float y0 = at(F), y1 = at(F + 1), y2 = at(F + 2);
                    // A cubic through four neighbours, evaluated in Horner form; it gives y0 at t
                    // = 0 and reaches y1 at t = 1, so the curve passes through the input values.
                    m_result[i] =
                        (((2.0f * y1 + ym - 0.5f * (5.0f * y0 + y2)) + 0.5f * (3.0f * (y0 - y1) - ym + y2) * t) * t
                         + 0.5f * (y1 - ym))
                            * t
                        + y0;
                    break;
                }
                }
            }
        }
    }
    AssignNewId(id);
    Fire(*this, 0, id);
}

void CInstFloatArrayResample::Initialise()
{
    Compute(NewTriggerId());
}

FloatArray* CInstFloatArrayResample::R2L_GetFloatArray(int, short)
{
    return &m_result;
}

void CInstFloatArrayResample::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 0: Compute(id); break;
    case 1:
        // Compares after clamping, so a change beyond the limits that ends at the same size causes
        // no work; the mode is treated alike.
        if (PullSize(id) != m_size)
            Compute(id);
        break;
    case 2:
        if (PullMode(id) != m_mode)
            Compute(id);
        break;
    case 3:
        if (PullBoolean(*this, 3, id) != m_wrap)
            Compute(id);
        break;
    default: break;
    }
}

// ---- To memory ----------------------------------------------------------------------------

CInstFloatArrayToFloatMem::CInstFloatArrayToFloatMem(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstFloatArrayToFloatMem::Initialise()
{
    L2R_TriggerId(NewTriggerId(), 0);
}

CMemBlock* CInstFloatArrayToFloatMem::R2L_GetMem(int, short)
{
    return m_block.Get();
}

void CInstFloatArrayToFloatMem::L2R_TriggerId(int id, short)
{
    const FloatArray* array = PullFloatArray(*this, 0, id);
    OwnedMemBlock next;
    // The size in bytes has to fit an int, at four bytes per value. An empty, missing or larger
    // array publishes an empty block instead.
    if (array && !array->empty() && array->size() <= std::numeric_limits<int>::max() / 4u) {
        next = OwnedMemBlock::Allocate(static_cast<int>(array->size()) * 4, 1);
        std::memcpy(next.block->GetFloats(), array->data(), array->size() * sizeof(float));
    }
    // The new block is filled before it is handed over, so m_block is untouched during the copy.
    PublishMem(*this, m_block, std::move(next), id);
}

REGISTER_COMPONENT_CLASS(CInstFloatArraySection, CreateComponentOf<CInstFloatArraySection>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayShift, CreateComponentOf<CInstFloatArrayShift>);
// The shared class CInstFloatArrayExtreme is not registered here; its constructor needs the extra
// argument that chooses largest or smallest.
REGISTER_COMPONENT_CLASS(CInstFloatArrayMax, CreateComponentOf<CInstFloatArrayMax>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayMin, CreateComponentOf<CInstFloatArrayMin>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayNorm, CreateComponentOf<CInstFloatArrayNorm>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayDecibel, CreateComponentOf<CInstFloatArrayDecibel>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayResample, CreateComponentOf<CInstFloatArrayResample>);
REGISTER_COMPONENT_CLASS(CInstFloatArrayToFloatMem, CreateComponentOf<CInstFloatArrayToFloatMem>);
