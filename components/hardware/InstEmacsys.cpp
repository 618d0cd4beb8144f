/*
 * Keeps one USB board in step with the schematic. Triggers on the digital inputs only edit a
 * 16-bit mask; OnTick sends that mask, takes a snapshot of the device and fires the digital and
 * analog outputs whose values have changed. Open adds a pointer to the device to the shared
 * EmacsysDeviceList, where other components find it by number, so the device must leave the list
 * before it is destroyed.
 */
#include "components/hardware/InstEmacsys.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

#include <algorithm>

namespace {

constexpr int kDigitalCount = 16;
constexpr int kAnalogCount = 8;
constexpr int inOpen = 0, inFirstDigital = 1;
constexpr int outConnected = 0, outFirstDigital = 1, outFirstAnalog = 17, outBoardNumber = 25;

} // namespace

CInstEmacsys::CInstEmacsys(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(kTypeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstEmacsys::~CInstEmacsys()
{
    LeaveList();
    m_device.Close();
}

void CInstEmacsys::OnRemoved()
{
    m_mask = 0;
    m_device.Close();
    m_boardNumber = 0;
    m_connected = false;
    LeaveList();
}

void CInstEmacsys::LeaveList()
{
    // Erasing a device that is not listed does nothing, so the destructor can repeat this after
    // OnRemoved.
    std::erase(EmacsysDeviceList(), &m_device);
}

int CInstEmacsys::ListedNumber() const
{
    const auto& list = EmacsysDeviceList();
    const auto at = std::find(list.begin(), list.end(), &m_device);
    // Numbers start at 1: the first board gives 0 + 1, which leaves 0 to mean not listed.
    return at == list.end() ? 0 : static_cast<int>(at - list.begin()) + 1;
}

void CInstEmacsys::Initialise()
{
    const int id = NewTriggerId();
    for (int output = outConnected; output <= outBoardNumber; ++output)
        Fire(*this, output, id);
}

bool CInstEmacsys::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index >= inFirstDigital && index < inFirstDigital + kDigitalCount && input && input->HasLinks();
}

bool CInstEmacsys::R2L_GetBoolean(int /*id*/, short index)
{
    if (index == outConnected)
        return m_connected;
    if (index >= outFirstDigital && index < outFirstDigital + kDigitalCount)
        return m_digital[static_cast<std::size_t>(index - outFirstDigital)] != 0;
    return false;
}

int CInstEmacsys::R2L_GetInt(int /*id*/, short index)
{
    if (index >= outFirstAnalog && index < outFirstAnalog + kAnalogCount)
        return m_analog[static_cast<std::size_t>(index - outFirstAnalog)];
    return index == outBoardNumber ? m_boardNumber : 0;
}

void CInstEmacsys::L2R_TriggerId(int id, short index)
{
    if (index == inOpen) {
        Open();
        return;
    }
    if (index < inFirstDigital || index >= inFirstDigital + kDigitalCount)
        return;
    // Input 3 gives 1 << 2, so only 0x0004 changes in the mask; the next tick sends it.
    const auto bit = static_cast<std::uint16_t>(1u << (index - inFirstDigital));
    if (PullBoolean(*this, index, id))
        m_mask |= bit;
    else
        m_mask &= static_cast<std::uint16_t>(~bit);
}

void CInstEmacsys::Open()
{
    if (m_device.IsOpen())
        return;
    // A board whose connection was lost is still listed, since OnTick does not remove it. Without
    // this step, reopening would list it twice.
    LeaveList();
    m_device.Close();
    if (!m_device.Open())
        return;
    m_connected = true;
    EmacsysDeviceList().push_back(&m_device);
    m_boardNumber = static_cast<int>(EmacsysDeviceList().size());
    const int id = NewTriggerId();
    // Rebuilt from the present input values, so the first tick sends the whole state and not just
    // the inputs that trigger after opening.
    m_mask = 0;
    for (int i = 0; i < kDigitalCount; ++i) {
        if (PullBoolean(*this, inFirstDigital + i, id))
            m_mask |= static_cast<std::uint16_t>(1u << i);
    }
    Fire(*this, outConnected, NewTriggerId());
}

void CInstEmacsys::OnTick()
{
    const bool open = m_device.IsOpen();
    // Comparing with the last known state makes a loss fire once. The return below then leaves the
    // digital and analog outputs at their last values.
    if (open != m_connected) {
        m_connected = open;
        Fire(*this, outConnected, NewTriggerId());
        if (!open)
            Fire(*this, outBoardNumber, NewTriggerId());
    }
    if (!open)
        return;
    m_boardNumber = ListedNumber();
    Fire(*this, outBoardNumber, NewTriggerId());
    m_device.SendOutputs(m_mask);
    // One snapshot serves both loops. Each value is stored before its output fires, so a reader
    // that pulls it in response gets the new one.
    const CEmacsysUsbDevice::State state = m_device.GetState();
    for (std::size_t i = 0; i < m_digital.size(); ++i) {
        if (state.digital[i] != m_digital[i]) {
            m_digital[i] = state.digital[i];
            Fire(*this, outFirstDigital + static_cast<int>(i), NewTriggerId());
        }
    }
    for (std::size_t i = 0; i < m_analog.size(); ++i) {
        if (state.analog[i] != m_analog[i]) {
            m_analog[i] = state.analog[i];
            Fire(*this, outFirstAnalog + static_cast<int>(i), NewTriggerId());
        }
    }
}

REGISTER_COMPONENT_CLASS(CInstEmacsys, CreateComponentOf<CInstEmacsys>);
