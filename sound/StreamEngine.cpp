#include "sound/StreamEngine.h"

#include "engine/Synth.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstddef>
#include <map>

namespace {

std::map<CSynth*, IStreamEngine*>& Engines()
{
    static std::map<CSynth*, IStreamEngine*> engines;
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

IStreamEngine* GetStreamEngine(CSynth* synth)
{
    if (!synth)
        return nullptr;
    if (g_standInCount.load(std::memory_order_acquire) != 0) {
        CSingleLock lock(&EnginesLock(), TRUE);
        auto found = Engines().find(synth);
        if (found != Engines().end())
            return found->second;
    }
    return &synth->GetStreamSide();
}

void RegisterStreamEngine(CSynth* synth, IStreamEngine* engine)
{
    CSingleLock lock(&EnginesLock(), TRUE);
    if (engine)
        Engines()[synth] = engine;
    else
        Engines().erase(synth);
    g_standInCount.store(Engines().size(), std::memory_order_release);
}

void SetStreamEndPointRegistered(CSynth* synth, IStreamEndPoint* endPoint, bool registered)
{
    IStreamEngine* engine = GetStreamEngine(synth);
    if (!engine)
        return;
    if (registered)
        engine->RegisterStreamEndPoint(endPoint);
    else
        engine->UnregisterStreamEndPoint(endPoint);
}
