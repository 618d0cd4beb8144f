/*
 * Splits command lines, starts programs with posix_spawn and collects their exit statuses.
 * StartProcess is the common way in: RunProcessCapturingOutput builds on it, reads the pipe to its
 * end and waits for the child itself. A child that nobody waits for goes to ReapChildLater, which
 * shares a locked list with a detached polling thread. A child should be waited for in one of
 * these two ways, not both.
 */
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    // Kept apart from current being empty, so that "" yields an empty argument while repeated
    // blanks yield none.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        char ch = commandLine[i];
        if (ch == '\\') {
            std::size_t slashes = 0;
            while (i < commandLine.size() && commandLine[i] == '\\') {
                ++slashes;
                ++i;
            }
            bool beforeQuote = i < commandLine.size() && commandLine[i] == '"';
            // Two backslashes and a quote give one backslash, and the quote then opens or closes a
            // group; one backslash and a quote give 1 / 2 = 0 backslashes and a literal quote.
            current.append(beforeQuote ? slashes / 2 : slashes, '\\');
            if (beforeQuote && slashes % 2 == 1)
                current += '"';
            else
                --i; // the quote (or other character) is handled next
            inArgument = true;
        } else if (ch == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((ch == ' ' || ch == '\t') && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += ch;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

namespace {

// Closes what it holds when the function returns by any path.
struct SpawnResources {
    // A descriptor of -1 means nothing is held, which is how ownership is given up.
    int readEnd = -1;
    int writeEnd = -1;
    posix_spawn_file_actions_t actions{};
    bool actionsReady = false;

    ~SpawnResources()
    {
        if (readEnd >= 0)
            close(readEnd);
        if (writeEnd >= 0)
            close(writeEnd);
        if (actionsReady)
            posix_spawn_file_actions_destroy(&actions);
    }
};

// Children started without waiting, reaped by one thread that runs while
// the list is not empty.
std::mutex reapLock;
std::vector<pid_t> childrenToReap; // guarded by reapLock
bool reaperRunning = false;        // guarded by reapLock

void ReapWhileChildrenRun()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(reapLock);
            std::erase_if(childrenToReap, [](pid_t child) {
                int status = 0;
                // Asks for this child by id, so that children the host started are left to it.
                // WNOHANG answers 0 while the child runs, which keeps it in the list.
                const pid_t done = waitpid(child, &status, WNOHANG);
                // ECHILD: the host reaps its children itself (SIGCHLD ignored).
                return done == child || (done < 0 && errno != EINTR);
            });
            if (childrenToReap.empty()) {
                // Cleared under the same lock as the empty check. Otherwise ReapChildLater could
                // add a child, still see a running reaper and start none, leaving that child
                // uncollected.
                reaperRunning = false;
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& workingFolder, int* outputReadEnd)
{
    if (outputReadEnd)
        *outputReadEnd = -1;
    if (arguments.empty() || arguments[0].empty())
        return -1;
    SpawnResources resources;
    if (outputReadEnd) {
        int ends[2];
        // Close-on-exec keeps programs started meanwhile by other threads from inheriting the
        // write end, which would hold back the end of output. The copies made by dup2 below stay
        // open in the child.
        if (pipe2(ends, O_CLOEXEC) != 0)
            return -1;
        resources.readEnd = ends[0];
        resources.writeEnd = ends[1];
    }
    if (posix_spawn_file_actions_init(&resources.actions) != 0)
        return -1;
    resources.actionsReady = true;
    posix_spawn_file_actions_t* actions = &resources.actions;
    const bool actionsMade =
        posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0) == 0
        && (outputReadEnd ? posix_spawn_file_actions_adddup2(actions, resources.writeEnd, 1) == 0
                                && posix_spawn_file_actions_adddup2(actions, resources.writeEnd, 2) == 0
                          : posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0) == 0
                                && posix_spawn_file_actions_adddup2(actions, 1, 2) == 0)
        && (workingFolder.empty() || posix_spawn_file_actions_addchdir_np(actions, workingFolder.c_str()) == 0);
    if (!actionsMade)
        return -1;

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const bool searchPath = arguments[0].find('/') == std::string::npos;
    const int started = searchPath ? posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ)
                                   : posix_spawn(&child, argv[0], actions, nullptr, argv.data(), environ);
    // The spawn functions answer an error number directly instead of setting errno.
    if (started != 0)
        return -1;
    // Takes the read end away from resources, whose destructor still closes the parent's write
    // end. Without that close a reader would never see the end of the output.
    if (outputReadEnd)
        *outputReadEnd = std::exchange(resources.readEnd, -1);
    return child;
}

void ReapChildLater(pid_t child)
{
    // To waitpid, 0 and negative ids mean groups of children or any child, so they must not enter
    // the list.
    if (child <= 0)
        return;
    std::lock_guard<std::mutex> guard(reapLock);
    childrenToReap.push_back(child);
    if (reaperRunning)
        return;
    reaperRunning = true;
    std::thread(ReapWhileChildrenRun).detach();
}

std::size_t CountChildrenToReap()
{
    std::lock_guard<std::mutex> guard(reapLock);
    return childrenToReap.size();
}

int RunProcessCapturingOutput(const std::vector<std::string>& arguments, const std::string& workingFolder,
                              std::string& output, const std::function<void()>& afterEachPiece)
{
    int readEnd = -1;
    const pid_t child = StartProcess(arguments, workingFolder, &readEnd);
    if (child < 0)
        return -1;
    // Only the child writes now, so the read ends when it closes its end.
    char piece[100];
    for (;;) {
        ssize_t got = read(readEnd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means that all write ends are closed; an error other than an interruption also ends
        // the reading. Output of 250 bytes may arrive as pieces of 100, 100 and 50.
        if (got <= 0)
            break;
        output.append(piece, static_cast<std::size_t>(got));
        if (afterEachPiece)
            afterEachPiece();
    }
    // Closed before the wait: after a read error, a child still writing could otherwise block on a
    // full pipe and never exit.
    close(readEnd);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit code 3 gives 3; a child killed by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
