#pragma once

// CInstVoicesToPoly (type 610): the voice source of a poly section. Voice
// events arrive at its Voices input; its outputs are poly streams of the
// voice parameters that every voice group's data block holds in its fixed
// fields. It compiles the poly code that ends in its poly end points (the
// poly-to-mono mixers) into one voice routine and one initialisation
// routine, keeps the voice groups in a poly sound process list, gives each
// new voice a free channel (a fifth voice opens a second group), and
// frees a channel once the voice's envelopes have finished.
//
// The engine compiles it (CompileSoundProcess) before the main routine and
// relinks it (RelinkSoundProcess); its mixers run the voice routine from
// inside the main routine. Voice events, compiles and the process list run
// under EngineMutex.

#include "asm/RoutineLinker.h"
#include "model/ConstantStream.h"
#include "model/Inst.h"
#include "model/PolyInitInfo.h"
#include "sound/PolySoundProcessList.h"

class IPolyStreamEndPoint;

class CInstVoicesToPoly : public CInst, public IConstantStreamSource {
public:
    static constexpr short kTypeId = 610;

    CInstVoicesToPoly(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstVoicesToPoly() override;

    CString GetName() override { return "Voices To Poly"; }
    CString GetDescription() override
    {
        return "Plays the voices it is sent as a poly stream: frequency, note, velocity, gate, trigger, tag, "
               "channel and id of each voice";
    }
    void OnInserted() override;
    void OnRemoved() override;

    // The fixed data offset of each output's voice parameter; 0 otherwise.
    int R2L_GetOffset(int id, short index) override;
    // The voice groups and their channels (GetDumpText lists the routines).
    CString R2L_GetString(int id, short index) override;

    void L2R_VoiceNew(int id, int voice, int note, float velocity, int tag, IVoices* owner, short index) override;
    void L2R_VoiceAttack(int id, int voice, int note, float velocity, int tag, short index) override;
    void L2R_VoiceUpdate(int id, int voice, int note, float velocity, int tag, short index) override;
    void L2R_VoiceRelease(int id, int voice, int note, float velocity, int tag, short index) override;

    // Full compile for a generation: offsets, routines, template and four
    // voice groups in the pool. Only while audio runs.
    void CompileSoundProcess(int generation);
    // Relinks both routines over the existing offsets and voice groups.
    void RelinkSoundProcess(int generation);
    // The voice routine for the first caller of an id, null for the next
    // ones with the same id and while there is no routine to run.
    const BYTE* GetCodeOnce(int callerId);
    // The voice routine when there is one to run, else null.
    const BYTE* GetRunnableVoiceRoutine() const
    {
        return m_voiceRoutine.IsRunnable() ? m_voiceRoutine.GetCode() : nullptr;
    }
    // While the voice routine links: the voice parameters are written by
    // voice events and the collection of finished voices only, which come
    // between blocks under EngineMutex, so within a block they do not
    // change; each of those marks the constant values out of date.
    bool IsConstantStream(int id) override;
    // A value output feeding the poly code changed.
    void SetDataValue(int offset, float value);
    // Before a block, under EngineMutex: the values of the voice code that
    // cannot change between samples (computed from constants, data values
    // and voice parameters only, see LinkCode) are computed again in every
    // voice group when they may be out of date: after a link, a voice start
    // (which initialises the group's data), any other voice event or
    // collection of finished voices (which write the voice parameters) and
    // a change of a data value.
    void UpdateConstants();
    CString GetDumpText();
    // The engine's walks: all sound off and rebuilds, and after each block.
    void ClearProcesses();
    void RemoveIdleProcesses();
    // Off the audio thread: the voice groups' room (CPolySoundProcessList::MakeRoom).
    void MakeVoiceRoom() { m_processes.MakeRoom(); }
    // An end point that leaves the schematic is forgotten.
    void ForgetEndPoint(IPolyStreamEndPoint* endPoint);
    // The text of a link that failed since the last call, once; the engine
    // shows it after it has released its locks.
    CString TakeLinkError();

    CPolySoundProcessList& GetProcessList() { return m_processes; }
    const CLinkedRoutine& GetVoiceRoutine() const { return m_voiceRoutine; }
    const CLinkedRoutine& GetInitRoutine() const { return m_initRoutine; }
    const CLinkedRoutine& GetConstantRoutine() const { return m_constantRoutine; }
    int GetDataSize() const { return m_dataSize; }
    const PolyStreamEndPointSet& GetEndPoints() const { return m_endPoints; }

    // Texts of the messages for a routine that does not fit the code size limit.
    static const char* const kVoiceRoutineTooLarge;
    static const char* const kInitRoutineTooLarge;

private:
    void SetRegistered(bool registered);
    void CollectEndPoints(int generation);
    void GatherInitInfo(int id, bool reset);
    void LinkCode(int generation);
    // Detaches every end point; with the engine closing they are not told.
    void DetachEndPoints();
    // Notes and velocities are kept as their low 8 bits.
    static int ToByte(int value) { return value & 0xFF; }
    static int VelocityByte(float velocity);

    CPolyInitInfo m_initInfo;
    PolyStreamEndPointSet m_endPoints; // borrowed: an end point that leaves tells this component
    CPolySoundProcessList m_processes;
    int m_dataSize = 0;
    CLinkedRoutine m_initRoutine;
    CLinkedRoutine m_voiceRoutine;
    CLinkedRoutine m_constantRoutine;
    bool m_constantsCurrent = false;
    int m_lastCompileGeneration = -1;
    int m_lastCodeCaller = -1;
    CString m_linkError;
};
