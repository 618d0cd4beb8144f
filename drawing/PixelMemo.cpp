#include "drawing/PixelMemo.h"

#include <cmath>
#include <cstring>

#include <emmintrin.h>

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

// Whether four pixels are the four found.
inline bool SameFour(const BYTE* pixels, const std::uint32_t* found)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(found));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF;
}

// What a drawing changed, row by row: the run from the first to the last
// pixel that differs from what it found. Only these are copied in over the
// same pixels; the rest of the box holds what it held (and left) already.
struct ChangedRuns {
    struct Run {
        int first = 0, count = 0;
    };
    std::vector<std::uint32_t> pixels; // the runs' pixels, one after another
    std::vector<Run> runs;             // one per row

    std::size_t Bytes() const { return pixels.size() * 4 + runs.size() * sizeof(Run); }
};

void TakeChangedRuns(const Graphics::PixelRows& rows, const std::vector<std::uint32_t>& before, int width, int height,
                     ChangedRuns& changed)
{
    // The runs first, then their pixels: the pixels kept are sized once,
    // not reserved for the whole box (a long wire's box holds a megabyte,
    // of which it changes a few rows' worth).
    changed.runs.assign(static_cast<std::size_t>(height), {});
    std::size_t total = 0;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride;
        const std::uint32_t* found = before.data() + static_cast<std::size_t>(y) * width;
        const auto differs = [&](int x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
            return pixel != found[x];
        };
        // Most rows of a long wire's box are left as they were: one compare
        // of the row finds them.
        if (std::memcmp(row, found, static_cast<std::size_t>(width) * 4) == 0)
            continue;
        // The row differs somewhere: four pixels compared at a time from
        // either end (a long wire's row changes a few pixels in hundreds),
        // then one at a time within the four that differ.
        int first = 0, last = width - 1;
        while (first + 4 <= width && SameFour(row + static_cast<std::ptrdiff_t>(first) * 4, found + first))
            first += 4;
        while (!differs(first))
            ++first;
        while (last - 3 > first && SameFour(row + static_cast<std::ptrdiff_t>(last - 3) * 4, found + last - 3))
            last -= 4;
        while (!differs(last))
            --last;
        changed.runs[static_cast<std::size_t>(y)] = {first, last - first + 1};
        total += static_cast<std::size_t>(last - first + 1);
    }
    changed.pixels.resize(total);
    std::uint32_t* to = changed.pixels.data();
    for (int y = 0; y < height; ++y) {
        const ChangedRuns::Run& run = changed.runs[static_cast<std::size_t>(y)];
        if (run.count == 0)
            continue;
        std::memcpy(to,
                    rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride
                        + static_cast<std::ptrdiff_t>(run.first) * 4,
                    static_cast<std::size_t>(run.count) * 4);
        to += run.count;
    }
}

void CopyChangedRuns(const ChangedRuns& changed, const Graphics::PixelRows& rows, int height)
{
    const std::uint32_t* from = changed.pixels.data();
    for (int y = 0; y < height; ++y) {
        const ChangedRuns::Run& run = changed.runs[static_cast<std::size_t>(y)];
        if (run.count == 0)
            continue;
        std::memcpy(rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride
                        + static_cast<std::ptrdiff_t>(run.first) * 4,
                    from, static_cast<std::size_t>(run.count) * 4);
        from += run.count;
    }
}

// A hash of the pixels of rows, to find the pixels a drawing found among
// many without comparing them all: every eighth pixel of every second row,
// each row's pixels one further along than the row's above, so that a line
// down the box changes it. Pixels with the same hash are compared in full;
// backgrounds that differ only in rows left out cost a compare or two more,
// less than what hashing every row cost (most look-ups of a repaint are of
// drawings found over many backgrounds).
std::uint32_t HashRows(const Graphics::PixelRows& rows, int width, int height)
{
    std::uint32_t hash = 2166136261u;
    for (int y = 0; y < height; y += 2) {
        const BYTE* row = rows.first + static_cast<std::ptrdiff_t>(y) * rows.stride;
        for (int x = (y / 2) % 8; x < width; x += 8) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
            hash = (hash ^ pixel) * 16777619u;
        }
    }
    return hash;
}

} // namespace

