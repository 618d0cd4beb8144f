/*
 * Turns encoded image bytes into cairo surfaces and back, and gives callers access to the pixels
 * in between. Input is read whole into memory, decoded by gdk-pixbuf, copied into a surface and
 * handed to Adopt; saving runs the other way, from surface to pixbuf to encoded bytes, and writes
 * those out last. Surfaces with alpha hold premultiplied pixels while pixbufs hold straight ones,
 * so each crossing converts. A null m_surface is the failed or empty state that the methods test
 * first. Code that touches pixels directly flushes the surface before and marks it dirty after,
 * and writes through SetPixel and UnlockBits are also counted.
 */
#include "platform/GdiplusImage.h"

#include "platform/CairoSurfaceWrites.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusPixels.h"
#include "platform/GifEncoder.h"
#include "platform/ModuleFile.h"
#include "platform/Stream.h"
#include "platform/Utf16.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
// Without Valgrind's header the call expands to nothing, which leaves an empty statement under the
// if in EncodeSurface.
#define VALGRIND_MAKE_MEM_DEFINED(address, size)
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Gdiplus {

namespace {

// The encoders, in the order GetImageEncoders lists them, with the image
// library's name of each format. The class ids are the system's own.
struct EncoderRow {
    const WCHAR* mime;
    const WCHAR* description;
    const WCHAR* extensions;
    const char* writer; // null: our own GIF writer
    // Whether the pixbuf given to the writer has a fourth channel. It must stay true for a row
    // with a null writer, because that path steps four bytes a pixel and reads the alpha.
    bool alpha;
    // Must differ from row to row: it is the one part of the class id that varies, and FindEncoder
    // tells the rows apart by it.
    BYTE id;
};

constexpr EncoderRow kEncoders[] = {
    {u"image/bmp", u"BMP", u"*.BMP;*.DIB;*.RLE", "bmp", false, 1},
    {u"image/jpeg", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", "jpeg", false, 2},
    {u"image/gif", u"GIF", u"*.GIF", nullptr, true, 3},
    {u"image/tiff", u"TIFF", u"*.TIF;*.TIFF", "tiff", true, 4},
    {u"image/png", u"PNG", u"*.PNG", "png", true, 5},
};

// The id goes into both ends of the class id: 2 gives a first field of 0x7A1C0B02 and a last byte
// of 2.
constexpr CLSID EncoderClsid(BYTE id)
{
    return CLSID{0x7A1C0B00u + id, 0x5D2E, 0x4F3A, {0x9B, 0x6E, 0x51, 0x0D, 0x3C, 0x4A, 0x20, id}};
}

// Rebuilds each row's class id and compares it whole. Null for an unknown id, which EncodeSurface
// reports as FileNotFound.
const EncoderRow* FindEncoder(const CLSID& clsid)
{
    for (const EncoderRow& row : kEncoders)
        if (EncoderClsid(row.id) == clsid)
            return &row;
    return nullptr;
}

std::string FileName(const WCHAR* name)
{
    // A null name becomes an empty one here and never reaches the converter.
    return name ? Utf16ToUtf8(name) : std::string();
}

// Gives back one reference, so a PixbufPtr may hold a pixbuf that its holder owns, but not one
// borrowed from a loader as in Decode.
struct PixbufDeleter {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

// A surface of the pixbuf's pixels, premultiplied; null when that fails.
cairo_surface_t* SurfaceFromPixbuf(GdkPixbuf* pixbuf, bool& alpha)
{
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // The loop below reads one byte per channel and at least three channels. The alpha answer is
    // already set when this test fails.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Direct access to a surface's memory has to be framed by a flush before and a mark_dirty
    // after, or cairo may work from a stale state.
    cairo_surface_flush(surface);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    BYTE* dst = cairo_image_surface_get_data(surface);
    const int dstStride = cairo_image_surface_get_stride(surface);
    // The two strides are independent, each with its own row padding, so pixels are copied one at
    // a time and not as a block. The size limits applied in Decode keep the offsets within an int.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<DWORD*>(dst + y * dstStride);
        for (int x = 0; x < w; ++x) {
            const guchar* p = src + y * stride + x * channels;
            const BYTE a = alpha ? p[3] : 255;
            // The pixbuf stores separate bytes in the order R, G, B, A; cairo wants one native
            // 32-bit word with alpha in the top byte and the colours already multiplied by it.
            row[x] = Premultiply(Color::MakeARGB(a, p[0], p[1], p[2]));
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The reverse of SurfaceFromPixbuf; the caller owns the result. Without alpha the fourth value is
// dropped and nothing is blended onto a background: a half-transparent red pixel is saved to JPEG
// as full red.
PixbufPtr PixbufFromSurface(cairo_surface_t* surface, bool alpha)
{
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    PixbufPtr pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h));
    if (!pixbuf)
        return nullptr;
    // Row padding too: some writers copy whole rows.
    gdk_pixbuf_fill(pixbuf.get(), 0);
    cairo_surface_flush(surface);
    const bool surfaceAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const BYTE* src = cairo_image_surface_get_data(surface);
    const int srcStride = cairo_image_surface_get_stride(surface);
    guchar* dst = gdk_pixbuf_get_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get()), channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const DWORD*>(src + y * srcStride);
        for (int x = 0; x < w; ++x) {
            // The top byte of a pixel without alpha has no defined value in cairo, so it is forced
            // to 255 before the colour is taken apart.
            const Color c(surfaceAlpha ? Unpremultiply(row[x]) : (row[x] | 0xFF000000));
            guchar* p = dst + y * stride + x * channels;
            p[0] = c.GetR();
            p[1] = c.GetG();
            p[2] = c.GetB();
            if (alpha)
                p[3] = c.GetA();
        }
    }
    return pixbuf;
}

// The BMP writer of the image library leaves the bytes that pad each row
// of 24-bit pixels to a multiple of four unset: they are made zero, so
// that the file holds nothing of the process's memory.
void ZeroBmpRowPadding(std::vector<BYTE>& bytes)
{
    // Reads a little-endian number of size bytes, starting from the highest: the bytes 18 00 (hex)
    // give 24. The length test below covers the header offsets it is used with.
    auto word = [&bytes](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
        return value;
    };
    // The headers take 14 + 40 bytes. Rows of 32-bit pixels are a multiple of four already and
    // need no padding, so other depths are left alone.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || word(28, 2) != 24)
        return;
    const std::size_t offset = word(10, 4);
    const std::size_t width = word(18, 4);
    // A negative height marks rows stored from the top down; the row count is its magnitude.
    const std::size_t height = static_cast<std::size_t>(std::abs(static_cast<std::int32_t>(word(22, 4))));
    // A width of 5 uses 15 bytes in a stride of 16, so one byte per row is cleared; a width of 4
    // uses 12 of 12 and the inner loop does not run.
    const std::size_t used = width * 3, stride = (used + 3) & ~std::size_t{3};
    for (std::size_t row = 0; row < height; ++row)
        for (std::size_t at = offset + row * stride + used; at < offset + (row + 1) * stride && at < bytes.size(); ++at)
            bytes[at] = 0;
}

// The surface's pixels encoded by the encoder that the class id names,
// or the failure as a status.
Status EncodeSurface(cairo_surface_t* surface, const void* destination, const CLSID* clsidEncoder,
                     std::vector<BYTE>& bytes)
{
    // The order of the tests decides the status: a missing surface is reported before a missing
    // argument, and that before an unknown encoder.
    if (!surface)
        return WrongState;
    // The destination is tested for null and not otherwise used, which lets both Save methods,
    // with a file name or a stream, share this function.
    if (!destination || !clsidEncoder)
        return InvalidParameter;
    const EncoderRow* encoder = FindEncoder(*clsidEncoder);
    if (!encoder)
        return FileNotFound;
    PixbufPtr pixbuf = PixbufFromSurface(surface, encoder->alpha);
    if (!pixbuf)
        return OutOfMemory;
    // GIF goes to our own writer, which takes straight ARGB words in rows without padding, so the
    // pixbuf's bytes are repacked first.
    if (!encoder->writer) {
        const int w = gdk_pixbuf_get_width(pixbuf.get()), h = gdk_pixbuf_get_height(pixbuf.get());
        const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
        const guchar* data = gdk_pixbuf_read_pixels(pixbuf.get());
        std::vector<ARGB> straight(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const guchar* p = data + y * stride + x * 4;
                straight[static_cast<std::size_t>(y) * w + x] = Color::MakeARGB(p[3], p[0], p[1], p[2]);
            }
        bytes = EncodeGif(straight.data(), w, h);
        // EncodeGif signals failure by an empty result.
        return bytes.empty() ? Win32Error : Ok;
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    // The null that ends the argument list means no options: each writer uses its defaults, such
    // as its own JPEG quality.
    const bool encoded = gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, encoder->writer, &error, nullptr);
    if (error)
        g_error_free(error);
    if (encoded) {
        // The TIFF writer's buffer grows as the library seeks past its end
        // to put a directory on an even offset, and the byte skipped over
        // is never written: a byte of the process's memory in the file,
        // which no reader looks at. Memcheck is told it is meant.
        if (std::strcmp(encoder->writer, "tiff") == 0)
            VALGRIND_MAKE_MEM_DEFINED(buffer, size);
        // The buffer belongs to GLib and must go back through g_free, so the bytes are copied out.
        // After a failure the buffer is still null, which g_free accepts.
        bytes.assign(buffer, buffer + size);
    }
    g_free(buffer);
    if (encoded && std::strcmp(encoder->writer, "bmp") == 0)
        ZeroBmpRowPadding(bytes);
    return encoded ? Ok : Win32Error;
}

// A file's header may claim any size: larger images are refused before
// their pixels are allocated. The drawing library's surfaces end at 32767
// pixels a side; 64 Mi pixels are 256 MiB.
constexpr int kMaxSide = 32767;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// Carries the verdict from the loader's signal back to Decode, which keeps it on its stack until
// after the loader is closed.
struct SizeCheck {
    bool tooLarge = false;
};

// The loader calls this as soon as the header has given the dimensions, before any pixel is
// decoded.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data)
{
    // Both the sides and the area count: 32767 x 2048 is 67,106,816 pixels and passes, 32767 x
    // 2049 goes over 67,108,864 and is refused.
    if (width > kMaxSide || height > kMaxSide || static_cast<long long>(width) * height > kMaxPixels) {
        static_cast<SizeCheck*>(data)->tooLarge = true;
        // A size of 0 tells the image library's readers to stop.
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// A GIF's length up to the end of its first image; 0 when the bytes are no
// GIF or end before it. Only the first image of an animation is shown, and
// the image library would decode every frame: a file of 200,000 tiny
// frames took minutes.
std::size_t GifFirstImageEnd(const BYTE* bytes, std::size_t size)
{
    constexpr std::size_t kScreenEnd = 13; // signature, version, screen descriptor
    if (size < kScreenEnd || std::memcmp(bytes, "GIF8", 4) != 0)
        return 0;
    // A colour table of 2^(n + 1) entries of three bytes follows a
    // descriptor whose packed byte has its top bit set.
    auto colourTable = [](BYTE packed) -> std::size_t { return packed & 0x80 ? 3u << ((packed & 7) + 1) : 0; };
    // Data sub-blocks: a length byte and as many bytes, up to a length of 0.
    auto skipSubBlocks = [&](std::size_t& at) {
        // A length that points past the end leaves the loop with false, so a truncated block
        // counts as no complete image and nothing is read beyond size.
        while (at < size) {
            const BYTE length = bytes[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    // The screen descriptor's packed byte is at offset 10. With 0xF7 there, n is 7 and the table
    // is 3 << 8 = 768 bytes, so the first block starts at 781; with the top bit clear it starts at
    // 13.
    std::size_t at = kScreenEnd + colourTable(bytes[10]);
    while (at < size) {
        if (bytes[at] == 0x21) { // an extension: its label, then sub-blocks
            // Steps over the introducer and the label. The rest of every extension is sub-blocks,
            // so unknown kinds are skipped as well.
            at += 2;
            if (!skipSubBlocks(at))
                return 0;
        } else if (bytes[at] == 0x2C) { // an image: its descriptor, table, code size and data
            constexpr std::size_t kDescriptor = 10;
            // Makes sure that the packed byte at offset 9 of the descriptor exists before it is
            // read.
            if (at + kDescriptor > size)
                return 0;
            // The final 1 is the code size byte before the data. An image without a colour table
            // of its own moves the position by 11.
            at += kDescriptor + colourTable(bytes[at + 9]) + 1;
            return skipSubBlocks(at) ? at : 0;
        } else {
            // Any other byte, a trailer before the first image included, gives 0, and Decode then
            // passes the bytes on uncut.
            return 0;
        }
    }
    return 0;
}

// The whole file when it is a regular file (a FIFO would hold the open, a
// device might never end); false otherwise.
bool ReadRegularFile(const std::string& name, std::vector<BYTE>& bytes)
{
    // O_NONBLOCK lets the open of a FIFO return at once, O_NOCTTY keeps a terminal from becoming
    // the controlling one, and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // The type is asked of the open descriptor and not of the name, so the file tested is the file
    // read even if the name is replaced in between.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    BYTE piece[64 * 1024];
    while (ok) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        // A signal interrupted the read before it gave any data; it is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // 0 is the end of the file and a success. A read error gives false, and bytes may then
            // hold the part read so far.
            ok = got == 0;
            break;
        }
        bytes.insert(bytes.end(), piece, piece + got);
    }
    ::close(fd);
    return ok;
}

} // namespace

// The first of two calls: the caller allocates the size given here and passes both numbers on to
// GetImageEncoders.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    if (!numEncoders || !size)
        return InvalidParameter;
    *numEncoders = std::size(kEncoders);
    *size = sizeof(ImageCodecInfo) * std::size(kEncoders);
    return Ok;
}

Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders)
{
    // The count must match exactly, while the buffer may be larger than needed.
    if (!encoders || numEncoders != std::size(kEncoders) || size < sizeof(ImageCodecInfo) * std::size(kEncoders))
        return InvalidParameter;
    for (UINT i = 0; i < numEncoders; ++i) {
        const EncoderRow& row = kEncoders[i];
        // Starts from zero so that fields not assigned below hold no leftover values.
        ImageCodecInfo info{};
        info.Clsid = EncoderClsid(row.id);
        info.FormatID = info.Clsid;
        // The texts are the table's own literals, which last as long as the program; the size
        // announced by GetImageEncodersSize has no room for them beyond the structs.
        info.CodecName = row.description;
        info.FormatDescription = row.description;
        info.FilenameExtension = row.extensions;
        info.MimeType = row.mime;
        info.Version = 1;
        encoders[i] = info;
    }
    return Ok;
}

// ---- Image ------------------------------------------------------------------------

Image::~Image()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

// Takes over the caller's reference and releases the surface held before. Cairo reports a failed
// creation as a surface in an error state, not as null; that one is destroyed here, so m_surface
// is either null or was good when adopted. Callers test m_surface afterwards and record a status
// of their own choice. Passing null empties the image.
void Image::Adopt(cairo_surface_t* surface, PixelFormat format)
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (surface && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
    m_surface = surface;
    m_format = surface ? format : 0;
}

UINT Image::GetWidth() const
{
    return m_surface ? static_cast<UINT>(cairo_image_surface_get_width(m_surface)) : 0;
}

UINT Image::GetHeight() const
{
    return m_surface ? static_cast<UINT>(cairo_image_surface_get_height(m_surface)) : 0;
}

// The object behind the result is a Bitmap, allocated with new, and the caller owns it.
Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    return Bitmap::FromFile(filename, useEmbeddedColorManagement);
}

Status Image::Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* /*params*/)
{
    std::vector<BYTE> bytes;
    // Encoding finishes in memory before the file is opened, so a failed encode leaves an existing
    // file as it was.
    if (const Status status = EncodeSurface(m_surface, filename, clsidEncoder, bytes); status != Ok)
        return Record(status);
    std::ofstream file(FileName(filename), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Tested after the close, since buffered bytes may first fail when they are flushed. A failed
    // open shows here too, because the stream stays in its failed state.
    return file ? Ok : Record(Win32Error);
}

Status Image::Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* /*params*/)
{
    std::vector<BYTE> bytes;
    if (const Status status = EncodeSurface(m_surface, stream, clsidEncoder, bytes); status != Ok)
        return Record(status);
    ULONG written = 0;
    // A write that succeeds but stores fewer bytes than asked counts as a failure.
    const bool stored =
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written) == S_OK && written == bytes.size();
    return stored ? Ok : Record(Win32Error);
}

