#pragma once

// Bitmap components: a kept copy stored in the schematic (281), bitmaps
// that the views on a View output draw into (282 new, 278 over a copy), a
// resized copy (275), an image file written (274) and a bitmap's size
// (226). Each owns its bitmap until its next change; consumers draw or
// copy it at once. Bitmaps made here are 32-bit ARGB; copies kept for
// drawing 32-bit premultiplied ARGB. GUI thread only.

#include "model/Inst.h"
#include "platform/Gdiplus.h"

#include <memory>

class CInstBitmapSH : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    // One stored image record in the format pulled from input 2.
    void SaveData(CArchive& ar) override;
    void LoadData(CArchive& ar, WORD version) override;

private:
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

// Draws the views on output 1 into the bitmap at offset 0, 0 with the
// scale as their zoom, smoothed.
class CInstBitmapDrawing : public CInst {
public:
    using CInst::CInst;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;

protected:
    void DrawViews(int id, float scale);

    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

class CInstBitmapCreate : public CInstBitmapDrawing {
public:
    using CInstBitmapDrawing::CInstBitmapDrawing;
    void L2R_TriggerId(int id, short index) override;
    // Width and height over the scale, in grid units; null while any of
    // them is not above 0.
    RectF* R2L_GetViewArea(int id, short index) override;

private:
    RectF m_viewArea;
};

class CInstBitmapDrawToBitmap : public CInstBitmapDrawing {
public:
    using CInstBitmapDrawing::CInstBitmapDrawing;
    void L2R_TriggerId(int id, short index) override;
};

class CInstBitmapResize : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;

private:
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

class CInstBitmapSave : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
};

class CInstBitmapSize : public CInst {
public:
    using CInst::CInst;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};
