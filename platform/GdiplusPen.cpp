/*
 * Holds the state that drawing code reads from solid brushes, texture brushes and pens, and
 * manages the objects they own. A texture brush copies its image into a cairo surface and prepares
 * a mirrored tile for the flip modes, while its transform passes from an array through a Matrix
 * and back for each change. A pen clones the brush and custom caps it is given, so the caller's
 * objects may go away afterwards. Setters that check their argument do so before changing the
 * field, and a refused value is recorded on the object as well as returned.
 */
#include "platform/GdiplusPen.h"

#include "platform/GdiplusImage.h"
#include "platform/GdiplusMatrix.h"
#include "platform/GdiplusPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace Gdiplus {

// A null pointer is reported through the return value alone; nothing is recorded on the brush.
Status SolidBrush::GetColor(Color* color) const
{
    if (!color)
        return InvalidParameter;
    *color = m_color;
    return Ok;
}

Status SolidBrush::SetColor(const Color& color)
{
    m_color = color;
    return Ok;
}

namespace {

// The tile a texture repeats: the image, or for the flip modes the image
// beside (and under) its mirror images, so that plain repetition of the
// tile gives the mirrored wrap.
cairo_surface_t* TextureTile(cairo_surface_t* source, WrapMode mode)
{
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    const bool flipX = mode == WrapModeTileFlipX || mode == WrapModeTileFlipXY;
    const bool flipY = mode == WrapModeTileFlipY || mode == WrapModeTileFlipXY;
    // A flipped direction doubles that side: a 3 x 2 image gives a 6 x 2 tile for flip x and 6 x 4
    // for flip xy. The caller owns the returned surface.
    cairo_surface_t* tile =
        cairo_image_surface_create(cairo_image_surface_get_format(source), flipX ? 2 * w : w, flipY ? 2 * h : h);
    cairo_t* cr = cairo_create(tile);
    // Copies pixels with their alpha as they are, instead of blending them onto the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (int mirrorY = 0; mirrorY <= (flipY ? 1 : 0); ++mirrorY)
        for (int mirrorX = 0; mirrorX <= (flipX ? 1 : 0); ++mirrorX) {
            cairo_save(cr);
            // A mirrored copy is reflected about the far edge of the first copy.
            cairo_translate(cr, mirrorX ? 2.0 * w : 0.0, mirrorY ? 2.0 * h : 0.0);
            // After the shift by 2w, x becomes 2w - x. With w = 3, column 0 lands in column 5 and
            // column 2 in column 3, so a row abc becomes abccba.
            cairo_scale(cr, mirrorX ? -1.0 : 1.0, mirrorY ? -1.0 : 1.0);
            cairo_set_source_surface(cr, source, 0, 0);
            // The filter belongs to the source pattern, which the call above has just replaced, so
            // it has to be set again for each copy. Nearest keeps the pixels unsmoothed.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    cairo_destroy(cr);
    return tile;
}

bool IsWrapMode(WrapMode mode)
{
    // A range check, which relies on the wrap modes being numbered without gaps from tile to
    // clamp.
    return mode >= WrapModeTile && mode <= WrapModeClamp;
}

} // namespace

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode) : Brush(BrushTypeTextureFill)
{
    // A refused brush keeps a null surface and the default tile mode.
    if (!image || !image->Surface() || !IsWrapMode(wrapMode)) {
        Record(InvalidParameter);
        return;
    }
    m_wrapMode = wrapMode;
    // Tile mode makes an unmirrored copy, so the brush does not depend on the image's surface
    // afterwards.
    m_surface = TextureTile(image->Surface(), WrapModeTile);
    // Clamp shares the plain tile with tile mode. For a flip mode both surfaces are kept:
    // m_surface is the mirrored tile and m_plain the copy it was made from, which SetWrapMode
    // needs later.
    if (wrapMode != WrapModeTile && wrapMode != WrapModeClamp) {
        cairo_surface_t* plain = m_surface;
        m_surface = TextureTile(plain, wrapMode);
        m_plain = plain;
    }
}

