#pragma once

// The user's known folders, as the XDG base-directory rules name them. Paths
// are the system's own (UTF-8), without a trailing slash; the empty text
// when neither the variable nor a home folder is known.

#include <string>

enum class XdgFolder {
    Data,      // $XDG_DATA_HOME, else ~/.local/share: application data
    Config,    // $XDG_CONFIG_HOME, else ~/.config: the registry store
    Cache,     // $XDG_CACHE_HOME, else ~/.cache: caches
    Documents, // $XDG_DOCUMENTS_DIR, else ~/Documents
};

std::string GetXdgFolder(XdgFolder folder);

// $HOME when it is an absolute path, else the user's entry in the password
// database.
std::string GetHomeFolder();

// Creates the folder and every missing folder above it; true when the
// folder exists afterwards.
bool CreateOsFolderPath(const std::string& path);
