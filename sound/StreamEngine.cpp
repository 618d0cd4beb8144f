#include "sound/StreamEngine.h"

#include "engine/Synth.h"
#include "platform/Sync.h"

#include <map>

namespace {

std::map<CSynth*, IStreamEngine*>& Engines()
{
    static std::map<CSynth*, IStreamEngine*> engines;
    return engines;
}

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
    {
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
}
