#pragma once

// The vision module (VisionModuleApi.h), loaded when a vision component
// first needs it, never before: a plug-in whose schematic has no vision
// component maps no OpenCV library. It is found, in this order:
//   - the copy the plug-in carries (registered by the plug-in at load),
//     loaded from memory;
//   - libqm_vision.so in the folder of the library or program that holds
//     this code (the build's tools and tests);
//   - libqm_vision.so on the loader's search path.
// When none loads (OpenCV is missing on this machine, or the module is), the
// components stay idle: CheckVisionModule reports it once per process with
// the OpenCV group's message, and the loader's reason goes to the debugger
// output.
//
// Thread-safe: the first caller loads, later callers wait for it.

#include "components/vision/VisionModuleApi.h"
#include "platform/CString.h"

#include <cstddef>

// The module's calls, or null when it cannot be loaded.
const QmVisionApi* GetVisionApi();

// What a vision component asks before it works: the OpenCV group's check
// (CheckOptionalDlls) and the module, each reported once per process.
bool CheckVisionModule();

// The copy of the module that the plug-in carries; the bytes stay the
// plug-in's and must outlive the process's use of them.
void SetEmbeddedVisionModule(const void* image, std::size_t size);

// Forgets the loaded module and loads from this file from now on (empty:
// the usual places), for tests of a machine without the module. The module
// loaded before stays mapped: its handles may still be in use.
void UseVisionModuleFile(const CString& path);

// One handle of the module's (a cascade, tracker, detector, capture or
// writer), destroyed with the call that goes with it. The module stays
// mapped once loaded, so the call outlives any reload.
class CVisionHandle {
public:
    CVisionHandle() = default;
    CVisionHandle(void* handle, void (*destroy)(void*)) : m_handle(handle), m_destroy(destroy) {}
    ~CVisionHandle() { Reset(); }
    CVisionHandle(CVisionHandle&& other) noexcept : m_handle(other.m_handle), m_destroy(other.m_destroy)
    {
        other.m_handle = nullptr;
    }
    CVisionHandle& operator=(CVisionHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_handle = other.m_handle;
            m_destroy = other.m_destroy;
            other.m_handle = nullptr;
        }
        return *this;
    }
    CVisionHandle(const CVisionHandle&) = delete;
    CVisionHandle& operator=(const CVisionHandle&) = delete;

    void* Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void Reset()
    {
        if (m_handle)
            m_destroy(m_handle);
        m_handle = nullptr;
    }

private:
    void* m_handle = nullptr;
    void (*m_destroy)(void*) = nullptr;
};
