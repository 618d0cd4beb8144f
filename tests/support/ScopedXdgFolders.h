#pragma once

// A fresh temporary folder for one test, with the XDG folders, HOME and the
// registry store pointing into it; everything is removed and the variables
// restored afterwards. The product's folder, which the library computes once,
// is computed again inside and after the test.

#include "engine/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

class ScopedXdgFolders {
public:
    ScopedXdgFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        Set("HOME", root_ + "/home");
        Set("XDG_CONFIG_HOME", root_ + "/config");
        Set("XDG_DATA_HOME", root_ + "/data");
        Set("XDG_CACHE_HOME", root_ + "/cache");
        Set("XDG_DOCUMENTS_DIR", root_ + "/documents");
        ForgetProductAppDataFolder();
    }
    ~ScopedXdgFolders()
    {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        ForgetProductAppDataFolder();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScopedXdgFolders(const ScopedXdgFolders&) = delete;
    ScopedXdgFolders& operator=(const ScopedXdgFolders&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // Sets a variable for the test's duration.
    void Set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
