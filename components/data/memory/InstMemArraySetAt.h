#pragma once

// The wave array: slots of waves stored one at a time, each converted to
// the array's mono or stereo mode, and kept in the schematic file.

#include "model/Inst.h"
#include "model/MemBlock.h"

#include <vector>

// Inputs: 0 slot count, 1 resize, 2 clear slot, 3 slot index, 4 wave,
// 5 store, 6 mono. Outputs: 0 the waves, 1 frames per slot, 2 channels.
class CInstMemArraySetAt : public CInst {
public:
    CInstMemArraySetAt(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Wave Array"; }
    CString GetDescription() override { return "Waves stored in slots, all mono or all stereo"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    int R2L_GetInt(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    MemArray* R2L_GetMemArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Store(int id);
    void Resize(int id);
    void ClearSlot(int id);
    void SwitchMode(int id);
    void SyncBlocks();

    int m_mode = 2; // 1 mono, 2 stereo
    std::vector<OwnedMemBlock> m_slots;
    IntArray m_frames;
    MemArray m_blocks; // the slots' blocks as output 0 hands them out
};
