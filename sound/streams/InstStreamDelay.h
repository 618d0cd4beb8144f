#pragma once

// Delays: a long delay line of up to 262,143 samples set by an Int input,
// and a one-sample delay, in single and double precision. Both give their
// output in language stage 1 and take their input in stage 3, so either
// can close a feedback loop: the output of sample n is the input of sample
// n - (N + 1) for a delay of N samples.
//
// The long delay keeps one line of 262,144 frames (a frame holds the four
// lanes) with its own ring position for the mono process, and one for each
// voice group of a poly process, found by the group's index; a line is made
// when the first group of that index starts. Whenever the line starts over
// (data initialisation, a group starting, a new length) the frames that
// will be read before they are written again are cleared, and a voice
// starting in a playing group clears its own lane of them, so no sound of
// an earlier voice or length comes out.

#include "sound/InstStreamBase.h"
#include "sound/VoiceGroupMemory.h"

#include <array>
#include <memory>

class CInstStreamDelayBase : public CInstStreamBase, public IVoiceGroupMemory {
public:
    static constexpr int kFrames = 262144;
    static constexpr int kLongestDelay = kFrames - 1;
    static constexpr int kInitialDelay = 40;
    // Groups of these indexes have a line; higher ones give silence.
    static constexpr int kGroupLimit = 1024;
    // A line: 16 bytes that hold the ring position in bytes, then the frames.
    static constexpr int kLineHeader = 16;

    // Stops the linked routines, which read the lines by address.
    ~CInstStreamDelayBase() override;

    void Initialise() override;
    // Any trigger reads the length again.
    void L2R_TriggerId(int id, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;

    CAsmCode* GetVoiceGroupCode() override { return m_code.get(); }
    void OnVoiceGroupStarted(CPolySoundProcess& group) override;
    void OnVoiceStarted(CPolySoundProcess& group, int channel) override;

    // The delay in samples (N), 1 to 262,143.
    int GetDelayLength() const { return m_length; }
    // The line of a group index (the mono process's is 0), null when none.
    const BYTE* GetLine(int group) const;

protected:
    // frameBytes: 16 for floats, 32 for doubles.
    CInstStreamDelayBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int frameBytes);
    // Binds the symbols once the code is taken.
    void BindMemory();
    static CString BuildTemplateText(int frameBytes);

private:
    struct FreeLine {
        void operator()(BYTE* memory) const;
    };

    BYTE* MakeLine(int group);
    void ReadLength();
    // Every line from the start, as after data initialisation.
    void RestartLines();
    // Clears the frames read before they are written again; lane -1: all lanes.
    void ClearAhead(BYTE* line, int lane) const;

    const int m_frameBytes;
    int m_length = kInitialDelay;
    DWORD m_delayBytes; // read by the code
    int m_restartId = -1;
    std::array<BYTE*, kGroupLimit> m_lines{}; // read by the code: each line's header
    std::array<std::unique_ptr<BYTE, FreeLine>, kGroupLimit> m_memory;
};

// Type 77: Stream signal and Int length in, Stream out.
class CInstStreamDelay : public CInstStreamDelayBase {
public:
    static constexpr short kTypeId = 77;
    CInstStreamDelay(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Delay"; }
    CString GetDescription() override { return "Delays a stream by a number of samples"; }
    static CString BuildTemplateText() { return CInstStreamDelayBase::BuildTemplateText(16); }
};

// Type 1141: StreamDouble signal and Int length in, StreamDouble out.
class CInstStreamDelayDouble : public CInstStreamDelayBase {
public:
    static constexpr short kTypeId = 1141;
    CInstStreamDelayDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Delay (Double)"; }
    CString GetDescription() override { return "Delays a double stream by a number of samples"; }
    static CString BuildTemplateText() { return CInstStreamDelayBase::BuildTemplateText(32); }
};

// Type 30: a delay of one sample.
class CInstStreamDelaySample : public CInstStreamBase {
public:
    static constexpr short kTypeId = 30;
    static const char* const kTemplateText;
    CInstStreamDelaySample(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sample Delay"; }
    CString GetDescription() override { return "Delays a stream by one sample"; }
};

// Type 1143: a delay of one sample on StreamDouble.
class CInstStreamDelaySampleDouble : public CInstStreamBase {
public:
    static constexpr short kTypeId = 1143;
    static const char* const kTemplateText;
    CInstStreamDelaySampleDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sample Delay (Double)"; }
    CString GetDescription() override { return "Delays a double stream by one sample"; }
};
