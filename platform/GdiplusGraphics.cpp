/*
 * Draws shapes, images and text through a cairo context while the transform, clip and drawing
 * modes are kept in the object itself. Transform and clip setters mark cairo's copy as out of
 * date, and Begin brings it up to date before drawing, clip first, because placing the clip
 * disturbs the matrix. Shapes mostly become paths that go through Stroke or Fill; images and text
 * set up their own sources after Begin. A ContextState attached to the context holds the
 * pending-matrix flag, the clip's pixel rectangles and the target's write count. Code that touches
 * pixels directly gets them from GetTargetPixels and reports its writes through
 * TargetPixelsWritten.
 */
#include "platform/GdiplusGraphics.h"
#include "platform/ThreadLocal.h"

#include "platform/CairoGradients.h"
#include "platform/CairoRegions.h"
#include "platform/CairoStroke.h"
#include "platform/CairoSurfaceWrites.h"
#include "platform/GdiplusPixels.h"
#include "platform/GdiplusTextEngine.h"
#include "platform/Utf16.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace Gdiplus {

namespace {

// What the drawing below reuses on each thread.
CThreadLocal<std::vector<cairo_glyph_t>> g_placedGlyphs;

// Two modes smooth; every other one, the default included, gives hard edges. Begin uses this for
// drawing and SetClip for the edges of a clip.
bool Antialiased(SmoothingMode mode)
{
    return mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias;
}

// Only the two single-bit hints turn smoothing off, so the system default counts as antialiased.
// The answer is handed to PlaceText, both for drawing and for measuring, so that the two lay text
// out alike.
bool AntialiasedText(TextRenderingHint hint)
{
    return hint != TextRenderingHintSingleBitPerPixel && hint != TextRenderingHintSingleBitPerPixelGridFit;
}

// Used by DrawImage when pixels cannot be copied one to one. Modes not listed, the default among
// them, fall to the middle quality.
cairo_filter_t ImageFilter(InterpolationMode mode)
{
    switch (mode) {
    case InterpolationModeNearestNeighbor: return CAIRO_FILTER_NEAREST;
    case InterpolationModeLowQuality:
    case InterpolationModeBilinear:
    case InterpolationModeHighQualityBilinear: return CAIRO_FILTER_BILINEAR;
    case InterpolationModeHighQuality:
    case InterpolationModeBicubic:
    case InterpolationModeHighQualityBicubic: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_GOOD;
    }
}

// The figure is closed after the full sweep so that a stroked ellipse has a join where it starts,
// not two line ends with caps.
GraphicsPath EllipsePath(const RectF& rect)
{
    GraphicsPath path;
    path.AddArc(rect, 0, 360);
    path.CloseFigure();
    return path;
}

// What a graphics keeps beside the drawing library's context, attached to
// the context: whether the context's matrix lags behind the transform (it
// is set when something is drawn, so that a drawing copied in whole costs
// no matrix), and the clip's rectangles in surface pixels, taken once per
// clip rather than for every look at the surface's pixels.
struct ContextState {
    // The target's count of writes (the context's target never changes);
    // null when the surface has no room for one.
    unsigned long long* writes = nullptr;
    bool matrixStale = false;
    // Cleared by ApplyClip whenever the clip is placed anew, set by TakeClipRects. While false,
    // the two fields below are out of date.
    bool clipKnown = false;
    bool clipWholePixels = false; // the clip is made of whole-pixel rectangles
    // Left empty when clipWholePixels is false; an empty list with clipWholePixels true means that
    // the clip lets nothing through.
    std::vector<Rect> clipRects;  // within the surface
};

// Cairo tells user data apart by the address of the key, not its content, so this one object must
// serve both for attaching and for looking up.
const cairo_user_data_key_t kContextStateKey = {};

// Needs a non-null context made by CreateContext: the state is dereferenced without a test, and
// another context would have none under this key.
ContextState& StateOf(cairo_t* cr)
{
    return *static_cast<ContextState*>(cairo_get_user_data(cr, &kContextStateKey));
}

// A context for the surface with its state attached; null when either cannot be made.
cairo_t* CreateContext(cairo_surface_t* surface)
{
    cairo_t* cr = cairo_create(surface);
    auto* state = new ContextState;
    state->writes = GetSurfaceWritesCounter(surface);
    // Once attached, the state belongs to the context, and cairo deletes it when the context's
    // last reference goes.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_set_user_data(cr, &kContextStateKey, state, [](void* data) {
                                                        delete static_cast<ContextState*>(data);
                                                    }) != CAIRO_STATUS_SUCCESS) {
        // Reached only when the state was not attached, so cairo will not delete it and it must be
        // freed here.
        delete state;
        cairo_destroy(cr);
        return nullptr;
    }
    return cr;
}

// Combines the two matrices so that a point goes through the world transform first and the base
// offset second. With a world scale of 2 and a base shift of 10, x = 3 lands on 16, not on 26.
void SetContextMatrix(cairo_t* cr, const Matrix& world, const double base[6])
{
    REAL w[6];
    world.GetElements(w);
    cairo_matrix_t worldMatrix, baseMatrix, both;
    cairo_matrix_init(&worldMatrix, w[0], w[1], w[2], w[3], w[4], w[5]);
    cairo_matrix_init(&baseMatrix, base[0], base[1], base[2], base[3], base[4], base[5]);
    cairo_matrix_multiply(&both, &worldMatrix, &baseMatrix);
    cairo_set_matrix(cr, &both);
}

