#pragma once

// IAudioOutputProcessing: the work of the active audio output. It owns the
// mono sound process and its routines: it allocates the data block from
// the output's inputs and the stream end points, links the per-sample
// routine (prologue; stage buffers 2, 1 and 3 of everything upstream; the
// probe in the editor; epilogue) and the initialisation routine (buffer 0),
// initialises the data and runs the per-sample routine once per sample.
// The stage code of values that cannot change between samples (operators
// fed only by constants and data values) is linked into a third routine
// instead, run before the first block after a link and before each block
// after a data value feeding stream code changed (they change between
// blocks only, under the audio lock).
//
// A second base of the output components, which supply GetComponent and
// CopyOutputs.

#include "asm/RoutineLinker.h"
#include "platform/CString.h"
#include "platform/Sync.h"
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

class CInst;
class CMonoSoundProcess;

class IAudioOutputProcessing {
public:
    IAudioOutputProcessing() = default;
    IAudioOutputProcessing(const IAudioOutputProcessing&) = delete;
    IAudioOutputProcessing& operator=(const IAudioOutputProcessing&) = delete;

    virtual ~IAudioOutputProcessing();
    virtual CInst* GetComponent() = 0;
    virtual CMonoSoundProcess* CreateSoundProcess(int size);
    virtual CMonoSoundProcess* GetSoundProcess() { return m_mainProcess.get(); }
    virtual void EnableAllChannels();
    virtual bool IsCompiled() { return m_compiled; }
    virtual void BuildCode(int generation);
    virtual void Compile();
    virtual void BindProcess(int generation);
    virtual int GetSampleIndex() { return m_sampleIndex; }
    virtual void RunInitCode();
    // A relink wave: builds and initialises the routines again, once per
    // generation and never inside a change; false when it did nothing.
    bool RelinkOnce(int generation, bool changeInProgress);
    virtual void Process(int start, int count, int channels);
    virtual void CopyOutputs(int position, int channels) = 0;

    // One channel's copy after each sample: lane 0 of the channel's value in
    // the data block into its output buffer at the sample's position.
    struct OutputCopy {
        int channel;
        const float* lane;
        float* buffer;
    };
    // An output whose copies are such a list, in channel order, answers it
    // (and whether they replace or add) for the block, and Process copies
    // them itself, without a call per sample; the list holds while the
    // block runs. Other outputs answer null and get CopyOutputs.
    virtual const std::vector<OutputCopy>* GetOutputCopies(bool& /*replace*/) { return nullptr; }
    // The copies of the channels below channels, at position.
    static void CopyLanes(const std::vector<OutputCopy>& copies, bool replace, int position, int channels)
    {
        for (const OutputCopy& copy : copies) {
            if (copy.channel >= channels)
                break;
            if (replace)
                copy.buffer[position] = *copy.lane;
            else
                copy.buffer[position] += *copy.lane;
        }
    }

    // Deletes the main process and frees both routines.
    void Release();
    // The routines are no longer run (until the next compile or relink):
    // they may read memory of a component that is going away.
    void Invalidate() { m_compiled = false; }
    // The text of the last link that failed (a conversion the snippets do
    // not have), once; empty when none failed since the last call. The
    // engine shows it after it has released its locks.
    CString TakeLinkError();

    const BYTE* GetRoutine() const { return m_routine.GetCode(); }
    // How often the routines were linked; each compile or relink adds one.
    int GetLinkCount() const { return m_linkCount; }
    DWORD GetRoutineSize() const { return m_routine.GetCapacity(); }
    // The routine of the constant values; not runnable when there are none.
    const CLinkedRoutine& GetConstantRoutine() const { return m_constantRoutine; }
    const BYTE* GetInitRoutine() const { return m_initRoutine.GetCode(); }
    DWORD GetInitRoutineSize() const { return m_initRoutine.GetCapacity(); }

    // Texts of the messages for a routine that does not fit the code size limit.
    static const char* const kRoutineTooLarge;
    static const char* const kInitRoutineTooLarge;
    // Where the sample index wraps between blocks.
    static constexpr int kSampleIndexWrap = 1000000000;

private:
    // Links one routine from the given stage buffers into buffer; false
    // (with the message shown) when it does not fit the limit.
    // With constant, the code of constant values goes there (between the
    // same prologue and epilogue); it is left empty when there is none.
    bool LinkRoutine(int generation, CLinkedRoutine& routine, const int* stages, int stageCount, const char* tooLarge,
                     CLinkedRoutine* constant);
    // Reports once per link that the block's output samples [start, start +
    // count) hold a NaN, naming the component it comes from.
    void CheckForNan(const std::vector<OutputCopy>* copies, int start, int count, int channels);
    // Walking up from the output along mono streams whose value in the data
    // block is NaN: the first component none of whose inputs brings one.
    CInst* FindNanSource();

protected:
    int m_sampleIndex = 0;

private:
    std::unique_ptr<CMonoSoundProcess> m_mainProcess;
    CLinkedRoutine m_routine;
    CLinkedRoutine m_constantRoutine;
    CLinkedRoutine m_initRoutine;
    // The constant values were computed after the last link, at this count
    // of value slot writes (StreamValueWriteCount).
    bool m_constantsCurrent = false;
    unsigned m_constantsWriteCount = 0;
    bool m_compiled = false;
    int m_linkCount = 0;
    int m_lastRelinkGeneration = -1;
    int m_linkGeneration = -1; // of the routines now linked
    bool m_nanReported = false;
    CCriticalSection m_linkErrorLock;
    CString m_linkError;
};
