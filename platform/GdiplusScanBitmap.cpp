/*
 * Wraps a caller's pixel rows in a cairo image surface, either directly over the caller's memory
 * or through a converted copy. The constructor checks the arguments, picks the cairo layout, and
 * hands the resulting surface, or null on failure, to Adopt, recording a status when it fails.
 * Only the copying path goes through SurfacePixel.
 */
#include "platform/GdiplusScanBitmap.h"

#include "platform/GdiplusPixels.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace Gdiplus {
namespace {

// Zero marks an unsupported format, which the constructor refuses.
int BytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat8bppIndexed: return 1;
    case PixelFormat16bppRGB555: return 2;
    case PixelFormat24bppRGB: return 3;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB: return 4;
    default: return 0;
    }
}

// One pixel of a row as 32-bit RGB (top byte unused) or, for the 32-bit
// formats, as the surface keeps it.
DWORD SurfacePixel(const BYTE* pixel, PixelFormat format, bool alpha)
{
    switch (format) {
    // Multiplying by 0x010101 repeats the byte in all three channels: 0x80 gives 0x808080.
    case PixelFormat8bppIndexed: return 0xFF000000u | pixel[0] * 0x010101u;
    case PixelFormat16bppRGB555: {
        const unsigned value = pixel[0] | pixel[1] << 8;
        // Five bits widened so that 31 becomes 255.
        const auto widen = [](unsigned five) { return (five << 3) | (five >> 2); };
        return 0xFF000000u | widen(value >> 10 & 31) << 16 | widen(value >> 5 & 31) << 8 | widen(value & 31);
    }
    case PixelFormat24bppRGB: return 0xFF000000u | pixel[2] << 16 | pixel[1] << 8 | pixel[0];
    default: {
        // Bytes lie in memory as blue, green, red, alpha. Straight 0x80FF0000 becomes 0x80800000
        // once premultiplied.
        const DWORD value = pixel[0] | pixel[1] << 8 | pixel[2] << 16 | static_cast<DWORD>(pixel[3]) << 24;
        return ConvertPixel(value, format, alpha ? PixelFormat32bppPARGB : PixelFormat32bppRGB);
    }
    }
}

} // namespace

// The 1 by 1 base bitmap is only a start; every path replaces its surface through Adopt.
ScanBitmap::ScanBitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) : Bitmap(1, 1)
{
    const int bytes = BytesPerPixel(format);
    // The stride test also turns away negative strides.
    if (width <= 0 || height <= 0 || !bytes || !scan0 || stride < width * bytes) {
        Adopt(nullptr, format);
        Record(InvalidParameter);
        return;
    }
    const bool alpha = format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB;
    const cairo_format_t layout = alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    // Cairo's ARGB32 is premultiplied, so straight alpha can't be shared, and cairo needs strides
    // in multiples of 4. Shared memory must outlive the surface.
    if (bytes == 4 && format != PixelFormat32bppARGB && stride % 4 == 0
        && reinterpret_cast<std::uintptr_t>(scan0) % 4 == 0) {
        Adopt(cairo_image_surface_create_for_data(scan0, layout, width, height, stride), format);
        m_shared = Surface() != nullptr;
        if (!m_shared)
            Record(OutOfMemory);
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(layout, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        Adopt(nullptr, format);
        Record(OutOfMemory);
        return;
    }
    BYTE* data = cairo_image_surface_get_data(surface);
    const int surfaceStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // The offset is widened before multiplying so that large images don't overflow int.
        const BYTE* src = scan0 + static_cast<std::ptrdiff_t>(y) * stride;
        auto* dst = reinterpret_cast<DWORD*>(data + y * surfaceStride);
        for (int x = 0; x < width; ++x)
            dst[x] = SurfacePixel(src + x * bytes, format, alpha);
    }
    // Cairo has to be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(surface);
    Adopt(surface, format);
}

} // namespace Gdiplus
