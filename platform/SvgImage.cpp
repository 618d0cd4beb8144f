#include "platform/SvgImage.h"

#include "platform/DynamicLibrary.h"
#include "platform/GdiplusImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

namespace {

// The published entry points of librsvg 2 and the two GLib calls it needs.
struct RsvgDimensions {
    int width;
    int height;
    double em;
    double ex;
};

struct GErrorRecord {
    unsigned domain;
    int code;
    char* message;
};

struct RsvgLibrary {
    void* (*newFromData)(const unsigned char* data, unsigned long length, GErrorRecord** error) = nullptr;
    void (*setDpi)(void* handle, double dpi) = nullptr;
    int (*intrinsicSizeInPixels)(void* handle, double* width, double* height) = nullptr; // may be missing
    void (*getDimensions)(void* handle, RsvgDimensions* dimensions) = nullptr;
    int (*renderCairo)(void* handle, cairo_t* cr) = nullptr;
    void (*objectUnref)(void* object) = nullptr;
    void (*errorFree)(GErrorRecord* error) = nullptr;
};

const RsvgLibrary* GetRsvg()
{
    static RsvgLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = LoadLibraryA("librsvg-2.so.2");
        if (!module)
            return;
        RsvgLibrary r;
        loaded = ResolveProc(module, "rsvg_handle_new_from_data", r.newFromData)
                 && ResolveProc(module, "rsvg_handle_set_dpi", r.setDpi)
                 && ResolveProc(module, "rsvg_handle_get_dimensions", r.getDimensions)
                 && ResolveProc(module, "rsvg_handle_render_cairo", r.renderCairo)
                 && ResolveProc(module, "g_object_unref", r.objectUnref)
                 && ResolveProc(module, "g_error_free", r.errorFree);
        ResolveProc(module, "rsvg_handle_get_intrinsic_size_in_pixels", r.intrinsicSizeInPixels);
        if (loaded)
            library = r;
        else
            FreeLibrary(module);
    });
    return loaded ? &library : nullptr;
}

// The deepest nesting of elements in the text: start tags that are not
// closed by "/>" count one level down, end tags one up. Comments,
// processing instructions and declarations are skipped; a "<" inside an
// attribute value is not taken for a tag, since values are quoted.
int NestingDepth(const BYTE* bytes, std::size_t size)
{
    int depth = 0, deepest = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != '<' || i + 1 >= size)
            continue;
        const BYTE next = bytes[i + 1];
        if (next == '!' || next == '?')
            continue;
        // To the end of the tag, across quoted values.
        char quote = 0;
        std::size_t j = i + 1;
        for (; j < size; ++j) {
            if (quote) {
                if (bytes[j] == quote)
                    quote = 0;
            } else if (bytes[j] == '"' || bytes[j] == '\'') {
                quote = static_cast<char>(bytes[j]);
            } else if (bytes[j] == '>') {
                break;
            }
        }
        if (next == '/')
            --depth;
        else if (!(j < size && bytes[j - 1] == '/'))
            deepest = std::max(deepest, ++depth);
        i = j;
    }
    return deepest;
}

// How many times a render may run a filter primitive over its region: the
// primitives the document defines (its "<fe..." elements) times the
// elements and styles that name a filter ("filter=" or "filter:"), 0
// without primitives. An upper bound, as each reference may run every
// primitive.
long long FilterPasses(const BYTE* bytes, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    long long primitives = 0, references = 0;
    for (std::size_t at = text.find("<fe"); at != std::string_view::npos; at = text.find("<fe", at + 3))
        ++primitives;
    constexpr std::string_view kFilter = "filter";
    for (std::size_t at = text.find(kFilter); at != std::string_view::npos; at = text.find(kFilter, at + 1)) {
        // Not the element itself, "<filter" or "</filter".
        if (at > 0 && (text[at - 1] == '<' || text[at - 1] == '/'))
            continue;
        std::size_t next = at + kFilter.size();
        while (next < text.size()
               && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
            ++next;
        if (next < text.size() && (text[next] == '=' || text[next] == ':'))
            ++references;
    }
    return primitives * std::max(references, 1LL);
}

} // namespace

bool CSvgImage::IsAvailable()
{
    return GetRsvg() != nullptr;
}

std::unique_ptr<CSvgImage> CSvgImage::Parse(const BYTE* bytes, std::size_t size)
{
    const RsvgLibrary* rsvg = GetRsvg();
    if (!rsvg || !bytes || size == 0 || NestingDepth(bytes, size) > kMaxNesting)
        return nullptr;
    GErrorRecord* error = nullptr;
    void* handle = rsvg->newFromData(bytes, static_cast<unsigned long>(size), &error);
    if (error)
        rsvg->errorFree(error);
    if (!handle)
        return nullptr;
    rsvg->setDpi(handle, 96.0);
    double width = 0.0, height = 0.0;
    if (!rsvg->intrinsicSizeInPixels || !rsvg->intrinsicSizeInPixels(handle, &width, &height)) {
        // Without width and height attributes: the size of the view box.
        RsvgDimensions dimensions{};
        rsvg->getDimensions(handle, &dimensions);
        width = dimensions.width;
        height = dimensions.height;
    }
    if (!(width > 0.0) || !(height > 0.0)) {
        rsvg->objectUnref(handle);
        return nullptr;
    }
    return std::unique_ptr<CSvgImage>(
        new CSvgImage(handle, static_cast<float>(width), static_cast<float>(height), FilterPasses(bytes, size)));
}

bool CSvgImage::CanRender(int width, int height, float sx, float sy) const
{
    if (m_filterPasses == 0)
        return true;
    // Filters run over their regions whether or not the bitmap shows them:
    // the larger of the bitmap and the drawn document counts.
    const double drawn = static_cast<double>(m_width) * std::fabs(sx) * m_height * std::fabs(sy);
    const double pixels = std::max(static_cast<double>(std::max(width, 0)) * std::max(height, 0), drawn);
    return pixels * static_cast<double>(m_filterPasses) <= static_cast<double>(kMaxFilterWork);
}

CSvgImage::~CSvgImage()
{
    if (const RsvgLibrary* rsvg = GetRsvg())
        rsvg->objectUnref(m_handle);
}

bool CSvgImage::Render(Gdiplus::Bitmap& target, float sx, float sy, float tx, float ty) const
{
    const RsvgLibrary* rsvg = GetRsvg();
    cairo_surface_t* surface = target.Surface();
    if (!rsvg || !surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || !CanRender(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), sx, sy))
        return false;
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, tx, ty);
    cairo_scale(cr, sx, sy);
    const bool drawn = rsvg->renderCairo(m_handle, cr) != 0;
    cairo_destroy(cr);
    cairo_surface_mark_dirty(surface);
    return drawn;
}
