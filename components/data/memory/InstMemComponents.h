#pragma once

// The memory components: the block creator, the block's address and size,
// single bytes read and written, copies and sections of blocks, blocks read
// as floats and as an overview for drawing waves, and blocks fetched from
// block arrays. Blocks travel by pointer; a block pulled from an input is
// borrowed from its producer.

#include "model/Inst.h"
#include "model/MemBlock.h"

// Inputs: 0 size in bytes, 1 create, 2 clear, 3 stereo. Output 0 the block.
class CInstMemCreate : public CInst {
public:
    CInstMemCreate(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Mem Create"; }
    CString GetDescription() override { return "A zero-filled memory block of a given size"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    CMemBlock* R2L_GetMem(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    OwnedMemBlock m_block;
};

// Input 0 a block. Outputs: 0 the address's upper word, 1 the address,
// 2 the size, 3 the channels.
class CInstMemInfo : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Mem Info"; }
    CString GetDescription() override { return "The address, size and channels of a memory block"; }
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;

private:
    int m_values[4] = {};
};

// Inputs: 0 block, 1 position, 2 trigger. Output 0 the byte, 9999 outside
// the block, -9999 without one.
class CInstMemReadByte : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Mem Read Byte"; }
    CString GetDescription() override { return "The byte of a memory block at a position"; }
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

// Inputs: 0 block, 1 position, 2 value, 3 write.
class CInstMemWriteByte : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Mem Write Byte"; }
    CString GetDescription() override { return "Writes a byte into a memory block"; }
    void L2R_TriggerId(int id, short index) override;
};

// Inputs: 0 destination, 1 byte offset, 2 source, 3 copy.
class CInstMemCopy : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Mem Copy"; }
    CString GetDescription() override { return "Copies a memory block into another at an offset"; }
    void L2R_TriggerId(int id, short index) override;
};

// Inputs: 0 block, 1 byte offset, 2 length in bytes, 3 cut. Output 0 a copy
// of the bytes.
class CInstMemSection : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Mem Section"; }
    CString GetDescription() override { return "A copy of part of a memory block"; }
    CMemBlock* R2L_GetMem(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    OwnedMemBlock m_section;
};

// Inputs: 0 block, 1 first float, 2 float count, 3 read. Output 0 the floats.
class CInstMemToFloatArray : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Mem To Float Array"; }
    CString GetDescription() override { return "The floats of a memory block"; }
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    FloatArray m_floats;
};

// Inputs: 0 wave, 1 frames per point. Outputs: 0 and 1 the minimum and
// maximum of the left side per point, 2 and 3 those of the right side,
// 4 the point count.
class CInstMemStereoToFloatArray : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Mem Overview"; }
    CString GetDescription() override { return "The minimum and maximum of each side of a wave per point"; }
    void OnInputLinksChanged(short index) override;
    int R2L_GetInt(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    FloatArray m_sides[4];
    int m_points = 0;
};

// Inputs: 0 blocks, 1 index, 2 fetch. Outputs: 0 the block, 1 fetched. The
// fetched block is borrowed; the component listens for its end, so that it
// never hands on a block that is gone.
class CInstMemGetAt : public CInst, public IMemBlockReferrer {
public:
    using CInst::CInst;
    ~CInstMemGetAt() override;
    CString GetName() override { return "Mem Get At"; }
    CString GetDescription() override { return "The memory block of an array at an index"; }
    CMemBlock* R2L_GetMem(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnMemBlockReleased(CMemBlock* block) override;

private:
    CMemBlock* m_fetched = nullptr;
};

// Inputs: 0 blocks, 1 index. Output 0 the block at the index, read at
// every pull.
class CInstMemArrayGetAt : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Mem Array Get At"; }
    CString GetDescription() override { return "The memory block of an array at an index, at every pull"; }
    CMemBlock* R2L_GetMem(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};
