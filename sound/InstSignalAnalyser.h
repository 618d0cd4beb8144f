#pragma once

// CInstSignalAnalyser (type 145): measures stream code offline. On a
// trigger it links everything upstream of its stream input into routines
// of its own, runs them for a number of samples on a private poly data
// block of one voice, and answers the input's value at every sample and
// the processor's time-stamp cycles that every sample took, as two float
// arrays, and a listing of the routines.
//
// It is a poly end point that compiles itself, so voice sources leave it
// out; its input makes the chain feeding it poly. The measurement runs on
// the triggering thread under EngineMutex, so audio pauses meanwhile.
//
// Pins: input 0 stream (Poly), 1 Int (samples), 2 Trigger (run); output 0
// float array (values), 1 String (listing), 2 float array (cycles).

#include "model/Inst.h"
#include "sound/PolyStreamEndPoint.h"

class CInstSignalAnalyser : public CInst, public IPolyStreamEndPoint {
public:
    static constexpr short kTypeId = 145;
    static constexpr DWORD kBufferSize = 120000;
    static constexpr int kRoutineLimit = 90000;
    static constexpr int kListingLines = 400;
    static constexpr const char* kTooLargeText =
        "CInstSignalAnalyser::PolyStreamEndPointCompileAndInit> error: using more than 90000 bytes";

    CInstSignalAnalyser(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstSignalAnalyser() override;

    // String ids 25123 and 25122.
    CString GetName() override { return "Signal Analyser"; }
    CString GetDescription() override
    {
        return "Runs the stream code feeding it for a number of samples and reports each sample's value and "
               "processor cycles";
    }

    void Initialise() override;
    void DetachLinks() override;
    void L2R_UpdateStreamType(int id, short index) override;
    void L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short index) override;
    void L2R_TriggerId(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    CString R2L_GetString(int id, short index) override;

    // IPolyStreamEndPoint: self-compiling, always active, nothing else.
    bool IsSelfCompiling() override { return true; }
    PolyEndPointKind GetEndPointKind() override { return pekAnalyser; }
    void AttachVoices(CInstVoicesToPoly*) override {}
    void DetachVoices(CInstVoicesToPoly*) override {}
    bool IsActive() override { return true; }
    void AllocateOffsets(int, int&) override {}
    void GatherInitInfo(int, CPolyInitInfo*) override {}
    void Compile(int, int, BYTE*, int&) override {}
    void ReLink(int) override {}
    void OnCodeLinked(int) override {}

    bool IsCompiled() const { return m_compiled; }
    int GetSampleCount() const { return m_sampleCount; }

private:
    // Links, initialises and runs; EngineMutex held.
    void CompileAndRun(int id);
    // Prologue, the stages of input 0, epilogue into routine; false (with
    // the message) when it does not fit.
    bool LinkRoutine(BYTE* routine, DWORD& length, int id, const int* stages, int stageCount);
    void Run(BYTE* block, int id);

    BYTE* m_routine = nullptr; // executable, kBufferSize bytes
    DWORD m_routineCapacity = 0;
    BYTE* m_initRoutine = nullptr;
    DWORD m_initCapacity = 0;
    DWORD m_routineLength = 0;
    DWORD m_initLength = 0;
    int m_sampleCount = 256;
    bool m_compiled = false;
    int m_streamTypeMarker = -1;
    FloatArray m_values;
    FloatArray m_cycles;
};