TextureBrush::TextureBrush(const TextureBrush& other) : Brush(other), m_wrapMode(other.m_wrapMode)
{
    // The copy shares the pixels by taking another reference. Changing the wrap mode of either
    // brush replaces its own pointers and does not draw into a shared surface.
    if (other.m_surface)
        m_surface = cairo_surface_reference(other.m_surface);
    if (other.m_plain)
        m_plain = cairo_surface_reference(other.m_plain);
    std::copy(std::begin(other.m_transform), std::end(other.m_transform), m_transform);
}

TextureBrush::~TextureBrush()
{
    // Gives up this brush's references; a surface shared with a copied brush lives until the last
    // one is dropped.
    if (m_surface)
        cairo_surface_destroy(m_surface);
    if (m_plain)
        cairo_surface_destroy(m_plain);
}

Status TextureBrush::SetWrapMode(WrapMode wrapMode)
{
    if (!IsWrapMode(wrapMode))
        return Record(InvalidParameter);
    // With no image there is no tile to rebuild, and the mode is merely remembered.
    if (!m_surface) {
        m_wrapMode = wrapMode;
        return Ok;
    }
    // The image itself is the plain tile, kept aside while a flip mode's
    // tile is in use.
    cairo_surface_t* plain = m_plain ? m_plain : m_surface;
    // When m_plain is set, m_surface is a mirrored tile that is no longer needed. Otherwise
    // m_surface is the plain image itself and has to survive.
    if (m_plain)
        cairo_surface_destroy(m_surface);
    m_plain = nullptr;
    m_surface = plain;
    // The new tile is built from the plain image, so going from flip x to flip y does not mirror
    // an already mirrored tile.
    if (wrapMode != WrapModeTile && wrapMode != WrapModeClamp) {
        m_plain = plain;
        m_surface = TextureTile(plain, wrapMode);
    }
    m_wrapMode = wrapMode;
    return Ok;
}

Matrix TextureBrush::TransformMatrix() const
{
    return Matrix(m_transform[0], m_transform[1], m_transform[2], m_transform[3], m_transform[4], m_transform[5]);
}

Status TextureBrush::TakeTransform(const Matrix& matrix)
{
    // Writes the six elements straight into the array, in the order that TransformMatrix reads
    // them.
    return matrix.GetElements(m_transform);
}

Status TextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    // The array is turned into a Matrix, changed and stored back; translating and rotating take
    // the same route.
    Matrix matrix = TransformMatrix();
    matrix.Scale(sx, sy, order);
    return TakeTransform(matrix);
}

Status TextureBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    Matrix matrix = TransformMatrix();
    matrix.Translate(dx, dy, order);
    return TakeTransform(matrix);
}

Status TextureBrush::RotateTransform(REAL angle, MatrixOrder order)
{
    Matrix matrix = TransformMatrix();
    matrix.Rotate(angle, order);
    return TakeTransform(matrix);
}

Status TextureBrush::ResetTransform()
{
    return TakeTransform(Matrix());
}

// ---- Pen ------------------------------------------------------------------------------

Pen::Pen(const Brush* brush, REAL width) : m_width(width)
{
    // Without a brush the pen keeps its width, has a null m_brush and records the error.
    if (!brush) {
        Record(InvalidParameter);
        return;
    }
    m_brush = brush->Clone();
    // The type check makes the cast valid. Copying the colour lets GetColor answer for a solid
    // brush; other brush types leave m_color at its default.
    if (brush->GetType() == BrushTypeSolidColor)
        static_cast<const SolidBrush*>(brush)->GetColor(&m_color);
}

// The brush and custom caps are cloned, not shared, because each pen deletes its own. The recorded
// status is copied too.
Pen::Pen(const Pen& other)
    : StatusRecord(other), m_color(other.m_color), m_width(other.m_width), m_dashStyle(other.m_dashStyle),
      m_startCap(other.m_startCap), m_endCap(other.m_endCap), m_lineJoin(other.m_lineJoin),
      m_dashPattern(other.m_dashPattern), m_brush(other.m_brush ? other.m_brush->Clone() : nullptr),
      m_alignment(other.m_alignment), m_dashCap(other.m_dashCap), m_miterLimit(other.m_miterLimit),
      m_customStartCap(other.m_customStartCap ? other.m_customStartCap->Clone() : nullptr),
      m_customEndCap(other.m_customEndCap ? other.m_customEndCap->Clone() : nullptr), m_transform(other.m_transform)
{}

