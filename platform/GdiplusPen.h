#pragma once

// Brushes fill, pens outline. Both are plain descriptions; the graphics
// turns them into the drawing library's sources when it draws.

#include "platform/GdiplusLineCap.h"
#include "platform/GdiplusPath.h"
#include "platform/GdiplusTypes.h"

#include <memory>
#include <vector>

struct _cairo_surface;

namespace Gdiplus {

class Image;
class GraphicsPath;

enum BrushType {
    BrushTypeSolidColor = 0,
    BrushTypeHatchFill = 1,
    BrushTypeTextureFill = 2,
    BrushTypePathGradient = 3,
    BrushTypeLinearGradient = 4,
};

class Brush : public StatusRecord {
public:
    virtual ~Brush() = default;
    BrushType GetType() const { return m_type; }
    virtual Brush* Clone() const = 0;

protected:
    explicit Brush(BrushType type) : m_type(type) {}
    Brush(const Brush&) = default;

private:
    BrushType m_type;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), m_color(color) {}
    Brush* Clone() const override { return new SolidBrush(*this); }
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);

private:
    Color m_color;
};

// Where the colours of a gradient lie between its two ends (position 0 and
// 1): either blend factors (0 the first colour, 1 the second) at
// positions, or colours of their own at positions (interpolation colours,
// which replace the blend while set). Both run from position 0 to 1, in
// order; between two positions the colour is blended linearly. Setting one
// clears the other.
class GradientStops {
public:
    // InvalidParameter unless there are at least two, the first at 0, the
    // last at 1, the positions in order and the values finite.
    Status SetBlend(const REAL* factors, const REAL* positions, INT count);
    Status SetColors(const Color* colors, const REAL* positions, INT count);
    // A bell-shaped blend (a normal curve's rise to scale at the focus and
    // its fall to 0 at the ends), and a triangular one (straight lines from
    // 0 to scale at the focus and back). Focus and scale from 0 to 1.
    Status SetBellShape(REAL focus, REAL scale);
    Status SetTriangularShape(REAL focus, REAL scale);
    INT GetBlendCount() const { return static_cast<INT>(m_factors.size()); }
    Status GetBlend(REAL* factors, REAL* positions, INT count) const;
    INT GetColorCount() const { return static_cast<INT>(m_colors.size()); }
    Status GetColors(Color* colors, REAL* positions, INT count) const;

    struct Stop {
        REAL position;
        Color colour;
    };
    // The colours along the gradient from first to second: the set colours,
    // else the blend's factors between the two, else the two at 0 and 1.
    std::vector<Stop> Stops(const Color& first, const Color& second) const;

private:
    std::vector<REAL> m_positions;
    std::vector<REAL> m_factors; // with a blend
    std::vector<Color> m_colors; // with interpolation colours
};

// The brush's own transform, from the brush's space to the world's: the
// gradient and texture brushes draw through it.
class BrushTransform {
public:
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ResetTransform();
    // InvalidParameter for a matrix that cannot be inverted (nothing
    // would be drawable).
    Status SetTransform(const Matrix* matrix);
    const Matrix& Transform() const { return m_transform; }

private:
    Matrix m_transform;
};

// What the two gradient brushes share: their stops, set through the
// brush so that a refused setting is recorded, and their transform.
class GradientBrush : public Brush, public BrushTransform {
public:
    Status SetBlend(const REAL* factors, const REAL* positions, INT count)
    {
        return Record(m_stops.SetBlend(factors, positions, count));
    }
    Status SetBlendBellShape(REAL focus, REAL scale = 1.0f) { return Record(m_stops.SetBellShape(focus, scale)); }
    Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f)
    {
        return Record(m_stops.SetTriangularShape(focus, scale));
    }
    Status SetInterpolationColors(const Color* colors, const REAL* positions, INT count)
    {
        return Record(m_stops.SetColors(colors, positions, count));
    }
    const GradientStops& GetStops() const { return m_stops; }

protected:
    explicit GradientBrush(BrushType type) : Brush(type) {}

