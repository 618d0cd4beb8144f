/*
 * Turns the selected remote's last copied state into four dots of three output pins each. Refresh
 * stores all four dots before it fires any pin, and the dot getters answer from that store, so a
 * receiver pulling during the firing sees one consistent set. Pin arithmetic ties an index to its
 * dot.
 */
#include "components/hardware/wiimote/InstWiimoteIR.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

namespace {

constexpr int outFirstDot = 1, kPinsPerDot = 3, outLast = 12;

} // namespace

CInstWiimoteIR::CInstWiimoteIR(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstWiimoteReader(kTypeId, engine, parent, x, y, outLast)
{}

bool CInstWiimoteIR::R2L_GetBoolean(int /*id*/, short index)
{
    if (index == outSelected)
        return IsSelected();
    // Pin 7 gives (7 - 1) / 3 = 2 with remainder 0, the third dot's visibility; the range test
    // must come before the array access.
    const int dot = (index - outFirstDot) / kPinsPerDot;
    return index >= outFirstDot && index <= outLast && (index - outFirstDot) % kPinsPerDot == 0
           && m_dots[static_cast<std::size_t>(dot)].visible;
}

float CInstWiimoteIR::R2L_GetFloat(int /*id*/, short index)
{
    if (index < outFirstDot || index > outLast)
        return 0.0f;
    const Dot& dot = m_dots[static_cast<std::size_t>((index - outFirstDot) / kPinsPerDot)];
    switch ((index - outFirstDot) % kPinsPerDot) {
    case 1: return dot.x;
    case 2: return dot.y;
    default: return 0.0f;
    }
}

void CInstWiimoteIR::Refresh(int id)
{
    CWiimote* remote = SelectRemote(id);
    for (std::size_t i = 0; i < m_dots.size(); ++i) {
        Dot& dot = m_dots[i];
        // Saved before the overwrite so that a dot that has just gone still fires once; with no
        // remote, the default dot hides all four.
        dot.wasVisible = dot.visible;
        const WiimoteIrDot seen = remote ? remote->GetState().dots[i] : WiimoteIrDot{};
        dot.visible = seen.visible;
        dot.x = seen.x;
        dot.y = seen.y;
        dot.size = seen.size;
    }
    const int out = NewTriggerId();
    Fire(*this, outSelected, out);
    for (std::size_t i = 0; i < m_dots.size(); ++i) {
        if (!m_dots[i].visible && !m_dots[i].wasVisible)
            continue;
        const int first = outFirstDot + static_cast<int>(i) * kPinsPerDot;
        for (int pin = first; pin < first + kPinsPerDot; ++pin)
            Fire(*this, pin, out);
    }
}

REGISTER_COMPONENT_CLASS(CInstWiimoteIR, CreateComponentOf<CInstWiimoteIR>);