// The clip's rectangles in surface pixels, asked for under the identity
// matrix, so that they do not depend on the transform of the moment.
void TakeClipRects(cairo_t* cr, ContextState& state)
{
    // Set before the outcome is known: a clip that cannot be given as rectangles is remembered as
    // such, and is not asked for again until ApplyClip runs.
    state.clipKnown = true;
    state.clipWholePixels = false;
    state.clipRects.clear();
    cairo_matrix_t kept;
    cairo_get_matrix(cr, &kept);
    // Cairo gives the list in user space, so the matrix is set aside for the call and put back
    // right after it.
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &kept);
    double ox = 0, oy = 0;
    // Device space and the surface's pixels differ by the device offset: with an offset of 10, a
    // clip edge at 2 is pixel column 12.
    cairo_surface_get_device_offset(cairo_get_target(cr), &ox, &oy);
    // A clip that is not made of rectangles, such as an ellipse, gives an error status here, and
    // clipWholePixels stays false.
    if (clip->status == CAIRO_STATUS_SUCCESS) {
        state.clipWholePixels = true;
        for (int i = 0; i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            const double x = r.x + ox, y = r.y + oy;
            // One fractional edge rules out the whole list, since that edge may cover pixels in
            // part, which plain rectangles of pixels cannot express. A rectangle from 2.5 to 6
            // fails on its x.
            if (x != std::floor(x) || y != std::floor(y) || r.width != std::floor(r.width)
                || r.height != std::floor(r.height)) {
                state.clipWholePixels = false; // a clip edge between pixels
                state.clipRects.clear();
                break;
            }
            state.clipRects.emplace_back(static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(r.width),
                                         static_cast<INT>(r.height));
        }
    }
    cairo_rectangle_list_destroy(clip);
}

} // namespace

// A failure leaves m_cr null and is kept through Record. The methods that use the context test for
// that, most of them through Begin, so a failed object can still be called.
Graphics::Graphics(Image* image)
{
    if (!image || !image->Surface()) {
        Record(InvalidParameter);
        return;
    }
    m_cr = CreateContext(image->Surface());
    if (!m_cr)
        Record(OutOfMemory);
}

Graphics::Graphics(HDC hdc)
{
    if (!hdc || !hdc->surface) {
        Record(InvalidParameter);
        return;
    }
    m_cr = CreateContext(hdc->surface);
    if (!m_cr) {
        Record(OutOfMemory);
        return;
    }
    // The device context's origins become a fixed shift behind the world transform: a viewport
    // origin of 10 and a window origin of 4 move everything by 6. ResetTransform does not undo it.
    m_base[4] = hdc->viewportOrigin.x - hdc->windowOrigin.x;
    m_base[5] = hdc->viewportOrigin.y - hdc->windowOrigin.y;
    // Without this the shift would not reach cairo until the first change of the transform.
    ApplyTransform();
}

Graphics::~Graphics()
{
    if (m_cr)
        cairo_destroy(m_cr);
}

// The pixel format as a number, which DrawCachedBitmap compares with the bitmap's own. The value
// is -1 without a context, and also for a target that is not an image surface.
int Graphics::TargetLayout() const
{
    return m_cr ? static_cast<int>(cairo_image_surface_get_format(cairo_get_target(m_cr))) : -1;
}

// Succeeds when drawing is moved but not scaled, turned or sheared, and gives the full shift from
// world coordinates to surface pixels. The shift may be fractional; the caller has to look at
// that.
bool Graphics::GetDeviceTranslation(double& dx, double& dy) const
{
    if (!m_cr)
        return false;
    REAL w[6];
    m_world.GetElements(w);
    // The comparison is exact: a rotation there and back that leaves 0.9999999 in the matrix
    // already counts as more than a shift.
    if (w[0] != 1 || w[1] != 0 || w[2] != 0 || w[3] != 1 || m_base[0] != 1 || m_base[1] != 0 || m_base[2] != 0
        || m_base[3] != 1)
        return false;
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(cairo_get_target(m_cr), &ox, &oy);
    // Three shifts add up: a world shift of 5, a base shift of 6 and a device offset of 2 give 13.
    dx = w[4] + m_base[4] + ox;
    dy = w[5] + m_base[5] + oy;
    return true;
}

// Gives direct access to the part of the box, in surface pixels, that the clip lets through. It
// works only if the target is a 32-bit image and exactly one whole-pixel clip rectangle meets the
// box; on false the caller must draw in another way. Whoever writes through the rows has to call
// TargetPixelsWritten afterwards. The contents of rows mean something only when the result is
// true.
bool Graphics::GetTargetPixels(const Rect& box, PixelRows& rows)
{
    double dx = 0, dy = 0;
    if (box.Width <= 0 || box.Height <= 0 || !GetDeviceTranslation(dx, dy))
        return false;
    // The clip as it stands; the matrix is not needed to read pixels.
    if (m_clipDirty) {
        // ApplyClip may leave another matrix in the context. It marks the matrix as stale in that
        // case, so the next Begin repairs it.
        ApplyClip();
        m_clipDirty = false;
    }
    cairo_surface_t* target = cairo_get_target(m_cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    // Both formats take four bytes a pixel, which the address computed below relies on.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    ContextState& state = StateOf(m_cr);
    if (!state.clipKnown)
        TakeClipRects(m_cr, state);
    if (!state.clipWholePixels)
        return false;
    int met = 0;
    for (const Rect& r : state.clipRects) {
        const int left = std::max(box.X, r.X), top = std::max(box.Y, r.Y);
        const int right = std::min(box.X + box.Width, r.X + r.Width);
        const int bottom = std::min(box.Y + box.Height, r.Y + r.Height);
        // The first rectangle met sets the result and a second one only raises the count, since
        // one run of rows cannot describe two pieces. A box of 100 x 20 at 0,0 under a clip of 50
        // x 50 at 10,5 gives 50 x 15 at 10,5.
        if (right > left && bottom > top && ++met == 1)
            rows.box = Rect(left, top, right - left, bottom - top);
    }
    // None met means that nothing of the box is visible, several that the visible part is in
    // pieces; the caller gets false for both.
    if (met != 1)
        return false;
    // Cairo may hold back drawing, so it has to finish before the memory is read or written
    // directly.
    cairo_surface_flush(target);
    BYTE* data = cairo_image_surface_get_data(target);
    if (!data)
        return false;
    rows.stride = cairo_image_surface_get_stride(target);
    // Widened before multiplying, so that the byte offset of a late row in a large surface does
    // not overflow an int.
    rows.first =
        data + static_cast<std::ptrdiff_t>(rows.box.Y) * rows.stride + static_cast<std::ptrdiff_t>(rows.box.X) * 4;
    return true;
}

// The counterpart of GetTargetPixels. Cairo has to be told of changes it did not make itself, and
// the write is counted here because direct access does not go through Begin's count.
void Graphics::TargetPixelsWritten(const Rect& box)
{
    if (!m_cr)
        return;
    cairo_surface_t* target = cairo_get_target(m_cr);
    cairo_surface_mark_dirty_rectangle(target, box.X, box.Y, box.Width, box.Height);
    if (unsigned long long* writes = StateOf(m_cr).writes)
        ++*writes;
}

// Begin raises this count for each drawing and TargetPixelsWritten for each direct write, so a
// caller can compare two readings to see whether the target may have changed in between. Without a
// context or a counter, NewUnknownWrites supplies the value.
unsigned long long Graphics::GetTargetWrites() const
{
    const unsigned long long* writes = m_cr ? StateOf(m_cr).writes : nullptr;
    return writes ? *writes : NewUnknownWrites();
}

// The range test relies on the order of the enumerators. The mode reaches cairo with the next
// Begin; a clip set earlier keeps the edges it was given.
Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias)
        return Record(InvalidParameter);
    m_smoothing = mode;
    return Ok;
}

