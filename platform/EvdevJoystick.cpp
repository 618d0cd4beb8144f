/*
 * Finds Linux event nodes that are joysticks or carry a given name, and reads one opened device
 * through libevdev. Both listing functions pass a test to Enumerate, which opens each node briefly
 * and closes it again. An opened object holds a descriptor and a libevdev device made on it;
 * Update moves pending events into that device, and the axis and key getters read the values it
 * keeps, so they are as fresh as the last Update. SetRumble bypasses libevdev and talks to the
 * descriptor directly.
 */
#include "platform/EvdevJoystick.h"

#include "platform/EvdevLibrary.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// libevdev's read flags and results.
constexpr unsigned kReadSync = 1, kReadNormal = 2;
// A positive result, unlike the negative errno values: events were dropped, and the caller must
// switch to reading with the sync flag.
constexpr int kReadStatusSync = 1;
// A device that floods us is read on at the next update.
constexpr int kMostEventsPerUpdate = 4096;

// The key range of joystick and pad buttons, BTN_JOYSTICK to BTN_THUMBR.
constexpr unsigned kFirstJoystickButton = 0x120, kLastJoystickButton = 0x13e;

// Only "event" followed by a number to the end of the name counts: "event12" gives 12, while
// "event", "event3x" and "mice" give -1.
int NodeNumber(const char* name)
{
    if (std::strncmp(name, "event", 5) != 0 || !name[5])
        return -1;
    char* end = nullptr;
    const long number = std::strtol(name + 5, &end, 10);
    return *end || number < 0 ? -1 : static_cast<int>(number);
}

std::uint32_t Fnv1a(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// libevdev returns null for a physical path or unique id the device doesn't report, and a
// std::string must not be built from null.
const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

GUID InstanceOf(const EvdevLibrary& lib, const libevdev* device)
{
    GUID guid{};
    // The newlines keep the three fields apart, so text moving from one field to the next changes
    // the hash.
    guid.Data1 = Fnv1a(std::string(OrEmpty(lib.getPhys(device))) + '\n' + OrEmpty(lib.getUniq(device)) + '\n'
                       + OrEmpty(lib.getName(device)));
    guid.Data2 = static_cast<WORD>(lib.getIdVendor(device));
    guid.Data3 = static_cast<WORD>(lib.getIdProduct(device));
    const int bus = lib.getIdBustype(device), version = lib.getIdVersion(device);
    // Low byte first: bus 0x0003 is stored as 03 00. The last four bytes of Data4 stay zero.
    guid.Data4[0] = static_cast<BYTE>(bus);
    guid.Data4[1] = static_cast<BYTE>(bus >> 8);
    guid.Data4[2] = static_cast<BYTE>(version);
    guid.Data4[3] = static_cast<BYTE>(version >> 8);
    return guid;
}

// An X axis alone is not enough, since touchpads have one too; their touch and mouse buttons lie
// outside the tested key range.
bool IsJoystick(const EvdevLibrary& lib, const libevdev* device)
{
    if (!lib.hasEventCode(device, EV_ABS, ABS_X))
        return false;
    for (unsigned code = kFirstJoystickButton; code <= kLastJoystickButton; ++code)
        if (lib.hasEventCode(device, EV_KEY, code))
            return true;
    return false;
}

// The event nodes whose device the test takes, in the order of their numbers.
template <class Takes>
std::vector<EvdevJoystickInfo> Enumerate(Takes takes)
{
    std::vector<EvdevJoystickInfo> found;
    const EvdevLibrary* lib = GetEvdevLibrary();
    if (!lib)
        return found;
    const std::string folder = GetEvdevInputFolder();
    std::vector<std::pair<int, std::string>> nodes;
    if (DIR* dir = opendir(folder.c_str())) {
        // 64-bit entries: a folder's inode numbers may not fit 32 bits.
        while (const dirent64* entry = readdir64(dir))
            if (const int number = NodeNumber(entry->d_name); number >= 0)
                nodes.emplace_back(number, folder + '/' + entry->d_name);
        closedir(dir);
    }
    // Pairs sort by number first, so event2 comes before event10, which sorting by path would
    // reverse.
    std::sort(nodes.begin(), nodes.end());
    for (const auto& [number, path] : nodes) {
        // Non-blocking, read-only access is enough to query a device. A node that cannot be opened
        // is skipped and the rest are still listed.
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        libevdev* device = nullptr;
        if (lib->newFromFd(fd, &device) == 0 && device) {
            if (takes(*lib, device))
                found.push_back({path, OrEmpty(lib->getName(device)), InstanceOf(*lib, device),
                                 lib->hasEventCode(device, EV_KEY, BTN_SOUTH) != 0});
            // libevdev_free leaves the descriptor open, so it is closed separately, after the
            // device that uses it.
            lib->free(device);
        }
        close(fd);
    }
    return found;
}

} // namespace

std::vector<EvdevJoystickInfo> EnumerateEvdevJoysticks()
{
    return Enumerate(IsJoystick);
}

