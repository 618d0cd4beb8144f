#pragma once

// CPolySoundProcessList: the voice groups of one voices-to-poly component.
// Active processes play voices; idle ones wait in a pool of at most 16 for
// reuse. A template block holds what every new or reused process starts
// with: the initial values of the poly code and of the value outputs
// feeding it. The list keeps the table of active data blocks that the
// mixers' generated code reads, the envelope records that decide when a
// voice has finished, the code variables whose lanes a new voice resets,
// and the components that keep memory of their own per voice group.
//
// Everything runs under EngineMutex (voice events, compiles, the audio
// thread's collection after each block); the list takes it itself where a
// call may come from another thread.

#include "asm/AsmCode.h"
#include "asm/SoundProcessData.h"
#include "sound/PolyBlockTable.h"
#include "sound/PolySoundProcess.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

class CInstStreamEnvelope;
class CPolyInitInfo;
class IModelEngine;
class IVoiceGroupMemory;
class IVoices;
struct EnvelopeRecord;

class CPolySoundProcessList final : public IAsmCodeProcessList {
public:
    static constexpr std::size_t kPoolLimit = 16;
    // Processes a compile makes ahead, and the idle ones MakeRoom keeps.
    static constexpr int kMadeAhead = 8;
    static constexpr std::size_t kSpareProcesses = 2;

    explicit CPolySoundProcessList(IModelEngine* engine) : m_engine(engine) {}
    ~CPolySoundProcessList();
    CPolySoundProcessList(const CPolySoundProcessList&) = delete;
    CPolySoundProcessList& operator=(const CPolySoundProcessList&) = delete;

    // Deletes every active and pooled process (their sounding voices are
    // reported finished).
    void Clear();
    // Takes the code objects, envelopes, variables and group memories of
    // the gathered record; with a data size, a new template (variables initialised,
    // value outputs written) and count processes made from it for the pool.
    void Rebuild(int count, const CPolyInitInfo& info, int dataSize);

    // A process for new voices: pooled when one of the template's size is
    // there, else made from the template; null without a template.
    CPolySoundProcess* AcquireProcess();
    // The first free channel of the active processes, in order.
    std::pair<CPolySoundProcess*, int> FindFreeChannel();
    // The first channel that holds the voice id, in order.
    std::pair<CPolySoundProcess*, int> FindVoice(DWORD voiceId);

    // A voice on a free channel, or on channel 0 of a newly acquired
    // process: its parameters written, its lanes of the poly code's
    // variables reset and the initialisation routine run for it (on a
    // copy of the block, of which only the new voice's lanes are taken);
    // then the group memories are told. False when no process could be had.
    bool StartVoice(DWORD voiceId, int note, int velocity, int tag, IVoices* owner, const BYTE* initRoutine,
                    DWORD initSize, int runtimeId);

    // After every audio block: finished voices are freed; a process left
    // without voices returns to the pool. Nothing is deleted here (the
    // audio thread calls it): MakeRoom trims the pool. Whether any voice
    // was freed.
    bool RemoveIdleProcesses();
    // Off the audio thread, under EngineMutex: keeps kSpareProcesses idle
    // processes of the template's size in the pool, deletes those beyond
    // kPoolLimit, and gives both lists room for every process and the
    // spares, so that voice starts and collections in a block allocate
    // nothing while the voices sounding at once stay within what was made.
    void MakeRoom();
    void ForceReleaseStages();
    // Writes value into the four lanes at offset of every active block and
    // of the template.
    void SetDataValue(int offset, float value);

    // IAsmCodeProcessList: a code object initialises one variable anew, or
    // goes away (its variables, envelopes and group memories are forgotten).
    void InitVariable(int runtimeId, CVar& variable) override;
    void DetachCode(CAsmCode* code) override;

    CString GetDumpText() const;

    // The table that generated code reads; its address never changes.
    CPolyBlockTable& GetBlockTable() { return m_table; }
    IModelEngine* GetEngine() const { return m_engine; }
    const std::vector<const EnvelopeRecord*>& GetEnvelopeRecords() const { return m_envelopeRecords; }
    const CSoundProcessData& GetTemplate() const { return m_template; }
    int GetActiveCount() const { return static_cast<int>(m_active.size()); }
    int GetPoolCount() const { return static_cast<int>(m_pool.size()); }
    CPolySoundProcess* GetActive(int i) const { return m_active[static_cast<std::size_t>(i)].get(); }

private:
    // An envelope of the poly code; its record belongs to the component.
    struct Envelope {
        CAsmCode* code; // the envelope's code object, which tells when it goes
        const EnvelopeRecord* record;
    };
    struct GroupMemory {
        CAsmCode* code; // the component's code object, which tells when it goes
        IVoiceGroupMemory* memory;
    };

    void RefreshBlockTable();
    void RefreshEnvelopeRecords();
    void DetachFromCode();
    // Marks the 16-byte groups of double-precision variables, whose lanes
    // are 8 bytes wide.
    void MapLaneWidths();
    // Copies the channel's lanes of every value from the scratch block.
    void TakeLanesFromScratch(CSoundProcessData& data, int channel);
    void InitialiseOneVoice(CPolySoundProcess& process, int channel, const BYTE* initRoutine, DWORD initSize);

    IModelEngine* m_engine; // the owning engine; not owned; may be null
    std::vector<std::unique_ptr<CPolySoundProcess>> m_pool;
    std::vector<std::unique_ptr<CPolySoundProcess>> m_active; // in order of acquisition
    CSoundProcessData m_template{true};
    CSoundProcessData m_scratch{true}; // the template's size: voice starts allocate nothing
    std::vector<BYTE> m_doubleGroups;  // per 16-byte group of the template: 1 inside a double value
    std::vector<Envelope> m_envelopes;
    std::vector<GroupMemory> m_groupMemories;
    std::vector<const EnvelopeRecord*> m_envelopeRecords; // of m_envelopes, for the processes
    std::vector<CVar*> m_variables;                       // borrowed from the attached code
    std::set<CAsmCode*> m_attachedCode;                   // borrowed
    CPolyBlockTable m_table;
};
