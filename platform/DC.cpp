/*
 * Draws and maps coordinates on cairo image surfaces. A CDC works through an HDC__ record, either
 * attached from outside or its own m_memory, and a memory context has nothing to draw on until
 * SelectObject gives it a bitmap's surface. Drawing calls turn logical into device coordinates,
 * paint through a short-lived cairo context and then count the write on the target surface.
 * Origins, colours and mapping mode live in the record, so they stay with the handle after Detach.
 */
#include "platform/DC.h"

#include "platform/CairoSurfaceWrites.h"

#include <cairo.h>

#include <utility>

namespace {

CPoint ToDevice(const HDC__& dc, CPoint p)
{
    // With window origin (10, 20) and viewport origin (0, 0), logical (15, 25) becomes device (5,
    // 5). ToLogical is the exact inverse, and both must change together.
    return {p.x - dc.windowOrigin.x + dc.viewportOrigin.x, p.y - dc.windowOrigin.y + dc.viewportOrigin.y};
}

CPoint ToLogical(const HDC__& dc, CPoint p)
{
    return {p.x + dc.windowOrigin.x - dc.viewportOrigin.x, p.y + dc.windowOrigin.y - dc.viewportOrigin.y};
}

} // namespace

// ---- CBitmap --------------------------------------------------------------------------

CBitmap::~CBitmap()
{
    DeleteObject();
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // A bitmap that already has a surface is refused, as overwriting m_surface would leak it; call
    // DeleteObject first.
    if (m_surface || width <= 0 || height <= 0)
        return FALSE;
    cairo_format_t format = CAIRO_FORMAT_RGB24;
    if (dc && dc->m_hAttribDC && dc->m_hAttribDC->surface)
        format = cairo_image_surface_get_format(dc->m_hAttribDC->surface);
    m_surface = cairo_image_surface_create(format, width, height);
    // On failure cairo returns an error surface rather than null, so the status has to be asked.
    // DeleteObject then resets m_surface, leaving the bitmap empty and ready for another try.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        DeleteObject();
        return FALSE;
    }
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    if (!m_surface)
        return FALSE;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    return TRUE;
}

// ---- CDC ------------------------------------------------------------------------------

CDC::~CDC()
{
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* /*dc*/)
{
    if (m_hDC)
        return FALSE;
    // A fresh record drops the origins, colours and surface of any earlier use.
    m_memory = HDC__{};
    m_ownsMemory = true;
    m_hDC = m_hAttribDC = &m_memory;
    return TRUE;
}

BOOL CDC::Attach(HDC hdc)
{
    if (m_hDC || !hdc)
        return FALSE;
    m_hDC = m_hAttribDC = hdc;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hdc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return hdc;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Nothing is freed here: the record is m_memory or belongs to whoever attached it, and the
    // surface belongs to the window or bitmap.
    m_hDC = m_hAttribDC = nullptr;
    m_ownsMemory = false;
    m_selected = nullptr;
    return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_hDC || !m_ownsMemory || !bitmap)
        return nullptr;
    CBitmap* previous = m_selected;
    m_selected = bitmap;
    // The surface pointer is copied at this moment, so the bitmap must be created before it is
    // selected and must keep its surface while the context draws.
    m_memory.surface = bitmap->Surface();
    return previous;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop)
{
    if (!m_hDC || !m_hDC->surface || !source || !source->m_hDC || !source->m_hDC->surface || rop != SRCCOPY)
        return FALSE;
    const CPoint to = ToDevice(*m_hDC, {x, y});
    const CPoint from = ToDevice(*source->m_hDC, {xSource, ySource});
    cairo_t* cr = cairo_create(m_hDC->surface);
    // SOURCE replaces the target pixels, alpha included, where cairo's default operator would
    // blend over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The offset is where the source's own origin lands on the target. Copying from (10, 0) to
    // (30, 5) puts it at (20, 5), so source pixel (10, 0) falls on (30, 5).
    cairo_set_source_surface(cr, source->m_hDC->surface, to.x - from.x, to.y - from.y);
    cairo_rectangle(cr, to.x, to.y, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    Gdiplus::CountSurfaceWrite(m_hDC->surface);
    return TRUE;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, colour);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    if (!m_hDC || !m_hDC->surface)
        return;
    const CPoint at = ToDevice(*m_hDC, {x, y});
    cairo_t* cr = cairo_create(m_hDC->surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
    cairo_rectangle(cr, at.x, at.y, cx, cy);
    cairo_fill(cr);
    cairo_destroy(cr);
    Gdiplus::CountSurfaceWrite(m_hDC->surface);
}

COLORREF CDC::GetBkColor() const
{
    return m_hAttribDC ? m_hAttribDC->backgroundColour : 0;
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    return m_hDC ? std::exchange(m_hDC->backgroundColour, colour) : 0;
}

int CDC::GetMapMode() const
{
    return m_hAttribDC ? m_hAttribDC->mapMode : 0;
}

int CDC::SetMapMode(int mode)
{
    return m_hDC ? std::exchange(m_hDC->mapMode, mode) : 0;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return m_hDC ? std::exchange(m_hDC->windowOrigin, CPoint(x, y)) : CPoint();
}

CPoint CDC::GetWindowOrg() const
{
    return m_hAttribDC ? m_hAttribDC->windowOrigin : CPoint();
}

void CDC::LPtoDP(POINT* points, int count) const
{
    if (!m_hAttribDC || !points)
        return;
    for (int i = 0; i < count; ++i)
        points[i] = ToDevice(*m_hAttribDC, points[i]);
}

void CDC::LPtoDP(RECT* rect) const
{
    // A RECT is read as two consecutive points, left/top and right/bottom, and both are converted
    // in place.
    if (rect)
        LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::DPtoLP(POINT* points, int count) const
{
    if (!m_hAttribDC || !points)
        return;
    for (int i = 0; i < count; ++i)
        points[i] = ToLogical(*m_hAttribDC, points[i]);
}

void CDC::DPtoLP(RECT* rect) const
{
    if (rect)
        DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

int CDC::GetClipBox(RECT* rect) const
{
    if (!rect)
        return 0;
    if (!m_hAttribDC || !m_hAttribDC->surface) {
        *rect = CRect();
        return NULLREGION;
    }
    // Device (0, 0) maps back to the window origin when the viewport origin is zero, so an origin
    // of (10, 20) gives a box starting there. Its size needs no conversion, as a logical unit is
    // one pixel.
    const CPoint topLeft = ToLogical(*m_hAttribDC, {0, 0});
    *rect = CRect(topLeft, CSize(cairo_image_surface_get_width(m_hAttribDC->surface),
                                 cairo_image_surface_get_height(m_hAttribDC->surface)));
    return SIMPLEREGION;
}
