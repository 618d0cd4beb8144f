/*
 * Paints the strokes of pens as opaque coverage, cutting dashes and adding line caps itself where
 * cairo's single cap for a whole stroke is not enough. DrawStrokeCoverage flattens the path into
 * figures of straight segments, shortens open ones for custom caps, lets Dashed cut them into
 * pieces, strokes each piece with butt ends and has DrawCap fill a shape at the ends. Closed
 * figures without dashes, or with an inset pen, are stroked whole by cairo. NeedsOwnStroke tells
 * which pens call for this, and PenDashLengths supplies the dash lengths.
 */
#include "platform/CairoStroke.h"

#include "platform/CairoRegions.h"

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>

namespace Gdiplus {

namespace {

// Dash patterns in pen widths.
struct DashRow {
    DashStyle style;
    std::vector<double> lengths;
};

const DashRow kDashes[] = {
    {DashStyleDash, {3, 1}},
    {DashStyleDot, {1, 1}},
    {DashStyleDashDot, {3, 1, 1, 1}},
    {DashStyleDashDotDot, {3, 1, 1, 1, 1, 1}},
};

struct Vec {
    double x, y;
};

Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, double s)
{
    return {a.x * s, a.y * s};
}
double Length(Vec a)
{
    return std::hypot(a.x, a.y);
}

// One flattened figure of the path.
struct Figure {
    // Once out of FlattenedCurrent: at least two points, neighbours apart, and a closed figure
    // does not repeat its first point at the end.
    std::vector<Vec> points;
    bool closed = false;
};

// A piece drawn with butt ends: a dash, or a whole figure; at each end
// the cap it takes.
struct Piece {
    std::vector<Vec> points;
    bool lineStart = false, lineEnd = false; // its ends are the figure's
};

// The figures of cr's current path, flattened, in its user space; the
// current path is cleared.
std::vector<Figure> FlattenedCurrent(cairo_t* cr)
{
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    std::vector<Figure> figures;
    // header.length counts the header and its points, so adding it reaches the next header;
    // data[1] is the element's first point.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* data = &flat->data[i];
        switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO: figures.push_back({{{data[1].point.x, data[1].point.y}}, false}); break;
        case CAIRO_PATH_LINE_TO:
            if (figures.empty())
                figures.push_back({});
            figures.back().points.push_back({data[1].point.x, data[1].point.y});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            if (!figures.empty()) {
                figures.back().closed = true;
                // A figure after a close starts where the closed one began.
                figures.push_back({{figures.back().points.front()}, false});
            }
            break;
        default: break;
        }
    }
    cairo_path_destroy(flat);
    std::vector<Figure> kept;
    for (Figure& figure : figures) {
        // Points that repeat the one before give no direction.
        std::vector<Vec> distinct;
        for (const Vec& p : figure.points)
            if (distinct.empty() || Length(p - distinct.back()) > 1e-9)
                distinct.push_back(p);
        // A square given as five points with a close flag keeps four; the closing edge comes from
        // the flag.
        if (figure.closed && distinct.size() > 1 && Length(distinct.front() - distinct.back()) <= 1e-9)
            distinct.pop_back();
        // Lone points go here, also the one started after each close if nothing followed it. A
        // line of no length therefore paints nothing, not even caps.
        if (distinct.size() >= 2)
            kept.push_back({std::move(distinct), figure.closed});
    }
    return kept;
}

std::vector<Figure> Flattened(cairo_t* cr, const GraphicsPath& path)
{
    AddCairoPath(cr, path);
    return FlattenedCurrent(cr);
}

// Takes distance off the start of the polyline (keeping at least a point).
void TrimStart(std::vector<Vec>& points, double distance)
{
    // With points at 0, 3 and 10 on a line and distance 5, the first segment is dropped, 2 remain,
    // and the start moves to 5. A distance beyond the whole length leaves the last point alone,
    // which callers must test for.
    while (distance > 0 && points.size() >= 2) {
        const double piece = Length(points[1] - points[0]);
        if (piece > distance) {
            points[0] = points[0] + (points[1] - points[0]) * (distance / piece);
            return;
        }
        distance -= piece;
        points.erase(points.begin());
    }
}

