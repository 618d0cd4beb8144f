#include "platform/ClipboardImage.h"

namespace qm {

namespace {

std::unique_ptr<Gdiplus::Bitmap>& Held()
{
    static std::unique_ptr<Gdiplus::Bitmap> image;
    return image;
}

std::unique_ptr<Gdiplus::Bitmap> CopyOf(const Gdiplus::Bitmap* image)
{
    if (!image || !image->Surface())
        return nullptr;
    const Gdiplus::Rect all(0, 0, static_cast<Gdiplus::INT>(image->GetWidth()),
                            static_cast<Gdiplus::INT>(image->GetHeight()));
    return std::unique_ptr<Gdiplus::Bitmap>(image->Clone(all, Gdiplus::PixelFormat32bppARGB));
}

} // namespace

void SetClipboardImage(const Gdiplus::Bitmap* image)
{
    Held() = CopyOf(image);
}

std::unique_ptr<Gdiplus::Bitmap> GetClipboardImage()
{
    return CopyOf(Held().get());
}

} // namespace qm
