#include "components/hardware/wiimote/XwiimoteDevice.h"

#include "engine/OptionalDlls.h"
#include "platform/EvdevJoystick.h"
#include "platform/EvdevLibrary.h"
#include "platform/XwiimoteLibrary.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The change flags this back end reports, in the values the remote
// components read: connected, and an extension plugged in or pulled out.
// The others are this back end's own; they tell a refresh that something
// changed and lie outside the values the components act on.
constexpr DWORD kConnectedFlag = 0x1, kLostFlag = 0x2, kButtonsFlag = 0x20, kAccelFlag = 0x40, kOrientationFlag = 0x80,
                kIrFlag = 0x100, kExtensionFlag = 0x1000000;

constexpr unsigned kRemoteInterfaces = xwii::kCore | xwii::kAccel | xwii::kIr | xwii::kWritable;

// The button word's bit of each core key.
struct KeyBit {
    xwii::Key key;
    WORD bit;
};
constexpr KeyBit kKeyBits[] = {
    {xwii::kLeft, 0x0001}, {xwii::kRight, 0x0002}, {xwii::kDown, 0x0004}, {xwii::kUp, 0x0008},
    {xwii::kPlus, 0x0010}, {xwii::kTwo, 0x0100},   {xwii::kOne, 0x0200},  {xwii::kB, 0x0400},
    {xwii::kA, 0x0800},    {xwii::kMinus, 0x1000}, {xwii::kHome, 0x8000},
};

constexpr float kIrWidth = 1024.0f, kIrHeight = 768.0f;
constexpr int kNunchukType = 1;

// The kernel's driver gives a plugged nunchuk an input device of its own:
// the C and Z buttons, the stick on the first hat's axes and the
// accelerometer's counts about mid-scale on the three rotation axes.
constexpr const char* kNunchukNodeName = "Nintendo Wii Remote Nunchuk";
constexpr long kStickSteps = 1000000;     // the stick read onto -1 .. 1 in these steps
constexpr DWORD kNunchukFlag = 0x2000000; // of this back end: the nunchuk's readings changed

// Whether the event node's device hangs below the remote's device in sysfs.
bool IsNodeOf(const std::string& node, const std::string& remote)
{
    const std::size_t slash = node.rfind('/');
    char* device = realpath(("/sys/class/input/" + node.substr(slash + 1) + "/device").c_str(), nullptr);
    char* parent = realpath(remote.c_str(), nullptr);
    const bool below = device && parent && std::string(device).rfind(std::string(parent) + "/", 0) == 0;
    std::free(device);
    std::free(parent);
    return below;
}

float Degrees(double radians)
{
    return static_cast<float>(radians * 180.0 / std::numbers::pi);
}

// The library, checked once per process: a missing one is reported.
const XwiimoteLibrary* CheckedLibrary()
{
    if (!CheckOptionalDlls(OptionalDllGroup::Wiimote, true, true))
        return nullptr;
    if (const XwiimoteLibrary* library = GetXwiimoteLibrary())
        return library;
    ReportOptionalDllGroupMissing(OptionalDllGroup::Wiimote);
    return nullptr;
}

class CXwiimoteDevice final : public IWiimoteDevice {
public:
    ~CXwiimoteDevice() override { Disconnect(); }

    bool Connect() override;
    void Disconnect() override;
    bool IsConnected() override
    {
        std::lock_guard guard(m_lock);
        return m_device && !m_lost;
    }
    bool ConnectionLost() override
    {
        std::lock_guard guard(m_lock);
        return m_lost;
    }
    void SetLeds(BYTE bits) override;
    void SetRumble(bool on) override;
    void SetReportType(int type, bool continuous) override;
    bool ExtensionConnected() override;
    void InitialiseExtension() override;
    DWORD Refresh(WiimoteState& state) override
    {
        std::lock_guard guard(m_lock);
        ReadNunchukNode();
        state = m_state;
        return std::exchange(m_changed, 0);
    }
    void SetChangeCallback(WiimoteChangeCallback callback, DWORD mask) override
    {
        m_callback = std::move(callback);
        m_mask = mask;
    }

private:
    void Read();
    // Takes in one event; m_lock held.
    void Take(const xwii::Event& event);
    void TakeAccel(const xwii::Abs& counts);
    void Notify(DWORD changed);
    void CloseDevice();
    // The nunchuk's event node while the extension is there; m_lock held.
    // Between refreshes the search is made again once a second at most
    // (each search opens every event node); now makes it at once.
    void OpenNunchukNode(bool now);
    void ReadNunchukNode();

    const XwiimoteLibrary* m_library = nullptr; // loaded for the process
    std::mutex m_lock;                          // guards everything below but the callback
    xwii_iface* m_device = nullptr;
    bool m_lost = false;
    WiimoteState m_state;
    DWORD m_changed = 0;
    std::thread m_reader;
    std::string m_path;                                        // the remote's sysfs device
    CEvdevJoystick m_nunchuk;                                  // guarded by m_lock
    std::chrono::steady_clock::time_point m_nextNunchukSearch; // guarded by m_lock
    std::array<int, 2> m_wake{-1, -1}; // a byte written to [1] ends the reader
    // Set before Connect, read by the reader thread only after.
    WiimoteChangeCallback m_callback;
    DWORD m_mask = 0;
};

