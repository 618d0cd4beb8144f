#pragma once

// CMemVarSource: the memory input (input 0) of a stream component as the
// source of its code variable "mem", a memory reference or a memory array
// reference. The variable holds the addresses of the blocks' bytes in every
// sound process that runs the code, so the source keeps track of the blocks
// it has handed out and registers with each of them: when one is destroyed,
// "mem" is written again in every process without it (under EngineMutex,
// before the block's bytes are freed), so generated code never reads freed
// memory, whether or not its producer triggers first.
//
// The source asks input 0 for its blocks only in Pull, which runs where the
// input's value changes: the owner's trigger or stream-type update and its
// compile. The variable's reads answer the blocks pulled last, so a voice
// that starts on the audio thread writes "mem" without pulling through the
// model. The blocks change under EngineMutex, which voice starts hold too.
//
// Blocks are described to the code as the code can read them: more than two
// channels as two, and a block too small for the reader (less than one
// frame, or less than the owner's minimum) as no block.

#include "asm/VarConnector.h"
#include "model/MemBlock.h"

#include <vector>

class CAsmCode;
class CInstStreamBase;

class CMemVarSource final : public IVarConnector, public IMemBlockReferrer {
public:
    // minimumBytes: the smallest block the owner's code reads.
    CMemVarSource(CInstStreamBase& owner, int minimumBytes);
    ~CMemVarSource();
    CMemVarSource(const CMemVarSource&) = delete;
    CMemVarSource& operator=(const CMemVarSource&) = delete;

    // Makes this the source of the code's variable "mem".
    void Attach(CAsmCode* code);
    // Takes the blocks that input 0 delivers now, under EngineMutex.
    void Pull(int id);
    // Pulls, then writes "mem" again in every process, under EngineMutex.
    void Refresh(int id);
    // The blocks handed out last, in order (null: none at that place).
    const std::vector<CMemBlock*>& GetBlocks() const { return m_blocks; }

    int GetType() const override;
    std::optional<std::span<const float>> GetFloatArray(int) override { return std::nullopt; }
    std::optional<std::span<const int>> GetIntArray(int) override { return std::nullopt; }
    std::optional<VarMemBlock> GetMem(int runtimeId) override;
    std::optional<std::vector<std::optional<VarMemBlock>>> GetMemArray(int runtimeId) override;

    void OnMemBlockReleased(CMemBlock* block) override;

private:
    std::optional<VarMemBlock> Describe(const CMemBlock* block) const;
    // The blocks handed out now; registers with the new ones and leaves the
    // others.
    void Track(std::vector<CMemBlock*> blocks);

    CInstStreamBase& m_owner;
    CAsmCode* m_code = nullptr; // borrowed: the owner's
    int m_minimumBytes;
    std::vector<CMemBlock*> m_blocks; // changed under EngineMutex
};
