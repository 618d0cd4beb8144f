#pragma once

// A JACK server of the test's own: jackd with its dummy back end on a
// private server name, made the default server of this process (and of
// the programs it starts) for the scope, stopped by its process id.

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qmtest {

// jackd -r -t 10000 -n NAME -d dummy -r 44100 -p 256 (no real-time
// scheduling), found on PATH; JACK clients of this process talk to it while
// it lives. The server waits up to 10 s for a client's answer to one of its
// notifications (500 ms by default): on a loaded machine a client that
// answered late was refused ("JackClientSocket::Read time out", "Cannot
// create new client"), and a driver's open failed.
class ScopedJackServer {
public:
    ScopedJackServer()
    {
        m_name = "qmtest" + std::to_string(getpid()) + "_" + std::to_string(++s_serial);
        const char* previous = std::getenv("JACK_DEFAULT_SERVER");
        m_hadPrevious = previous != nullptr;
        if (previous)
            m_previous = previous;
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        Start();
    }

    ~ScopedJackServer()
    {
        Stop();
        if (m_hadPrevious)
            setenv("JACK_DEFAULT_SERVER", m_previous.c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }

    // Waits (at most about 60 s) until the server takes a client; the
    // client library's complaints while it does not are kept quiet. A
    // server that ends before it answers is started again: jackd refuses
    // to start while the user's other servers fill JACK's table of them
    // ("Too many servers already active", eight at most), as they do when
    // tests of several programs run side by side, and a slot comes free
    // when one of those tests ends.
    bool WaitUntilAnswering()
    {
        if (m_pid <= 0)
            return false;
        jack_set_error_function([](const char*) {});
        for (int i = 0; i < 600; ++i) {
            jack_status_t status{};
            if (jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &status)) {
                jack_client_close(probe);
                return true;
            }
            int exit = 0;
            if (waitpid(m_pid, &exit, WNOHANG) == m_pid) {
                m_pid = -1;
                Start();
                if (m_pid <= 0)
                    return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    void Start()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"jackd", "-r",    "-t", "10000", "-n", m_name,
                                         "-d",    "dummy", "-r", "44100", "-p", "256"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "jackd", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    static inline int s_serial = 0;
    std::string m_name;
    std::string m_previous;
    bool m_hadPrevious = false;
    pid_t m_pid = -1;
};

} // namespace qmtest