UINT Image::GetPropertyItemSize(PROPID propId)
{
    // The orientation is the one property supported, and 0 stands for an image that has none. A
    // result of 0 comes with PropertyNotFound recorded.
    if (propId != PropertyTagOrientation || m_orientation == 0) {
        Record(PropertyNotFound);
        return 0;
    }
    // Room for the struct and for the two-byte value that GetPropertyItem puts right behind it.
    return sizeof(PropertyItem) + sizeof(WORD);
}

Status Image::GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer)
{
    if (propId != PropertyTagOrientation || m_orientation == 0)
        return Record(PropertyNotFound);
    if (!buffer || propSize < sizeof(PropertyItem) + sizeof(WORD))
        return Record(InvalidParameter);
    // The value lives in the caller's buffer and the item points at it, so the pointer lasts as
    // long as that buffer and breaks if the struct alone is copied elsewhere and the buffer freed.
    auto* value = reinterpret_cast<BYTE*>(buffer) + sizeof(PropertyItem);
    std::memcpy(value, &m_orientation, sizeof(WORD));
    *buffer = PropertyItem{propId, sizeof(WORD), PropertyTagTypeShort, value};
    return Ok;
}

Status Image::RotateFlip(RotateFlipType rotateFlipType)
{
    if (!m_surface)
        return Record(WrongState);
    if (rotateFlipType < RotateNoneFlipNone || rotateFlipType > Rotate270FlipX)
        return Record(InvalidParameter);
    // The type packs two things: the low two bits count clockwise quarter turns and the bit of
    // value 4 asks for a mirror. Type 5 is one turn, then a mirror.
    const int turns = rotateFlipType & 3;
    const bool mirror = rotateFlipType & 4;
    const int w = static_cast<int>(GetWidth()), h = static_cast<int>(GetHeight());
    // An odd number of quarter turns swaps the sides.
    const int w2 = turns % 2 ? h : w, h2 = turns % 2 ? w : h;
    cairo_surface_t* turned = cairo_image_surface_create(cairo_image_surface_get_format(m_surface), w2, h2);
    if (cairo_surface_status(turned) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(turned);
        return Record(OutOfMemory);
    }
    cairo_surface_flush(m_surface);
    cairo_surface_flush(turned);
    const BYTE* src = cairo_image_surface_get_data(m_surface);
    BYTE* dst = cairo_image_surface_get_data(turned);
    const int srcStride = cairo_image_surface_get_stride(m_surface), dstStride = cairo_image_surface_get_stride(turned);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Where pixel (x, y) lands after the clockwise quarter turns.
            int x2 = x, y2 = y;
            // For an image 3 wide and 2 high, one turn sends (0, 0) to (1, 0) and (2, 1) to (0,
            // 2), inside the new 2 x 3 surface.
            if (turns == 1)
                x2 = h - 1 - y, y2 = x;
            else if (turns == 2)
                x2 = w - 1 - x, y2 = h - 1 - y;
            else if (turns == 3)
                x2 = y, y2 = w - 1 - x;
            // The mirror comes after the turn, hence the new width: in that example (1, 0) goes on
            // to (0, 0).
            if (mirror)
                x2 = w2 - 1 - x2;
            // Whole words are moved without conversion, which works because both surfaces have the
            // same format with four bytes a pixel.
            reinterpret_cast<DWORD*>(dst + y2 * dstStride)[x2] = reinterpret_cast<const DWORD*>(src + y * srcStride)[x];
        }
    cairo_surface_mark_dirty(turned);
    // Releases the old surface, so src must not be used after this.
    Adopt(turned, m_format);
    return Ok;
}

