#pragma once

// IModelStreamEngine: what connectors need of their engine's stream side
// while they take part in stream code: the poly-compile mark that picks a
// value slot's offset, the active sound process whose probe record they
// read, and the voices that a changed value is copied into. The sound
// side's IStreamEngine extends it.
//
// The component model stands below the sound side, so the sound side
// installs the lookup of an engine's stream side when the library loads
// (as component classes register themselves); until then no engine has one.

class CInst;
class CMonoSoundProcess;
class IModelEngine;
class IPolyStreamEndPoint;

class IModelStreamEngine {
public:
    // The active output's main sound process, or null.
    virtual CMonoSoundProcess* GetActiveSoundProcess() = 0;
    // Set while the engine compiles a poly sound process.
    virtual bool IsCompilingPolyProcess() = 0;
    // When voicesToPoly is still one of the engine's voices-to-poly
    // components, has it write value into the four lanes at offset of every
    // voice's data block; nothing otherwise. The pointer may name a
    // component that is gone, so it is only compared until it is found.
    virtual void CopyValueIntoVoices(CInst* voicesToPoly, int offset, float value) = 0;

protected:
    ~IModelStreamEngine() = default;
};

using ModelStreamEngineLookup = IModelStreamEngine* (*)(IModelEngine* engine);

// The stream side of the engine, null without one (or without an engine).
IModelStreamEngine* GetModelStreamEngine(IModelEngine* engine);
// Installed once, before any engine runs; read without a lock.
void SetModelStreamEngineLookup(ModelStreamEngineLookup lookup);

// What a poly-stream end point is, as the editor's link rules tell them
// apart: a poly-to-mono mixer (and its kin) or the signal analyser, whose
// streams cannot end in one voice routine together.
enum PolyEndPointKind : int {
    pekOther = -1,
    pekMixer = 0,
    pekAnalyser = 1,
};
using PolyEndPointKindLookup = PolyEndPointKind (*)(IPolyStreamEndPoint* endPoint);

// pekOther until the sound side has installed its lookup.
PolyEndPointKind GetPolyEndPointKind(IPolyStreamEndPoint* endPoint);
void SetPolyEndPointKindLookup(PolyEndPointKindLookup lookup);
