#include "drawing/CoverageMask.h"

#include "drawing/PixelMemo.h"
#include "platform/ThreadLocal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Gdiplus;

namespace {

constexpr std::size_t kMaxBytes = 8u << 20;
// Shapes whose box holds more pixels are drawn by the caller: the shapes
// drawn this way are small (connector icons), and a large one costs its
// rasterizing once more than it saves.
constexpr int kLargestBox = 256 * 256;

// A shape's coverage over its box: one byte a pixel, and per row the run
// of pixels it covers at all.
struct Mask {
    int left = 0, top = 0; // the box's corner in surface pixels less the whole pixels of the world offset
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;
    struct Run {
        int first = 0, end = 0;
    };
    std::vector<Run> runs;
    std::list<std::string>::iterator use;

    std::size_t Bytes() const { return coverage.size() + runs.size() * sizeof(Run) + sizeof(Mask); }
};

struct Masks {
    std::unordered_map<std::string, Mask> masks;
    std::list<std::string> uses; // most recent first
    std::size_t bytes = 0;
    std::string key;                                 // reused for each look-up
    std::unordered_map<ARGB, std::uint32_t> colours; // premultiplied pixels of the colours drawn
    int layout = -2;                                 // of the pictures coverage is drawn into; -2: not known yet
    bool rasterize = false;                          // within a CRasterizeShapesScope

    void Clear()
    {
        masks.clear();
        uses.clear();
        bytes = 0;
    }
};

CThreadLocal<Masks> g_masks;

// The channels of a pixel, as the drawing library blends them: products
// of two 8-bit values rounded to 8 bits with a bias of 128 (laying a
// masked colour over a pixel) or 127 (the linear blend of an opaque
// colour), sums saturated.
inline unsigned Product(unsigned a, unsigned b, unsigned bias)
{
    const unsigned t = a * b + bias;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t Blend(std::uint32_t pixel, std::uint32_t colour, unsigned coverage, bool opaque)
{
    if (opaque) {
        if (coverage == 255)
            return colour;
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const unsigned v = Product((colour >> shift) & 0xFF, coverage, 127)
                               + Product((pixel >> shift) & 0xFF, 255 - coverage, 127);
            out |= static_cast<std::uint32_t>(v > 255 ? 255 : v) << shift;
        }
        return out;
    }
    const unsigned alpha = Product(colour >> 24, coverage, 128);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned v =
            Product((colour >> shift) & 0xFF, coverage, 128) + Product((pixel >> shift) & 0xFF, 255 - alpha, 128);
        out |= static_cast<std::uint32_t>(v > 255 ? 255 : v) << shift;
    }
    return out;
}

// The premultiplied pixel the library blends for colour: the colour filled
// over one clear pixel, which it leaves as it is.
std::uint32_t ColourPixel(Masks& masks, ARGB colour)
{
    const auto found = masks.colours.find(colour);
    if (found != masks.colours.end())
        return found->second;
    Bitmap one(1, 1, PixelFormat32bppPARGB);
    Graphics g(&one);
    const SolidBrush brush{Color(colour)};
    g.FillRectangle(&brush, RectF(0, 0, 1, 1));
    std::uint32_t pixel = 0;
    Graphics::PixelRows rows;
    if (g.GetTargetPixels(Rect(0, 0, 1, 1), rows))
        std::memcpy(&pixel, rows.first, 4);
    if (masks.colours.size() > 4096)
        masks.colours.clear();
    return masks.colours[colour] = pixel;
}

// Rasterizes the shape in opaque white into a clear picture of its box,
// placed on the same fraction of a pixel as on the surface; its alpha is
// the coverage.
bool MakeMask(Masks& masks, const Graphics& like, double dx, double dy, const RectF& bounds,
              const std::function<void(Graphics&, ARGB)>& paint, Mask& mask)
{
    const double left = std::floor(bounds.X + dx) - 1, top = std::floor(bounds.Y + dy) - 1;
    const double right = std::ceil(static_cast<double>(bounds.X) + bounds.Width + dx) + 1;
    const double bottom = std::ceil(static_cast<double>(bounds.Y) + bounds.Height + dy) + 1;
    if (!(bounds.Width > 0 && bounds.Height > 0 && (right - left) * (bottom - top) <= kLargestBox))
        return false;
    // World coordinates fall on the picture's pixels as on the surface's
    // only where the picture's offset, a float, holds the surface's
    // fraction exactly.
    const double shiftX = dx - left, shiftY = dy - top;
    if (static_cast<double>(static_cast<float>(shiftX)) != shiftX
        || static_cast<double>(static_cast<float>(shiftY)) != shiftY)
        return false;
    mask.width = static_cast<int>(right - left);
    mask.height = static_cast<int>(bottom - top);
    mask.left = static_cast<int>(left - std::floor(dx));
    mask.top = static_cast<int>(top - std::floor(dy));
    Bitmap picture(mask.width, mask.height, PixelFormat32bppPARGB);
    Graphics g(&picture);
    g.SetSmoothingMode(like.GetSmoothingMode());
    g.SetTextRenderingHint(like.GetTextRenderingHint());
    g.TranslateTransform(static_cast<float>(shiftX), static_cast<float>(shiftY));
    paint(g, 0xFFFFFFFF);
    g.ResetTransform();
    masks.layout = g.TargetLayout();
    Graphics::PixelRows rows;
    if (!g.GetTargetPixels(Rect(0, 0, mask.width, mask.height), rows) || rows.box.Width != mask.width
        || rows.box.Height != mask.height)
        return false;
    mask.coverage.resize(static_cast<std::size_t>(mask.width) * mask.height);
    mask.runs.assign(static_cast<std::size_t>(mask.height), {});
    for (int y = 0; y < mask.height; ++y) {
        const BYTE* row = rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride;
        std::uint8_t* out = mask.coverage.data() + static_cast<std::size_t>(y) * mask.width;
        Mask::Run& run = mask.runs[static_cast<std::size_t>(y)];
        run.first = mask.width;
        for (int x = 0; x < mask.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
            out[x] = static_cast<std::uint8_t>(pixel >> 24);
            if (out[x] != 0) {
                run.first = std::min(run.first, x);
                run.end = x + 1;
            }
        }
        if (run.end == 0)
            run.first = 0;
    }
    // The box has a pixel of room around the bounds on every side: a shape
    // that reaches into it may reach beyond (bounds that miss a pen's
    // corner), and is drawn by the caller.
    for (int y = 0; y < mask.height; ++y) {
        const Mask::Run& run = mask.runs[static_cast<std::size_t>(y)];
        if (run.end > run.first && (y == 0 || y == mask.height - 1 || run.first == 0 || run.end == mask.width))
            return false;
    }
    return true;
}

} // namespace

