#pragma once

// A serial device for the serial port tests: a pseudo-terminal whose
// far end the component opens as COMn (QM_COMn names it) and whose near
// end the test reads and writes as the device would. Closing the near end
// is the device going away.

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace qmtest {

class PtyDevice {
public:
    explicit PtyDevice(int comNumber) : m_variable("QM_COM" + std::to_string(comNumber))
    {
        m_fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fd >= 0 && grantpt(m_fd) == 0 && unlockpt(m_fd) == 0)
            m_path = ptsname(m_fd);
        setenv(m_variable.c_str(), m_path.c_str(), 1);
    }
    ~PtyDevice()
    {
        Unplug();
        unsetenv(m_variable.c_str());
    }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    const std::string& Path() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

    void Write(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(m_fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }
    // What arrives until count bytes came or ms passed without one.
    std::vector<unsigned char> Read(std::size_t count, int ms = 5000)
    {
        std::vector<unsigned char> bytes;
        while (bytes.size() < count) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN))
                break;
            unsigned char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }
    void Unplug()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    std::string m_variable;
    std::string m_path;
    int m_fd = -1;
};

} // namespace qmtest