// Ends either with a surface in place or with a status recorded; the constructors have no other
// way to report failure.
void Image::Decode(const BYTE* bytes, std::size_t size, Status readError)
{
    if (readError != Ok) {
        Record(readError);
        return;
    }
    std::vector<BYTE> firstImage;
    // Cuts when more than one byte follows the first image. With an end of 800, a file of 801
    // bytes has just its trailer left and stays as it is; one of 5000 is cut to 800 bytes plus a
    // new trailer.
    if (const std::size_t end = GifFirstImageEnd(bytes, size); end > 0 && end + 1 < size) {
        firstImage.assign(bytes, bytes + end);
        firstImage.push_back(0x3B); // the trailer
        // From here bytes points into firstImage, which therefore has to outlive the loader's use
        // of it.
        bytes = firstImage.data();
        size = firstImage.size();
    }
    // gdk-pixbuf registers its types with GLib, which keeps their names for
    // the process's life: the library stays loaded from its first use on.
    static const bool pinned = (PinModuleOf(reinterpret_cast<const void*>(&gdk_pixbuf_loader_new)), true);
    (void)pinned;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    SizeCheck check;
    // Connected before the first write, because that write may already read the header and send
    // the signal.
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &check);
    GError* error = nullptr;
    // The size flag is tested as well as the result, so a refused image counts as failed whatever
    // the loader answers.
    bool decoded = size > 0 && gdk_pixbuf_loader_write(loader, bytes, size, &error) && !check.tooLarge;
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // Closed in every case, which also reports a file that ended early.
    decoded = gdk_pixbuf_loader_close(loader, decoded ? &error : nullptr) && decoded && !check.tooLarge;
    if (error)
        g_error_free(error);
    // Borrowed from the loader: the pixels and the orientation are copied out before the loader is
    // released below.
    GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!pixbuf) {
        g_object_unref(loader);
        Record(check.tooLarge ? OutOfMemory : UnknownImageFormat);
        return;
    }
    bool alpha = false;
    cairo_surface_t* surface = SurfaceFromPixbuf(pixbuf, alpha);
    // The option is text, such as "6" for a photo to be turned by a quarter; text that is no
    // number gives 0, the same as none. The pixels themselves are not turned here.
    if (const gchar* orientation = gdk_pixbuf_get_option(pixbuf, "orientation"))
        m_orientation = static_cast<WORD>(std::atoi(orientation));
    g_object_unref(loader);
    Adopt(surface, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB);
    if (!m_surface)
        Record(UnknownImageFormat);
}