// Takes effect in the next DrawString or MeasureString, which pass it on to PlaceText; nothing in
// cairo is changed here.
Status Graphics::SetTextRenderingHint(TextRenderingHint hint)
{
    if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
        return Record(InvalidParameter);
    m_textHint = hint;
    return Ok;
}

// Read when DrawImage has to resample; a whole image painted at its own size on whole pixels does
// not depend on it.
Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return Record(InvalidParameter);
    m_interpolation = mode;
    return Ok;
}

// ---- Transform --------------------------------------------------------------------

void Graphics::ApplyTransform()
{
    // Set when something is drawn (Begin).
    if (m_cr)
        StateOf(m_cr).matrixStale = true;
}

// A shift leaves the determinant as it was, so the world matrix stays invertible and needs no
// test, unlike in ScaleTransform. RotateTransform relies on the same.
Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    m_world.Translate(dx, dy, order);
    ApplyTransform();
    return Ok;
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    // Tried on a copy, so that a factor of 0, which makes the determinant 0, is refused with the
    // old transform still in place. GetClip depends on a world matrix that can be inverted.
    Matrix scaled = m_world;
    scaled.Scale(sx, sy, order);
    if (!scaled.IsInvertible())
        return Record(InvalidParameter);
    m_world = scaled;
    ApplyTransform();
    return Ok;
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order)
{
    m_world.Rotate(angle, order);
    ApplyTransform();
    return Ok;
}

// Resets the world transform only: the shift taken from a device context stays in m_base, and the
// clip, kept in page coordinates, does not move.
Status Graphics::ResetTransform()
{
    m_world = Matrix();
    ApplyTransform();
    return Ok;
}

// The shift of the world transform alone, without the base shift or the surface's offset;
// GetDeviceTranslation gives the sum.
PointF Graphics::GetTranslation() const
{
    REAL e[6];
    m_world.GetElements(e);
    return PointF(e[4], e[5]);
}

// A null argument is reported through the return value without Record, as this method is const.
Status Graphics::GetTransform(Matrix* matrix) const
{
    if (!matrix)
        return InvalidParameter;
    REAL e[6];
    m_world.GetElements(e);
    *matrix = Matrix(e[0], e[1], e[2], e[3], e[4], e[5]);
    return Ok;
}

Status Graphics::SetTransform(const Matrix* matrix)
{
    // A matrix that cannot be inverted would leave nothing drawable.
    if (!matrix || !matrix->IsInvertible())
        return Record(InvalidParameter);
    // Copied out by value, so the caller may change or free its matrix afterwards.
    REAL e[6];
    matrix->GetElements(e);
    m_world = Matrix(e[0], e[1], e[2], e[3], e[4], e[5]);
    ApplyTransform();
    return Ok;
}

// ---- Clip -------------------------------------------------------------------------

Status Graphics::GetClip(Region* region) const
{
    if (!region)
        return InvalidParameter;
    *region = m_clip;
    // The clip is kept in page coordinates, so it is taken back through the inverse of the current
    // world transform. A clip of 10 to 15 on the page reads as 0 to 5 under a shift of 10. The
    // setters refuse matrices without an inverse.
    REAL e[6];
    m_world.GetElements(e);
    Matrix back(e[0], e[1], e[2], e[3], e[4], e[5]);
    back.Invert();
    region->Transform(&back);
    return Ok;
}

