/*
 * Runs Win32-style serial port calls on tty devices. OpenComPort turns a port number into a device
 * path, puts the line into raw mode and returns a ComPort, which CloseComPort frees. ReadComPort
 * and WriteComPort loop over WaitFor, which polls the device together with an eventfd, so
 * CancelComPortIo can end a wait from another thread. Nothing resets a cancellation: later waits
 * on that port fail too.
 */
#include "platform/SerialPort.h"

#include "platform/SerialLine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

struct ComPort {
    int fd = -1;
    int cancelFd = -1; // an eventfd: readable once the port's I/O is cancelled
    std::atomic<bool> cancelled{false};
    COMMTIMEOUTS timeouts;
};

namespace {

// The device families that port numbers stand for, 32 numbers each.
struct PortRange {
    int first;
    const char* prefix;
};
// Port 1 is /dev/ttyS0, 33 is /dev/ttyUSB0 and 96 is /dev/ttyACM31.
constexpr PortRange kPortRanges[] = {
    {1, "/dev/ttyS"},
    {33, "/dev/ttyUSB"},
    {65, "/dev/ttyACM"},
};
constexpr int kPortsPerRange = 32;

// The device path set for a port by a variable such as QM_COM3; an unset and an empty variable
// both give an empty path.
std::string EnvironmentPath(int number)
{
    const std::string name = "QM_COM" + std::to_string(number);
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

bool IsCharacterDevice(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Legacy serial device nodes exist whether or not a port is behind them;
// the kernel gives the present ones a device in sysfs.
bool IsPresent(int number, const std::string& path)
{
    if (!IsCharacterDevice(path))
        return false;
    if (!EnvironmentPath(number).empty() || path.rfind("/dev/ttyS", 0) != 0)
        return true;
    struct stat info {};
    // substr(5) drops /dev/, so /dev/ttyS0 is looked up as /sys/class/tty/ttyS0/device/driver.
    const std::string sysfs = "/sys/class/tty/" + path.substr(5) + "/device/driver";
    return stat(sysfs.c_str(), &info) == 0;
}

// The steady clock keeps deadlines right when the system time is changed.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for events on the port, at most timeoutMs; 1 ready, 0 timed out,
// -1 hung up, failed or cancelled.
int WaitFor(HCOMPORT port, short events, long long timeoutMs)
{
    // poll ignores a negative descriptor, so a port whose eventfd could not be made still works;
    // its cancellation is then seen by the flag check.
    std::array<pollfd, 2> fds{{{port->fd, events, 0}, {port->cancelFd, POLLIN, 0}}};
    for (;;) {
        if (port->cancelled)
            return -1;
        // A negative timeout would make poll wait without end, so a deadline already past is
        // raised to 0.
        const int n = poll(fds.data(), fds.size(), static_cast<int>(std::max(0LL, timeoutMs)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || fds[1].revents || (fds[0].revents & (POLLERR | POLLNVAL)))
            return -1;
        // Tested before POLLHUP, so bytes that arrived before a hang-up can still be read.
        if (fds[0].revents & events)
            return 1;
        if (fds[0].revents & POLLHUP)
            return -1;
        return 0;
    }
}

} // namespace

// The environment comes first, so it can redirect a built-in number or define one above 96. Other
// numbers outside 1 to 96 give an empty path.
std::string ComPortDevicePath(int number)
{
    std::string path = EnvironmentPath(number);
    if (!path.empty())
        return path;
    for (const PortRange& range : kPortRanges) {
        if (number >= range.first && number < range.first + kPortsPerRange)
            return range.prefix + std::to_string(number - range.first);
    }
    return std::string();
}

HCOMPORT OpenComPort(int number)
{
    const std::string path = ComPortDevicePath(number);
    if (path.empty())
        return nullptr;
    // Non-blocking: a modem line without carrier must not hold the open.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    termios tio{};
    if (!isatty(fd) || tcgetattr(fd, &tio) != 0) {
        close(fd);
        return nullptr;
    }
    // Raw mode passes bytes through without echo, line editing or translation. CLOCAL then ignores
    // the modem control lines and CREAD turns the receiver on. The descriptor stays non-blocking,
    // so the waiting is left to WaitFor.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &tio);
    auto* port = new ComPort;
    port->fd = fd;
    port->cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return port;
}

BOOL GetCommState(HCOMPORT port, DCB* dcb)
{
    termios tio{};
    if (!port || !dcb || tcgetattr(port->fd, &tio) != 0)
        return FALSE;
    ReadDcb(tio, *dcb);
    return TRUE;
}

// Starts from the port's current settings, so the raw mode set at opening survives a change of
// speed or parity.
BOOL SetCommState(HCOMPORT port, const DCB* dcb)
{
    termios tio{};
    if (!port || !dcb || tcgetattr(port->fd, &tio) != 0 || !ApplyDcb(*dcb, tio))
        return FALSE;
    return tcsetattr(port->fd, TCSANOW, &tio) == 0 ? TRUE : FALSE;
}

BOOL SetCommTimeouts(HCOMPORT port, const COMMTIMEOUTS* timeouts)
{
    if (!port || !timeouts)
        return FALSE;
    port->timeouts = *timeouts;
    return TRUE;
}

// Running out of time is a success with fewer bytes than asked, perhaps none; FALSE means
// cancelled, failed or gone. Reading 10 bytes with multiplier 2 and constant 50 may take 2 * 10 +
// 50 = 70 ms in all.
BOOL ReadComPort(HCOMPORT port, void* buffer, DWORD size, DWORD* read)
{
    *read = 0;
    if (!port)
        return FALSE;
    const COMMTIMEOUTS& t = port->timeouts;
    const long long end =
        NowMs() + static_cast<long long>(t.ReadTotalTimeoutMultiplier) * size + t.ReadTotalTimeoutConstant;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (*read < size) {
        long long wait = end - NowMs();
        // The gap limit starts with the first bytes received and can only shorten the wait, never
        // move the overall end.
        if (*read > 0 && t.ReadIntervalTimeout)
            wait = std::min<long long>(wait, t.ReadIntervalTimeout);
        const int ready = WaitFor(port, POLLIN, wait);
        if (ready < 0)
            return FALSE;
        if (ready == 0)
            break;
        const ssize_t n = ::read(port->fd, bytes + *read, size - *read);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return FALSE; // end of file or EIO: the device has gone
        if (n > 0)
            *read += static_cast<DWORD>(n);
    }
    return TRUE;
}

// Unlike a read, a write that runs out of time returns FALSE, with *written telling how much was
// accepted. A limit of 0 sets no deadline.
BOOL WriteComPort(HCOMPORT port, const void* bytes, DWORD size, DWORD* written)
{
    *written = 0;
    if (!port)
        return FALSE;
    const COMMTIMEOUTS& t = port->timeouts;
    const long long limit = static_cast<long long>(t.WriteTotalTimeoutMultiplier) * size + t.WriteTotalTimeoutConstant;
    const long long end = limit > 0 ? NowMs() + limit : -1;
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (*written < size) {
        // Without a deadline the wait goes in slices of 1000 ms, repeated until the device takes
        // more or WaitFor fails.
        const long long wait = end < 0 ? 1000 : end - NowMs();
        if (end >= 0 && wait <= 0)
            return FALSE;
        const int ready = WaitFor(port, POLLOUT, wait);
        if (ready < 0)
            return FALSE;
        if (ready == 0)
            continue;
        const ssize_t n = ::write(port->fd, p + *written, size - *written);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return FALSE;
        if (n > 0)
            *written += static_cast<DWORD>(n);
    }
    return TRUE;
}

void CancelComPortIo(HCOMPORT port)
{
    if (!port)
        return;
    port->cancelled = true;
    // The counter is never read back, so the eventfd stays readable and ends later waits as well
    // as the current one.
    const std::uint64_t one = 1;
    if (write(port->cancelFd, &one, sizeof one) < 0) {
        // The flag alone ends the next wait.
    }
}

// Frees the port, so reads, writes and cancels on other threads must have returned before this is
// called.
BOOL CloseComPort(HCOMPORT port)
{
    if (!port)
        return FALSE;
    const int result = close(port->fd);
    if (port->cancelFd >= 0)
        close(port->cancelFd);
    delete port;
    return result == 0 ? TRUE : FALSE;
}

std::vector<int> ListComPorts()
{
    std::vector<int> numbers;
    for (const PortRange& range : kPortRanges) {
        for (int n = range.first; n < range.first + kPortsPerRange; ++n) {
            if (IsPresent(n, ComPortDevicePath(n)))
                numbers.push_back(n);
        }
    }
    // The environment may name ports beyond the built-in ranges, such as QM_COM120, so its entries
    // are searched too.
    constexpr std::string_view kPrefix = "QM_COM";
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.substr(0, kPrefix.size()) != kPrefix)
            continue;
        // atoi gives 0 when no digits follow the prefix, and the n > 0 test drops such entries.
        const int n = std::atoi(std::string(text.substr(kPrefix.size())).c_str());
        if (n > 0 && IsPresent(n, ComPortDevicePath(n)))
            numbers.push_back(n);
    }
    // A number such as 3 is found twice when QM_COM3 is also set. unique removes only neighbours,
    // so the sort must come first.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}