// ---- Bitmap -----------------------------------------------------------------------

Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    // Both alpha formats share a premultiplied surface, and both opaque ones, 24-bit included,
    // share one of four bytes a pixel. The format asked for is kept apart from that layout.
    const bool alpha = format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB;
    if (width <= 0 || height <= 0 || (!alpha && format != PixelFormat32bppRGB && format != PixelFormat24bppRGB)) {
        Record(InvalidParameter);
        return;
    }
    // Cairo clears new surfaces to zero: transparent with alpha, black without.
    Adopt(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height), format);
    if (!m_surface)
        Record(OutOfMemory);
}

Bitmap::Bitmap(const WCHAR* filename, BOOL /*useEmbeddedColorManagement*/)
{
    std::vector<BYTE> bytes;
    const bool read = ReadRegularFile(FileName(filename), bytes);
    Decode(bytes.data(), bytes.size(), read ? Ok : FileNotFound);
}

Bitmap::Bitmap(IStream* stream, BOOL /*useEmbeddedColorManagement*/)
{
    std::vector<BYTE> bytes;
    if (stream) {
        BYTE piece[64 * 1024];
        ULONG read = 0;
        // A short read does not end the loop; a read of no bytes or a negative result does.
        while (stream->Read(piece, sizeof piece, &read) >= 0 && read > 0)
            bytes.insert(bytes.end(), piece, piece + read);
    }
    Decode(bytes.data(), bytes.size(), stream ? Ok : InvalidParameter);
}