bool CXwiimoteDevice::Connect()
{
    if (IsConnected())
        return true;
    Disconnect();
    m_library = CheckedLibrary();
    if (!m_library)
        return false;
    xwii_monitor* monitor = m_library->monitorNew(false, false);
    if (!monitor)
        return false;
    char* path = m_library->monitorPoll(monitor);
    m_library->monitorUnref(monitor);
    if (!path)
        return false;
    m_path = path;
    xwii_iface* device = nullptr;
    const int made = m_library->ifaceNew(&device, path);
    std::free(path);
    if (made != 0 || !device)
        return false;
    if (m_library->ifaceOpen(device, kRemoteInterfaces) != 0 || pipe(m_wake.data()) != 0) {
        m_library->ifaceUnref(device);
        m_wake = {-1, -1};
        return false;
    }
    m_library->ifaceWatch(device, true);
    {
        std::lock_guard guard(m_lock);
        m_device = device;
        m_lost = false;
        m_state = {};
        m_state.extensionConnected = (m_library->ifaceAvailable(device) & xwii::kNunchuk) != 0;
        m_state.extensionType = m_state.extensionConnected ? kNunchukType : 0;
        m_changed = kConnectedFlag;
    }
    m_reader = std::thread([this] { Read(); });
    return true;
}

void CXwiimoteDevice::Disconnect()
{
    if (m_reader.joinable()) {
        const char stop = 0;
        if (write(m_wake[1], &stop, 1) != 1) {
            // The pipe cannot fail while its read end is open.
        }
        m_reader.join();
    }
    for (int& fd : m_wake)
        if (fd >= 0)
            close(std::exchange(fd, -1));
    std::lock_guard guard(m_lock);
    CloseDevice();
}

void CXwiimoteDevice::CloseDevice()
{
    m_nunchuk.Close();
    if (!m_device)
        return;
    m_library->ifaceClose(m_device, m_library->ifaceOpened(m_device));
    m_library->ifaceUnref(m_device);
    m_device = nullptr;
}

void CXwiimoteDevice::SetLeds(BYTE bits)
{
    std::lock_guard guard(m_lock);
    if (!m_device)
        return;
    for (unsigned led = 1; led <= 4; ++led)
        m_library->ifaceSetLed(m_device, led, (bits & (1u << (led - 1))) != 0);
}

void CXwiimoteDevice::SetRumble(bool on)
{
    std::lock_guard guard(m_lock);
    if (m_device)
        m_library->ifaceRumble(m_device, on);
}

// The library sends what its open interfaces give: a report with the
// extension's data opens the nunchuk's interface, one without closes it.
void CXwiimoteDevice::SetReportType(int type, bool /*continuous*/)
{
    if (type == kWiimoteReportIrExtension) {
        InitialiseExtension();
        return;
    }
    std::lock_guard guard(m_lock);
    if (m_device && (m_library->ifaceOpened(m_device) & xwii::kNunchuk))
        m_library->ifaceClose(m_device, xwii::kNunchuk);
    m_nunchuk.Close();
}

bool CXwiimoteDevice::ExtensionConnected()
{
    std::lock_guard guard(m_lock);
    return m_device && (m_library->ifaceAvailable(m_device) & xwii::kNunchuk);
}

void CXwiimoteDevice::InitialiseExtension()
{
    std::lock_guard guard(m_lock);
    if (m_device && (m_library->ifaceAvailable(m_device) & xwii::kNunchuk)
        && !(m_library->ifaceOpened(m_device) & xwii::kNunchuk))
        m_library->ifaceOpen(m_device, xwii::kNunchuk);
    OpenNunchukNode(true);
}

void CXwiimoteDevice::OpenNunchukNode(bool now)
{
    if (m_nunchuk.IsOpen() || !m_device || !(m_library->ifaceOpened(m_device) & xwii::kNunchuk))
        return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time < m_nextNunchukSearch)
        return;
    m_nextNunchukSearch = time + std::chrono::seconds(1);
    // The node below this remote in sysfs; sysfs knows the nodes of the
    // system's own folder only, so in another one the first node is taken.
    const bool sysfsTells = std::string(GetEvdevInputFolder()) == "/dev/input";
    for (const EvdevJoystickInfo& node : EnumerateEvdevDevicesNamed(kNunchukNodeName))
        if ((!sysfsTells || IsNodeOf(node.path, m_path)) && m_nunchuk.Open(node.path))
            return;
}

