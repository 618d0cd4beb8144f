/*
 * Publishes a game pad's buttons, sticks and triggers and sends motor speeds back to it. The
 * connect input runs Connect or Disconnect, and m_connected gates both the ticks and the values
 * that can be pulled. While connected, each tick polls m_pad, copies its state into m_buttons and
 * m_analog and fires the outputs, whose consumers pull from those copies. A failed poll ends in
 * the same Disconnect as the input does.
 */
#include "components/hardware/gamecontrollers/InstXBox360.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

#include <algorithm>

namespace {

constexpr int inPad = 0, inConnect = 1, inLeftMotor = 2, inRightMotor = 3;
constexpr int outConnected = 0, outFirstButton = 1, outFirstAnalog = 15, outLast = 20;

// The button outputs' XInput bits, output 1 first.
constexpr WORD kButtonBits[] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0001, 0x0002, 0x0004,
                                0x0008, 0x0100, 0x0200, 0x0010, 0x0020, 0x0040, 0x0080};

// The negative side reaches one step further: -32768 / 32767 is just below -1 and is raised to -1.
float Stick(short value)
{
    return std::max(static_cast<float>(value) / 32767.0f, -1.0f);
}

// A missing connector counts as speed 0, and values outside 0 to 1 are cut to that range.
float Motor(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return std::clamp(connector ? connector->GetFloat(id) : 0.0f, 0.0f, 1.0f);
}

bool Linked(CInst& component, int input)
{
    const CConnectorIn* connector = component.GetInput(input);
    return connector && connector->HasLinks();
}

} // namespace

CInstXBox360::CInstXBox360(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(kTypeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstXBox360::Initialise()
{
    for (int output = outConnected; output <= outLast; ++output)
        Fire(*this, output, NewTriggerId());
}

bool CInstXBox360::IsInputActive(int index)
{
    return index >= inConnect && index <= inRightMotor && Linked(*this, index);
}

bool CInstXBox360::R2L_GetBoolean(int /*id*/, short index)
{
    if (!m_connected)
        return false;
    if (index == outConnected)
        return true;
    // Output 1 is m_buttons[0], so output 5 reads m_buttons[4], whose bit is 0x0001.
    return index >= outFirstButton && index < outFirstAnalog && m_buttons[static_cast<std::size_t>(index - 1)];
}

float CInstXBox360::R2L_GetFloat(int /*id*/, short index)
{
    if (!m_connected || index < outFirstAnalog || index > outLast)
        return 0.0f;
    return m_analog[static_cast<std::size_t>(index - outFirstAnalog)];
}

void CInstXBox360::L2R_TriggerId(int id, short index)
{
    if (index == inConnect) {
        if (PullBoolean(*this, inConnect, id))
            Connect(id);
        else
            Disconnect();
    } else if (index == inLeftMotor || index == inRightMotor) {
        ApplyVibration(id);
    }
}

// The pad takes both speeds in one call, so a trigger on either motor input pulls both.
void CInstXBox360::ApplyVibration(int id)
{
    m_pad.SetVibration(Motor(*this, inLeftMotor, id), Motor(*this, inRightMotor, id));
}

void CInstXBox360::Connect(int id)
{
    // Already connected, a new pad number is not looked at; it counts only at the next connect
    // after a disconnect.
    if (m_connected || !CheckGameControllerLayer())
        return;
    m_connected = m_pad.Open(PullInt(*this, inPad, id));
    // With neither motor input linked, no speed is sent on connecting.
    if (m_connected && (Linked(*this, inLeftMotor) || Linked(*this, inRightMotor)))
        ApplyVibration(id);
    // Also fires when the pad could not be opened, and then reads false.
    Fire(*this, outConnected, NewTriggerId());
}

void CInstXBox360::Disconnect()
{
    if (!m_connected)
        return;
    // The flag and the stored values are cleared before any output fires, so each consumer pulls
    // false or 0.
    m_connected = false;
    m_pad.Close();
    m_buttons.fill(false);
    m_analog.fill(0.0f);
    const int id = NewTriggerId();
    for (int output = outConnected; output <= outLast; ++output)
        Fire(*this, output, id);
}

void CInstXBox360::OnTick()
{
    if (!m_connected)
        return;
    if (!m_pad.Poll()) {
        // The ticks do not look for the pad again; it takes another true on the connect input.
        Disconnect();
        return;
    }
    const XINPUT_GAMEPAD& pad = m_pad.GetState().Gamepad;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const bool pressed = (pad.wButtons & kButtonBits[i]) != 0;
        if (pressed != m_buttons[i]) {
            m_buttons[i] = pressed;
            // Each changed button fires at once with an id of its own. If two change in one tick,
            // the consumers of the first still pull the old value of the second.
            Fire(*this, outFirstButton + static_cast<int>(i), NewTriggerId());
        }
    }
    // The order must follow outputs 15 to 20, since R2L_GetFloat indexes by output number. All six
    // are stored before the first one fires.
    m_analog = {Stick(pad.sThumbLX),
                Stick(pad.sThumbLY),
                Stick(pad.sThumbRX),
                Stick(pad.sThumbRY),
                static_cast<float>(pad.bLeftTrigger) / 255.0f,
                static_cast<float>(pad.bRightTrigger) / 255.0f};
    const int id = NewTriggerId();
    for (int output = outFirstAnalog; output <= outLast; ++output)
        Fire(*this, output, id);
}

REGISTER_COMPONENT_CLASS(CInstXBox360, CreateComponentOf<CInstXBox360>);
