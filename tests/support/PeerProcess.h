#pragma once

// Network peers for the socket and network component tests: a shell
// command (socat, nc, curl, python3) run in a process group of its own and
// stopped by that group's id, and ports on 127.0.0.1 that the system chose
// free.

#include "platform/Winsock.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace qmtest {

// A peer process, started by the test and stopped by its id (the id of its
// process group). A peer stays until the test ends: nc, say, waits for the
// server to close too.
class Peer {
public:
    explicit Peer(const std::string& command)
    {
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        // A group of its own, led by the shell: stopping it stops the
        // pipeline's processes too.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawnp(&m_pid, "sh", nullptr, &attributes, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
    }
    ~Peer() { Stop(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void Stop()
    {
        if (m_pid > 0) {
            kill(-m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    // True once the command has ended by itself (the peer is then reaped).
    bool HasEnded()
    {
        if (m_pid <= 0)
            return true;
        if (waitpid(m_pid, nullptr, WNOHANG) != m_pid)
            return false;
        m_pid = -1;
        return true;
    }

private:
    pid_t m_pid = -1;
};

// A port that was free a moment ago, for a peer that listens.
inline int FreePort(int type)
{
    const SOCKET probe = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    return ntohs(address.sin_port);
}

} // namespace qmtest