// Wraps the rectangle in a region, so that every kind of clip takes the same way through the
// region overload.
Status Graphics::SetClip(const RectF& rect, CombineMode mode)
{
    const Region region(rect);
    return SetClip(&region, mode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode)
{
    if (!path)
        return Record(InvalidParameter);
    const Region region(path);
    return SetClip(&region, mode);
}

// All clips end here. The new region is combined with the one kept, and cairo sees the result only
// at the next Begin or GetTargetPixels, so several calls in a row cost one placing.
Status Graphics::SetClip(const Region* region, CombineMode mode)
{
    if (!region)
        return Record(InvalidParameter);
    Region placed = *region;
    // Fixed to the page with the transform of this moment: a rectangle from 0 to 5 set under a
    // shift of 10 is kept as 10 to 15 and stays there when the transform changes later. An unknown
    // mode returns below with m_clip untouched.
    placed.Transform(&m_world);
    if (mode == CombineModeReplace)
        m_clip = placed;
    else if (mode == CombineModeIntersect)
        m_clip.Intersect(&placed);
    else if (mode == CombineModeExclude)
        m_clip.Exclude(&placed);
    else if (mode == CombineModeUnion)
        m_clip.Union(&placed);
    else if (mode == CombineModeXor)
        m_clip.Xor(&placed);
    else if (mode == CombineModeComplement)
        m_clip.Complement(&placed);
    else
        return Record(InvalidParameter);
    // The smoothing mode is noted now, since ApplyClip runs later, when the mode may be another.
    m_clip.MarkClipEdges(Antialiased(m_smoothing));
    m_clipDirty = true;
    return Ok;
}

Status Graphics::ResetClip()
{
    m_clip.MakeInfinite();
    m_clipDirty = true;
    return Ok;
}

// Goes through GetClip so that the bounds come out in world coordinates, not in the page
// coordinates in which the clip is kept.
Status Graphics::GetClipBounds(RectF* rect) const
{
    Region world;
    GetClip(&world);
    return world.GetBounds(rect, this);
}

// Unlike GetClipBounds, this asks cairo, so the result is also limited to the surface. The extents
// are in world coordinates; under a rotation they are the box around the turned area.
Status Graphics::GetVisibleClipBounds(RectF* rect)
{
    if (!rect)
        return InvalidParameter;
    // Brings clip and matrix up to date without counting a write, as nothing is drawn.
    if (!Begin(false))
        return InvalidParameter;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    *rect = RectF(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2 - x1), static_cast<REAL>(y2 - y1));
    return Ok;
}

