#pragma once

// Images of the drawing layer. A bitmap keeps its pixels as 32-bit
// premultiplied ARGB (alpha kept) or 32-bit RGB with the top byte unused
// (24- and 32-bit RGB formats); GetPixel, SetPixel and LockBits convert to
// the format asked for. Files are read and written through the image
// library: BMP, JPEG, GIF, TIFF and PNG are read; the encoders of
// GetImageEncoders are written.

#include "platform/GdiplusTypes.h"

#include <cstddef>

struct _cairo_surface;
class IStream;

namespace Gdiplus {

class Graphics;

struct EncoderParameters;

struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

// The number of encoders and the bytes that GetImageEncoders fills.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);

class Image : public StatusRecord {
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);

    UINT GetWidth() const;
    UINT GetHeight() const;
    PixelFormat GetPixelFormat() const { return m_format; }
    Status Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* params = nullptr);
    // Writes the encoded image at the stream's position.
    Status Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* params = nullptr);

    // The orientation of the file the image was read from, when it had one:
    // the bytes GetPropertyItem needs (0 and PropertyNotFound without it),
    // and the item with its value copied behind it into the buffer.
    UINT GetPropertyItemSize(PROPID propId);
    Status GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer);
    Status RotateFlip(RotateFlipType rotateFlipType);

    // The pixels, or null when making the image failed. Drawing layer only.
    _cairo_surface* Surface() const { return m_surface; }

protected:
    Image() = default;
    // Takes over the surface; a failed one (or null) leaves the image without pixels.
    void Adopt(_cairo_surface* surface, PixelFormat format);

    // Decodes a whole file's bytes into the image (pixels, format, orientation).
    void Decode(const BYTE* bytes, std::size_t size, Status readError);

    _cairo_surface* m_surface = nullptr;
    PixelFormat m_format = 0;
    WORD m_orientation = 0; // 0: the file had none
};

class Bitmap : public Image {
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // Reads an image file's bytes from the stream's position to its end.
    explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);

    // A copy of the part of the bitmap inside rect, in the format.
    Bitmap* Clone(const Rect& rect, PixelFormat format) const;
    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
    // Copies the area into a buffer in the format (32-bit formats) and, for a
    // lock with ImageLockModeWrite, back into the bitmap on UnlockBits.
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedData);
    Status UnlockBits(BitmapData* lockedData);

private:
    Bitmap() = default;

    struct Lock {
        Rect area;
        UINT flags = 0;
        BYTE* buffer = nullptr;
    };
    Lock m_lock;
};

// A copy of a bitmap made for one target graphics, drawn with
// Graphics::DrawCachedBitmap. A target whose pixel layout differs from the
// one it was made for refuses it with WrongState.
class CachedBitmap : public StatusRecord {
public:
    CachedBitmap(Bitmap* bitmap, Graphics* graphics);
    ~CachedBitmap();
    CachedBitmap(const CachedBitmap&) = delete;
    CachedBitmap& operator=(const CachedBitmap&) = delete;

    _cairo_surface* Surface() const { return m_surface; }
    int TargetLayout() const { return m_targetLayout; }
    // Copies bitmap's pixels anew into the copy, which keeps its layout:
    // the copy of a buffer drawn again. InvalidParameter when the sizes
    // differ (the copy is then left as it was).
    Status Refresh(Bitmap* bitmap);

private:
    _cairo_surface* m_surface = nullptr;
    int m_targetLayout = -1;
};

} // namespace Gdiplus
