#pragma once

// A drawing surface: an image's pixels or a device context's. Lines, fills,
// images and text go through it; it keeps the smoothing mode, the text
// rendering hint and the clip (in device pixels), and records the status of
// the last failed call.

#include "platform/DC.h"
#include "platform/GdiplusFont.h"
#include "platform/GdiplusImage.h"
#include "platform/GdiplusMatrix.h"
#include "platform/GdiplusImageAttributes.h"
#include "platform/GdiplusPath.h"
#include "platform/GdiplusPen.h"
#include "platform/GdiplusRegion.h"

struct _cairo;

namespace Gdiplus {

class Graphics : public StatusRecord {
public:
    // Draws into the image's pixels; an image without pixels gives a
    // graphics without a surface, whose every call fails.
    explicit Graphics(Image* image);
    // Draws into the context's surface at its window origin.
    explicit Graphics(HDC hdc);
    static Graphics* FromImage(Image* image) { return new Graphics(image); }
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetSmoothingMode(SmoothingMode mode);
    TextRenderingHint GetTextRenderingHint() const { return m_textHint; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status SetInterpolationMode(InterpolationMode mode);

    // The world transform, applied to every coordinate before drawing
    // (translation and scale of the drawing code's own).
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status ResetTransform();
    Status GetTransform(Matrix* matrix) const;
    Status SetTransform(const Matrix* matrix);
    // The world transform's offset (its dx and dy).
    PointF GetTranslation() const;

    // Clips are given in world coordinates and stay where they were put
    // when the transform changes afterwards; GetClip answers in the
    // current world coordinates. The edges along a figure of the clip are
    // smoothed as the smoothing mode in force when the figure was first set
    // says (a clip taken out and set again keeps its edges); figures
    // combined by union, exclusive or and complement cover whole pixels.
    Status GetClip(Region* region) const;
    Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
    Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
    Status ResetClip();
    Status GetClipBounds(RectF* rect) const;
    // The bounds of what drawing can still reach, in world coordinates: the
    // clip's within the surface's. Applies a clip set since the last drawing.
    Status GetVisibleClipBounds(RectF* rect);

    Status Clear(const Color& color);
    Status DrawLine(const Pen* pen, const PointF& a, const PointF& b);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) { return DrawLine(pen, {x1, y1}, {x2, y2}); }
    Status DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
    {
        return FillRectangle(brush, RectF(x, y, width, height));
    }
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    // The cardinal spline through the points (GraphicsPath::AddCurve).
    Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
    Status FillPath(const Brush* brush, const GraphicsPath* path);

    // At the image's own size in pixels.
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, REAL x, REAL y);
    // The source rectangle (in pixels) into the destination rectangle.
    Status DrawImage(Image* image, const RectF& destination, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                     Unit srcUnit, const ImageAttributes* attributes = nullptr);
    // WrongState when the cached copy was made for a surface of another pixel layout.
    Status DrawCachedBitmap(CachedBitmap* cachedBitmap, INT x, INT y);

    // length -1: up to the terminating zero.
    Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                      const StringFormat* format, const Brush* brush);
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                         const StringFormat* format, RectF* boundingBox);
    // Also the characters (UTF-16 units) of the lines that fit the layout
    // rectangle's height and the number of those lines: a line fits when it
    // starts inside the height, or with the line-limit flag when it ends
    // inside it; a height of 0 takes every line.
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                         const StringFormat* format, RectF* boundingBox, INT* codepointsFitted, INT* linesFilled);

    // The pixel layout of the surface (the drawing library's format number),
    // -1 without a surface. Drawing layer only.
    int TargetLayout() const;

    // Drawing layer only: the surface's own pixels, to read and write
    // directly, of the part of box (surface pixels) that drawing can change:
    // box within the surface and within the one clip rectangle it meets.
    // Given only when the surface is an image of 32-bit pixels in memory,
    // the clip is made of whole-pixel rectangles and the world transform
    // only translates; false also when nothing of box can be drawn on.
    // Pixels written are announced with TargetPixelsWritten before anything
    // else draws.
    struct PixelRows {
        Rect box;              // the drawable part of the box asked for
        BYTE* first = nullptr; // its top-left pixel
        int stride = 0;        // bytes from one row to the next
    };
    bool GetTargetPixels(const Rect& box, PixelRows& rows);
    void TargetPixelsWritten(const Rect& box);
    // Drawing layer only: the offset from world coordinates to the surface's
    // pixels; false when the world transform does more than translate.
    bool GetDeviceTranslation(double& dx, double& dy) const;
    // Drawing layer only: a count of the writes to the surface's pixels
    // (through any graphics on it, pixels announced with
    // TargetPixelsWritten, the image's own writes); equal counts mean that
    // nothing was written in between.
    unsigned long long GetTargetWrites() const;

private:
    // Ready to draw: the surface exists and the clip is applied; drawing
    // counts a write to the surface.
    bool Begin(bool drawing = true);
    void ApplyClip();
    void SetSource(const Brush& brush);
    void SetPen(const Pen& pen);
    void AddPath(const GraphicsPath& path);
    // Narrows the cairo clip to the whole device pixels that the pen's
    // outline of path can reach (nothing for a custom cap); the caller
    // saves and restores the cairo state around it.
    void ClipToStrokeReach(const Pen& pen, const GraphicsPath& path);
    void ApplyTransform();
    Status Stroke(const Pen* pen, const GraphicsPath& path);
    Status Fill(const Brush* brush, const GraphicsPath& path);

    _cairo* m_cr = nullptr;
    SmoothingMode m_smoothing = SmoothingModeNone;
    TextRenderingHint m_textHint = TextRenderingHintSystemDefault;
    InterpolationMode m_interpolation = InterpolationModeDefault;
    Region m_clip;                         // in page coordinates: after the world transform, before the base
    Matrix m_world;                        // the world transform
    double m_base[6] = {1, 0, 0, 1, 0, 0}; // the surface's own offset (a device context's origins)
    bool m_clipDirty = false;
};

} // namespace Gdiplus