// Rebuilds cairo's clip from m_clip. It can change the matrix, the antialiasing, the fill rule and
// the current path, so it must run before those are set for a drawing; Begin keeps that order. The
// context must not be null.
void Graphics::ApplyClip()
{
    StateOf(m_cr).clipKnown = false;
    // cairo_clip can only narrow, so each rebuild has to start from the unclipped surface.
    cairo_reset_clip(m_cr);
    cairo_new_path(m_cr);
    if (m_clip.IsInfinite(this))
        return;
    // A region with recorded steps is left to ClipToRegionMask; the loop below can only intersect
    // areas.
    if (!m_clip.Steps().empty()) {
        ClipToRegionMask(m_cr, m_clip, m_base);
        ApplyTransform();
        return;
    }
    // The clip is kept in page coordinates: only the base offset applies.
    cairo_matrix_t base;
    cairo_matrix_init(&base, m_base[0], m_base[1], m_base[2], m_base[3], m_base[4], m_base[5]);
    cairo_set_matrix(m_cr, &base);
    RectF bounds;
    m_clip.GetBounds(&bounds, this);
    // An empty clip has to be placed as an empty rectangle: with no clip call at all the surface
    // would stay open everywhere.
    if (m_clip.Areas().empty() || bounds.Width <= 0 || bounds.Height <= 0) {
        cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo_clip(m_cr);
    } else {
        for (const Region::Area& area : m_clip.Areas()) {
            // Each figure's edges as they were set, not as whatever was drawn
            // last, so that the same clip always cuts the same pixels.
            cairo_set_antialias(m_cr, area.smoothed > 0 ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
            AddCairoArea(m_cr, area);
            cairo_set_fill_rule(m_cr, area.path.GetFillMode() == FillModeAlternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                   : CAIRO_FILL_RULE_WINDING);
            // Each call narrows what the last one left, so the result is the intersection of the
            // areas: 0 to 10 and then 5 to 20 leave 5 to 10. The call also clears the path for the
            // next area.
            cairo_clip(m_cr);
        }
    }
    // The base matrix is still in the context at this point, so the world transform has to be put
    // back before drawing.
    ApplyTransform();
}

// Has to succeed before anything is drawn or the context is asked for user-space values. False
// means that there is no context, and the error is already recorded. Pass false for drawing when
// the target will not be changed.
bool Graphics::Begin(bool drawing)
{
    if (!m_cr) {
        Record(InvalidParameter);
        return false;
    }
    ContextState& state = StateOf(m_cr);
    // Counted before the drawing happens, so a drawing that turns out to touch no pixel is counted
    // as well.
    if (drawing && state.writes)
        ++*state.writes;
    // The clip must come before the matrix: ApplyClip may mark the matrix as stale, and the test
    // below then repairs it in the same call.
    if (m_clipDirty) {
        ApplyClip();
        m_clipDirty = false;
    }
    if (state.matrixStale) {
        SetContextMatrix(m_cr, m_world, m_base);
        state.matrixStale = false;
    }
    // Set on every call, not just when the mode changes, because ApplyClip switches antialiasing
    // for its own edges.
    cairo_set_antialias(m_cr, Antialiased(m_smoothing) ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    return true;
}

// ---- Lines and fills ------------------------------------------------------------------

void Graphics::AddPath(const GraphicsPath& path)
{
    AddCairoPath(m_cr, path);
}

namespace {

// The brush's 8 x 8 pattern in its two colours, repeated pixel for pixel.
cairo_pattern_t* HatchPattern(const HatchBrush& hatch)
{
    Color fore, back;
    hatch.GetForegroundColor(&fore);
    hatch.GetBackgroundColor(&back);
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < 8; ++y) {
        // One byte describes a row, with the highest bit at the left: a row of 0x81 puts the
        // foreground colour on columns 0 and 7 and the background on the six between.
        const BYTE row = HatchBrush::PatternRow(hatch.GetHatchStyle(), y);
        auto* pixels = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < 8; ++x)
            pixels[x] = Premultiply(((row & (0x80 >> x)) ? fore : back).GetValue());
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    return pattern;
}

} // namespace

// Call it after Begin and after any turning or scaling of the context: cairo ties a source to the
// matrix in force when it is set, and the hatch branch reads that matrix itself. Patterns are
// released right after being set, since the context holds its own reference.
void Graphics::SetSource(const Brush& brush)
{
    if (brush.GetType() == BrushTypeTextureFill) {
        const auto& texture = static_cast<const TextureBrush&>(brush);
        // A texture without pixels paints nothing, instead of leaving the source of an earlier
        // drawing in place.
        if (!texture.Surface()) {
            cairo_set_source_rgba(m_cr, 0, 0, 0, 0);
            return;
        }
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(texture.Surface());
        const REAL* t = texture.Transform();
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, t[0], t[1], t[2], t[3], t[4], t[5]);
        // Cairo's pattern matrix leads from user space to the texture, the opposite way to the
        // brush's transform: a brush scaled by 2 has to read texture column 5 for x = 10. A
        // transform without an inverse is passed over, and the texture is laid unscaled.
        if (cairo_matrix_invert(&matrix) == CAIRO_STATUS_SUCCESS)
            cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern,
                                 texture.GetWrapMode() == WrapModeClamp ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_REPEAT);
        // Texture pixels stay whole when scaled (hatches keep sharp edges).
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_set_source(m_cr, pattern);
        cairo_pattern_destroy(pattern);
        return;
    }
    if (brush.GetType() == BrushTypeHatchFill) {
        cairo_pattern_t* pattern = HatchPattern(static_cast<const HatchBrush&>(brush));
        // The pattern's space is the surface's pixels: the user-to-device
        // matrix maps user space onto it.
        cairo_matrix_t device;
        cairo_get_matrix(m_cr, &device);
        cairo_pattern_set_matrix(pattern, &device);
        cairo_set_source(m_cr, pattern);
        cairo_pattern_destroy(pattern);
        return;
    }
    // A null result means that the brush is no gradient, and what is left is cast to a solid
    // brush. A new kind of brush therefore has to be handled before the cast.
    if (cairo_pattern_t* gradient = GradientPattern(brush)) {
        cairo_set_source(m_cr, gradient);
        cairo_pattern_destroy(gradient);
        return;
    }
    Color c;
    static_cast<const SolidBrush&>(brush).GetColor(&c);
    cairo_set_source_rgba(m_cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

// Sets everything that a stroke reads from the context, as values from the previous pen would
// otherwise carry over. A brush takes precedence over the pen's plain colour.
void Graphics::SetPen(const Pen& pen)
{
    if (pen.GetBrush()) {
        SetSource(*pen.GetBrush());
    } else {
        Color c;
        pen.GetColor(&c);
        cairo_set_source_rgba(m_cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
    }
    // A width of zero or less is drawn as 1 unit. The dash lengths are worked out from this width
    // too, and ClipToStrokeReach applies the same rule.
    const double width = pen.GetWidth() > 0 ? pen.GetWidth() : 1.0;
    cairo_set_line_width(m_cr, width);
    // The drawing library's one cap serves when every end takes it (else
    // CairoStroke.h draws the ends).
    const LineCap cap = pen.GetStartCap();
    cairo_set_line_cap(m_cr, cap == LineCapRound    ? CAIRO_LINE_CAP_ROUND
                             : cap == LineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, pen.GetLineJoin() == LineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                              : pen.GetLineJoin() == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                   : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(m_cr, 10.0);
    const std::vector<double> dashes = PenDashLengths(pen, width);
    // An empty list passes a count of 0, which turns dashing off again after a dashed pen.
    cairo_set_dash(m_cr, dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()), 0);
}

// Narrows the clip to the pixels a stroke can touch, to keep the group in Stroke small. It must be
// called between cairo_save and cairo_restore, or the narrowed clip would cut later drawings.
// Whenever no bound can be given it returns without clipping, which costs time but loses no
// pixels.
void Graphics::ClipToStrokeReach(const Pen& pen, const GraphicsPath& path)
{
    // A custom cap draws paths of its own, at any size: no bound is known.
    if (pen.GetStartCap() == LineCapCustom || pen.GetEndCap() == LineCapCustom)
        return;
    RectF bounds;
    if (path.GetBounds(&bounds) != Ok)
        return;
    // The widest reach of the pen beyond the path: a mitre at the limit of
    // 10 (5 widths), the anchors (under 1.5 widths), with a pixel's room.
    const double w = pen.GetWidth() > 0 ? pen.GetWidth() : 1.0;
    // For a width of 2 this is 13 units on each side, against the 10 that the longest mitre needs.
    const double reach = 6 * w + 1;
    double x1 = bounds.X - reach, y1 = bounds.Y - reach, x2 = bounds.GetRight() + reach,
           y2 = bounds.GetBottom() + reach;
    // All four corners are carried to device space, because under a rotation any of them may
    // become the outermost one.
    const double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_user_to_device(m_cr, &x, &y);
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y : std::max(bottom, y);
    }
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return;
    // Device pixels, one more on every side for the antialiased edge.
    left = std::floor(left) - 1;
    top = std::floor(top) - 1;
    right = std::ceil(right) + 1;
    bottom = std::ceil(bottom) + 1;
    cairo_matrix_t kept;
    cairo_get_matrix(m_cr, &kept);
    // The rectangle is already in device pixels, so it is placed under the identity; the matrix
    // kept is put back for the outline that follows.
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, left, top, right - left, bottom - top);
    cairo_clip(m_cr);
    cairo_set_matrix(m_cr, &kept);
}

