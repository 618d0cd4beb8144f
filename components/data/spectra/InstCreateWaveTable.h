#pragma once

// CInstCreateWaveTable (type 1178): band-limited tables of one cycle of a
// wave, one per harmonic limit, laid out one after another in a mono memory
// block. Inputs: 0 the cycle, 1 keep the mean (DC), 2 the harmonic limits
// (one table each; without them N / 2 tables limited to 0, 1, 2, ...), 3
// builds. Outputs: 0 the block, 1 fires when built. N is the largest power
// of two not above the cycle's length or 16,384; table k holds floats
// k N .. k N + N - 1.

#include "model/Inst.h"
#include "model/MemBlock.h"

class CInstCreateWaveTable : public CInst {
public:
    CInstCreateWaveTable(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Create Wave Table"; }
    CString GetDescription() override { return "Band-limited tables of a wave cycle in a memory block"; }
    void Initialise() override;
    CMemBlock* R2L_GetMem(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    static constexpr int kMaxLength = 16384;
    // Tables beyond what fits in this many bytes are left out.
    static constexpr std::int64_t kMaxBytes = std::int64_t{1} << 28;

private:
    void Build(int id);

    OwnedMemBlock m_block;
};
