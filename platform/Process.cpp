#include "platform/Process.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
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

} // namespace

int RunProcessCapturingOutput(const std::vector<std::string>& arguments, const std::string& workingFolder,
                              std::string& output, const std::function<void()>& afterEachPiece)
{
    if (arguments.empty() || arguments[0].empty())
        return -1;
    SpawnResources resources;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    resources.readEnd = ends[0];
    resources.writeEnd = ends[1];
    if (posix_spawn_file_actions_init(&resources.actions) != 0)
        return -1;
    resources.actionsReady = true;
    posix_spawn_file_actions_t* actions = &resources.actions;
    if (posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0) != 0
        || posix_spawn_file_actions_adddup2(actions, resources.writeEnd, 1) != 0
        || posix_spawn_file_actions_adddup2(actions, resources.writeEnd, 2) != 0
        || (!workingFolder.empty() && posix_spawn_file_actions_addchdir_np(actions, workingFolder.c_str()) != 0))
        return -1;

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    bool searchPath = arguments[0].find('/') == std::string::npos;
    int started = searchPath ? posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ)
                             : posix_spawn(&child, argv[0], actions, nullptr, argv.data(), environ);
    if (started != 0)
        return -1;
    // Only the child writes now, so the read ends when it closes its end.
    close(resources.writeEnd);
    resources.writeEnd = -1;

    char piece[100];
    for (;;) {
        ssize_t got = read(resources.readEnd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(piece, static_cast<std::size_t>(got));
        if (afterEachPiece)
            afterEachPiece();
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