Status Graphics::Stroke(const Pen* pen, const GraphicsPath& path)
{
    if (!pen)
        return Record(InvalidParameter);
    if (!Begin())
        return InvalidParameter;
    // Needed for both ways below: the group's mask is painted with the source set here.
    SetPen(*pen);
    if (!NeedsOwnStroke(*pen)) {
        AddPath(path);
        cairo_stroke(m_cr);
        return Ok;
    }
    // The outline's pieces and caps overlap: drawn as one coverage, through
    // which the pen's colour or brush is laid once. The coverage's surface
    // is as large as the clip: it is kept to whole device pixels around
    // what the outline can reach, which changes no pixel it covers (a clip
    // on whole pixels cuts nothing within it) and spares making, clearing
    // and laying a surface of the whole target for every short stroke.
    cairo_save(m_cr);
    ClipToStrokeReach(*pen, path);
    // Only coverage is collected, so overlaps do not add up: with a pen at half opacity, two
    // pieces painted one over the other would reach 75 percent where they cross, while the mask
    // gives 50 throughout. Popping the group brings back the pen's source for cairo_mask.
    cairo_push_group_with_content(m_cr, CAIRO_CONTENT_ALPHA);
    DrawStrokeCoverage(m_cr, *pen, path);
    cairo_pattern_t* coverage = cairo_pop_group(m_cr);
    cairo_mask(m_cr, coverage);
    cairo_pattern_destroy(coverage);
    // Drops the narrowed clip from ClipToStrokeReach.
    cairo_restore(m_cr);
    return Ok;
}

Status Graphics::Fill(const Brush* brush, const GraphicsPath& path)
{
    if (!brush)
        return Record(InvalidParameter);
    if (!Begin())
        return InvalidParameter;
    AddPath(path);
    // Set for every fill, since the rule stays in the context and ApplyClip or an earlier path may
    // have left the other one.
    cairo_set_fill_rule(m_cr,
                        path.GetFillMode() == FillModeAlternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    SetSource(*brush);
    cairo_fill(m_cr);
    return Ok;
}

Status Graphics::Clear(const Color& color)
{
    if (!Begin())
        return InvalidParameter;
    cairo_save(m_cr);
    // Replaces the pixels, alpha included, so a transparent colour erases; painted over in the
    // usual way it would change nothing. The clip still limits the area, and the restore brings
    // back the usual operator.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(m_cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    return Ok;
}

Status Graphics::DrawLine(const Pen* pen, const PointF& a, const PointF& b)
{
    GraphicsPath path;
    path.AddLine(a, b);
    return Stroke(pen, path);
}

Status Graphics::DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    GraphicsPath path;
    if (path.AddArc(rect, startAngle, sweepAngle) != Ok)
        return Record(InvalidParameter);
    return Stroke(pen, path);
}

// An ellipse without area is an error here and in FillEllipse, while FillRectangle takes an empty
// rectangle as nothing to do.
Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect)
{
    if (rect.Width <= 0 || rect.Height <= 0)
        return Record(InvalidParameter);
    return Stroke(pen, EllipsePath(rect));
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect)
{
    // Zero sizes pass and are stroked as a line. The test is written as a negation so that a size
    // that is not a number is refused too.
    if (!(rect.Width >= 0 && rect.Height >= 0))
        return Record(InvalidParameter);
    GraphicsPath path;
    path.AddRectangle(rect);
    return Stroke(pen, path);
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect)
{
    if (rect.Width <= 0 || rect.Height <= 0)
        return Record(InvalidParameter);
    return Fill(brush, EllipsePath(rect));
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    if (!brush)
        return Record(InvalidParameter);
    // Returns before Begin, so an empty rectangle does not count as a write to the target.
    if (rect.Width <= 0 || rect.Height <= 0)
        return Ok;
    if (!Begin())
        return InvalidParameter;
    cairo_new_path(m_cr);
    // Goes straight to cairo without building a GraphicsPath. The fill rule need not be set, as a
    // single rectangle covers the same area under either one.
    cairo_rectangle(m_cr, rect.X, rect.Y, rect.Width, rect.Height);
    SetSource(*brush);
    cairo_fill(m_cr);
    return Ok;
}

// AddCurve decides whether the points will do; if it refuses them, nothing is drawn and the error
// is recorded.
Status Graphics::DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension)
{
    GraphicsPath path;
    if (path.AddCurve(points, count, tension) != Ok)
        return Record(InvalidParameter);
    return Stroke(pen, path);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!path)
        return Record(InvalidParameter);
    return Stroke(pen, *path);
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!path)
        return Record(InvalidParameter);
    return Fill(brush, *path);
}

// ---- Images -------------------------------------------------------------------------

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y)
{
    // Tested here as well as in the overload called, because the image's size is read before that
    // call.
    if (!image || !image->Surface())
        return Record(InvalidParameter);
    return DrawImage(image, RectF(x, y, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight())), 0,
                     0, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight()), UnitPixel);
}