Status Pen::SetBrush(const Brush* brush)
{
    if (!brush)
        return Record(InvalidParameter);
    delete m_brush;
    m_brush = brush->Clone();
    // Keeps the pen's colour in step with a solid brush; with another type the earlier colour
    // stays.
    if (brush->GetType() == BrushTypeSolidColor)
        static_cast<const SolidBrush*>(brush)->GetColor(&m_color);
    return Ok;
}

Status Pen::SetAlignment(PenAlignment alignment)
{
    if (alignment != PenAlignmentCenter && alignment != PenAlignmentInset)
        return Record(InvalidParameter);
    m_alignment = alignment;
    return Ok;
}

Status Pen::SetDashCap(DashCap dashCap)
{
    if (dashCap != DashCapFlat && dashCap != DashCapRound && dashCap != DashCapTriangle)
        return Record(InvalidParameter);
    m_dashCap = dashCap;
    return Ok;
}

Status Pen::SetMiterLimit(REAL miterLimit)
{
    m_miterLimit = miterLimit;
    return Ok;
}

Status Pen::SetCustomStartCap(const CustomLineCap* cap)
{
    // The pen owns its clone, and reset frees the previous cap. The LineCap value in m_startCap is
    // not touched.
    m_customStartCap.reset(cap ? cap->Clone() : nullptr);
    return Ok;
}

Status Pen::SetCustomEndCap(const CustomLineCap* cap)
{
    m_customEndCap.reset(cap ? cap->Clone() : nullptr);
    return Ok;
}

Status Pen::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    // Passes on the matrix's own result, so a scale it refuses is recorded on the pen.
    return Record(m_transform.Scale(sx, sy, order));
}

Status Pen::ResetTransform()
{
    m_transform = Matrix();
    return Ok;
}

Pen::~Pen()
{
    delete m_brush;
}

Status Pen::SetDashPattern(const REAL* dashArray, INT count)
{
    if (!dashArray || count <= 0)
        return Record(InvalidParameter);
    // The whole array is checked before anything is stored, so {3, 0} is refused and the old
    // pattern and style remain. Writing the test as a negated comparison refuses NaN as well.
    for (INT i = 0; i < count; ++i)
        if (!(dashArray[i] > 0))
            return Record(InvalidParameter);
    m_dashPattern.assign(dashArray, dashArray + count);
    m_dashStyle = DashStyleCustom;
    return Ok;
}

Status Pen::SetDashStyle(DashStyle dashStyle)
{
    if (dashStyle < DashStyleSolid || dashStyle > DashStyleCustom)
        return Record(InvalidParameter);
    // The stored dash pattern is left alone, so returning to the custom style brings it back into
    // use.
    m_dashStyle = dashStyle;
    return Ok;
}

Status Pen::SetCap(LineCap& field, LineCap cap)
{
    // The known caps form two separate ranges plus the custom value; numbers between the ranges
    // are refused. The field is passed by reference so that both ends of the line share this
    // check.
    const bool known = (cap >= LineCapFlat && cap <= LineCapTriangle)
                       || (cap >= LineCapNoAnchor && cap <= LineCapArrowAnchor) || cap == LineCapCustom;
    if (!known)
        return Record(InvalidParameter);
    field = cap;
    return Ok;
}

Status Pen::SetStartCap(LineCap cap)
{
    return SetCap(m_startCap, cap);
}

Status Pen::SetEndCap(LineCap cap)
{
    return SetCap(m_endCap, cap);
}

Status Pen::SetWidth(REAL width)
{
    // Zero is allowed; negative widths and NaN fail the comparison and leave the old width.
    if (!(width >= 0))
        return Record(InvalidParameter);
    m_width = width;
    return Ok;
}

Status Pen::SetColor(const Color& color)
{
    m_color = color;
    return Ok;
}

Status Pen::GetColor(Color* color) const
{
    if (!color)
        return InvalidParameter;
    *color = m_color;
    return Ok;
}

} // namespace Gdiplus
