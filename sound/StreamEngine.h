#pragma once

// What stream code generation needs of its engine: the compile generation,
// the poly-compile mark, the code size limit, the host's transport, the
// change bracket, the stream end points and the main-process listeners.
// Every engine has its own (CSynthStreamSide); tests register stand-ins.

#include "platform/WinTypes.h"

#include <vector>

class CInst;
class CInstStreamVstInput;
class CInstStreamVstOutput;
class CMonoSoundProcess;
class CSynth;
class IStreamEndPoint;

class IStreamEngine {
public:
    virtual int GetCompileGeneration() = 0;
    // The active output's main sound process, or null.
    virtual CMonoSoundProcess* GetActiveSoundProcess() = 0;
    virtual float GetSampleRate() = 0;
    // Set while the engine compiles a poly sound process.
    virtual bool IsCompilingPolyProcess() = 0;
    // When voicesToPoly is still one of the engine's voices-to-poly
    // components, has it write value into the four lanes at offset of every
    // voice's data block; nothing otherwise. The pointer may name a
    // component that is gone, so it is only compared until it is found.
    virtual void CopyValueIntoVoices(CInst* voicesToPoly, int offset, float value) = 0;
    // Byte limit of a linked routine.
    virtual DWORD GetCodeSizeLimit() = 0;
    virtual bool IsHostPlaying() = 0;
    virtual int GetFramePosition() = 0;
    virtual void SetFramePosition(int position) = 0;
    // One sample's worth of quarter notes: while the host plays, the song
    // position advances by it every sample. It holds for a whole block.
    virtual double GetQuarterNotesPerSample() = 0;
    // Between BeginChange and EndChange.
    virtual bool IsChangeInProgress() = 0;
    // Registered stream end points, in registration order; each is held once.
    virtual std::vector<IStreamEndPoint*> GetStreamEndPoints() = 0;
    virtual void RegisterStreamEndPoint(IStreamEndPoint* endPoint) = 0;
    virtual void UnregisterStreamEndPoint(IStreamEndPoint* endPoint) = 0;
    // Tells the main-sound-process listeners that the main process changed.
    virtual void OnMainSoundProcessChanged(CMonoSoundProcess* process) = 0;
    // The engine's VST input and output slots; forgetting clears a slot only
    // when it holds the given component.
    virtual void SetVstInput(CInstStreamVstInput* input) = 0;
    virtual void ForgetVstInput(CInstStreamVstInput* input) = 0;
    virtual void SetVstOutput(CInstStreamVstOutput* output) = 0;
    virtual void ForgetVstOutput(CInstStreamVstOutput* output) = 0;

protected:
    ~IStreamEngine() = default;
};

// The stream side registered for the engine, else the engine's own; null
// without an engine.
IStreamEngine* GetStreamEngine(CSynth* synth);
// Registers a stand-in for the stream side of an engine (tests); null
// forgets it, so the engine's own answers again.
void RegisterStreamEngine(CSynth* synth, IStreamEngine* engine);
