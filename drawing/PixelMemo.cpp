#include "drawing/PixelMemo.h"

#include <cmath>
#include <cstring>

using namespace Gdiplus;

namespace {

thread_local const CPixelMemoScope* t_innermost = nullptr;

bool SameRows(const Graphics::PixelRows& rows, const std::vector<std::uint32_t>& pixels, int width, int height)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        if (std::memcmp(rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride,
                        pixels.data() + static_cast<std::size_t>(y) * width, bytes)
            != 0)
            return false;
    return true;
}

void CopyFromRows(const Graphics::PixelRows& rows, std::vector<std::uint32_t>& pixels, int width, int height)
{
    pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width,
                    rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride, static_cast<std::size_t>(width) * 4);
}

void CopyToRows(const std::vector<std::uint32_t>& pixels, const Graphics::PixelRows& rows, int width, int height)
{
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride,
                    pixels.data() + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width) * 4);
}

// A hash of the pixels of rows, to find the pixels a drawing found among
// many without comparing them all: every eighth pixel of each row, a row's
// pixels one further along than the row's above, so that a line across the
// box changes it. Pixels with the same hash are compared in full.
std::uint32_t HashRows(const Graphics::PixelRows& rows, int width, int height)
{
    std::uint32_t hash = 2166136261u;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride;
        for (int x = y % 8; x < width; x += 8) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
            hash = (hash ^ pixel) * 16777619u;
        }
    }
    return hash;
}

} // namespace

struct CPixelMemo::Variant {
    Entries::value_type* entry; // stays where it is when the entries are rehashed
    std::uint32_t hash = 0;     // of before
    Rect part;                  // the drawable part of the entry's box, from the box's corner
    std::vector<std::uint32_t> before, after;

    std::size_t Bytes() const { return (before.size() + after.size()) * 4; }
};

struct CPixelMemo::Entry {
    // The box in surface pixels, less the whole pixels of the world offset
    // (a drawing too large to remember has no entry).
    int left = 0, top = 0, width = 0, height = 0;
    // By the hash of the pixels they found.
    std::unordered_multimap<std::uint32_t, Variants::iterator> variants;
};

CPixelMemo::CPixelMemo(std::size_t maxBytes)
    : m_maxBytes(maxBytes), m_entries(std::make_unique<Entries>()), m_variants(std::make_unique<Variants>())
{}

CPixelMemo::~CPixelMemo() = default;

void CPixelMemo::Clear()
{
    m_variants->clear();
    m_entries->clear();
    m_bytes = m_count = m_hits = 0;
}

void CPixelMemo::DropOldest()
{
    const Variants::iterator oldest = std::prev(m_variants->end());
    Entry& entry = oldest->entry->second;
    const auto [first, last] = entry.variants.equal_range(oldest->hash);
    for (auto i = first; i != last; ++i)
        if (i->second == oldest) {
            entry.variants.erase(i);
            break;
        }
    m_bytes -= oldest->Bytes();
    --m_count;
    if (entry.variants.empty()) {
        m_bytes -= oldest->entry->first.size() + sizeof(Entry);
        m_entries->erase(m_entries->find(oldest->entry->first));
    }
    m_variants->erase(oldest);
}

CPixelMemo::Entries::iterator CPixelMemo::FindOrAdd(const std::function<RectF()>& bounds, double fractionX,
                                                    double fractionY)
{
    Entries::iterator found = m_entries->find(m_key);
    if (found != m_entries->end())
        return found;
    Entry entry;
    // A pixel of room for antialiasing beyond what the bounds hold.
    const RectF b = bounds();
    if (b.Width > 0 && b.Height > 0) {
        entry.left = static_cast<int>(std::floor(b.X + fractionX)) - 1;
        entry.top = static_cast<int>(std::floor(b.Y + fractionY)) - 1;
        const int right = static_cast<int>(std::ceil(static_cast<double>(b.X) + b.Width + fractionX)) + 1;
        const int bottom = static_cast<int>(std::ceil(static_cast<double>(b.Y) + b.Height + fractionY)) + 1;
        if (static_cast<double>(right - entry.left) * (bottom - entry.top) <= kLargestBox) {
            entry.width = right - entry.left;
            entry.height = bottom - entry.top;
        }
    }
    // Only an entry with pixels is kept: it goes with its last variant.
    if (entry.width == 0)
        return m_entries->end();
    m_bytes += m_key.size() + sizeof(Entry);
    return m_entries->emplace(m_key, std::move(entry)).first;
}