private:
    GradientStops m_stops;
};

// Colours blended along a direction at an angle (degrees, clockwise from the
// x axis) across a rectangle: the first colour where the lines at right
// angles to the direction touch the rectangle's first corner, the second at
// the opposite corner; outside that span the blend repeats (tile), or runs
// back and forth (tile flip x and flip xy). The angle-scalable flag is kept
// for callers that read it back; the angle is used as given.
class LinearGradientBrush : public GradientBrush {
public:
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, REAL angle,
                        BOOL isAngleScalable = FALSE);
    Brush* Clone() const override { return new LinearGradientBrush(*this); }
    Status GetLinearColors(Color* colors) const;
    Status GetRectangle(RectF* rect) const;
    BOOL IsAngleScalable() const { return m_angleScalable; }

    // InvalidParameter for clamp and values outside the enumeration.
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode() const { return m_wrapMode; }

    // Where the blend starts and ends, in the brush's space.
    PointF StartPoint() const { return m_start; }
    PointF EndPoint() const { return m_end; }

private:
    RectF m_rect;
    Color m_colors[2];
    PointF m_start;
    PointF m_end;
    BOOL m_angleScalable = FALSE;
    WrapMode m_wrapMode = WrapModeTile;
};

// Colours blended from a centre point out to the edge of a path: the
// centre colour at the centre point, each boundary point's surround colour
// on the boundary, blended along the boundary between its points. The
// blend runs from the boundary (position 0) to the centre (1); with focus
// scales the centre colour fills the outline shrunk by them about the
// centre point, and the blend runs from there out. Transparent outside the
// path; the wrap mode is kept for callers that read it back.
class PathGradientBrush : public GradientBrush {
public:
    explicit PathGradientBrush(const GraphicsPath* path);
    // The polygon through the points.
    PathGradientBrush(const PointF* points, INT count, WrapMode wrapMode = WrapModeClamp);
    Brush* Clone() const override { return new PathGradientBrush(*this); }
    Status SetCenterColor(const Color& color);
    Status GetCenterColor(Color* color) const;
    // The colours of the boundary points from the first on; the last one
    // given also colours the points after it. More colours than points:
    // InvalidParameter, nothing set.
    Status SetSurroundColors(const Color* colors, INT* count);
    Status GetSurroundColors(Color* colors, INT* count) const;
    INT GetSurroundColorCount() const { return static_cast<INT>(m_surround.size()); }
    // The points of the path the brush was made from.
    INT GetPointCount() const { return m_pointCount; }
    Status SetCenterPoint(const PointF& point);
    Status GetCenterPoint(PointF* point) const;
    Status SetFocusScales(REAL xScale, REAL yScale);
    // InvalidParameter for values outside the enumeration.
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode() const { return m_wrapMode; }

    // Drawing layer only.
    const RectF& Bounds() const { return m_bounds; }
    // The surround colour at a place on the boundary given as a point index
    // (between two indexes: blended).
    Color SurroundColorAt(REAL index) const;
    // The boundary in straight lines, figure by figure: each corner and the
    // index of the path point it lies at (fractional on curves).
    struct Corner {
        PointF point;
        REAL index;
    };
    const std::vector<std::vector<Corner>>& Outline() const { return m_outline; }
    PointF FocusScales() const { return PointF(m_focus[0], m_focus[1]); }

private:
    void TakeOutline(const GraphicsPath& path);

    std::vector<std::vector<Corner>> m_outline;
    INT m_pointCount = 0;
    RectF m_bounds;
    PointF m_centre;
    Color m_centreColour{0xFFFFFFFF};
    std::vector<Color> m_surround{Color(0xFFFFFFFF)};
    REAL m_focus[2] = {0, 0};
    WrapMode m_wrapMode = WrapModeClamp;
};

