#pragma once

// The memory kinds: descriptions of the memory blocks that the variable's
// connector delivers, shared by all four lanes (lane 0 writes the whole
// storage, the other lanes nothing).
//
// CVarMemRef, 48 bytes: data address, size in bytes, size / 4 and channel
// count as 64-bit values, then the last frame index in four float lanes.
// CVarMemArrayRef, 64 bytes: the block count n (at most 256) in four int
// lanes, n - 1 in four float lanes, then the 64-bit addresses of four side
// tables of 256 entries each (channel counts, data addresses, sizes, last
// frame indexes), which the variable owns and every data block shares.

#include "asm/Var.h"

#include <new>

class CVarMemRef : public CVar {
public:
    CVarMemRef(CAsmCode* owner, const CString& name, std::pmr::memory_resource* memory = nullptr)
        : CVarMemRef(owner, name, KindMemRef, memory)
    {}

    int GetInputIndex() const { return m_inputIndex; }
    void SetInputIndex(int index) { m_inputIndex = index; }

    void InitLane(int runtimeId, CSoundProcessData& data, int lane) override;
    void InitData(int runtimeId, CSoundProcessData& data) override { InitLane(runtimeId, data, 0); }
    void Save(CArchive& ar) const override;
    void Load(CArchive& ar, int version) override;
    CVarOwner CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const override;
    int GetElementSize() const override { return 8; }
    DWORD GetByteSize() const override { return 8 * 6; }
    CString GetDeclarationText() const override;

protected:
    CVarMemRef(CAsmCode* owner, const CString& name, int kind, std::pmr::memory_resource* memory)
        : CVar(owner, name, kind, memory)
    {}
    void CopyMemBaseTo(CVarMemRef& copy) const;

private:
    int m_inputIndex = -1;
};

class CVarMemArrayRef final : public CVarMemRef {
public:
    static constexpr int kMaxBlocks = 256;

    CVarMemArrayRef(CAsmCode* owner, const CString& name, std::pmr::memory_resource* memory = nullptr)
        : CVarMemRef(owner, name, KindMemArrayRef, memory)
    {}

    void InitLane(int runtimeId, CSoundProcessData& data, int lane) override;
    CVarOwner CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const override;
    DWORD GetByteSize() const override { return 8 * 8; }

private:
    struct AlignedDelete {
        void operator()(BYTE* p) const { ::operator delete[](p, std::align_val_t{16}); }
    };
    // One 16-byte aligned allocation holding the four tables.
    std::unique_ptr<BYTE[], AlignedDelete> m_tables;
};