// The result is not null even when loading fails: the failure is in the object's status, and the
// caller deletes the object either way.
Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    return new Bitmap(filename, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return new Bitmap(stream, useEmbeddedColorManagement);
}

// Failure is reported by the status of the returned copy, which the caller owns, and not by null.
Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) const
{
    auto* copy = new Bitmap(rect.Width, rect.Height, format);
    if (!copy->m_surface || !m_surface) {
        copy->Record(InvalidParameter);
        return copy;
    }
    // The rectangle must lie wholly inside the image; it is not trimmed. In an image 100 wide, X
    // 60 with width 40 passes and width 41 fails.
    if (rect.X < 0 || rect.Y < 0 || rect.X + rect.Width > static_cast<INT>(GetWidth())
        || rect.Y + rect.Height > static_cast<INT>(GetHeight())) {
        // Drops the blank surface already made, so that a failed copy has no pixels to be mistaken
        // for a result.
        copy->Adopt(nullptr, 0);
        copy->Record(InvalidParameter);
        return copy;
    }
    cairo_t* cr = cairo_create(copy->m_surface);
    // SOURCE replaces the target's pixels, alpha included, where the default operator would blend
    // them over. The negative offset below brings the rectangle's corner to (0, 0).
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_surface, -rect.X, -rect.Y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const
{
    if (!m_surface)
        return WrongState;
    if (!color || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) || y >= static_cast<INT>(GetHeight()))
        return InvalidParameter;
    // Brings drawing still pending in cairo into memory before the pixel is read.
    cairo_surface_flush(m_surface);
    const BYTE* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    const DWORD pixel = reinterpret_cast<const DWORD*>(row)[x];
    const bool alpha = cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_ARGB32;
    *color = Color(alpha ? Unpremultiply(pixel) : (pixel | 0xFF000000));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (!m_surface)
        return Record(WrongState);
    if (x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) || y >= static_cast<INT>(GetHeight()))
        return Record(InvalidParameter);
    cairo_surface_flush(m_surface);
    BYTE* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    const bool alpha = cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_ARGB32;
    // A surface without alpha discards the colour's alpha and does not blend: 0x80FF0000 is stored
    // as 0xFFFF0000.
    reinterpret_cast<DWORD*>(row)[x] = alpha ? Premultiply(color.GetValue()) : (color.GetValue() | 0xFF000000);
    cairo_surface_mark_dirty(m_surface);
    // Lets holders of a write count notice the change; the pixel did not go through a Graphics,
    // which would have counted it.
    CountSurfaceWrite(m_surface);
    return Ok;
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedData)
{
    if (!m_surface)
        return Record(WrongState);
    // One lock at a time: the single m_lock owns the buffer, and a second lock would lose the
    // first one's.
    if (m_lock.buffer)
        return Record(WrongState);
    const Rect area = rect ? *rect : Rect(0, 0, GetWidth(), GetHeight());
    if (!lockedData || area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0
        || area.X + area.Width > static_cast<INT>(GetWidth()) || area.Y + area.Height > static_cast<INT>(GetHeight()))
        return Record(InvalidParameter);
    if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB && format != PixelFormat32bppRGB)
        return Record(NotImplemented);
    // Rows of the buffer follow each other without padding, whatever the surface's stride is.
    const int stride = area.Width * 4;
    // The caller works on a converted copy, not on the surface, and sees no drawing done after
    // this. The flags are kept because UnlockBits decides by them whether to copy back.
    m_lock = {area, flags, new BYTE[static_cast<std::size_t>(stride) * area.Height]};
    cairo_surface_flush(m_surface);
    const bool alpha = cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_ARGB32;
    const BYTE* data = cairo_image_surface_get_data(m_surface);
    const int surfaceStride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < area.Height; ++y) {
        const auto* src = reinterpret_cast<const DWORD*>(data + (area.Y + y) * surfaceStride) + area.X;
        auto* dst = reinterpret_cast<DWORD*>(m_lock.buffer + y * stride);
        // The surface's side of the conversion is always premultiplied or opaque; straight alpha
        // occurs on the caller's side alone.
        for (int x = 0; x < area.Width; ++x)
            dst[x] = ConvertPixel(src[x], alpha ? PixelFormat32bppPARGB : PixelFormat32bppRGB, format);
    }
    *lockedData =
        BitmapData{static_cast<UINT>(area.Width), static_cast<UINT>(area.Height), stride, format, m_lock.buffer, 0};
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* lockedData)
{
    // The buffer's address identifies the lock, so the caller has to hand back the Scan0 it was
    // given.
    if (!m_lock.buffer || !lockedData || lockedData->Scan0 != m_lock.buffer)
        return Record(WrongState);
    // Without the write flag, changes made in the buffer are dropped.
    if (m_lock.flags & ImageLockModeWrite) {
        const bool alpha = cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_ARGB32;
        BYTE* data = cairo_image_surface_get_data(m_surface);
        const int surfaceStride = cairo_image_surface_get_stride(m_surface);
        for (int y = 0; y < m_lock.area.Height; ++y) {
            auto* dst = reinterpret_cast<DWORD*>(data + (m_lock.area.Y + y) * surfaceStride) + m_lock.area.X;
            // Stride and format are taken from the caller's struct, so they must still describe
            // the buffer. Its row 0 belongs to surface row area.Y, starting at column area.X.
            const auto* src = reinterpret_cast<const DWORD*>(m_lock.buffer + y * lockedData->Stride);
            for (int x = 0; x < m_lock.area.Width; ++x)
                dst[x] =
                    ConvertPixel(src[x], lockedData->PixelFormat, alpha ? PixelFormat32bppPARGB : PixelFormat32bppRGB);
        }
        cairo_surface_mark_dirty(m_surface);
        CountSurfaceWrite(m_surface);
    }
    delete[] m_lock.buffer;
    // Clears the buffer pointer, which is what allows the next LockBits.
    m_lock = {};
    return Ok;
}