// An image repeated over the plane as the wrap mode says, its pixels
// scaled by the brush's transform. The brush keeps its own copy of the
// pixels.
class TextureBrush : public Brush {
public:
    explicit TextureBrush(Image* image, WrapMode wrapMode = WrapModeTile);
    TextureBrush(const TextureBrush& other);
    TextureBrush& operator=(const TextureBrush&) = delete;
    ~TextureBrush() override;
    Brush* Clone() const override { return new TextureBrush(*this); }
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status ResetTransform();
    // InvalidParameter for a mode outside the enumeration.
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode() const { return m_wrapMode; }

    // Drawing layer only: the tile that repeats (null when the image had
    // none) and the transform from texture to world coordinates.
    _cairo_surface* Surface() const { return m_surface; }
    const REAL* Transform() const { return m_transform; }

private:
    // The transform as a matrix, and back.
    class Matrix TransformMatrix() const;
    Status TakeTransform(const class Matrix& matrix);

    _cairo_surface* m_surface = nullptr; // the tile that repeats
    _cairo_surface* m_plain = nullptr;   // the image itself, while the tile is a flip mode's
    WrapMode m_wrapMode = WrapModeTile;
    REAL m_transform[6] = {1, 0, 0, 1, 0, 0}; // m11, m12, m21, m22, dx, dy
};

// The hatch patterns, numbered as the system's drawing code numbers them.
enum HatchStyle {
    HatchStyleHorizontal = 0,
    HatchStyleVertical = 1,
    HatchStyleForwardDiagonal = 2,
    HatchStyleBackwardDiagonal = 3,
    HatchStyleCross = 4,
    HatchStyleDiagonalCross = 5,
    HatchStyle05Percent = 6,
    HatchStyle10Percent = 7,
    HatchStyle20Percent = 8,
    HatchStyle25Percent = 9,
    HatchStyle30Percent = 10,
    HatchStyle40Percent = 11,
    HatchStyle50Percent = 12,
    HatchStyle60Percent = 13,
    HatchStyle70Percent = 14,
    HatchStyle75Percent = 15,
    HatchStyle80Percent = 16,
    HatchStyle90Percent = 17,
    HatchStyleLightDownwardDiagonal = 18,
    HatchStyleLightUpwardDiagonal = 19,
    HatchStyleDarkDownwardDiagonal = 20,
    HatchStyleDarkUpwardDiagonal = 21,
    HatchStyleWideDownwardDiagonal = 22,
    HatchStyleWideUpwardDiagonal = 23,
    HatchStyleLightVertical = 24,
    HatchStyleLightHorizontal = 25,
    HatchStyleNarrowVertical = 26,
    HatchStyleNarrowHorizontal = 27,
    HatchStyleDarkVertical = 28,
    HatchStyleDarkHorizontal = 29,
    HatchStyleDashedDownwardDiagonal = 30,
    HatchStyleDashedUpwardDiagonal = 31,
    HatchStyleDashedHorizontal = 32,
    HatchStyleDashedVertical = 33,
    HatchStyleSmallConfetti = 34,
    HatchStyleLargeConfetti = 35,
    HatchStyleZigZag = 36,
    HatchStyleWave = 37,
    HatchStyleDiagonalBrick = 38,
    HatchStyleHorizontalBrick = 39,
    HatchStyleWeave = 40,
    HatchStylePlaid = 41,
    HatchStyleDivot = 42,
    HatchStyleDottedGrid = 43,
    HatchStyleDottedDiamond = 44,
    HatchStyleShingle = 45,
    HatchStyleTrellis = 46,
    HatchStyleSphere = 47,
    HatchStyleSmallGrid = 48,
    HatchStyleSmallCheckerBoard = 49,
    HatchStyleLargeCheckerBoard = 50,
    HatchStyleOutlinedDiamond = 51,
    HatchStyleSolidDiamond = 52,
    HatchStyleTotal = 53,
};

