#pragma once

// The multichannel driver host: one driver connection per process (driver
// choice, channel and buffer set-up, sample conversion between the driver's
// buffers and float buffers, start, stop, suspension, the driver's
// callbacks). The driver list is InstalledAsioDrivers
// (platform/AsioDriver.h). The engine that last started the driver renders
// its blocks (IAudioDriverEngine::RenderAsioBlock).
//
// Threads: the buffer switch runs on the driver's thread; everything else
// on the GUI thread or the thread changing the engine, serialised by the
// engine's locks (its driver mutex, then EngineMutex).

#include "platform/AsioDriver.h"
#include "platform/CString.h"
#include "platform/Handles.h"

#include <string>
#include <vector>

class CInstStreamAsioIn;
class CInstStreamAsioOut;
class IAudioDriverEngine;

inline constexpr int kAsioMaxChannels = 32;
// The command posted to the window given at opening on a driver's reset request.
inline constexpr UINT kAsioResetCommand = 2011;

// The ASIO components the driver's blocks feed and render (borrowed; the
// active engine sets them under EngineMutex).
extern CInstStreamAsioIn* ActiveAsioInput;
extern CInstStreamAsioOut* ActiveAsioOutput;

// The driver's error boxes wait for the user. While one of these lives on
// a thread, the boxes that thread's driver calls would show are kept, and
// shown in order when the outermost one goes: an engine that opens or
// starts the driver under its locks makes one before it takes them (its
// driver mutex comes first in the lock order, so no caller holds the
// engine lock then), and no box waits while the engine lock is held, which
// the engine timer and every audio block would wait for with it.
class CAsioErrorsAfterLocks {
public:
    CAsioErrorsAfterLocks();
    ~CAsioErrorsAfterLocks();
    CAsioErrorsAfterLocks(const CAsioErrorsAfterLocks&) = delete;
    CAsioErrorsAfterLocks& operator=(const CAsioErrorsAfterLocks&) = delete;

private:
    std::vector<std::string> m_kept;
    bool m_outermost;
};

void AsioGetDriverNames(std::vector<CString>& names);
bool AsioOpenDriver(int driverIndex, HWND window);
bool AsioStart();
void AsioCloseDriver();
void AsioSuspend();
void AsioResume();
int AsioGetInputCount();
int AsioGetOutputCount();
CString AsioGetInputName(int channel);
CString AsioGetOutputName(int channel);
float AsioGetSampleRate();
bool AsioSetSampleRate(int rate);
void AsioShowControlPanel();
void AsioReleaseEngine(IAudioDriverEngine* engine);
void AsioSetActiveEngine(IAudioDriverEngine* engine);
// The engine whose blocks the driver renders, or null.
IAudioDriverEngine* AsioGetActiveEngine();
void AsioMakeActiveEngine(IAudioDriverEngine* engine);
bool AsioIsRunning();
int AsioGetDriverIndex();
int AsioGetSuspendCount();
int AsioGetBufferSize();

// Sample conversion for one channel of count samples, by sample type.
// Unknown types read as silence; on writing, the listed silent types get
// zero bytes of their width and others nothing.
void AsioConvertToFloat(int type, const void* source, float* target, int count);
void AsioConvertFromFloat(int type, const float* source, void* target, int count);
// The driver's message callback.
long AsioHandleMessage(long selector, long value);