void CXwiimoteDevice::ReadNunchukNode()
{
    if (!m_state.extensionConnected)
        return;
    // The node may come up after the driver announced the extension.
    OpenNunchukNode(false);
    if (!m_nunchuk.IsOpen() || !m_nunchuk.Update())
        return;
    WiimoteNunchuk n;
    n.c = m_nunchuk.Key(BTN_C);
    n.z = m_nunchuk.Key(BTN_Z);
    n.joystickX = static_cast<float>(m_nunchuk.Axis(ABS_HAT0X, -kStickSteps, kStickSteps, 0)) / kStickSteps;
    n.joystickY = static_cast<float>(m_nunchuk.Axis(ABS_HAT0Y, -kStickSteps, kStickSteps, 0)) / kStickSteps;
    const double x = m_nunchuk.RawAxis(ABS_RX, 0) / kNunchukCountsPerG;
    const double y = m_nunchuk.RawAxis(ABS_RY, 0) / kNunchukCountsPerG;
    const double z = m_nunchuk.RawAxis(ABS_RZ, 0) / kNunchukCountsPerG;
    n.accelX = static_cast<float>(x);
    n.accelY = static_cast<float>(y);
    n.accelZ = static_cast<float>(z);
    n.pitch = Degrees(std::atan2(y, std::hypot(x, z)));
    n.roll = Degrees(std::atan2(x, z));
    const WiimoteNunchuk& was = m_state.nunchuk;
    if (n.c != was.c || n.z != was.z || n.joystickX != was.joystickX || n.joystickY != was.joystickY
        || n.accelX != was.accelX || n.accelY != was.accelY || n.accelZ != was.accelZ)
        m_changed |= kNunchukFlag;
    m_state.nunchuk = n;
}

void CXwiimoteDevice::Read()
{
    Notify(kConnectedFlag);
    int fd = -1;
    {
        std::lock_guard guard(m_lock);
        fd = m_library->ifaceGetFd(m_device);
    }
    for (;;) {
        std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            return;
        DWORD changed = 0;
        {
            std::lock_guard guard(m_lock);
            const DWORD before = m_changed;
            m_changed = 0;
            xwii::Event event{};
            int result;
            while ((result = m_library->ifaceDispatch(m_device, &event, sizeof event)) == 0)
                Take(event);
            if ((result != -EAGAIN && result != -EINTR) || (fds[0].revents & (POLLHUP | POLLERR))) {
                m_lost = true;
                m_changed |= kLostFlag;
            }
            changed = m_changed;
            m_changed |= before;
        }
        Notify(changed);
        if (changed & kLostFlag)
            return;
    }
}

void CXwiimoteDevice::Take(const xwii::Event& event)
{
    switch (event.type) {
    case xwii::kKeyEvent:
        for (const KeyBit& key : kKeyBits) {
            if (key.key != event.v.key.code)
                continue;
            const WORD before = m_state.buttons;
            m_state.buttons = static_cast<WORD>(event.v.key.state ? before | key.bit : before & ~key.bit);
            if (m_state.buttons != before)
                m_changed |= kButtonsFlag;
        }
        break;
    case xwii::kAccelEvent: TakeAccel(event.v.abs[0]); break;
    case xwii::kIrEvent:
        for (std::size_t i = 0; i < m_state.dots.size(); ++i) {
            const xwii::Abs& slot = event.v.abs[i];
            WiimoteIrDot& dot = m_state.dots[i];
            dot.visible = slot.x != xwii::kNoIrSource || slot.y != xwii::kNoIrSource;
            dot.x = dot.visible ? static_cast<float>(slot.x) / kIrWidth : 0.0f;
            dot.y = dot.visible ? static_cast<float>(slot.y) / kIrHeight : 0.0f;
        }
        m_changed |= kIrFlag;
        break;
    case xwii::kWatchEvent: {
        const unsigned available = m_library->ifaceAvailable(m_device);
        if (!(available & xwii::kCore)) {
            m_lost = true;
            m_changed |= kLostFlag;
        }
        const bool extension = (available & xwii::kNunchuk) != 0;
        if (extension != m_state.extensionConnected) {
            m_state.extensionConnected = extension;
            m_state.extensionType = extension ? kNunchukType : 0;
            if (!extension) {
                m_state.nunchuk = {};
                m_nunchuk.Close();
            }
            m_changed |= kExtensionFlag;
        }
        break;
    }
    default: break; // other kinds the remote components do not read
    }
}

void CXwiimoteDevice::TakeAccel(const xwii::Abs& counts)
{
    const double x = counts.x / kCountsPerG, y = counts.y / kCountsPerG, z = counts.z / kCountsPerG;
    m_state.accelX = static_cast<float>(x);
    m_state.accelY = static_cast<float>(y);
    m_state.accelZ = static_cast<float>(z);
    m_state.pitch = Degrees(std::atan2(y, std::hypot(x, z)));
    m_state.roll = Degrees(std::atan2(x, z));
    m_changed |= kAccelFlag | kOrientationFlag;
}

void CXwiimoteDevice::Notify(DWORD changed)
{
    if (!(changed & m_mask) || !m_callback)
        return;
    WiimoteState state;
    {
        std::lock_guard guard(m_lock);
        state = m_state;
    }
    m_callback(changed & m_mask, state);
}

} // namespace

std::unique_ptr<IWiimoteDevice> MakeXwiimoteDevice()
{
    return std::make_unique<CXwiimoteDevice>();
}
