#pragma once

// An X server of a test's own for the editor tests: Xvfb on a free display,
// stopped by its process id, and the qmhost edit command line under it.

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qmtest {

// An Xvfb that picks a free display number and reports it on a pipe.
// Two servers starting at once can pick the same number, and the later one
// exits: it is started again, a few times.
class TestXServer {
public:
    TestXServer()
    {
        for (int attempt = 0; attempt < 5 && m_display.empty(); ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
            Start();
        }
    }
    ~TestXServer() { Stop(); }
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    void Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char text[16] = {};
        std::size_t got = 0;
        while (got < sizeof text - 1) {
            const ssize_t n = read(fds[0], text + got, sizeof text - 1 - got);
            if (n <= 0 || text[got + n - 1] == '\n') {
                got += n > 0 ? n : 0;
                break;
            }
            got += n;
        }
        close(fds[0]);
        if (got > 0)
            m_display = ":" + std::string(text, text + got - (text[got - 1] == '\n' ? 1 : 0));
        else
            Stop();
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

// Editors that draw with OpenGL get Mesa's rasteriser without a code
// generator: llvmpipe's generated code crashes under qemu user emulation,
// where make.sh runs 32-bit programs on kernels that refuse them.
inline std::string Qmhost(const TestXServer& x, const std::string& arguments)
{
    return "DISPLAY=" + x.Display() + " GALLIUM_DRIVER=softpipe " + QMHOST + " edit " + arguments;
}

} // namespace qmtest
