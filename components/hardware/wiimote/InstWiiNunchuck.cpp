/*
 * Shows the nunchuk state of the selected Wii remote at the outputs. Refresh copies the state into
 * members and fires; the getters read only those members, apart from the selection itself, so they
 * answer with the values of the last refresh.
 */
#include "components/hardware/wiimote/InstWiiNunchuck.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

namespace {

constexpr int outC = 1, outZ = 2, outFirstValue = 3, outLast = 9;

} // namespace

CInstWiiNunchuck::CInstWiiNunchuck(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstWiimoteReader(kTypeId, engine, parent, x, y, outLast)
{}

bool CInstWiiNunchuck::R2L_GetBoolean(int /*id*/, short index)
{
    switch (index) {
    case outSelected: return IsSelected();
    case outC: return m_c;
    case outZ: return m_z;
    default: return false;
    }
}

float CInstWiiNunchuck::R2L_GetFloat(int /*id*/, short index)
{
    return index >= outFirstValue && index <= outLast ? m_values[static_cast<std::size_t>(index - outFirstValue)]
                                                      : 0.0f;
}

void CInstWiiNunchuck::Refresh(int id)
{
    CWiimote* remote = SelectRemote(id);
    const int out = NewTriggerId();
    Fire(*this, outSelected, out);
    if (!remote) {
        // Cleared before firing, so that whoever reads an output in response finds the cleared
        // value.
        m_c = m_z = false;
        m_values.fill(0.0f);
        for (int output = outC; output <= outLast; ++output)
            Fire(*this, output, out);
        return;
    }
    const WiimoteNunchuk& n = remote->GetState().nunchuk;
    // Compared with the stored state, so a button held over several refreshes fires once.
    if (n.c != m_c) {
        m_c = n.c;
        Fire(*this, outC, out);
    }
    if (n.z != m_z) {
        m_z = n.z;
        Fire(*this, outZ, out);
    }
    // The order must follow the outputs, since R2L_GetFloat subtracts 3 from the index: output 5
    // reads entry 2, the pitch.
    m_values = {n.joystickX, n.joystickY, n.pitch, n.roll, n.accelX, n.accelY, n.accelZ};
    for (int output = outFirstValue; output <= outLast; ++output)
        Fire(*this, output, out);
}

REGISTER_COMPONENT_CLASS(CInstWiiNunchuck, CreateComponentOf<CInstWiiNunchuck>);
