#pragma once

// IStreamEndPoint: a stream component that is a root of the code walk
// besides the audio output's inputs (it turns a stream into a value, an
// array or a Ruby value, or feeds a poly process). The engine passes these
// calls to every registered end point, in registration order.

#include "platform/WinTypes.h"

class CMonoSoundProcess;

class IStreamEndPoint {
public:
    virtual ~IStreamEndPoint() = default;
    virtual void Compile(int generation, int stage, BYTE* code, int& position) = 0;
    virtual void AllocateOffsets(int generation, int& offset) = 0;
    virtual void InitData(int generation, CMonoSoundProcess* process) = 0;
    virtual void OnBlockRendered(int /*samples*/) {}
    virtual void OnBlockStart(int /*samples*/) {}
    virtual void OnBlockEnd(int /*samples*/) {}
};
