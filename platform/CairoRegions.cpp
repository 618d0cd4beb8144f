/*
 * Turns paths and regions into cairo paths, masks and clips. Path points are walked into move,
 * line, curve and close calls, with an area's own offset added by a temporary translation. For a
 * region with combination steps, ClipToRegionMask picks the part of the surface to look at, has
 * PaintRegion draw there into an alpha mask, and reads the mask back row by row as rectangles,
 * which become the new clip. The context's former clip, matrix and current path are lost.
 */
#include "platform/CairoRegions.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace Gdiplus {

namespace {

cairo_operator_t OperatorOf(CombineMode mode)
{
    // On masks of full and empty coverage: the unbounded operators (IN,
    // OUT, DEST_IN) clear what lies outside the operand.
    switch (mode) {
    // The mask so far is the destination and the operand the source: Exclude keeps the destination
    // where the operand is empty, Complement the operand where the destination is empty.
    case CombineModeReplace: return CAIRO_OPERATOR_SOURCE;
    case CombineModeIntersect: return CAIRO_OPERATOR_DEST_IN;
    case CombineModeUnion: return CAIRO_OPERATOR_OVER;
    case CombineModeXor: return CAIRO_OPERATOR_XOR;
    case CombineModeExclude: return CAIRO_OPERATOR_DEST_OUT;
    case CombineModeComplement: return CAIRO_OPERATOR_OUT;
    }
    return CAIRO_OPERATOR_OVER;
}

// Paints full coverage wherever the region lies, into the current target.
void PaintRegion(cairo_t* cr, const Region& region)
{
    if (!region.AreasEmpty()) {
        cairo_save(cr);
        // Each cairo_clip narrows the one before, so the paint below reaches what the areas have
        // in common; with no area in the list it reaches the whole target.
        for (const Region::Area& area : region.Areas()) {
            AddCairoArea(cr, area);
            cairo_set_fill_rule(cr, area.path.GetFillMode() == FillModeAlternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                 : CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
        }
        cairo_paint(cr);
        cairo_restore(cr);
    }
    for (const Region::Step& step : region.Steps()) {
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        PaintRegion(cr, *step.operand);
        cairo_pop_group_to_source(cr);
        cairo_save(cr);
        cairo_set_operator(cr, OperatorOf(step.mode));
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

} // namespace

void AddCairoPath(cairo_t* cr, const GraphicsPath& path)
{
    cairo_new_path(cr);
    const std::vector<PointF>& points = path.Points();
    const std::vector<BYTE>& types = path.Types();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const BYTE kind = types[i] & 0x07;
        std::size_t last = i;
        if (kind == PathPointTypeStart) {
            cairo_move_to(cr, points[i].X, points[i].Y);
        } else if (kind == PathPointTypeBezier && i + 2 < points.size()) {
            cairo_curve_to(cr, points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X,
                           points[i + 2].Y);
            // A curve takes three entries, and the flag that closes the figure is read from the
            // last of them.
            last = i + 2;
        } else {
            cairo_line_to(cr, points[i].X, points[i].Y);
        }
        if (types[last] & PathPointTypeCloseSubpath)
            cairo_close_path(cr);
        i = last;
    }
}

void AddCairoArea(cairo_t* cr, const Region::Area& area)
{
    cairo_matrix_t before;
    cairo_get_matrix(cr, &before);
    cairo_translate(cr, area.dx, area.dy);
    AddCairoPath(cr, area.path);
    // cairo transforms points as they are added, so the path stays moved although the matrix is
    // put back.
    cairo_set_matrix(cr, &before);
}

void ClipToRegionMask(cairo_t* cr, const Region& region, const double base[6])
{
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // The mask needs to cover only the region's bounds (on the surface, a
    // pixel wider each way): a wire's clip near its ends is a few pixels,
    // not the whole surface.
    RectF bounds;
    region.GetBounds(&bounds, nullptr);
    if (bounds.Width > 0 && bounds.Height > 0) {
        double bx1 = bounds.X, by1 = bounds.Y, bx2 = bounds.GetRight(), by2 = bounds.GetBottom();
        const double xs[4] = {bx1, bx2, bx1, bx2}, ys[4] = {by1, by1, by2, by2};
        // All four corners are transformed, since a rotation can make any of them the outermost.
        // The first one replaces the untransformed bounds, which xs and ys have already copied.
        for (int i = 0; i < 4; ++i) {
            const double x = base[0] * xs[i] + base[2] * ys[i] + base[4];
            const double y = base[1] * xs[i] + base[3] * ys[i] + base[5];
            bx1 = i == 0 ? x : std::min(bx1, x);
            bx2 = i == 0 ? x : std::max(bx2, x);
            by1 = i == 0 ? y : std::min(by1, y);
            by2 = i == 0 ? y : std::max(by2, y);
        }
        // Device bounds from 10.3 to 14.2 become 9 to 16; the surface's own extents still limit
        // them.
        x1 = std::max(x1, std::floor(bx1) - 1);
        y1 = std::max(y1, std::floor(by1) - 1);
        x2 = std::min(x2, std::ceil(bx2) + 1);
        y2 = std::min(y2, std::ceil(by2) + 1);
    }
    const int left = static_cast<int>(std::floor(x1)), top = static_cast<int>(std::floor(y1));
    const int width = static_cast<int>(std::ceil(x2)) - left, height = static_cast<int>(std::ceil(y2)) - top;
    cairo_new_path(cr);
    cairo_surface_t* mask =
        width > 0 && height > 0 ? cairo_image_surface_create(CAIRO_FORMAT_A8, width, height) : nullptr;
    if (!mask || cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        if (mask)
            cairo_surface_destroy(mask);
        // An empty rectangle as clip lets nothing be drawn, which is the result when the region
        // misses the surface or the mask cannot be made.
        cairo_rectangle(cr, 0, 0, 0, 0);
        cairo_clip(cr);
        return;
    }
    cairo_t* painter = cairo_create(mask);
    cairo_set_antialias(painter, CAIRO_ANTIALIAS_NONE);
    // Set before base, so it acts last on a point: device pixel (left, top) lands on mask pixel
    // (0, 0).
    cairo_translate(painter, -left, -top);
    cairo_matrix_t offset;
    cairo_matrix_init(&offset, base[0], base[1], base[2], base[3], base[4], base[5]);
    cairo_transform(painter, &offset);
    PaintRegion(painter, region);
    cairo_destroy(painter);
    cairo_surface_flush(mask);

    // One rectangle per run of covered pixels; runs never overlap, so the
    // winding rule makes their union.
    const unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width;) {
            if (row[x] < 128) {
                ++x;
                continue;
            }
            // With left 5, a row of 0 255 255 0 gives start 1 and an end at 3: a rectangle at 6,
            // two wide.
            const int start = x;
            while (x < width && row[x] >= 128)
                ++x;
            cairo_rectangle(cr, left + start, top + y, x - start, 1);
        }
    }
    cairo_surface_destroy(mask);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The fill rule and this setting stay on the context after the call.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_clip(cr);
}

} // namespace Gdiplus
