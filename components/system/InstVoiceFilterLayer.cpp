/*
 * Stamps each voice event with a layer number looked up in stored arrays and sends it on from
 * output 0. The arrays are pulled at initialisation and again on a trigger at their own input, so
 * voice events pull nothing and a changed array counts only after its trigger. The incoming tag is
 * ignored, and a voice outside every layer is still passed on. New, attack, update and release
 * each look the layer up again from their own note and velocity.
 */
#include "components/system/InstVoiceFilterLayer.h"

#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

#include <algorithm>

namespace {
constexpr short kFirstRangeInput = 1;
constexpr short kValuesInput = 5;

IntArray ReadArray(CInst& component, short index, int id)
{
    // The array is copied, and a null pull becomes an empty array, which bounds nothing.
    const IntArray* values = PullIntArray(component, index, id);
    return values ? *values : IntArray{};
}

// An entry that lies beyond its array's end bounds nothing.
bool Within(const IntArray& bound, int layer, float value, bool lower)
{
    if (layer >= static_cast<int>(bound.size()))
        return true;
    const float limit = static_cast<float>(bound[static_cast<std::size_t>(layer)]);
    return lower ? value >= limit : value <= limit;
}
} // namespace

CInstVoiceFilterLayer::CInstVoiceFilterLayer(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstVoiceFilterLayer::Initialise()
{
    const int id = NewTriggerId();
    for (short index = kFirstRangeInput; index <= kValuesInput; ++index)
        L2R_TriggerId(id, index);
}

void CInstVoiceFilterLayer::L2R_TriggerId(int id, short index)
{
    if (index <= 0)
        return;
    if (index >= kValuesInput) {
        m_values = ReadArray(*this, kValuesInput, id);
        return;
    }
    // Range follows the input order: input 3 fills m_ranges[2], the lowest velocities.
    m_ranges[index - kFirstRangeInput] = ReadArray(*this, index, id);
    // The longest range array sets the number of layers, so all four are measured again. Sizes 3,
    // 2, 0 and 0 give 3 layers, the third bounded by its lowest note alone. With all four empty
    // there are no layers and every voice gets -1.
    m_layerCount = 0;
    for (const IntArray& range : m_ranges)
        m_layerCount = std::max(m_layerCount, static_cast<int>(range.size()));
}

int CInstVoiceFilterLayer::ChooseLayer(int pitch, float velocity) const
{
    // The low byte is kept and a velocity loses its fraction: pitch 300 is compared as 44,
    // velocity 100.9 as 100.
    const float note = static_cast<float>(pitch & 0xFF);
    const float strength = static_cast<float>(static_cast<int>(velocity) & 0xFF);
    // Both bounds are inclusive. With lowest notes 0, 60, highest notes 59, 127, no velocity
    // arrays and the single value 7, note 40 falls in layer 0 and returns 7; note 64 falls in
    // layer 1, which has no value, and returns 1.
    for (int i = 0; i < m_layerCount; ++i) {
        if (Within(m_ranges[kLowNote], i, note, true) && Within(m_ranges[kHighNote], i, note, false)
            && Within(m_ranges[kLowVelocity], i, strength, true) && Within(m_ranges[kHighVelocity], i, strength, false))
            return i < static_cast<int>(m_values.size()) ? m_values[static_cast<std::size_t>(i)] : i;
    }
    return -1;
}

void CInstVoiceFilterLayer::L2R_VoiceNew(int id, int voice, int note, float velocity, int /*tag*/, IVoices* voices,
                                         short /*index*/)
{
    if (CConnectorOut* output = GetOutput(0))
        output->VoiceNew(id, voice, note, velocity, ChooseLayer(note, velocity), voices);
}

void CInstVoiceFilterLayer::L2R_VoiceAttack(int id, int voice, int note, float velocity, int /*tag*/, short /*index*/)
{
    if (CConnectorOut* output = GetOutput(0))
        output->VoiceAttack(id, voice, note, velocity, ChooseLayer(note, velocity));
}

void CInstVoiceFilterLayer::L2R_VoiceUpdate(int id, int voice, int note, float velocity, int /*tag*/, short /*index*/)
{
    if (CConnectorOut* output = GetOutput(0))
        output->VoiceUpdate(id, voice, note, velocity, ChooseLayer(note, velocity));
}

void CInstVoiceFilterLayer::L2R_VoiceRelease(int id, int voice, int note, float velocity, int /*tag*/, short /*index*/)
{
    if (CConnectorOut* output = GetOutput(0))
        output->VoiceRelease(id, voice, note, velocity, ChooseLayer(note, velocity));
}

REGISTER_COMPONENT_CLASS(CInstVoiceFilterLayer, CreateComponentOf<CInstVoiceFilterLayer>);