// ---- CachedBitmap -----------------------------------------------------------------

CachedBitmap::CachedBitmap(Bitmap* bitmap, Graphics* graphics)
{
    // A negative layout means a graphics without a surface, which gives no format to convert to.
    if (!bitmap || !bitmap->Surface() || !graphics || graphics->TargetLayout() < 0) {
        Record(InvalidParameter);
        return;
    }
    // The copy is made in the target's own pixel format, so the conversion is paid once here;
    // DrawCachedBitmap refuses a target of another layout.
    m_targetLayout = graphics->TargetLayout();
    cairo_surface_t* source = bitmap->Surface();
    m_surface =
        cairo_image_surface_create(static_cast<cairo_format_t>(m_targetLayout), cairo_image_surface_get_width(source),
                                   cairo_image_surface_get_height(source));
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// Copies the bitmap's present pixels into the existing surface, keeping its layout. The cache does
// not follow the bitmap by itself, so changes show after this call. The sizes must match, as
// nothing is reallocated.
Status CachedBitmap::Refresh(Bitmap* bitmap)
{
    cairo_surface_t* source = bitmap ? bitmap->Surface() : nullptr;
    if (!m_surface || !source || cairo_image_surface_get_width(source) != cairo_image_surface_get_width(m_surface)
        || cairo_image_surface_get_height(source) != cairo_image_surface_get_height(m_surface))
        return InvalidParameter;
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Ok;
}

CachedBitmap::~CachedBitmap()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

} // namespace Gdiplus
