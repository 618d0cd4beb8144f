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

// Colours blended along a direction at an angle (degrees, clockwise from the
// x axis) across a rectangle: the first colour where the lines at right
// angles to the direction touch the rectangle's first corner, the second at
// the opposite corner; outside that span the blend repeats.
class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, REAL angle);
    Brush* Clone() const override { return new LinearGradientBrush(*this); }
    Status GetLinearColors(Color* colors) const;
    Status GetRectangle(RectF* rect) const;

    // Where the blend starts and ends.
    PointF StartPoint() const { return m_start; }
    PointF EndPoint() const { return m_end; }

private:
    RectF m_rect;
    Color m_colors[2];
    PointF m_start;
    PointF m_end;
};

// Colours blended from a centre point out to the edge of a path: the
// centre colour at the centre point, the surround colour on the ellipse
// that fits the path's bounds. The focus scales are kept for callers that
// read them back; the blend does not narrow towards them.
class PathGradientBrush : public Brush {
public:
    explicit PathGradientBrush(const GraphicsPath* path);
    Brush* Clone() const override { return new PathGradientBrush(*this); }
    Status SetCenterColor(const Color& color);
    Status GetCenterColor(Color* color) const;
    // Only the first of the colours is used: one surround colour.
    Status SetSurroundColors(const Color* colors, INT* count);
    Status SetCenterPoint(const PointF& point);
    Status GetCenterPoint(PointF* point) const;
    // The centre colour fills the outline shrunk by these factors about the
    // centre point; the blend runs from there out to the outline.
    Status SetFocusScales(REAL xScale, REAL yScale);

    // Drawing layer only.
    const RectF& Bounds() const { return m_bounds; }
    Color SurroundColor() const { return m_surround; }
    // The outline in straight lines.
    const GraphicsPath& Outline() const { return m_outline; }
    PointF FocusScales() const { return PointF(m_focus[0], m_focus[1]); }

private:
    GraphicsPath m_outline;
    RectF m_bounds;
    PointF m_centre;
    Color m_centreColour{0xFFFFFFFF};
    Color m_surround{0xFFFFFFFF};
    REAL m_focus[2] = {0, 0};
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

    // Kept for callers that read them back; strokes are drawn centred,
    // with flat dash ends and the default miter limit.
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
