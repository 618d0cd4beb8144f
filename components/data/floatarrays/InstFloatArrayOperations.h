#pragma once

// Operations on a float array: a section, a rotation, the position and
// value of the extremes, normalisation to a peak of 1, decibels,
// resampling to another length and the copy into a memory block.

#include "model/Inst.h"
#include "model/MemBlock.h"

// Input 0 the array, 1 the length (below 1: 1), 2 the start (negative
// starts are ignored). Output 0 the elements from the start on.
class CInstFloatArraySection : public CInst {
public:
    CInstFloatArraySection(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Float Array Section"; }
    CString GetDescription() override { return "The elements of a float array from a start for a length"; }
    void Initialise() override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Compute(int id);

    int m_length = 1;
    int m_start = 0;
    FloatArray m_result;
};

// Input 0 the array, 1 the shift k, 2 computes. Output 0 the array rotated
// right by k places (negative k rotates left).
class CInstFloatArrayShift : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Float Array Shift"; }
    CString GetDescription() override { return "A float array rotated by a number of places"; }
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Compute(int id);

    int m_lastComputedId = -2; // -2: never computed
    FloatArray m_result;
};

// Output 0 the index, output 1 the value of the first largest (or smallest)
// element; 0 and 0 for an empty or missing array.
class CInstFloatArrayExtreme : public CInst {
public:
    CInstFloatArrayExtreme(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool largest);
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    bool m_largest;
    int m_index = 0;
    float m_value = 0.0f;
};

class CInstFloatArrayMax : public CInstFloatArrayExtreme {
public:
    CInstFloatArrayMax(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstFloatArrayExtreme(typeId, engine, parent, x, y, true)
    {}
    CString GetName() override { return "Float Array Max"; }
    CString GetDescription() override { return "The position and value of the largest element"; }
};

class CInstFloatArrayMin : public CInstFloatArrayExtreme {
public:
    CInstFloatArrayMin(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstFloatArrayExtreme(typeId, engine, parent, x, y, false)
    {}
    CString GetName() override { return "Float Array Min"; }
    CString GetDescription() override { return "The position and value of the smallest element"; }
};

// The array scaled so that its largest magnitude is 1 (all zeros stay
// zeros). The result is saved.
class CInstFloatArrayNorm : public CInst {
public:
    CInstFloatArrayNorm(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Float Array Normalise"; }
    CString GetDescription() override { return "A float array scaled to a peak of 1"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // Files up to this version do not hold the result.
    static constexpr WORD kResultSavedAfter = 101;

private:
    void Compute(int id);

    bool m_computeAtInit = false;
    FloatArray m_result;
};

// 20 log10 of every element in single precision: 0 gives minus infinity,
// negative values not-a-number.
class CInstFloatArrayDecibel : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Float Array dB"; }
    CString GetDescription() override { return "Every element of a float array in decibels"; }
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    FloatArray m_result;
};

// Input 0 the array, 1 the size, 2 the mode (0 nearest, 1 linear, 2 cubic),
// 3 wrap (the array is one period). Output 0 the resampled array. Sizes
// above kMaxComputedArrayLength are cut to it.
class CInstFloatArrayResample : public CInst {
public:
    CInstFloatArrayResample(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Float Array Resample"; }
    CString GetDescription() override { return "A float array interpolated to another length"; }
    void Initialise() override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void Compute(int id);
    int PullSize(int id);
    int PullMode(int id);

    int m_size = 1;
    int m_mode = 0;
    bool m_wrap = false;
    FloatArray m_result;
};

// The array as a mono memory block of its floats.
class CInstFloatArrayToFloatMem : public CInst {
public:
    CInstFloatArrayToFloatMem(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Float Array To Float Mem"; }
    CString GetDescription() override { return "A float array as a memory block"; }
    void Initialise() override;
    CMemBlock* R2L_GetMem(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    OwnedMemBlock m_block;
};
