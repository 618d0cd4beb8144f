#pragma once

// An area of the plane: infinite, empty, or the common part of filled
// figures (rectangles and paths), which is what clipping to a rectangle and
// saving and restoring a clip make. Union, exclusive or and complement (and
// whatever follows them) are kept as steps applied in order to that common
// part; a region with steps is drawn through a pixel mask, which costs more
// than the common part alone.

#include "platform/GdiplusPath.h"

#include <memory>
#include <vector>

namespace Gdiplus {

class Graphics;

class Region : public StatusRecord {
public:
    Region() = default;
    explicit Region(const RectF& rect);
    explicit Region(const GraphicsPath* path);

    Region* Clone() const { return new Region(*this); }
    Status MakeInfinite();
    Status MakeEmpty();
    Status Intersect(const RectF& rect);
    Status Intersect(const GraphicsPath* path);
    Status Intersect(const Region* region);
    // Takes the figure away: the region becomes its common part with the
    // figure's outside. A region of more than one figure cannot be taken
    // away (NotImplemented).
    Status Exclude(const RectF& rect);
    Status Exclude(const GraphicsPath* path);
    Status Exclude(const Region* region);
    // This region or the other.
    Status Union(const Region* region);
    // Either region but not both.
    Status Xor(const Region* region);
    // The other region without this one.
    Status Complement(const Region* region);
    Status Transform(const Matrix* matrix);
    // Moves every figure by (dx, dy).
    Status Translate(REAL dx, REAL dy);
    BOOL IsInfinite(const Graphics* g) const;
    BOOL IsEmpty(const Graphics* g) const;
    Status GetBounds(RectF* rect, const Graphics* g) const;

    // A figure and how far the region was moved since the figure was given.
    // Moves are kept apart in double precision and added where the figure
    // is drawn, so that a region moved by whole pixels covers its pixels
    // moved, as a drawing does (single-precision figures moved by any
    // offset would round differently at each).
    struct Area {
        GraphicsPath path;
        double dx = 0, dy = 0;
        // Whether a clip's edges along the figure are smoothed, fixed when
        // the figure is first set as a clip; -1 before.
        signed char smoothed = -1;
        RectF GetBounds() const;
    };
    // The figures whose common part the region is; none for an infinite or
    // empty region.
    const std::vector<Area>& Areas() const { return m_areas; }
    // Drawing layer only: the figures not yet set as a clip take whether
    // the clip's edges along them are smoothed; the figures of a clip taken
    // out and set again keep theirs.
    void MarkClipEdges(bool smoothed);
    // Whether that common part is empty.
    bool AreasEmpty() const { return m_empty; }

    // A combination of the region so far with another region; operands are
    // never changed once combined, so copies of a region share them.
    struct Step {
        CombineMode mode;
        std::shared_ptr<const Region> operand;
    };
    const std::vector<Step>& Steps() const { return m_steps; }

private:
    Status AddStep(CombineMode mode, const Region& operand);
    Status ExcludeArea(const Area& area);

    std::vector<Area> m_areas;
    bool m_empty = false;
    std::vector<Step> m_steps; // applied after the common part of m_areas
};

} // namespace Gdiplus
