// CSchematicHitIndex: the buckets of the shown module's components and links.

#include "editor/SchematicHitIndex.h"

#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/LinkRef.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"

#include <algorithm>
#include <cmath>

namespace {

// The room around every item's bounds, grid units.
constexpr float kRoom = 1.0f;

// The bucket column (row) of a coordinate, edge buckets taking what lies beyond.
int CellOf(float units)
{
    const float cell = std::floor(units / static_cast<float>(CSchematicHitIndex::kCellUnits));
    // Every comparison with NaN is false, so the negated test catches it here, before a cast to
    // int that would be undefined.
    if (!(cell > 0.0f)) // also NaN
        return 0;
    // Clamped while still a float, so a huge coordinate cannot overflow the int. 100 units give
    // 6.25 and so cell 6; 5000 give cell 312, cut to 63.
    return static_cast<int>(std::min(cell, static_cast<float>(CSchematicHitIndex::kCells - 1)));
}

// All four edges are inclusive, so a span within one bucket counts 1.
struct CellSpan {
    int left, top, right, bottom;
    int Count() const { return (right - left + 1) * (bottom - top + 1); }
};

CellSpan SpanOf(const RectF& r)
{
    return CellSpan{CellOf(r.X), CellOf(r.Y), CellOf(r.X + r.Width), CellOf(r.Y + r.Height)};
}

RectF Grown(RectF r, float by)
{
    r.Inflate(by, by);
    return r;
}

} // namespace

// During counting, starts[b + 1] holds the size of bucket b; the running sum then turns sizes into
// offsets. Two items in bucket 0 and three in bucket 1 make starts begin 0, 2, 5, so bucket 1 is
// items 2 to 4.
void CSchematicHitIndex::Buckets::Fill(const std::vector<RectF>& bounds)
{
    constexpr int kBuckets = kCells * kCells;
    starts.assign(kBuckets + 1, 0);
    items.clear();
    everywhere.clear();
    // Counted first, then placed: one array for all buckets.
    const auto forEachCell = [&](const auto& visit) {
        for (std::size_t i = 0; i < bounds.size(); ++i) {
            const CellSpan span = SpanOf(bounds[i]);
            if (span.Count() > kMostCells)
                continue;
            for (int y = span.top; y <= span.bottom; ++y)
                for (int x = span.left; x <= span.right; ++x)
                    visit(y * kCells + x, static_cast<int>(i));
        }
    };
    forEachCell([&](int cell, int) { ++starts[cell + 1]; });
    for (int b = 0; b < kBuckets; ++b)
        starts[b + 1] += starts[b];
    items.resize(static_cast<std::size_t>(starts[kBuckets]));
    // A write position per bucket, copied so that starts itself keeps the offsets Collect reads.
    std::vector<int> next(starts.begin(), starts.end() - 1);
    forEachCell([&](int cell, int item) { items[static_cast<std::size_t>(next[cell]++)] = item; });
    // The exact complement of the skip in forEachCell, so each item lands either in buckets or
    // here. A span of 10 by 7 cells is 70, over the limit of 64.
    for (std::size_t i = 0; i < bounds.size(); ++i)
        if (SpanOf(bounds[i]).Count() > kMostCells)
            everywhere.push_back(static_cast<int>(i));
}

// Appends without clearing, and an item reaching several of the visited buckets is added once for
// each, so callers clear found first and remove duplicates after.
void CSchematicHitIndex::Buckets::Collect(const RectF& rect, std::vector<int>& found) const
{
    const CellSpan span = SpanOf(rect);
    for (int y = span.top; y <= span.bottom; ++y)
        for (int x = span.left; x <= span.right; ++x) {
            const int cell = y * kCells + x;
            found.insert(found.end(), items.begin() + starts[cell], items.begin() + starts[cell + 1]);
        }
    found.insert(found.end(), everywhere.begin(), everywhere.end());
}

// Compares only the module and the counts, so swapping one component for another goes unnoticed
// without Invalidate.
void CSchematicHitIndex::BuildIfStale(CInstCustom* module)
{
    CModuleContents& contents = module->GetContents();
    const std::vector<CLink*>& links = contents.GetLinks();
    if (module == m_module && contents.GetComponentCount() == m_componentCount && contents.GetLinkCount() == m_linkCount
        && links.size() == m_links.size())
        return;
    ++m_builds;
    m_module = module;
    m_componentCount = contents.GetComponentCount();
    m_linkCount = contents.GetLinkCount();
    std::vector<RectF> bounds;
    m_components.clear();
    for (int i = 0; i < m_componentCount; ++i) {
        CInst* c = contents.GetComponent(i);
        // Null entries are kept too, so that an item number from the buckets equals the place in
        // m_components.
        m_components.push_back(c);
        if (!c) {
            bounds.push_back(RectF(-1e6f, -1e6f, 0, 0)); // in a corner bucket, never returned
            continue;
        }
        RectF r = CModuleRef(c).GetGridRect();
        // The label may lie outside the component's rectangle, so the bounds cover both.
        RectF::Union(r, r, c->GetLabelRect(PointF(static_cast<float>(c->GetX()), static_cast<float>(c->GetY()))));
        bounds.push_back(Grown(r, kRoom));
    }
    m_componentBuckets.Fill(bounds);
    bounds.clear();
    m_links = links;
    for (CLink* link : m_links)
        bounds.push_back(link ? Grown(CLinkRef(link).GetViewRect(1.0f), kRoom) : RectF(-1e6f, -1e6f, 0, 0));
    m_linkBuckets.Fill(bounds);
}

// The result is a member that the next call overwrites, so use it before querying components
// again.
const std::vector<CInst*>& CSchematicHitIndex::ComponentsNear(CInstCustom* module, const PointF& point)
{
    m_nearComponents.clear();
    if (!module)
        return m_nearComponents;
    BuildIfStale(module);
    m_found.clear();
    m_componentBuckets.Collect(RectF(point.X, point.Y, 0, 0), m_found);
    // The oversized items come after the bucket's own, so the sort is what puts the whole list in
    // topmost-first order.
    std::sort(m_found.begin(), m_found.end(), std::greater<>());
    m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
    for (const int i : m_found)
        if (CInst* c = m_components[static_cast<std::size_t>(i)])
            m_nearComponents.push_back(c);
    return m_nearComponents;
}

const std::vector<CLink*>& CSchematicHitIndex::LinksNear(CInstCustom* module, const PointF& point, float reach)
{
    m_nearLinks.clear();
    if (!module)
        return m_nearLinks;
    BuildIfStale(module);
    m_found.clear();
    // A square of side 2 * reach around the point. Point (100, 50) with reach 8 spans 92 to 108
    // and 42 to 58, so columns 5 to 6 and rows 2 to 3: four buckets, and one link may be found
    // four times.
    m_linkBuckets.Collect(RectF(point.X - reach, point.Y - reach, 2 * reach, 2 * reach), m_found);
    std::sort(m_found.begin(), m_found.end());
    m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
    for (const int i : m_found)
        if (CLink* link = m_links[static_cast<std::size_t>(i)])
            m_nearLinks.push_back(link);
    return m_nearLinks;
}