void TrimEnd(std::vector<Vec>& points, double distance)
{
    std::vector<Vec> reversed(points.rbegin(), points.rend());
    TrimStart(reversed, distance);
    points.assign(reversed.rbegin(), reversed.rend());
}

// The dashes along the polyline, the pattern starting at its start.
std::vector<Piece> Dashed(const std::vector<Vec>& points, const std::vector<double>& dashes, bool open)
{
    std::vector<Piece> pieces;
    double total = 0;
    for (double d : dashes)
        total += d;
    // No usable pattern means a solid line: one piece, whose ends are both line ends if the figure
    // is open.
    if (dashes.empty() || total <= 0) {
        pieces.push_back({points, open, open});
        return pieces;
    }
    std::size_t dash = 0;
    double left = dashes[0]; // of the current dash or gap
    bool on = true;
    bool first = true;
    Piece current{{points[0]}, open, false};
    for (std::size_t i = 1; i < points.size(); ++i) {
        Vec from = points[i - 1];
        const Vec to = points[i];
        double piece = Length(to - from);
        while (piece > left) {
            const Vec at = from + (to - from) * (left / piece);
            piece -= left;
            from = at;
            if (on) {
                current.points.push_back(at);
                pieces.push_back(current);
                first = false;
            } else {
                current = {{at}, false, false};
            }
            on = !on;
            // The on flag flips apart from the index, so a pattern of odd count swaps roles on its
            // second round: {2, 1, 3} draws 2, skips 1, draws 3, then skips 2, draws 1, skips 3.
            dash = (dash + 1) % dashes.size();
            left = dashes[dash];
        }
        left -= piece;
        if (on)
            current.points.push_back(to);
    }
    // A line that ends inside a gap has no piece marked lineEnd, and so gets no end cap.
    if (on && current.points.size() >= 2) {
        current.lineEnd = open;
        current.lineStart = current.lineStart && first;
        pieces.push_back(current);
    }
    return pieces;
}

