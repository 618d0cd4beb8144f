/*
 * Takes over a map of loaded images by move and frees them on destruction.
 */
#include "engine/EmbeddedLibraries.h"

CEmbeddedLibraries::CEmbeddedLibraries(const CString& path, std::map<CString, HMEMORYMODULE>&& images)
    : m_path(path), m_images(std::move(images))
{}

CEmbeddedLibraries::~CEmbeddedLibraries()
{
    for (const auto& [name, image] : m_images)
        MemoryFreeLibrary(image);
}
