#pragma once

// The SVG component (1185): loads an SVG file on a trigger, keeps its text
// in the schematic, and renders it into a 32-bit ARGB bitmap of the size
// and scaling its inputs ask for, offered on a Bitmap output. Rendering
// happens on the first pull after the size or a mode changed. GUI thread.
//
// Pins: inputs file path, width, height (pixels; the image's own when
// unlinked), horizontal and vertical mode ("fit" stretches the axis,
// "aspect" follows the other axis's scale, anything else keeps scale 1 and
// centres), load trigger; outputs the bitmap, loaded, missing file.

#include "model/Inst.h"

#include <memory>
#include <vector>

namespace Gdiplus {
class Bitmap;
}
class CSvgImage;

class CInstSvg : public CInst {
public:
    CInstSvg(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstSvg() override;
    void L2R_TriggerId(int id, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    // A 32-bit size, then the text with its terminating zero byte.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

    // The scale and offset that place an image of iw x ih pixels in a
    // bitmap of w x h for the two modes (lower case).
    struct Layout {
        float sx = 1.0f, sy = 1.0f, tx = 0.0f, ty = 0.0f;
    };
    static Layout LayoutOf(float w, float h, float iw, float ih, const CString& horizontal, const CString& vertical);

    // Files beyond this many bytes are cut before parsing.
    static constexpr int kMaxFileBytes = 1048576;
    // Bitmaps beyond these sides or pixels are not made: the image surface
    // holds at most 32767 pixels a side, and a bitmap of 64 MiB is more
    // than any panel draws.
    static constexpr int kMaxSide = 32767;
    static constexpr long long kMaxPixels = 16LL * 1024 * 1024;

private:
    void Load();
    void Render(int id);

    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    std::vector<BYTE> m_text; // the SVG text and a zero byte; empty for none
    std::unique_ptr<CSvgImage> m_image;
};
