/*
 * Keeps a float array that is resized by input 0, replaced by input 5 and drawn into by input 4. A
 * stroke begins at the first draw trigger with the pen down and ends at the first with it up;
 * between them m_lastIndex and m_lastValue carry the end of one segment to the start of the next.
 * The output fires only when a resize or a segment really changes the array.
 */
#include "components/data/collections/InstFloatArrayDraw.h"

#include "components/data/collections/TypedCollections.h"
#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

#include <algorithm>

// Values are appended while reading, so m_array has to be empty beforehand.
void CInstFloatArrayDraw::LoadData(CArchive& ar, WORD)
{
    ReadCountedValues(ar, m_array);
}

void CInstFloatArrayDraw::SaveData(CArchive& ar)
{
    WriteCountedValues(ar, m_array);
}

FloatArray* CInstFloatArrayDraw::R2L_GetFloatArray(int, short)
{
    return &m_array;
}

// With 8 elements, 20 becomes 7 and -3 becomes 0. An empty array gives -1, which Draw's bounds
// check rejects.
int CInstFloatArrayDraw::ClampedIndex(int id)
{
    const int index = std::max(0, PullIntInput(*this, 1, id));
    return std::min(index, static_cast<int>(m_array.size()) - 1);
}

void CInstFloatArrayDraw::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 0: {
        const auto size = static_cast<std::size_t>(std::clamp(PullIntInput(*this, 0, id), 0, kMaxComputedArrayLength));
        if (size == m_array.size())
            return;
        m_array.resize(size, 0.0f);
        FireOutput(*this, 0, id);
        break;
    }
    case 4: Draw(id); break;
    case 5: {
        const FloatArray* given = FloatElement::PullArray(*this, 5, id);
        if (!given || given->empty())
            return;
        // The array keeps its own length: a longer source is cut, a shorter one leaves zeros at
        // the end.
        FloatArray taken(m_array.size(), 0.0f);
        std::copy_n(given->begin(), std::min(given->size(), taken.size()), taken.begin());
        m_array = std::move(taken);
        break;
    }
    default: break;
    }
}

void CInstFloatArrayDraw::Draw(int id)
{
    const bool penDown = PullBooleanInput(*this, 3, id);
    if (!m_stroke) {
        if (!penDown)
            return;
        m_lastIndex = ClampedIndex(id);
        m_lastValue = FloatElement::Pull(*this, 2, id);
        m_stroke = true;
    } else if (!penDown) {
        m_stroke = false;
        return;
    }
    const float value = FloatElement::Pull(*this, 2, id);
    const int end = ClampedIndex(id);
    // Drawing goes into a copy, so comparing it with m_array shows whether anything changed.
    FloatArray copy = m_array;
    const auto put = [&copy](int position, float v) {
        if (position >= 0 && static_cast<std::size_t>(position) < copy.size())
            copy[static_cast<std::size_t>(position)] = v;
    };
    // From index 2, value 0 to index 6, value 1 the slope is 0.25, and indices 2 to 5 get 0, 0.25,
    // 0.5 and 0.75. The end point is left to the next segment, which starts there.
    const float slope = end != m_lastIndex ? (value - m_lastValue) / static_cast<float>(end - m_lastIndex) : 0.0f;
    if (m_lastIndex < end) {
        for (int k = m_lastIndex; k < end; ++k)
            put(k, static_cast<float>(k - m_lastIndex) * slope + m_lastValue);
    } else if (m_lastIndex > end) {
        for (int j = 0; j < m_lastIndex - end; ++j)
            put(m_lastIndex - j, m_lastValue - static_cast<float>(j) * slope);
    } else {
        put(end, value);
    }
    if (copy != m_array) {
        m_array = std::move(copy);
        FireOutput(*this, 0, id);
    }
    m_lastIndex = end;
    m_lastValue = value;
}

REGISTER_COMPONENT_CLASS(CInstFloatArrayDraw, CreateComponentOf<CInstFloatArrayDraw>);