// Maps the source rectangle onto the destination. With a colour matrix, an adjusted copy of the
// source area takes the image's place; a whole image at its own size takes a short way; everything
// else is clipped and scaled. A negative destination size mirrors: a width of -50 for 100 source
// pixels gives a scale of -0.5, drawn to the left of X.
Status Graphics::DrawImage(Image* image, const RectF& destination, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                           Unit srcUnit, const ImageAttributes* attributes)
{
    if (!image || !image->Surface() || srcWidth <= 0 || srcHeight <= 0)
        return Record(InvalidParameter);
    if (srcUnit != UnitPixel)
        return Record(NotImplemented);
    // An empty destination ends here, before the scale below could become 0, which cairo treats as
    // an error that sticks to the context.
    if (destination.Width == 0 || destination.Height == 0)
        return Ok;
    if (!Begin())
        return InvalidParameter;

    cairo_surface_t* source = image->Surface();
    cairo_surface_t* adjusted = nullptr;
    double sx = srcX, sy = srcY;
    const ColorMatrix* matrix = attributes ? attributes->BitmapMatrix() : nullptr;
    if (matrix) {
        // The source area's straight colours through the matrix, premultiplied again.
        const int x0 = static_cast<int>(srcX), y0 = static_cast<int>(srcY);
        // Takes in each pixel the area touches: from 2.5 with a width of 3, x0 is 2 and w is 4,
        // for columns 2 to 5. Below, sx becomes 0.5, the start within the copy.
        const int w = static_cast<int>(srcX + srcWidth + 0.999f) - x0,
                  h = static_cast<int>(srcY + srcHeight + 0.999f) - y0;
        adjusted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* copy = cairo_create(adjusted);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(copy, source, -x0, -y0);
        cairo_paint(copy);
        cairo_destroy(copy);
        // The copy is edited in memory from here on: cairo has to finish before that and be told
        // afterwards by cairo_surface_mark_dirty.
        cairo_surface_flush(adjusted);
        BYTE* data = cairo_image_surface_get_data(adjusted);
        const int stride = cairo_image_surface_get_stride(adjusted);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<DWORD*>(data + y * stride);
            for (int x = 0; x < w; ++x)
                row[x] = Premultiply(ImageAttributes::Apply(*matrix, Unpremultiply(row[x])));
        }
        cairo_surface_mark_dirty(adjusted);
        source = adjusted;
        sx -= x0;
        sy -= y0;
    }

    // An adjusted copy must not take this way, because the early return would skip its release at
    // the end.
    if (!adjusted && sx == 0 && sy == 0 && srcWidth == static_cast<REAL>(image->GetWidth())
        && srcHeight == static_cast<REAL>(image->GetHeight()) && destination.Width == srcWidth
        && destination.Height == srcHeight) {
        // The whole image onto whole pixels at its own size: its pixels
        // are the ones painted, without a clip to the destination (the
        // image covers exactly that) or a change of the matrix.
        cairo_matrix_t ctm;
        cairo_get_matrix(m_cr, &ctm);
        // It is the final position that has to be whole, not each part: 3.5 plus a shift of 0.5
        // gives 4 and passes.
        const double x = destination.X + ctm.x0, y = destination.Y + ctm.y0;
        if (ctm.xx == 1 && ctm.yy == 1 && ctm.xy == 0 && ctm.yx == 0 && x == std::floor(x) && y == std::floor(y)) {
            cairo_set_source_surface(m_cr, source, destination.X, destination.Y);
            cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
            cairo_paint(m_cr);
            // Let go of the image: the context outlives many images, and
            // one kept as its source would be held past its owner's end.
            cairo_set_source_rgba(m_cr, 0, 0, 0, 0);
            return Ok;
        }
    }

    cairo_save(m_cr);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, destination.X, destination.Y, destination.Width, destination.Height);
    // The source set below is the whole image, so without this clip the parts outside the source
    // rectangle would show around the destination.
    cairo_clip(m_cr);
    cairo_translate(m_cr, destination.X, destination.Y);
    cairo_scale(m_cr, destination.Width / srcWidth, destination.Height / srcHeight);
    // Puts the corner sx, sy of the source at the destination's corner, in source pixels, as the
    // scale is already set: 100 source pixels onto 200 units give a scale of 2.
    cairo_set_source_surface(m_cr, source, -sx, -sy);
    const bool exact = destination.Width == srcWidth && destination.Height == srcHeight
                       && destination.X == static_cast<int>(destination.X)
                       && destination.Y == static_cast<int>(destination.Y) && sx == static_cast<int>(sx)
                       && sy == static_cast<int>(sy);
    cairo_pattern_set_filter(cairo_get_source(m_cr), exact ? CAIRO_FILTER_NEAREST : ImageFilter(m_interpolation));
    cairo_paint(m_cr);
    // Also lets go of the image as the context's source, so the adjusted copy can be released
    // next.
    cairo_restore(m_cr);
    if (adjusted)
        cairo_surface_destroy(adjusted);
    return Ok;
}

Status Graphics::DrawCachedBitmap(CachedBitmap* cachedBitmap, INT x, INT y)
{
    if (!cachedBitmap || !cachedBitmap->Surface())
        return Record(InvalidParameter);
    // The bitmap must have been made for the same pixel format as this target; any other is
    // refused, not converted.
    if (cachedBitmap->TargetLayout() != TargetLayout())
        return Record(WrongState);
    if (!Begin())
        return InvalidParameter;
    cairo_set_source_surface(m_cr, cachedBitmap->Surface(), x, y);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
    cairo_paint(m_cr);
    return Ok;
}

// ---- Text ---------------------------------------------------------------------------

