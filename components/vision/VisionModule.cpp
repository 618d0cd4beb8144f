/*
 * Finds, loads and remembers the vision module's call table for the whole process. GetVisionApi
 * makes one attempt under the mutex and keeps the outcome, failure included, until
 * UseVisionModuleFile resets it. CheckVisionModule puts the OpenCV library check before that and,
 * once both have passed, answers from an atomic flag without locking. An embedded image has to be
 * registered before the first load, since a later one is not looked at until a reset.
 */
#include "components/vision/VisionModule.h"

#include "engine/OptionalDlls.h"
#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"
#include "platform/MemoryModule.h"
#include "platform/ModuleFile.h"
#include "platform/WinError.h"

#include <atomic>
#include <mutex>
#include <string>

namespace {

constexpr const char* kModuleName = "libqm_vision.so";

struct ModuleState {
    std::mutex mutex;
    bool tried = false;
    const QmVisionApi* api = nullptr;
    // Both checks passed once: OpenCV and the module stay mapped, so the
    // frames that follow need not look the libraries up again.
    std::atomic<bool> ready{false};
    const void* embedded = nullptr;
    std::size_t embeddedSize = 0;
    CString file; // set by UseVisionModuleFile
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}

const QmVisionApi* ApiOf(void* getApi)
{
    if (!getApi)
        return nullptr;
    // A module built for another API version answers null here, which callers treat like a module
    // that did not load.
    return reinterpret_cast<QmVisionGetApiFunction>(getApi)(kQmVisionApiVersion);
}

void Report(const std::string& text)
{
    OutputDebugStringA(("Vision: " + text + "\n").c_str());
}

const QmVisionApi* LoadFromFile(const CString& path)
{
    HMODULE module = LoadLibraryA(path.GetString());
    if (!module) {
        Report("the module " + std::string(path.GetString()) + " does not load");
        return nullptr;
    }
    // Loaded modules stay: their handles live in components.
    return ApiOf(GetProcAddress(module, kQmVisionGetApiName));
}

const QmVisionApi* Load(const ModuleState& state)
{
    // A file set by UseVisionModuleFile wins over the other places, and there is no fallback when
    // it fails.
    if (!state.file.IsEmpty())
        return LoadFromFile(state.file);
    if (state.embedded) {
        HMEMORYMODULE module = MemoryLoadLibrary(state.embedded, state.embeddedSize);
        if (module)
            return ApiOf(MemoryGetProcAddress(module, kQmVisionGetApiName));
        Report("the plug-in's vision module does not load (error " + std::to_string(GetLastError()) + ")");
        return nullptr;
    }
    CString folder = GetThisModuleFileName();
    const int slash = folder.ReverseFind('/');
    if (slash >= 0) {
        // The slash is kept: for "/opt/app/tool" it is at 8, and Left(9) gives "/opt/app/".
        const CString beside = folder.Left(slash + 1) + kModuleName;
        // Only a failed load moves on to the search path; a library that loads but gives no table
        // ends the search with null.
        if (HMODULE module = LoadLibraryA(beside.GetString()))
            return ApiOf(GetProcAddress(module, kQmVisionGetApiName));
    }
    return LoadFromFile(kModuleName);
}

} // namespace

const QmVisionApi* GetVisionApi()
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.tried) {
        // Set before the outcome is known, so a failed load is not repeated for each frame.
        state.tried = true;
        state.api = Load(state);
    }
    return state.api;
}

bool CheckVisionModule()
{
    ModuleState& state = State();
    if (state.ready)
        return true;
    if (!CheckOptionalDlls(OptionalDllGroup::OpenCv, true, true))
        return false;
    // Called without holding the mutex, because GetVisionApi locks it and a std::mutex cannot be
    // locked twice by one thread.
    if (GetVisionApi()) {
        state.ready = true;
        return true;
    }
    ReportOptionalDllGroupMissing(OptionalDllGroup::OpenCv);
    return false;
}

void SetEmbeddedVisionModule(const void* image, std::size_t size)
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.embedded = image;
    state.embeddedSize = size;
}

void UseVisionModuleFile(const CString& path)
{
    ModuleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.file = path;
    // Without this, CheckVisionModule would go on answering true from the module loaded before.
    state.ready = false;
    state.tried = false;
    state.api = nullptr;
}
