#pragma once

// Type 364: an array of memory blocks loaded from WAV or MP3 files, one file
// per entry, all of the array's channel count (1 or 2), with the rate and
// frame count of each entry beside it. Files of another channel count are
// converted as they load: mono to stereo doubles each sample, more than two
// channels keep the first two, and a mono array takes the mean. In every
// replacement the new blocks are published and fired before the old ones
// go. Runs on the thread that delivers the trigger; nothing is locked.
//
// Inputs: 0 entry count, 1 apply the count, 2 clear the entry at the index,
// 3 index, 4 path, 5 load the file into the entry at the index, 6 mono,
// 7 clear all, 8 do not store the samples in the schematic. Outputs: 0 the
// blocks, 1 rates, 2 frame counts, 3 channels.

#include "model/Inst.h"
#include "model/MemBlock.h"

#include <vector>

class CInstWaveFileArray : public CInst {
public:
    static constexpr short kTypeId = 364;

    CInstWaveFileArray(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Wave File Array"; }
    CString GetDescription() override { return "An array of memory blocks loaded from audio files"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    // No change of an input's links is fired back as a trigger.
    bool IsInputActive(int) override { return false; }
    int R2L_GetInt(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    MemArray* R2L_GetMemArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Grow(int count, int id);
    void Shrink(int count, int id);
    void ClearEntry(int index, int id);
    void LoadEntry(const CString& path, int index, int id);
    // Every entry converted to channels (1 or 2).
    void Convert(int channels, int id);
    void ClearAll(int id);
    // The published block pointers follow the entries.
    void UpdateBlocks();
    void FireArrays(int blocksId, int id);

    std::vector<OwnedMemBlock> m_entries;
    MemArray m_blocks;
    IntArray m_rates;
    IntArray m_frames;
    int m_channels = 2;
};