namespace {

bool IsVertical(const StringFormat* format)
{
    return format && (format->GetFormatFlags() & StringFormatFlagsDirectionVertical);
}

// Vertical text is laid out across the turned rectangle, from its corner.
RectF VerticalLayoutRect(const RectF& rect)
{
    return RectF(0, 0, rect.Height, rect.Width);
}

} // namespace

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                            const StringFormat* format, const Brush* brush)
{
    if (!text || !font || !brush)
        return Record(InvalidParameter);
    if (!font->IsAvailable())
        return Record(InvalidParameter);
    if (!Begin())
        return InvalidParameter;
    // A negative length means that the text ends at its terminating zero.
    const std::u16string_view view(text, length < 0 ? Utf16Length(text) : static_cast<std::size_t>(length));
    TextPlacement placement;
    const bool vertical = IsVertical(format);
    if (!PlaceText(view, *font, vertical ? VerticalLayoutRect(layoutRect) : layoutRect, format,
                   AntialiasedText(m_textHint), placement))
        return Record(GenericError);
    // No text in the placement means that there is nothing to draw, which is no error.
    if (!placement.text)
        return Ok;
    if (vertical) {
        // Lines run down the page, the first at the right.
        cairo_save(m_cr);
        // The origin goes to the rectangle's top right corner and the axes turn by a quarter: the
        // layout's point 5,2 lands 5 below the top and 2 left of the right edge.
        cairo_translate(m_cr, layoutRect.X + layoutRect.Width, layoutRect.Y);
        cairo_rotate(m_cr, std::numbers::pi / 2);
    }
    // Placed after the turn, since clipRect is in the layout's coordinates. Its save lies inside
    // the vertical one, and the two are undone in reverse order at the end.
    if (placement.clip) {
        cairo_save(m_cr);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, placement.clipRect.X, placement.clipRect.Y, placement.clipRect.Width,
                        placement.clipRect.Height);
        cairo_clip(m_cr);
    }
    SetSource(*brush);
    cairo_matrix_t ctm;
    cairo_get_matrix(m_cr, &ctm);
    // The glyphs are used as they are only when the context does no more than shift. Vertical text
    // is turned and therefore takes the layout's way.
    if (placement.text->glyphsOnly && ctm.xx == 1 && ctm.yy == 1 && ctm.xy == 0 && ctm.yx == 0) {
        // The cached glyphs, moved to the origin: the same pixels as the
        // layout without its renderer's work per draw.
        std::vector<cairo_glyph_t>& placed = g_placedGlyphs.Get();
        for (const GlyphRun& run : placement.text->runs) {
            // Copied before moving, so that the cached run keeps its positions for the next draw.
            // The vector keeps its memory between runs and calls.
            placed.assign(run.glyphs.begin(), run.glyphs.end());
            for (cairo_glyph_t& g : placed) {
                g.x += placement.origin.X;
                g.y += placement.origin.Y;
            }
            cairo_set_scaled_font(m_cr, run.font);
            cairo_show_glyphs(m_cr, placed.data(), static_cast<int>(placed.size()));
        }
    } else {
        cairo_move_to(m_cr, placement.origin.X, placement.origin.Y);
        pango_cairo_show_layout(m_cr, placement.text->layout);
    }
    if (placement.clip)
        cairo_restore(m_cr);
    if (vertical)
        cairo_restore(m_cr);
    return Ok;
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                               const StringFormat* format, RectF* boundingBox)
{
    return MeasureString(text, length, font, layoutRect, format, boundingBox, nullptr, nullptr);
}

namespace {

// The UTF-16 units of the first bytes of a UTF-8 text.
INT Utf16UnitsIn(const char* utf8, int bytes)
{
    INT units = 0;
    for (int i = 0; i < bytes; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The lines of a laid-out text that fit a height (pango units; 0: all),
// and the characters up to the end of the last of them.
void CountFittingLines(PangoLayout* layout, int height, bool wholeLines, INT& characters, INT& lines)
{
    characters = 0;
    lines = 0;
    const char* utf8 = pango_layout_get_text(layout);
    const int bytes = static_cast<int>(std::strlen(utf8));
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int end = 0;
    bool allFit = true;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        if (height > 0 && (wholeLines ? logical.y + logical.height > height : logical.y >= height)) {
            allFit = false;
            break;
        }
        ++lines;
        const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        // A byte position in the UTF-8 text, turned into UTF-16 units at the end, since callers
        // count in the text they passed.
        end = line->start_index + line->length;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // The line break after the last fitting line belongs to it; the whole
    // text when every line fits.
    if (allFit)
        end = bytes;
    while (end < bytes && (utf8[end] == '\n' || utf8[end] == '\r'))
        ++end;
    characters = Utf16UnitsIn(utf8, std::min(end, bytes));
}

} // namespace

// Places the text just as DrawString does but never calls Begin, so it needs no context and counts
// no write. Either of the last two results may be null. Despite its name, codepointsFitted
// receives UTF-16 units.
Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                               const StringFormat* format, RectF* boundingBox, INT* codepointsFitted, INT* linesFilled)
{
    if (!text || !font || !boundingBox || !font->IsAvailable())
        return Record(InvalidParameter);
    const std::u16string_view view(text, length < 0 ? Utf16Length(text) : static_cast<std::size_t>(length));
    TextPlacement placement;
    const bool vertical = IsVertical(format);
    if (!PlaceText(view, *font, vertical ? VerticalLayoutRect(layoutRect) : layoutRect, format,
                   AntialiasedText(m_textHint), placement))
        return Record(GenericError);
    if (codepointsFitted || linesFilled) {
        // Both stay 0 when the placement holds no text.
        INT characters = 0, lines = 0;
        if (placement.text) {
            // Vertical lines stack across the page, so the rectangle's width limits how many fit.
            // The height is passed in Pango's units, 1024 to one: 50 becomes 51200, and 0 sets no
            // limit.
            const REAL fitHeight = vertical ? layoutRect.Width : layoutRect.Height;
            const bool wholeLines = format && (format->GetFormatFlags() & StringFormatFlagsLineLimit);
            CountFittingLines(placement.text->layout, static_cast<int>(fitHeight * PANGO_SCALE), wholeLines, characters,
                              lines);
        }
        if (codepointsFitted)
            *codepointsFitted = characters;
        if (linesFilled)
            *linesFilled = lines;
    }
    // For vertical text the box is turned the way DrawString turns the layout. In a rectangle at
    // 10,20 with a width of 100, a layout box at 5,0 of 40 x 12 becomes one at 98,25 of 12 x 40.
    const RectF& b = placement.box;
    // The turned layout's box turned back onto the page.
    *boundingBox =
        vertical ? RectF(layoutRect.X + layoutRect.Width - (b.Y + b.Height), layoutRect.Y + b.X, b.Height, b.Width) : b;
    return Ok;
}

} // namespace Gdiplus
