// A picture file as the bitmap components decode it (PNG, JPEG, GIF, BMP
// and the other formats of the image library), from memory.

#include "fuzz/FuzzTargets.h"
#include "platform/GdiplusImage.h"
#include "platform/Stream.h"

#include <memory>

void FuzzImageFile(const std::uint8_t* data, std::size_t size)
{
    IStream* stream = SHCreateMemStream(data, static_cast<UINT>(size));
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
    if (stream)
        stream->Release();
    Gdiplus::Color pixel;
    if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0)
        bitmap->GetPixel(static_cast<Gdiplus::INT>(bitmap->GetWidth() - 1),
                         static_cast<Gdiplus::INT>(bitmap->GetHeight() - 1), &pixel);
}
