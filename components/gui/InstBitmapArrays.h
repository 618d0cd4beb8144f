#pragma once

// Bitmap arrays: slots filled from image files (269) or from bitmaps on a
// link (280), kept in the schematic as stored image records, and one slot
// picked out as a bitmap of its own (270). The makers own every bitmap in
// their slots; slots may be empty; consumers read them at once. GUI
// thread only.

#include "model/Inst.h"
#include "platform/Gdiplus.h"

#include <memory>
#include <vector>

class CInstBitmapArrayBase : public CInst {
public:
    // Slot indexes from 0 up to this many slots; others address nothing.
    static constexpr int kMaxSlots = 65536;

    using CInst::CInst;
    BitmapArray* R2L_GetBitmapArray(int id, short index) override;
    // The number of slots, then one record per slot in the format pulled
    // from input 3 ("none" stores nothing of it).
    void SaveData(CArchive& ar) override;
    // The stored images in order; empty slots are not kept.
    void LoadData(CArchive& ar, WORD version) override;

    int SlotCount() const { return static_cast<int>(m_slots.size()); }

protected:
    // Puts the bitmap in the slot, growing the array with empty slots;
    // false for an index outside 0 to kMaxSlots - 1.
    bool Place(int slot, std::unique_ptr<Gdiplus::Bitmap> bitmap);
    void Clear();
    void TriggerOutputs();

private:
    void RefreshView();

    std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_slots;
    BitmapArray m_view; // the slots' pointers, as consumers see them
};

class CInstBitmapArray : public CInstBitmapArrayBase {
public:
    using CInstBitmapArrayBase::CInstBitmapArrayBase;
    void L2R_TriggerId(int id, short index) override;
};

class CInstBitmapArray2 : public CInstBitmapArrayBase {
public:
    using CInstBitmapArrayBase::CInstBitmapArrayBase;
    void L2R_TriggerId(int id, short index) override;
};

class CInstBitmapGetAt : public CInst {
public:
    CInstBitmapGetAt(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

private:
    bool Select();

    std::unique_ptr<Gdiplus::Bitmap> m_copy;
};
