/*
 * Encodes bitmaps to image file bytes and back through memory streams, and wraps those bytes in an
 * archive record. Saving goes from keyword to encoder to bytes to record, and loading reverses it
 * without the keyword, since the bytes themselves tell their format. Failures come back as an
 * empty vector, a null pointer or a bitmap without pixels.
 */
#include "components/gui/StoredImage.h"

#include "drawing/DrawImages.h"
#include "model/BitmapTable.h"
#include "platform/Stream.h"

namespace gui {

bool EncoderForKeyword(const CString& keyword, CLSID& clsid)
{
    const char* const kKeywords[] = {"bmp", "jpeg", "gif", "tiff", "png"};
    CString chosen = "png";
    // Only an exact match replaces the default, so "PNG", "jpg" and an empty keyword all end as
    // "image/png".
    for (const char* known : kKeywords)
        if (keyword == known)
            chosen = known;
    return GetEncoderClsid("image/" + chosen, clsid) >= 0;
}

std::vector<BYTE> EncodeImage(Gdiplus::Bitmap& bitmap, const CString& keyword)
{
    CLSID clsid{};
    if (!EncoderForKeyword(keyword, clsid))
        return {};
    IStream* stream = SHCreateMemStream(nullptr, 0);
    if (!stream)
        return {};
    std::vector<BYTE> bytes;
    // A failed Save leaves bytes empty, and the stream is released on both paths.
    if (bitmap.Save(stream, &clsid) == Gdiplus::Ok)
        bytes = ReadWholeStream(stream);
    stream->Release();
    return bytes;
}

std::unique_ptr<Gdiplus::Bitmap> DecodeImage(const std::vector<BYTE>& bytes)
{
    IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
    if (stream)
        stream->Release();
    return bitmap;
}

void SaveImageRecord(CArchive& ar, Gdiplus::Bitmap* bitmap, const CString& keyword)
{
    if (!bitmap || keyword == "none") {
        ar << static_cast<BYTE>(0);
        return;
    }
    const std::vector<BYTE> bytes = EncodeImage(*bitmap, keyword);
    // A failed encoding is written as 1 and a count of 0 with no bytes after it; LoadImageRecord
    // stops at that count, so the archive stays in step.
    ar << static_cast<BYTE>(1) << static_cast<Gdiplus::INT>(bytes.size());
    if (!bytes.empty())
        ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

std::unique_ptr<Gdiplus::Bitmap> LoadImageRecord(CArchive& ar)
{
    BYTE present = 0;
    ar >> present;
    if (!present)
        return nullptr;
    Gdiplus::INT count = 0;
    ar >> count;
    if (count <= 0)
        return nullptr;
    return DecodeImage(ReadImageBytes(ar, count));
}

std::unique_ptr<Gdiplus::Bitmap> DrawingCopy(const Gdiplus::Bitmap* bitmap)
{
    if (!bitmap)
        return nullptr;
    const Gdiplus::Rect whole(0, 0, static_cast<Gdiplus::INT>(bitmap->GetWidth()),
                              static_cast<Gdiplus::INT>(bitmap->GetHeight()));
    return std::unique_ptr<Gdiplus::Bitmap>(bitmap->Clone(whole, Gdiplus::PixelFormat32bppPARGB));
}

} // namespace gui
