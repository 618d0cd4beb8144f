#include "drawing/PixelMemo.h"

#include <cmath>
#include <cstring>

using namespace Gdiplus;

namespace {

// Pixels before and after kept per description: a drawing over a few
// different backgrounds (a crossing wire, a neighbour's shadow) stays
// remembered.
constexpr std::size_t kVariants = 4;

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

} // namespace

struct CPixelMemo::Variant {
    Rect part; // the drawable part of the entry's box, from the box's corner
    std::vector<std::uint32_t> before, after;
};

struct CPixelMemo::Entry {
    // The box in surface pixels, less the whole pixels of the world offset;
    // empty when the drawing is too large to remember.
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<Variant> variants; // most recent first
    std::size_t bytes = 0;
    std::list<Entries::iterator>::iterator use;
};

CPixelMemo::CPixelMemo(std::size_t maxBytes) : m_maxBytes(maxBytes), m_entries(std::make_unique<Entries>()) {}

CPixelMemo::~CPixelMemo() = default;

void CPixelMemo::Clear()
{
    m_entries->clear();
    m_uses.clear();
    m_bytes = m_count = m_hits = 0;
}

void CPixelMemo::Touch(Entries::iterator entry)
{
    m_uses.splice(m_uses.begin(), m_uses, entry->second.use);
}

void CPixelMemo::DropOldest()
{
    const Entries::iterator oldest = m_uses.back();
    m_bytes -= oldest->second.bytes + oldest->first.size();
    m_count -= oldest->second.variants.size();
    m_uses.pop_back();
    m_entries->erase(oldest);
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

    Entries::iterator found = m_entries->find(m_key);
    if (found == m_entries->end()) {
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
        found = m_entries->emplace(m_key, std::move(entry)).first;
        m_uses.push_front(found);
        found->second.use = m_uses.begin();
        m_bytes += m_key.size() + sizeof(Entry);
        found->second.bytes = sizeof(Entry);
    } else {
        Touch(found);
    }
    Entry& entry = found->second;
    const Rect box(entry.left + static_cast<int>(wholeX), entry.top + static_cast<int>(wholeY), entry.width,
                   entry.height);
    Graphics::PixelRows rows;
    if (entry.width == 0 || !g.GetTargetPixels(box, rows)) {
        draw();
        return;
    }
    // Only the part of the box that can be drawn on counts: the drawing
    // changes nothing beyond it, and the same part over the same pixels
    // gives the same result.
    const int w = rows.box.Width, h = rows.box.Height;
    const Rect part(rows.box.X - box.X, rows.box.Y - box.Y, w, h);
    for (std::size_t i = 0; i < entry.variants.size(); ++i) {
        Variant& v = entry.variants[i];
        if (!v.part.Equals(part) || !SameRows(rows, v.before, w, h))
            continue;
        CopyToRows(v.after, rows, w, h);
        g.TargetPixelsWritten(rows.box);
        if (i > 0)
            std::swap(entry.variants[0], v);
        ++m_hits;
        return;
    }

    Variant variant;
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
        || rows.box.Width != w || rows.box.Height != h)
        return;
    CopyFromRows(rows, variant.after, w, h);
    const std::size_t bytes = (variant.before.size() + variant.after.size()) * 4;
    if (entry.variants.size() == kVariants) {
        const std::size_t dropped = (entry.variants.back().before.size() + entry.variants.back().after.size()) * 4;
        entry.variants.pop_back();
        entry.bytes -= dropped;
        m_bytes -= dropped;
        --m_count;
    }
    entry.variants.insert(entry.variants.begin(), std::move(variant));
    entry.bytes += bytes;
    m_bytes += bytes;
    ++m_count;
    while (m_bytes > m_maxBytes && m_uses.size() > 1)
        DropOldest();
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