// An 8 x 8 pixel pattern in two colours repeated over the surface. The
// pattern lies on the device pixels from the surface's origin whatever
// the world transform, so that hatches stay crisp at every zoom.
class HatchBrush : public Brush {
public:
    // A style outside the enumeration gives a brush that records
    // InvalidParameter and draws horizontal lines.
    HatchBrush(HatchStyle hatchStyle, const Color& foreColor, const Color& backColor = Color(0xFF000000));
    Brush* Clone() const override { return new HatchBrush(*this); }
    HatchStyle GetHatchStyle() const { return m_style; }
    Status GetForegroundColor(Color* color) const;
    Status GetBackgroundColor(Color* color) const;

    // Drawing layer only: row y of the pattern, bit 7 the leftmost pixel,
    // a set bit in the foreground colour.
    static BYTE PatternRow(HatchStyle style, int y);

private:
    HatchStyle m_style;
    Color m_fore;
    Color m_back;
};

// Widths are in world units; a width of 0 draws one pixel wide. A pen made
// from a brush paints its strokes with the brush.
class Pen : public StatusRecord {
public:
    explicit Pen(const Color& color, REAL width = 1.0f) : m_color(color), m_width(width) {}
    Pen(const Brush* brush, REAL width);
    Pen(const Pen& other);
    Pen& operator=(const Pen&) = delete;
    ~Pen();

    Status SetDashStyle(DashStyle dashStyle);
    DashStyle GetDashStyle() const { return m_dashStyle; }
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    LineCap GetStartCap() const { return m_startCap; }
    LineCap GetEndCap() const { return m_endCap; }
    Status SetLineJoin(LineJoin join)
    {
        m_lineJoin = join;
        return Ok;
    }
    LineJoin GetLineJoin() const { return m_lineJoin; }
    Status SetWidth(REAL width);
    REAL GetWidth() const { return m_width; }
    Status SetColor(const Color& color);
    Status GetColor(Color* color) const;
    // Dash and gap lengths in pen widths; sets DashStyleCustom.
    Status SetDashPattern(const REAL* dashArray, INT count);
    const std::vector<REAL>& GetDashPattern() const { return m_dashPattern; }
    // The brush of a pen made from one, else null.
    const Brush* GetBrush() const { return m_brush; }
    // Fills the strokes with a copy of the brush (a solid brush's colour
    // becomes the pen's colour).
    Status SetBrush(const Brush* brush);
    Pen* Clone() const { return new Pen(*this); }

    // An inset pen draws a closed figure's outline inside it; the dash cap
    // ends every dash within a line (platform/CairoStroke.h). The miter
    // limit is kept for callers that read it back; strokes use the default.
    Status SetAlignment(PenAlignment alignment);
    PenAlignment GetAlignment() const { return m_alignment; }
    Status SetDashCap(DashCap dashCap);
    DashCap GetDashCap() const { return m_dashCap; }
    Status SetMiterLimit(REAL miterLimit);
    REAL GetMiterLimit() const { return m_miterLimit; }
    // Copies of the caps; null clears one.
    Status SetCustomStartCap(const CustomLineCap* cap);
    Status SetCustomEndCap(const CustomLineCap* cap);
    const CustomLineCap* GetCustomStartCap() const { return m_customStartCap.get(); }
    const CustomLineCap* GetCustomEndCap() const { return m_customEndCap.get(); }
    // The pen's own transform, applied to its width.
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status ResetTransform();
    const Matrix& GetTransform() const { return m_transform; }

private:
    Status SetCap(LineCap& field, LineCap cap);

    Color m_color;
    REAL m_width;
    DashStyle m_dashStyle = DashStyleSolid;
    LineCap m_startCap = LineCapFlat;
    LineCap m_endCap = LineCapFlat;
    LineJoin m_lineJoin = LineJoinMiter;
    std::vector<REAL> m_dashPattern;
    Brush* m_brush = nullptr; // owned copy
    PenAlignment m_alignment = PenAlignmentCenter;
    DashCap m_dashCap = DashCapFlat;
    REAL m_miterLimit = 10.0f;
    std::unique_ptr<CustomLineCap> m_customStartCap;
    std::unique_ptr<CustomLineCap> m_customEndCap;
    Matrix m_transform;
};

} // namespace Gdiplus