void CPixelMemo::Draw(Graphics& g, std::string_view description, const std::function<RectF()>& bounds,
                      const std::function<void()>& draw)
{
    double dx = 0, dy = 0;
    // A drawing inside a remembered one is part of it.
    if (m_drawing || !g.GetDeviceTranslation(dx, dy)) {
        draw();
        return;
    }
    const double wholeX = std::floor(dx), wholeY = std::floor(dy);
    const double fractionX = dx - wholeX, fractionY = dy - wholeY;
    m_key.assign(description);
    DescribeValue(m_key, static_cast<int>(g.GetSmoothingMode()));
    DescribeValue(m_key, static_cast<int>(g.GetTextRenderingHint()));
    DescribeValue(m_key, g.TargetLayout());
    DescribeValue(m_key, fractionX);
    DescribeValue(m_key, fractionY);

    const Entries::iterator found = FindOrAdd(bounds, fractionX, fractionY);
    if (found == m_entries->end()) {
        draw();
        return;
    }
    Entry& entry = found->second;
    const Rect box(entry.left + static_cast<int>(wholeX), entry.top + static_cast<int>(wholeY), entry.width,
                   entry.height);
    Graphics::PixelRows rows;
    if (!g.GetTargetPixels(box, rows)) {
        if (entry.variants.empty()) {
            m_bytes -= found->first.size() + sizeof(Entry);
            m_entries->erase(found);
        }
        // A box wholly outside what can be drawn on (the drawing reach lets
        // through what lies near the window) holds every pixel the drawing
        // could change: there is nothing to draw.
        RectF visible;
        if (g.GetVisibleClipBounds(&visible) == Ok
            && !visible.IntersectsWith(RectF(static_cast<REAL>(box.X - dx), static_cast<REAL>(box.Y - dy),
                                             static_cast<REAL>(box.Width), static_cast<REAL>(box.Height))))
            return;
        draw();
        return;
    }
    // Only the part of the box that can be drawn on counts: the drawing
    // changes nothing beyond it, and the same part over the same pixels
    // gives the same result.
    const int w = rows.box.Width, h = rows.box.Height;
    const Rect part(rows.box.X - box.X, rows.box.Y - box.Y, w, h);
    const auto copyIn = [&](Variants::iterator v) {
        CopyToRows(v->after, rows, w, h);
        g.TargetPixelsWritten(rows.box);
        m_variants->splice(m_variants->begin(), *m_variants, v);
        ++m_hits;
    };
    // Most drawings are found over the one background they were drawn on:
    // compared at once, without hashing the pixels.
    if (entry.variants.size() == 1) {
        const Variants::iterator only = entry.variants.begin()->second;
        if (only->part.Equals(part) && SameRows(rows, only->before, w, h)) {
            copyIn(only);
            return;
        }
    }
    const std::uint32_t hash = HashRows(rows, w, h);
    const auto [first, last] = entry.variants.equal_range(hash);
    for (auto i = first; i != last; ++i) {
        if (i->second->part.Equals(part) && SameRows(rows, i->second->before, w, h)) {
            copyIn(i->second);
            return;
        }
    }

    Variant variant;
    variant.entry = &*found;
    variant.hash = hash;
    variant.part = part;
    CopyFromRows(rows, variant.before, w, h);
    {
        struct Busy {
            bool& flag;
            ~Busy() { flag = false; }
        } busy{m_drawing = true};
        draw();
    }
    if (!g.GetTargetPixels(box, rows) || rows.box.X - box.X != part.X || rows.box.Y - box.Y != part.Y
        || rows.box.Width != w || rows.box.Height != h) {
        if (entry.variants.empty()) {
            m_bytes -= found->first.size() + sizeof(Entry);
            m_entries->erase(found);
        }
        return;
    }
    CopyFromRows(rows, variant.after, w, h);
    m_bytes += variant.Bytes();
    ++m_count;
    m_variants->push_front(std::move(variant));
    entry.variants.emplace(hash, m_variants->begin());
    while (m_bytes > m_maxBytes && m_variants->size() > 1)
        DropOldest();
}

CWholePixelOrigin::CWholePixelOrigin(Graphics& g, const PointF& point) : m_graphics(g)
{
    g.GetTransform(&m_kept);
    const float x = std::floor(point.X), y = std::floor(point.Y);
    // Finite points only: a shift by an infinite or undefined amount would
    // leave nothing drawable.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        m_rest = point;
        return;
    }
    m_rest = PointF(point.X - x, point.Y - y);
    g.TranslateTransform(x, y);
}

CWholePixelOrigin::~CWholePixelOrigin()
{
    m_graphics.SetTransform(&m_kept);
}

CPixelMemoScope::CPixelMemoScope(const Graphics& g, CPixelMemo* memo)
    : m_graphics(&g), m_memo(memo), m_outer(t_innermost)
{
    t_innermost = this;
}

CPixelMemoScope::~CPixelMemoScope()
{
    t_innermost = m_outer;
}

void DrawRemembered(Graphics& g, std::string_view description, const std::function<RectF()>& bounds,
                    const std::function<void()>& draw)
{
    const CPixelMemoScope* scope = t_innermost;
    while (scope && scope->m_graphics != &g)
        scope = scope->m_outer;
    if (scope && scope->m_memo)
        scope->m_memo->Draw(g, description, bounds, draw);
    else
        draw();
}
