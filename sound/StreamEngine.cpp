#include "sound/StreamEngine.h"

#include "platform/Sync.h"
#include "sound/SoundEngine.h"

#include <atomic>
#include <cstddef>
#include <map>

namespace {

std::map<IModelEngine*, IStreamEngine*>& Engines()
{
    static std::map<IModelEngine*, IStreamEngine*> engines;
    return engines;
}

// How many stand-ins are registered: the audio paths ask for every block,
// and without stand-ins (every plug-in) they need not take the lock.
std::atomic<std::size_t> g_standInCount{0};

CCriticalSection& EnginesLock()
{
    static CCriticalSection lock;
    return lock;
}

} // namespace

IStreamEngine* GetStreamEngine(IModelEngine* engine)
{
    if (!engine)
        return nullptr;
    if (g_standInCount.load(std::memory_order_acquire) != 0) {
        CSingleLock lock(&EnginesLock(), TRUE);
        auto found = Engines().find(engine);
        if (found != Engines().end())
            return found->second;
    }
    ISoundEngine* soundEngine = SoundEngineOf(engine);
    return soundEngine ? &soundEngine->GetStreamSide() : nullptr;
}

void RegisterStreamEngine(IModelEngine* engine, IStreamEngine* streamEngine)
{
    CSingleLock lock(&EnginesLock(), TRUE);
    if (streamEngine)
        Engines()[engine] = streamEngine;
    else
        Engines().erase(engine);
    g_standInCount.store(Engines().size(), std::memory_order_release);
}

void SetStreamEndPointRegistered(IModelEngine* engine, IStreamEndPoint* endPoint, bool registered)
{
    IStreamEngine* streamEngine = GetStreamEngine(engine);
    if (!streamEngine)
        return;
    if (registered)
        streamEngine->RegisterStreamEndPoint(endPoint);
    else
        streamEngine->UnregisterStreamEndPoint(endPoint);
}

namespace {

// The connectors reach their engine's stream side through the same lookup.
IModelStreamEngine* StreamSideOf(IModelEngine* engine)
{
    return GetStreamEngine(engine);
}

[[maybe_unused]] const bool g_modelLookupInstalled = (SetModelStreamEngineLookup(&StreamSideOf), true);

} // namespace