namespace {

// A drawing's box in surface pixels less the whole pixels of the world
// offset: a pixel of room for antialiasing beyond what its bounds hold.
// Only the box's part on the surface is kept, so its size is not limited
// here, but its corners must be pixel coordinates.
bool BoxOf(const RectF& b, double fractionX, double fractionY, int& x, int& y, int& width, int& height)
{
    constexpr double kFarthest = 1 << 24;
    const double left = std::floor(b.X + fractionX) - 1, top = std::floor(b.Y + fractionY) - 1;
    const double right = std::ceil(static_cast<double>(b.X) + b.Width + fractionX) + 1;
    const double bottom = std::ceil(static_cast<double>(b.Y) + b.Height + fractionY) + 1;
    if (!(b.Width > 0 && b.Height > 0 && left >= -kFarthest && top >= -kFarthest && right <= kFarthest
          && bottom <= kFarthest))
        return false;
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    width = static_cast<int>(right - left);
    height = static_cast<int>(bottom - top);
    return true;
}

// Whether a box in surface pixels lies wholly outside what g can draw on,
// the world offset (dx, dy) taken off.
bool OutsideVisible(Graphics& g, const Rect& box, double dx, double dy)
{
    RectF visible;
    return g.GetVisibleClipBounds(&visible) == Ok
           && !visible.IntersectsWith(RectF(static_cast<REAL>(box.X - dx), static_cast<REAL>(box.Y - dy),
                                            static_cast<REAL>(box.Width), static_cast<REAL>(box.Height)));
}

// The modes of g that change what a drawing leaves.
void DescribeModes(std::string& description, Graphics& g)
{
    DescribeValue(description, static_cast<int>(g.GetSmoothingMode()));
    DescribeValue(description, static_cast<int>(g.GetTextRenderingHint()));
    DescribeValue(description, g.TargetLayout());
}

} // namespace

struct CPixelMemo::Variant {
    Entries::value_type* entry;        // stays where it is when the entries are rehashed
    std::uint32_t hash = 0;            // of before
    Rect part;                         // the drawable part of the entry's box, from the box's corner
    std::vector<std::uint32_t> before; // the part's pixels, row by row
    ChangedRuns after;
    // Its first drawing in each of the last two frames it was drawn in
    // (frame serial, drawing's index), so that a frame's order is cut
    // there when the variant goes.
    struct Use {
        std::uint64_t frame = 0;
        std::size_t step = 0;
    } uses[2];

    std::size_t Bytes() const { return before.size() * 4 + after.Bytes(); }
};

// The order of the remembered drawings of a frame: each drawing's variant
// (its description, its box and the pixels it found and left) and the
// whole pixels of the world offset it was drawn at.
struct CPixelMemo::Journals {
    // A drawing is noted by its variant, or, one drawn without the memo,
    // by its description and drawable part (variant is then none).
    struct Step {
        Variants::iterator variant;
        int wholeX = 0, wholeY = 0;
        std::size_t drawn = 0; // the index of its Drawn, without a variant
    };
    struct Drawn {
        std::size_t at = 0, size = 0; // of its key in keys
        Rect part;
    };
    struct Journal {
        std::uint64_t serial = 0; // 0: no frame
        std::string description;
        std::vector<Step> steps;
        std::vector<Drawn> drawn;
        std::string keys; // the drawn steps' keys, one after another
    };
    Journal frame, before;
    const Graphics* graphics = nullptr; // the frame's, while it is drawn
    unsigned long long writes = 0;      // the surface's count after the frame's last drawing
    bool noting = false;                // every drawing on the surface so far is in frame.steps
    bool repeating = false;             // ... and those are the first steps of before's
    std::uint64_t serials = 0;

    // Something the frame does not know of: later drawings can be neither
    // noted nor repeated.
    void Lose()
    {
        noting = false;
        repeating = false;
    }
};