bool DrawByCoverage(Graphics& g, std::string_view description, const RectF& bounds, ARGB colour,
                    const std::function<void(Graphics&, ARGB)>& paint)
{
    double dx = 0, dy = 0;
    if (!g.GetDeviceTranslation(dx, dy) || !std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > (1 << 24)
        || std::fabs(dy) > (1 << 24))
        return false;
    // Smoothed shapes only: an aliased one is sampled differently where a
    // clip cuts it.
    const SmoothingMode smoothing = g.GetSmoothingMode();
    if (smoothing != SmoothingModeHighQuality && smoothing != SmoothingModeAntiAlias)
        return false;
    Masks& masks = g_masks.Get();
    if (masks.rasterize || (masks.layout != -2 && g.TargetLayout() != masks.layout))
        return false;
    const double fractionX = dx - std::floor(dx), fractionY = dy - std::floor(dy);
    std::string& key = masks.key;
    key.assign(description);
    DescribeValue(key, static_cast<int>(g.GetSmoothingMode()));
    DescribeValue(key, static_cast<int>(g.GetTextRenderingHint()));
    DescribeValue(key, fractionX);
    DescribeValue(key, fractionY);
    auto found = masks.masks.find(key);
    if (found == masks.masks.end()) {
        // A shape refused once (too large, beyond its bounds, at a place
        // the picture cannot take) is refused again without rasterizing it
        // twice: its entry holds no coverage.
        Mask mask;
        if (!MakeMask(masks, g, dx, dy, bounds, paint, mask))
            mask = Mask();
        masks.uses.push_front(key);
        mask.use = masks.uses.begin();
        masks.bytes += mask.Bytes() + key.size();
        found = masks.masks.emplace(key, std::move(mask)).first;
        while (masks.bytes > kMaxBytes && masks.uses.size() > 1) {
            const auto oldest = masks.masks.find(masks.uses.back());
            masks.bytes -= oldest->second.Bytes() + oldest->first.size();
            masks.masks.erase(oldest);
            masks.uses.pop_back();
        }
    } else {
        masks.uses.splice(masks.uses.begin(), masks.uses, found->second.use);
    }
    const Mask& mask = found->second;
    if (mask.width == 0 || g.TargetLayout() != masks.layout)
        return false;
    const Rect box(mask.left + static_cast<int>(std::floor(dx)), mask.top + static_cast<int>(std::floor(dy)),
                   mask.width, mask.height);
    Graphics::PixelRows rows;
    if (!g.GetTargetPixels(box, rows)) {
        // Nothing of a box wholly outside what can be drawn on is drawn.
        RectF visible;
        return g.GetVisibleClipBounds(&visible) == Ok
               && !visible.IntersectsWith(RectF(static_cast<REAL>(box.X - dx), static_cast<REAL>(box.Y - dy),
                                                static_cast<REAL>(box.Width), static_cast<REAL>(box.Height)));
    }
    // The library rasterizes a shape that a clip or the surface's edge cuts
    // another way: only a whole box is drawn from coverage.
    if (!rows.box.Equals(box))
        return false;
    const std::uint32_t pixel = ColourPixel(masks, colour);
    const bool opaque = (colour >> 24) == 0xFF;
    const int partX = rows.box.X - box.X, partY = rows.box.Y - box.Y;
    for (int y = 0; y < rows.box.Height; ++y) {
        const Mask::Run& run = mask.runs[static_cast<std::size_t>(partY + y)];
        const int first = std::max(run.first, partX), end = std::min(run.end, partX + rows.box.Width);
        if (first >= end)
            continue;
        const std::uint8_t* coverage = mask.coverage.data() + static_cast<std::size_t>(partY + y) * mask.width;
        BYTE* row = rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride;
        for (int x = first; x < end; ++x) {
            if (coverage[x] == 0)
                continue;
            BYTE* at = row + static_cast<std::ptrdiff_t>(x - partX) * 4;
            std::uint32_t d;
            std::memcpy(&d, at, 4);
            d = Blend(d, pixel, coverage[x], opaque);
            std::memcpy(at, &d, 4);
        }
    }
    g.TargetPixelsWritten(rows.box);
    return true;
}

std::size_t GetCoverageMaskCount()
{
    return g_masks.Get().masks.size();
}

void ClearCoverageMasks()
{
    g_masks.Get().Clear();
}

CRasterizeShapesScope::CRasterizeShapesScope() : m_kept(g_masks.Get().rasterize)
{
    g_masks.Get().rasterize = true;
}

CRasterizeShapesScope::~CRasterizeShapesScope()
{
    g_masks.Get().rasterize = m_kept;
}