std::vector<EvdevJoystickInfo> EnumerateEvdevDevicesNamed(const std::string& name)
{
    return Enumerate(
        [&name](const EvdevLibrary& lib, const libevdev* device) { return OrEmpty(lib.getName(device)) == name; });
}

bool CEvdevJoystick::Open(const std::string& path)
{
    Close();
    m_library = GetEvdevLibrary();
    if (!m_library)
        return false;
    // Writable for force feedback where the node allows it.
    m_fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    // On failure the pointer is cleared first, so that Close releases the descriptor without
    // freeing a device that was never made.
    if (m_library->newFromFd(m_fd, &m_device) != 0 || !m_device) {
        m_device = nullptr;
        Close();
        return false;
    }
    return true;
}

void CEvdevJoystick::Close()
{
    if (m_device)
        m_library->free(m_device);
    m_device = nullptr;
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    // Effect ids belong to the open descriptor; -1 makes the next SetRumble upload a new one.
    m_effect = -1;
}

bool CEvdevJoystick::Update()
{
    if (!m_device)
        return false;
    unsigned flags = kReadNormal;
    for (int i = 0; i < kMostEventsPerUpdate; ++i) {
        input_event event{};
        const int rc = m_library->nextEvent(m_device, flags, &event);
        // -EAGAIN means nothing more is waiting. In normal mode the update is done; in sync mode
        // only the make-up events have run out, so reading goes on in normal mode.
        if (rc == -EAGAIN) {
            if (flags == kReadNormal)
                return true;
            flags = kReadNormal; // the dropped events are made up for
        } else if (rc == kReadStatusSync) {
            flags = kReadSync;
        } else if (rc < 0) {
            Close();
            return false;
        }
    }
    return true;
}

long CEvdevJoystick::RawAxis(unsigned code, long absent) const
{
    const input_absinfo* info =
        m_device && m_library->hasEventCode(m_device, EV_ABS, code) ? m_library->getAbsInfo(m_device, code) : nullptr;
    return info ? info->value : absent;
}

long CEvdevJoystick::Axis(unsigned code, long low, long high, long absent) const
{
    const input_absinfo* info =
        m_device && m_library->hasEventCode(m_device, EV_ABS, code) ? m_library->getAbsInfo(m_device, code) : nullptr;
    // An empty or reversed range counts as no axis, which also keeps the division below from
    // dividing by zero.
    if (!info || info->maximum <= info->minimum)
        return absent;
    const std::int64_t span = std::int64_t{info->maximum} - info->minimum;
    const std::int64_t value = std::clamp<std::int64_t>(info->value, info->minimum, info->maximum) - info->minimum;
    // Half the span is added to round to nearest. For a device range of 0 to 255 mapped onto -1000
    // to 1000, 128 gives (256000 + 127) / 255 = 1004, so 4. The arithmetic is 64-bit because the
    // product can exceed 32 bits.
    return static_cast<long>(low + (value * (std::int64_t{high} - low) + span / 2) / span);
}

bool CEvdevJoystick::Key(unsigned code) const
{
    return m_device && m_library->getEventValue(m_device, EV_KEY, code) != 0;
}

std::vector<unsigned> CEvdevJoystick::Buttons() const
{
    std::vector<unsigned> codes;
    if (!m_device)
        return codes;
    // A button's index in the result follows from the device's codes alone, not from what is
    // pressed. Codes below BTN_MISC, the ordinary keyboard keys, are left out.
    for (unsigned code = kFirstJoystickButton; code <= KEY_MAX; ++code)
        if (m_library->hasEventCode(m_device, EV_KEY, code))
            codes.push_back(code);
    for (unsigned code = BTN_MISC; code < kFirstJoystickButton; ++code)
        if (m_library->hasEventCode(m_device, EV_KEY, code))
            codes.push_back(code);
    return codes;
}

bool CEvdevJoystick::SetRumble(WORD strong, WORD weak)
{
    if (!m_device)
        return false;
    ff_effect effect{};
    effect.type = FF_RUMBLE;
    // With id -1 the kernel allocates an effect and writes its id back; a later call passes that
    // id and replaces the effect in place.
    effect.id = static_cast<short>(m_effect);
    effect.u.rumble.strong_magnitude = strong;
    effect.u.rumble.weak_magnitude = weak;
    // A length of zero plays until the effect is stopped or replaced.
    if (m_library->ioctl(m_fd, EVIOCSFF, &effect) < 0)
        return false;
    m_effect = effect.id;
    // Uploading alone plays nothing: the written event starts the effect with 1 or stops it with
    // 0. A node opened read-only refuses the write, so the result is false.
    input_event play{};
    play.type = EV_FF;
    play.code = static_cast<unsigned short>(m_effect);
    play.value = strong || weak ? 1 : 0;
    return write(m_fd, &play, sizeof play) == static_cast<ssize_t>(sizeof play);
}
