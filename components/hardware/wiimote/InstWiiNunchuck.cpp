#include "components/hardware/wiimote/InstWiiNunchuck.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

namespace {

constexpr int inNumber = 0;
constexpr int outSelected = 0, outC = 1, outZ = 2, outFirstValue = 3, outLast = 9;

} // namespace

CInstWiiNunchuck::CInstWiiNunchuck(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstWiiNunchuck::Initialise()
{
    for (int output = outSelected; output <= outLast; ++output)
        Fire(*this, output, NewTriggerId());
}

void CInstWiiNunchuck::OnInputLinksChanged(short /*index*/)
{
    const int id = NewTriggerId();
    m_remote = FindWiimote(PullInt(*this, inNumber, id));
    Fire(*this, outSelected, id);
}

bool CInstWiiNunchuck::R2L_GetBoolean(int /*id*/, short index)
{
    switch (index) {
    case outSelected: return m_remote != nullptr;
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

void CInstWiiNunchuck::L2R_TriggerId(int id, short index)
{
    if (index == inNumber)
        Refresh(id);
}

void CInstWiiNunchuck::Refresh(int id)
{
    m_remote = FindWiimote(PullInt(*this, inNumber, id));
    const int out = NewTriggerId();
    Fire(*this, outSelected, out);
    if (!m_remote) {
        m_c = m_z = false;
        m_values.fill(0.0f);
        for (int output = outC; output <= outLast; ++output)
            Fire(*this, output, out);
        return;
    }
    const WiimoteNunchuk& n = m_remote->GetState().nunchuk;
    if (n.c != m_c) {
        m_c = n.c;
        Fire(*this, outC, out);
    }
    if (n.z != m_z) {
        m_z = n.z;
        Fire(*this, outZ, out);
    }
    m_values = {n.joystickX, n.joystickY, n.pitch, n.roll, n.accelX, n.accelY, n.accelZ};
    for (int output = outFirstValue; output <= outLast; ++output)
        Fire(*this, output, out);
}

REGISTER_COMPONENT_CLASS(CInstWiiNunchuck, CreateComponentOf<CInstWiiNunchuck>);
