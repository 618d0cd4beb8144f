/*
 * Publishes a game controller's state as component outputs. The open input opens or closes
 * m_joystick; while m_open is set, each tick polls it and passes a state that was read to Update.
 * Update stores the values first and then fires the outputs that changed, and the consumers fetch
 * the values through the R2L methods. Those read only the stored state, so a pull does not touch
 * the device.
 */
#include "components/hardware/gamecontrollers/InstDirectInputJoystick.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/gamecontrollers/XInputPad.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"

#include <algorithm>

namespace {

constexpr int inGuid = 0, inOpen = 1;
// The output numbers double as offsets: output 9 is AxisOf index 7, the second slider, and output
// 10 is hat 0.
constexpr int outOpen = 0, outButtons = 1, outFirstAxis = 2, outFirstHat = 10, outLast = 13;

// The state's eight axis and slider values and four hats, in output order.
LONG AxisOf(const DIJOYSTATE& s, int i)
{
    const LONG values[] = {s.lX, s.lY, s.lZ, s.lRx, s.lRy, s.lRz, s.rglSlider[0], s.rglSlider[1]};
    return values[i];
}

} // namespace

CInstDirectInputJoystick::CInstDirectInputJoystick(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstIOComponentTickerBase(kTypeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstDirectInputJoystick::~CInstDirectInputJoystick()
{
    m_joystick.Close();
}

void CInstDirectInputJoystick::OnRemoved()
{
    m_joystick.Close();
}

void CInstDirectInputJoystick::Initialise()
{
    for (int output = outOpen; output <= outLast; ++output)
        Fire(*this, output, NewTriggerId());
}

bool CInstDirectInputJoystick::R2L_GetBoolean(int /*id*/, short index)
{
    return index == outOpen && m_open;
}

// An axis at 0 gives -1 and at 32767 gives 0; 65535 comes out slightly above 1, which the clamp
// cuts off. A hat at 4500 gives 45, and the centred value, being above 35999, gives -1. While
// closed, hats read 0 as well.
float CInstDirectInputJoystick::R2L_GetFloat(int /*id*/, short index)
{
    if (!m_open || index < outFirstAxis || index > outLast)
        return 0.0f;
    if (index < outFirstHat)
        return std::clamp(static_cast<float>(AxisOf(m_state, index - outFirstAxis)) / 32767.0f - 1.0f, -1.0f, 1.0f);
    const DWORD pov = m_state.rgdwPOV[index - outFirstHat];
    return pov > 35999 ? -1.0f : static_cast<float>(pov) / 100.0f;
}

IntArray* CInstDirectInputJoystick::R2L_GetIntArray(int /*id*/, short index)
{
    return index == outButtons ? &m_buttons : nullptr;
}

void CInstDirectInputJoystick::L2R_TriggerId(int id, short index)
{
    if (index != inOpen)
        return;
    const bool open = PullBoolean(*this, inOpen, id);
    // A repeated value does nothing, so a changed GUID text takes effect only after the input has
    // gone false and then true again.
    if (open == m_open)
        return;
    if (open) {
        const CString text = PullString(*this, inGuid, id);
        GUID instance{};
        if (!CheckGameControllerLayer())
            m_open = false;
        else if (text.IsEmpty())
            m_open = m_joystick.Open(nullptr);
        else if (StringToGuid(text, instance))
            m_open = m_joystick.Open(&instance);
    } else {
        m_open = false;
        m_joystick.Close();
    }
    // Fires after a failed open too; the consumers then pull false.
    Fire(*this, outOpen, NewTriggerId());
}

void CInstDirectInputJoystick::OnTick()
{
    if (!m_open)
        return;
    // Without a state, as while the controller is unplugged, the outputs keep their last values
    // and m_open stays set.
    if (const std::optional<DIJOYSTATE> state = m_joystick.Poll())
        Update(*state);
}

void CInstDirectInputJoystick::Update(const DIJOYSTATE& state)
{
    // The new state is in place before the first Fire, so a consumer that pulls during its trigger
    // gets current values.
    const DIJOYSTATE old = std::exchange(m_state, state);
    const int id = NewTriggerId();
    for (int i = 0; i < outFirstHat - outFirstAxis; ++i)
        if (AxisOf(old, i) != AxisOf(state, i))
            Fire(*this, outFirstAxis + i, id);
    for (int i = 0; i <= outLast - outFirstHat; ++i)
        if (old.rgdwPOV[i] != state.rgdwPOV[i])
            Fire(*this, outFirstHat + i, id);
    // The buttons share one array output: all 32 are updated first, then it fires once however
    // many changed.
    bool changed = false;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const int pressed = (state.rgbButtons[i] & 0x80) ? 1 : 0;
        changed = changed || pressed != m_buttons[i];
        m_buttons[i] = pressed;
    }
    if (changed)
        Fire(*this, outButtons, id);
}

REGISTER_COMPONENT_CLASS(CInstDirectInputJoystick, CreateComponentOf<CInstDirectInputJoystick>);
