#pragma once

// CSchematicHitIndex: where the shown module's components and links lie,
// in buckets of a grid over the schematic, so that a hit test looks only
// at what lies near its point instead of at every component and link.
//
// Each bucket covers kCellUnits x kCellUnits grid units and lists the
// components (by their index in the module) and the links (by their place
// in the link list) whose bounds reach it. Bounds are taken in grid units,
// so the index holds at every zoom, with a unit of room around each so that
// a candidate is never lost to a rounding: the hit tests themselves decide,
// the index only leaves out what cannot be hit. Places outside the grid
// fall into its edge buckets; whatever covers many buckets (a long link) is
// listed once, as near everything.
//
// The index is built on the first query after Invalidate, and again when
// the module, its number of components or its number of links differ from
// those it was built from. Everything else that moves, resizes or reshapes
// a component or a link must call Invalidate (the schematic window does on
// every redraw it is asked for, the editing model on its own moves).
//
// Threads: the window's thread, under the engine's view lock.

#include "platform/Gdiplus.h"

#include <cstdint>
#include <vector>

class CInst;
class CInstCustom;
class CLink;

class CSchematicHitIndex {
public:
    static constexpr int kCellUnits = 16;
    static constexpr int kCells = 64; // per side: the 1,024 units of the schematic area
    // An item covering more buckets than this is listed as near everything.
    static constexpr int kMostCells = 64;

    // Drops what was built; the next query builds it again.
    void Invalidate() { m_module = nullptr; }

    // The components of module whose rectangle or label may hold the point
    // (grid units), highest index (topmost) first.
    const std::vector<CInst*>& ComponentsNear(CInstCustom* module, const PointF& point);
    // The links of module whose wire, grown by reach grid units on every
    // side, may hold the point (grid units), in list order.
    const std::vector<CLink*>& LinksNear(CInstCustom* module, const PointF& point, float reach);

    // How often the index was built (for tests and benchmarks).
    std::uint64_t GetBuildCount() const { return m_builds; }

private:
    // Items of one kind in buckets: the item numbers of bucket b are
    // m_items[m_starts[b] .. m_starts[b + 1]), those near everything apart.
    struct Buckets {
        std::vector<int> starts, items, everywhere;
        // Fills the buckets from each item's bounds (grid units).
        void Fill(const std::vector<RectF>& bounds);
        // Appends the items whose buckets the rectangle reaches to found.
        void Collect(const RectF& rect, std::vector<int>& found) const;
    };

    void BuildIfStale(CInstCustom* module);

    CInstCustom* m_module = nullptr; // what it was built from; null when stale
    int m_componentCount = 0;
    int m_linkCount = 0;
    std::vector<CInst*> m_components; // by index, as built
    std::vector<CLink*> m_links;      // by list place, as built
    Buckets m_componentBuckets, m_linkBuckets;
    std::vector<int> m_found;
    std::vector<CInst*> m_nearComponents;
    std::vector<CLink*> m_nearLinks;
    std::uint64_t m_builds = 0;
};