struct CPixelMemo::Entry {
    // The box in surface pixels, less the whole pixels of the world offset
    // (a drawing whose box is empty or beyond the pixels' coordinates has
    // no entry).
    int left = 0, top = 0, width = 0, height = 0;
    // By the hash of the pixels they found.
    std::unordered_multimap<std::uint32_t, Variants::iterator> variants;
};

CPixelMemo::CPixelMemo(std::size_t maxBytes)
    : m_maxBytes(maxBytes), m_entries(std::make_unique<Entries>()), m_variants(std::make_unique<Variants>()),
      m_journals(std::make_unique<Journals>())
{}

CPixelMemo::~CPixelMemo() = default;

void CPixelMemo::Clear()
{
    m_journals->frame.steps.clear();
    m_journals->frame.drawn.clear();
    m_journals->frame.keys.clear();
    m_journals->before = {};
    m_journals->Lose();
    m_variants->clear();
    m_entries->clear();
    m_bytes = m_count = m_hits = m_repeated = 0;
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
    // A frame's order holds up to the variant's first drawing in it.
    Journals& journals = *m_journals;
    for (const Variant::Use& use : oldest->uses) {
        if (use.frame == 0)
            continue;
        if (use.frame == journals.frame.serial && use.step < journals.frame.steps.size()) {
            journals.frame.steps.resize(use.step);
            journals.Lose();
        }
        if (use.frame == journals.before.serial && use.step < journals.before.steps.size())
            journals.before.steps.resize(use.step);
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
    // Only an entry with pixels is kept: it goes with its last variant.
    if (!BoxOf(bounds(), fractionX, fractionY, entry.left, entry.top, entry.width, entry.height))
        return m_entries->end();
    m_bytes += m_key.size() + sizeof(Entry);
    return m_entries->emplace(m_key, std::move(entry)).first;
}

void CPixelMemo::Draw(Graphics& g, std::string_view description, int shiftX, int shiftY, bool cheap,
                      const std::function<RectF()>& bounds, const std::function<void()>& draw)
{
    double dx = 0, dy = 0;
    // A drawing inside a remembered one is part of it.
    if (m_drawing || !g.GetDeviceTranslation(dx, dy)) {
        draw();
        return;
    }
    const double fractionX = dx - std::floor(dx), fractionY = dy - std::floor(dy);
    const double wholeX = std::floor(dx) + shiftX, wholeY = std::floor(dy) + shiftY;
    m_key.assign(description);
    DescribeModes(m_key, g);
    DescribeValue(m_key, fractionX);
    DescribeValue(m_key, fractionY);

    Journals& journals = *m_journals;
    const bool inFrame = journals.graphics == &g;
    if (inFrame && g.GetTargetWrites() != journals.writes)
        journals.Lose(); // drawn on by other means since the frame's last drawing
    if (inFrame && journals.repeating && Repeat(g, static_cast<int>(wholeX), static_cast<int>(wholeY)))
        return;
    if (cheap && !(inFrame && journals.repeating)) {
        // Kept only where a frame repeats the one before; drawn elsewhere,
        // and noted as drawn, so that the next frame can repeat this one.
        Rect box;
        Graphics::PixelRows rows;
        const bool known =
            inFrame && journals.noting && BoxOf(bounds(), fractionX, fractionY, box.X, box.Y, box.Width, box.Height);
        box.X += static_cast<int>(wholeX);
        box.Y += static_cast<int>(wholeY);
        const bool taken = known && g.GetTargetPixels(box, rows);
        if (known && !taken && OutsideVisible(g, box, dx, dy))
            return; // nothing to draw, as below
        draw();
        if (taken)
            NoteDrawn(g, static_cast<int>(wholeX), static_cast<int>(wholeY),
                      Rect(rows.box.X - box.X, rows.box.Y - box.Y, rows.box.Width, rows.box.Height));
        return;
    }

    const Entries::iterator found = FindOrAdd(bounds, fractionX, fractionY);
    if (found == m_entries->end()) {
        draw();
        return;
    }
    Entry& entry = found->second;
    const Rect box(entry.left + static_cast<int>(wholeX), entry.top + static_cast<int>(wholeY), entry.width,
                   entry.height);
    // An entry whose pixels cannot be taken goes unless it holds some.
    const auto forgetUnused = [&] {
        if (entry.variants.empty()) {
            m_bytes -= found->first.size() + sizeof(Entry);
            m_entries->erase(found);
        }
    };
    Graphics::PixelRows rows;
    const bool taken = g.GetTargetPixels(box, rows);
    if (taken && static_cast<double>(rows.box.Width) * rows.box.Height > kLargestBox) {
        forgetUnused();
        draw();
        return;
    }
    if (!taken) {
        forgetUnused();
        // A box wholly outside what can be drawn on (the drawing reach lets
        // through what lies near the window) holds every pixel the drawing
        // could change: there is nothing to draw.
        if (OutsideVisible(g, box, dx, dy))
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
        CopyChangedRuns(v->after, rows, h);
        g.TargetPixelsWritten(rows.box);
        m_variants->splice(m_variants->begin(), *m_variants, v);
        ++m_hits;
        if (inFrame)
            Note(g, v, static_cast<int>(wholeX), static_cast<int>(wholeY));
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
        forgetUnused();
        return;
    }
    TakeChangedRuns(rows, variant.before, w, h, variant.after);
    m_bytes += variant.Bytes();
    ++m_count;
    m_variants->push_front(std::move(variant));
    entry.variants.emplace(hash, m_variants->begin());
    if (inFrame)
        Note(g, m_variants->begin(), static_cast<int>(wholeX), static_cast<int>(wholeY));
    while (m_bytes > m_maxBytes && m_variants->size() > 1)
        DropOldest();
}

bool CPixelMemo::Repeat(Graphics& g, int wholeX, int wholeY)
{
    // Another drawing than the frame before's next one may still change
    // nothing (one outside the surface, left out): the frames part only
    // when it is noted (or writes without being noted).
    Journals& journals = *m_journals;
    const std::size_t at = journals.frame.steps.size();
    if (at >= journals.before.steps.size())
        return false;
    const Journals::Step& step = journals.before.steps[at];
    const Variants::iterator v = step.variant;
    if (v == m_variants->end() || step.wholeX != wholeX || step.wholeY != wholeY || v->entry->first != m_key)
        return false;
    const Entry& entry = v->entry->second;
    const Rect box(entry.left + wholeX, entry.top + wholeY, entry.width, entry.height);
    Graphics::PixelRows rows;
    if (!g.GetTargetPixels(box, rows) || rows.box.X - box.X != v->part.X || rows.box.Y - box.Y != v->part.Y
        || rows.box.Width != v->part.Width || rows.box.Height != v->part.Height)
        return false;
    // Every drawing on the surface since it was filled as the time before
    // is the one made then: the pixels under this one are those it found.
    CopyChangedRuns(v->after, rows, rows.box.Height);
    g.TargetPixelsWritten(rows.box);
    m_variants->splice(m_variants->begin(), *m_variants, v);
    ++m_hits;
    ++m_repeated;
    Note(g, v, wholeX, wholeY);
    return true;
}

void CPixelMemo::Note(Graphics& g, Variants::iterator variant, int wholeX, int wholeY)
{
    Journals& journals = *m_journals;
    journals.writes = g.GetTargetWrites();
    if (!journals.noting)
        return;
    Journals::Journal& frame = journals.frame;
    const std::size_t at = frame.steps.size();
    if (journals.repeating && !SameStep(at, variant, variant->entry->first, wholeX, wholeY, variant->part))
        journals.repeating = false;
    Variant::Use(&uses)[2] = variant->uses;
    if (uses[0].frame != frame.serial) {
        uses[1] = uses[0];
        uses[0] = {frame.serial, at};
    }
    frame.steps.push_back({variant, wholeX, wholeY, 0});
}

void CPixelMemo::NoteDrawn(Graphics& g, int wholeX, int wholeY, const Rect& part)
{
    Journals& journals = *m_journals;
    journals.writes = g.GetTargetWrites();
    if (!journals.noting)
        return;
    const std::size_t at = journals.frame.steps.size();
    if (journals.repeating && !SameStep(at, m_variants->end(), m_key, wholeX, wholeY, part))
        journals.repeating = false;
    journals.frame.steps.push_back({m_variants->end(), wholeX, wholeY, journals.frame.drawn.size()});
    journals.frame.drawn.push_back({journals.frame.keys.size(), m_key.size(), part});
    journals.frame.keys += m_key;
}

bool CPixelMemo::SameStep(std::size_t at, Variants::iterator variant, const std::string& key, int wholeX, int wholeY,
                          const Rect& part) const
{
    const Journals& journals = *m_journals;
    if (at >= journals.before.steps.size())
        return false;
    const Journals::Step& step = journals.before.steps[at];
    if (step.wholeX != wholeX || step.wholeY != wholeY)
        return false;
    if (step.variant != m_variants->end())
        return step.variant == variant;
    // The same drawing over the same pixels, drawn then, has the effect of
    // this one however it is made.
    const Journals::Drawn& drawn = journals.before.drawn[step.drawn];
    return std::string_view(journals.before.keys).substr(drawn.at, drawn.size) == key && drawn.part.Equals(part);
}

std::uint64_t CPixelMemo::StartFrame(Graphics& g, std::string description)
{
    Journals& journals = *m_journals;
    if (journals.frame.serial != 0)
        journals.before = std::move(journals.frame);
    journals.frame = {++journals.serials, std::move(description), {}, {}, {}};
    journals.frame.steps.reserve(journals.before.steps.size());
    journals.graphics = &g;
    journals.writes = g.GetTargetWrites();
    journals.noting = true;
    journals.repeating = journals.before.serial != 0 && journals.before.description == journals.frame.description;
    return journals.frame.serial;
}

void CPixelMemo::EndFrame(std::uint64_t serial)
{
    Journals& journals = *m_journals;
    if (journals.frame.serial != serial)
        return;
    journals.graphics = nullptr;
    journals.Lose();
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

CPixelMemoFrame::CPixelMemoFrame(Graphics& g, CPixelMemo* memo, std::string_view description) : m_memo(memo)
{
    double dx = 0, dy = 0;
    RectF visible;
    if (!memo || !g.GetDeviceTranslation(dx, dy) || g.GetVisibleClipBounds(&visible) != Ok)
        return;
    std::string full(description);
    DescribeModes(full, g);
    DescribeValue(full, dx);
    DescribeValue(full, dy);
    DescribeValue(full, visible.X);
    DescribeValue(full, visible.Y);
    DescribeValue(full, visible.Width);
    DescribeValue(full, visible.Height);
    m_serial = memo->StartFrame(g, std::move(full));
}

CPixelMemoFrame::~CPixelMemoFrame()
{
    if (m_serial != 0)
        m_memo->EndFrame(m_serial);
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

CPixelMemo* CPixelMemoScope::MemoOf(const Graphics& g)
{
    const CPixelMemoScope* scope = t_innermost;
    while (scope && scope->m_graphics != &g)
        scope = scope->m_outer;
    return scope ? scope->m_memo : nullptr;
}

void DrawRemembered(Graphics& g, std::string_view description, const std::function<RectF()>& bounds,
                    const std::function<void()>& draw)
{
    if (CPixelMemo* memo = CPixelMemoScope::MemoOf(g))
        memo->Draw(g, description, 0, 0, false, bounds, draw);
    else
        draw();
}

void DrawCopyRemembered(Graphics& g, std::string_view description, int shiftX, int shiftY,
                        const std::function<RectF()>& bounds, const std::function<void()>& draw)
{
    if (CPixelMemo* memo = CPixelMemoScope::MemoOf(g))
        memo->Draw(g, description, shiftX, shiftY, true, bounds, draw);
    else
        draw();
}