void Polygon(cairo_t* cr, std::initializer_list<Vec> corners)
{
    bool start = true;
    for (const Vec& c : corners) {
        start ? cairo_move_to(cr, c.x, c.y) : cairo_line_to(cr, c.x, c.y);
        start = false;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Disc(cairo_t* cr, Vec centre, double radius)
{
    // Keeps cairo_arc from drawing a line to its start from an earlier current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
}

// The direction out of the polyline at its start and at its end.
Vec StartOutward(const std::vector<Vec>& points)
{
    const Vec d = points[0] - points[1];
    return d * (1.0 / Length(d));
}
Vec EndOutward(const std::vector<Vec>& points)
{
    const Vec d = points.back() - points[points.size() - 2];
    return d * (1.0 / Length(d));
}

void AddPolyline(cairo_t* cr, const std::vector<Vec>& points, bool closed)
{
    cairo_new_path(cr);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    if (closed)
        cairo_close_path(cr);
}

// A custom cap's stroke takes the plain caps at its ends.
void DrawCap(cairo_t* cr, LineCap kind, const CustomLineCap* custom, Vec p, Vec u, double w);

void DrawCustomCap(cairo_t* cr, const CustomLineCap& cap, Vec p, Vec u, double w)
{
    const double s = w * cap.GetWidthScale();
    const Vec n{-u.y, u.x};
    cairo_matrix_t before;
    cairo_get_matrix(cr, &before);
    // Cap units onto the line: x along n, y along u, scaled, at P.
    cairo_matrix_t onLine;
    // A cap point (a, b) goes to p + n*a*s + u*b*s. With s 2, p (10, 0) and u (1, 0), the cap
    // point (1, -3) lands on (4, 2): 6 back along the line, 2 to the side.
    cairo_matrix_init(&onLine, n.x * s, n.y * s, u.x * s, u.y * s, p.x, p.y);
    if (const GraphicsPath* fill = cap.FillPath()) {
        cairo_transform(cr, &onLine);
        AddCairoPath(cr, *fill);
        cairo_set_matrix(cr, &before);
        cairo_set_fill_rule(cr, fill->GetFillMode() == FillModeAlternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                         : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    if (const GraphicsPath* stroke = cap.StrokePath()) {
        // Taken back into the line's space (the path keeps device
        // coordinates), each figure stroked the pen wide with butt ends,
        // and an open figure's ends given the cap's stroke caps.
        cairo_transform(cr, &onLine);
        AddCairoPath(cr, *stroke);
        cairo_set_matrix(cr, &before);
        const std::vector<Figure> figures = FlattenedCurrent(cr);
        cairo_save(cr);
        // The pen's width w, not s: the cap's width scale sizes its figure but not the thickness
        // of its lines.
        cairo_set_line_width(cr, w);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(cr, nullptr, 0, 0);
        const LineJoin join = cap.GetStrokeJoin();
        cairo_set_line_join(cr, join == LineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                : join == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
        for (const Figure& figure : figures) {
            AddPolyline(cr, figure.points, figure.closed);
            cairo_stroke(cr);
            if (figure.closed)
                continue;
            // Passing no custom cap ends the recursion here: LineCapCustom then draws nothing.
            DrawCap(cr, cap.GetStrokeStartCap(), nullptr, figure.points.front(), StartOutward(figure.points), w);
            DrawCap(cr, cap.GetStrokeEndCap(), nullptr, figure.points.back(), EndOutward(figure.points), w);
        }
        cairo_restore(cr);
    }
}

// The cap of kind at P, u pointing out of the line.
void DrawCap(cairo_t* cr, LineCap kind, const CustomLineCap* custom, Vec p, Vec u, double w)
{
    const Vec n{-u.y, u.x};
    const double h = w / 2;
    switch (kind) {
    // With w 4, the plain caps span the line's 4 and reach 2 beyond P, while the anchors below
    // span 8 and reach 4 beyond it, lying partly over the line.
    case LineCapSquare: Polygon(cr, {p + n * h, p + n * h + u * h, p - n * h + u * h, p - n * h}); break;
    case LineCapRound: Disc(cr, p, h); break;
    case LineCapTriangle: Polygon(cr, {p + n * h, p + u * h, p - n * h}); break;
    case LineCapSquareAnchor:
        Polygon(cr, {p + n * w + u * w, p - n * w + u * w, p - n * w - u * w, p + n * w - u * w});
        break;
    case LineCapRoundAnchor: Disc(cr, p, w); break;
    case LineCapDiamondAnchor: Polygon(cr, {p + u * w, p + n * w, p - u * w, p - n * w}); break;
    case LineCapArrowAnchor: Polygon(cr, {p + u * w, p - u * w - n * w, p - u * w + n * w}); break;
    case LineCapCustom:
        if (custom)
            DrawCustomCap(cr, *custom, p, u, w);
        break;
    default: break; // flat, no anchor
    }
}

bool IsCairoCap(LineCap cap)
{
    return cap == LineCapFlat || cap == LineCapSquare || cap == LineCapRound || cap == LineCapNoAnchor;
}

LineCap DashEnds(DashCap cap)
{
    return cap == DashCapRound ? LineCapRound : cap == DashCapTriangle ? LineCapTriangle : LineCapFlat;
}

} // namespace

// Gives lengths in user units for a pen of the given width: DashStyleDash at width 2 gives 6, 2. A
// solid pen matches neither source, so its result is empty, which DrawStrokeCoverage reads as no
// dashes.
std::vector<double> PenDashLengths(const Pen& pen, double width)
{
    std::vector<double> dashes;
    if (pen.GetDashStyle() == DashStyleCustom)
        dashes.assign(pen.GetDashPattern().begin(), pen.GetDashPattern().end());
    for (const DashRow& row : kDashes)
        if (row.style == pen.GetDashStyle())
            dashes = row.lengths;
    for (double& d : dashes)
        d *= width;
    return dashes;
}

bool NeedsOwnStroke(const Pen& pen)
{
    // Flat and no anchor paint alike, so they count as the same cap.
    const auto plain = [](LineCap cap) { return cap == LineCapNoAnchor ? LineCapFlat : cap; };
    const bool dashed = pen.GetDashStyle() != DashStyleSolid;
    // cairo puts one cap on line ends and dash ends alike. A solid pen with a round start and a
    // flat end, or a dashed one with round ends and flat dashes, thus needs this code; so does an
    // inset pen, as cairo centres strokes on the path.
    return pen.GetAlignment() == PenAlignmentInset || !IsCairoCap(pen.GetStartCap()) || !IsCairoCap(pen.GetEndCap())
           || plain(pen.GetStartCap()) != plain(pen.GetEndCap())
           || (dashed && DashEnds(pen.GetDashCap()) != plain(pen.GetStartCap()));
}

void DrawStrokeCoverage(cairo_t* cr, const Pen& pen, const GraphicsPath& path)
{
    // A width of 0 or less is drawn as 1 user unit.
    const double w = pen.GetWidth() > 0 ? pen.GetWidth() : 1.0;
    const std::vector<double> dashes = PenDashLengths(pen, w);
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // cairo's own caps and dashes are off, as they are made by hand below. The line join is not
    // set here and comes from the context.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (Figure& figure : Flattened(cr, path)) {
        if (figure.closed && pen.GetAlignment() == PenAlignmentInset) {
            // Inside the figure only: twice the width, clipped to it.
            cairo_save(cr);
            AddPolyline(cr, figure.points, true);
            cairo_set_fill_rule(cr, path.GetFillMode() == FillModeAlternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                            : CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
            // The stroke is centred on the outline, so with w 3 it is 6 wide and the clip leaves
            // the inner 3.
            cairo_set_line_width(cr, 2 * w);
            // Here cairo cuts the dashes, measured by w and not by the doubled width; they get
            // butt ends whatever the pen's dash cap.
            if (!dashes.empty())
                cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
            AddPolyline(cr, figure.points, true);
            cairo_stroke(cr);
            cairo_restore(cr);
            continue;
        }
        std::vector<Vec> points = figure.points;
        // The caps sit at the line's own ends, also where a base inset
        // ends the line before them.
        const Vec lineStartAt = points.front(), lineEndAt = points.back();
        const LineCap startCap = pen.GetStartCap(), endCap = pen.GetEndCap();
        if (!figure.closed) {
            // A custom cap's base inset shortens the line at its end.
            if (startCap == LineCapCustom && pen.GetCustomStartCap())
                TrimStart(points,
                          pen.GetCustomStartCap()->GetBaseInset() * w * pen.GetCustomStartCap()->GetWidthScale());
            if (endCap == LineCapCustom && pen.GetCustomEndCap())
                TrimEnd(points, pen.GetCustomEndCap()->GetBaseInset() * w * pen.GetCustomEndCap()->GetWidthScale());
            // The insets have used up the whole line; its caps are left out too.
            if (points.size() < 2)
                continue;
        }
        if (figure.closed && dashes.empty()) {
            AddPolyline(cr, points, true);
            cairo_stroke(cr);
            continue;
        }
        // A closed figure is dashed round its whole outline, back to its start.
        if (figure.closed)
            points.push_back(points.front());
        // Taken after trimming, so a cap follows the direction of the segment the line now ends
        // in, though it sits at the untrimmed end.
        const Vec lineStartOut = StartOutward(points), lineEndOut = EndOutward(points);
        // Closed figures have no line ends, so their pieces take the dash cap at both ends.
        for (const Piece& piece : Dashed(points, dashes, !figure.closed)) {
            if (piece.points.size() < 2 || Length(piece.points.back() - piece.points.front()) < 1e-9)
                continue; // a dash of no length
            AddPolyline(cr, piece.points, false);
            cairo_stroke(cr);
            const LineCap dashEnds = DashEnds(pen.GetDashCap());
            const Vec startOut = piece.lineStart ? lineStartOut : StartOutward(piece.points);
            const Vec endOut = piece.lineEnd ? lineEndOut : EndOutward(piece.points);
            DrawCap(cr, piece.lineStart ? startCap : dashEnds, pen.GetCustomStartCap(),
                    piece.lineStart ? lineStartAt : piece.points.front(), startOut, w);
            DrawCap(cr, piece.lineEnd ? endCap : dashEnds, pen.GetCustomEndCap(),
                    piece.lineEnd ? lineEndAt : piece.points.back(), endOut, w);
        }
    }
    cairo_restore(cr);
}

} // namespace Gdiplus
