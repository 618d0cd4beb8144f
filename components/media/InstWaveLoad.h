#pragma once

// Type 340: loads a WAV or MP3 file into one memory block, optionally one
// channel of it or the mean of its channels, and reports the file's rate,
// channels, frames and a load status. A new block is published and fired
// before the old one and its buffer go. Runs on the thread that delivers
// the trigger; nothing is locked.
//
// Inputs: 0 path, 1 load, 2 clear, 3 channel choice (0 all, k > 0 channel k
// counted from 1, k < 0 the mean). Outputs: 0 the block, 1 sample rate,
// 2 channels, 3 frames, 4 status.

#include "model/Inst.h"
#include "model/MemBlock.h"

class CInstWaveLoad : public CInst {
public:
    static constexpr short kTypeId = 340;
    enum Status : int { kNothing = 0, kLoading = 1, kLoaded = 2, kUnreadable = 3, kNotOpened = 4 };

    CInstWaveLoad(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Wave Load"; }
    CString GetDescription() override { return "Loads a WAV or MP3 file into a memory block"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    int R2L_GetInt(int id, short index) override;
    CMemBlock* R2L_GetMem(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Load(int id);
    void Clear(int id);
    void FireValues(int id);

    int m_sampleRate = 0;
    int m_channels = 0;
    int m_samples = 0; // floats held: frames times channels
    OwnedMemBlock m_block;
    int m_status = kNothing;
};
