/*
 * Draws images through a colour matrix that fades and greys them, and looks up image encoders by
 * MIME type. The two functions share nothing.
 */
#include "drawing/DrawImages.h"

#include "platform/Utf16.h"

#include <algorithm>
#include <memory>
#include <new>

using namespace Gdiplus;

void DrawImageFaded(Graphics* graphics, Image* image, float x, float y, float opacity, float grey)
{
    if (!graphics || !image || opacity <= 0)
        return;
    // With nothing to fade or grey, the image is drawn without a matrix.
    if (opacity >= 1 && grey <= 0) {
        graphics->DrawImage(image, x, y);
        return;
    }
    opacity = std::min(opacity, 1.0f);
    const float g = std::clamp(grey, 0.0f, 1.0f);
    // d + 2e is 1, so greys keep their brightness. At g = 1 both are 1/3 and every channel becomes
    // the mean; at g = 0.5 they are 0.5 and 0.25.
    const float d = 1 / (1 + 2 * g), e = g / (1 + 2 * g);
    const ColorMatrix matrix = {{
        {d, e, e, 0, 0},
        {e, d, e, 0, 0},
        {e, e, d, 0, 0},
        {0, 0, 0, opacity, 0},
        {0, 0, 0, 0, 1},
    }};
    ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
    const REAL w = static_cast<REAL>(image->GetWidth()), h = static_cast<REAL>(image->GetHeight());
    graphics->DrawImage(image, RectF(x, y, w, h), 0, 0, w, h, UnitPixel, &attributes);
}

int GetEncoderClsid(const CString& mimeType, CLSID& clsid)
{
    UINT count = 0, size = 0;
    if (GetImageEncodersSize(&count, &size) != Ok || size == 0)
        return -1;
    const std::unique_ptr<ImageCodecInfo[]> encoders(new (std::nothrow) ImageCodecInfo[count]);
    if (!encoders || GetImageEncoders(count, size, encoders.get()) != Ok)
        return -1;
    // The encoders' MIME types are wide strings, so the wanted one is converted once, ahead of the
    // loop.
    const std::u16string wanted = Cp1252ToUtf16(mimeType);
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType && wanted == encoders[i].MimeType) {
            clsid = encoders[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}
