/*
 * The base class does the conversion for both components; the two subclasses only fix its flag and
 * supply the name and description. Their constructors thereby keep the five-argument form shared
 * by the registered components.
 */
#pragma once

// An integer array as a mono memory block: its values as floats, or as
// the 32-bit integers themselves.

#include "model/Inst.h"
#include "model/MemBlock.h"

// Input 0 the array. Output 0 the block.
class CInstIntArrayToMem : public CInst {
public:
    CInstIntArrayToMem(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool asFloats);
    void Initialise() override;
    CMemBlock* R2L_GetMem(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    // Set once at construction; it decides between a numeric conversion and a bit-for-bit copy of
    // the elements.
    bool m_asFloats;
    // Owns the block that R2L_GetMem hands out as a plain pointer, so receivers only borrow it.
    OwnedMemBlock m_block;
};

class CInstIntArrayToFloatMem : public CInstIntArrayToMem {
public:
    CInstIntArrayToFloatMem(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstIntArrayToMem(typeId, engine, parent, x, y, true)
    {}
    CString GetName() override { return "Int Array To Float Mem"; }
    CString GetDescription() override { return "An integer array as a memory block of floats"; }
};

class CInstIntArrayToIntMem : public CInstIntArrayToMem {
public:
    CInstIntArrayToIntMem(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstIntArrayToMem(typeId, engine, parent, x, y, false)
    {}
    CString GetName() override { return "Int Array To Int Mem"; }
    CString GetDescription() override { return "An integer array as a memory block of integers"; }
};
