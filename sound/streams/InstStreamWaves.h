#pragma once

// Stream code over memory blocks: wave readers and writers and the table
// reader. Input 0 is the block (a Mem, or a MemArray for the wave array
// reader), which the code reaches through its variable "mem" (address,
// size, channels and last frame index in every sound process). A trigger
// or a stream-type update on input 0 writes "mem" again from what the input
// delivers, and a block that is destroyed is taken out of "mem" before its
// bytes go (CMemVarSource). Positions and indexes are clamped into the
// block before every access; without a block the readers keep their
// outputs and the writers only pass their values on. No interpolation.
//
// Stereo blocks hold interleaved frames (left, right). Index rounding is
// to the nearest integer, ties to even.

#include "sound/InstStreamBase.h"
#include "sound/MemVarSource.h"

// What the memory components share: the variable "mem" fed from input 0.
class CInstStreamMemReader : public CInstStreamBase {
public:
    // The linked code reads the blocks this component no longer follows
    // once it is gone, and the cells of the components that have them: the
    // routine stops first.
    ~CInstStreamMemReader() override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    // The compile takes the block input 0 delivers, which voices that start
    // later write into their lanes.
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;
    const CMemVarSource& GetMemSource() const { return m_mem; }

protected:
    CInstStreamMemReader(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, const char* key,
                         const CString& text, int minimumBytes = 0);
    // Input 0 delivered another block (or none): "mem" is written again.
    virtual void OnMemChanged(int id);

    CMemVarSource m_mem;
};

// Type 451: the frame at round(position), clamped to the block, as left and
// right (one channel: both).
class CInstStreamWaveRead : public CInstStreamMemReader {
public:
    static constexpr short kTypeId = 451;
    CInstStreamWaveRead(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Wave Read"; }
    CString GetDescription() override { return "Reads the frame of a wave at a position"; }
    static CString BuildTemplateText(bool hop);
};

// Type 532: the same only on samples whose index AND (2^hop - 1) is 0, hop
// from input 2 clamped to 0 to 12.
class CInstStreamWaveReadHop : public CInstStreamMemReader {
public:
    static constexpr short kTypeId = 532;
    static constexpr int kLongestHop = 12;
    CInstStreamWaveReadHop(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Wave Read Hop"; }
    CString GetDescription() override { return "Reads the frame of a wave at a position every 2^hop samples"; }
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;
    DWORD GetHopMask() const { return m_hopMask; }

private:
    void ReadHop(int id);

    alignas(4) DWORD m_hopMask = 0; // read by the code
};

// Type 1183: wave round(in1) of the array, clamped to the array, at the
// frame round(in2), clamped to that wave. The lanes are handled from 3 down
// to 0; a place of the array without a block ends the handling, so that
// lane and the lanes below keep their values.
class CInstStreamWaveArrayRead : public CInstStreamMemReader {
public:
    static constexpr short kTypeId = 1183;
    CInstStreamWaveArrayRead(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Wave Array Read"; }
    CString GetDescription() override { return "Reads the frame of one wave of an array at a position"; }
    void L2R_TriggerId(int id, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    static CString BuildTemplateText();
};

// Types 355 and 345: write the value (left and right) at frame round(pos)
// for pos = max(position, 0) up to the last frame, in the lanes of sounding
// voices: lane 0 in a mono process, in a poly process lanes 0 to 3 in that
// order. The values pass on to the outputs. The mono writer takes the last
// frame index of the block (into a stereo block it writes the first half
// as single floats); the stereo writer frames of two floats.
class CInstStreamWaveWriteMono : public CInstStreamMemReader {
public:
    static constexpr short kTypeId = 355;
    CInstStreamWaveWriteMono(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Write Wave Mono"; }
    CString GetDescription() override { return "Writes a stream into a wave at a position"; }
};

class CInstStreamWaveWriteStereo : public CInstStreamMemReader {
public:
    static constexpr short kTypeId = 345;
    CInstStreamWaveWriteStereo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Write Wave Stereo"; }
    CString GetDescription() override { return "Writes two streams into a stereo wave at a position"; }
};

// Type 1184: a block of W tables of 2W samples (W = trunc(sqrt(bytes / 8)),
// table t from sample t x 2W) played as a wavetable oscillator: the
// frequency (in1, a fraction of half the sample rate) picks table
// round(min(1 / frequency, W - 1) - 0.5) clamped to 0 and up, the phase
// advances by half the frequency per sample and restarts on a rising sync
// (in3), the phase offset (in2, in cycles) is added, and neighbouring
// samples are interpolated with sample k at position k - 0.5. The index
// wraps modulo 2W, so every W reads its own tables.
class CInstStreamTableRead : public CInstStreamMemReader {
public:
    static constexpr short kTypeId = 1184;
    CInstStreamTableRead(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Table Read"; }
    CString GetDescription() override { return "Plays the tables of a memory block as an oscillator"; }
    static CString BuildTemplateText();

    // W of the block last read, 0 before any.
    int GetTableCount() const { return m_tables; }

protected:
    void OnMemChanged(int id) override;

private:
    struct alignas(16) Lanes {
        BYTE bytes[16];
    };
    Lanes m_sampleMul{}, m_waveLimit{}, m_sampleMask{}, m_waveMask{}, m_bits{}; // read by the code
    int m_tables = 0;
};
