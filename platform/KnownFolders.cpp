/*
 * Finds the user's folders from the environment and creates folder paths. GetXdgFolder takes the
 * folder's variable when it holds an absolute path, and otherwise appends the table's suffix to
 * GetHomeFolder's result. An empty text means that no home was found.
 */
#include "platform/KnownFolders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

struct XdgRule {
    XdgFolder folder;
    const char* variable;
    const char* underHome;
};

constexpr XdgRule kXdgRules[] = {
    {XdgFolder::Data, "XDG_DATA_HOME", "/.local/share"},
    {XdgFolder::Config, "XDG_CONFIG_HOME", "/.config"},
    {XdgFolder::Cache, "XDG_CACHE_HOME", "/.cache"},
    {XdgFolder::Documents, "XDG_DOCUMENTS_DIR", "/Documents"},
};

std::string WithoutTrailingSlashes(std::string path)
{
    // Stops at one character, so "/" stays whole: "/home/a//" becomes "/home/a", "//" becomes "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string GetHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return WithoutTrailingSlashes(home);
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    // A zero result with a null found means no entry; a record larger than the buffer gives an
    // error. Both end in the empty text.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return WithoutTrailingSlashes(found->pw_dir);
    return {};
}

std::string GetXdgFolder(XdgFolder folder)
{
    for (const XdgRule& rule : kXdgRules) {
        if (rule.folder != folder)
            continue;
        // The base-directory rules ignore relative paths.
        if (const char* value = std::getenv(rule.variable); value && value[0] == '/')
            return WithoutTrailingSlashes(value);
        std::string home = GetHomeFolder();
        return home.empty() ? home : home + rule.underHome;
    }
    return {};
}

bool CreateOsFolderPath(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The folder's presence decides, not create_directories' result, which is also false when the
    // folder already existed.
    return std::filesystem::is_directory(path, error);
}
