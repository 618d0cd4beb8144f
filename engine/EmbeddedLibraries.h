#pragma once

// The libraries appended to one plug-in file, loaded from memory once and
// shared by every instance made from that file: each instance holds the set
// (std::shared_ptr), and the images are freed when the last one lets go.

#include "platform/CString.h"
#include "platform/MemoryModule.h"

#include <map>

class CEmbeddedLibraries {
public:
    // Takes over the images (entry name -> image, null for one that did not
    // load) read from the plug-in file at path.
    CEmbeddedLibraries(const CString& path, std::map<CString, HMEMORYMODULE>&& images);
    ~CEmbeddedLibraries(); // frees the images
    CEmbeddedLibraries(const CEmbeddedLibraries&) = delete;
    CEmbeddedLibraries& operator=(const CEmbeddedLibraries&) = delete;

    const CString& GetPath() const { return m_path; }
    const std::map<CString, HMEMORYMODULE>& GetImages() const { return m_images; }

private:
    CString m_path;
    std::map<CString, HMEMORYMODULE> m_images; // owned
};
