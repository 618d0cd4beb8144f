/*
 * Forwards a remote's operations to the device its factory made, and holds the process-wide list
 * that numbers are looked up in. The factory is asked once, in the constructor, so a replacement
 * reaches only remotes created afterwards. Without a device these calls do nothing.
 */
#include "components/hardware/wiimote/Wiimote.h"

#include "components/hardware/wiimote/XwiimoteDevice.h"

namespace {

WiimoteDeviceFactory& Factory()
{
    // Built on the first call, so static initialisation order does not matter.
    static WiimoteDeviceFactory factory = MakeXwiimoteDevice;
    return factory;
}

} // namespace

void UseWiimoteDevices(WiimoteDeviceFactory factory)
{
    Factory() = std::move(factory);
}

CWiimote::CWiimote()
{
    if (Factory())
        m_device = Factory()();
}

CWiimote::~CWiimote()
{
    Disconnect();
}

void CWiimote::Disconnect()
{
    if (m_device)
        m_device->Disconnect();
}

void CWiimote::SetLeds(BYTE bits)
{
    if (m_device)
        m_device->SetLeds(bits);
}

void CWiimote::SetRumble(bool on)
{
    if (m_device)
        m_device->SetRumble(on);
}

void CWiimote::SetChangeCallback(WiimoteChangeCallback callback, DWORD mask)
{
    if (m_device)
        m_device->SetChangeCallback(std::move(callback), mask);
}

std::vector<CWiimote*>& WiimoteList()
{
    static std::vector<CWiimote*> list;
    return list;
}

CWiimote* FindWiimote(int number)
{
    const std::vector<CWiimote*>& list = WiimoteList();
    // With two remotes listed, 2 gives list[1], while 0 and 3 give null.
    return number >= 1 && number <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(number - 1)]
                                                                  : nullptr;
}
