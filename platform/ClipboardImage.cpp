/*
 * Holds one ARGB bitmap for the process and exchanges it with the display as PNG bytes. Setting
 * replaces the held copy, then encodes it and offers the bytes to the display if there is one.
 * Getting copies the held bitmap when there is no display or this process owns the display's
 * clipboard image; otherwise it decodes the PNG read from the display. Both directions go through
 * the same copy step, so callers do not share a bitmap with the clipboard.
 */
#include "platform/ClipboardImage.h"

#include "platform/NativeWindows.h"
#include "platform/Stream.h"

#include <string>
#include <vector>

namespace qm {

namespace {

std::unique_ptr<Gdiplus::Bitmap>& Held()
{
    static std::unique_ptr<Gdiplus::Bitmap> image;
    return image;
}

// A missing image and one without a surface both give null. The clone is made in 32-bit ARGB
// whatever format the source has.
std::unique_ptr<Gdiplus::Bitmap> CopyOf(const Gdiplus::Bitmap* image)
{
    if (!image || !image->Surface())
        return nullptr;
    const Gdiplus::Rect all(0, 0, static_cast<Gdiplus::INT>(image->GetWidth()),
                            static_cast<Gdiplus::INT>(image->GetHeight()));
    return std::unique_ptr<Gdiplus::Bitmap>(image->Clone(all, Gdiplus::PixelFormat32bppARGB));
}

// The image as the bytes of a PNG file; empty when it could not be encoded.
std::string PngBytes(Gdiplus::Bitmap& image)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<Gdiplus::ImageCodecInfo> encoders(count);
    if (count == 0 || Gdiplus::GetImageEncoders(count, size, encoders.data()) != Gdiplus::Ok)
        return std::string();
    for (const Gdiplus::ImageCodecInfo& encoder : encoders) {
        if (std::u16string(encoder.MimeType) != u"image/png")
            continue;
        IStream* stream = SHCreateMemStream(nullptr, 0);
        if (!stream)
            return std::string();
        std::vector<BYTE> bytes;
        // A failed save leaves the bytes empty, which the caller takes as no PNG to offer.
        if (image.Save(stream, &encoder.Clsid) == Gdiplus::Ok)
            bytes = ReadWholeStream(stream);
        stream->Release();
        return std::string(bytes.begin(), bytes.end());
    }
    return std::string();
}

} // namespace

void SetClipboardImage(const Gdiplus::Bitmap* image)
{
    Held() = CopyOf(image);
    INativeWindows* display = GetNativeWindows();
    if (!display || !Held())
        return;
    const std::string png = PngBytes(*Held());
    if (!png.empty())
        display->OwnClipboardImage(png);
}

std::unique_ptr<Gdiplus::Bitmap> GetClipboardImage()
{
    // On a display the CLIPBOARD selection decides: the picture this
    // process put there, another client's PNG, or nothing (a text).
    INativeWindows* display = GetNativeWindows();
    if (!display || display->OwnsClipboardImage())
        return CopyOf(Held().get());
    std::string png;
    if (!display->ReadClipboardImage(png))
        return nullptr;
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(png.data()), static_cast<UINT>(png.size()));
    if (!stream)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    // GDI+ reports bad image data through the bitmap's status, so a non-null result alone does not
    // mean that it decoded.
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return CopyOf(decoded.get());
}

} // namespace qm
