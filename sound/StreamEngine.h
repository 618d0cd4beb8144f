#pragma once

// What stream code generation needs of its engine: what the connectors
// need (IModelStreamEngine), the compile generation, the code size limit,
// the host's transport, the change bracket, the stream end points, the
// main-process listeners, the active output's routines and the
// voices-to-poly components.
// Every engine has its own (CSynthStreamSide); tests register stand-ins.

#include "model/ModelStreamEngine.h"
#include "platform/WinTypes.h"

#include <vector>

class CInstVoicesToPoly;
class CInstStreamVstInput;
class CInstStreamVstOutput;
class CMonoSoundProcess;
class IModelEngine;
class IStreamEndPoint;

class IStreamEngine : public IModelStreamEngine {
public:
    virtual int GetCompileGeneration() = 0;
    virtual float GetSampleRate() = 0;
    // Sets the poly-compile mark (IsCompilingPolyProcess).
    virtual void SetCompilingPolyProcess(bool compiling) = 0;
    // Audio runs: a driver runs, or the library runs as a plug-in or an
    // exported program. Poly code is compiled only then.
    virtual bool IsAudioRunning() = 0;
    // The active output's running sample index, 0 without one.
    virtual int GetActiveOutputSampleIndex() = 0;
    // Relinks the active output's routines over the existing data block.
    virtual void RelinkMainRoutine(int generation) = 0;
    // The active output runs no routine until its next compile or relink:
    // memory that the linked code reaches by address is going away.
    virtual void InvalidateMainRoutine() = 0;
    // The engine's voices-to-poly components, under EngineMutex.
    virtual void RegisterVoicesToPoly(CInstVoicesToPoly* voices) = 0;
    virtual void UnregisterVoicesToPoly(CInstVoicesToPoly* voices) = 0;
    // Before a block of the active output, under EngineMutex: every
    // voices-to-poly component's constant values brought up to date
    // (CInstVoicesToPoly::UpdateConstants).
    virtual void UpdateVoiceConstants() = 0;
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

// The stream side registered for the engine, else the engine's own
// (ISoundEngine::GetStreamSide); null without either.
IStreamEngine* GetStreamEngine(IModelEngine* engine);
// Registers a stand-in for the stream side of an engine (tests); null
// forgets it, so the engine's own answers again.
void RegisterStreamEngine(IModelEngine* engine, IStreamEngine* streamEngine);
// Adds the end point to the stream end points of its engine (through the
// stand-in when one is registered), or removes it; nothing without an engine.
void SetStreamEndPointRegistered(IModelEngine* engine, IStreamEndPoint* endPoint, bool registered);
