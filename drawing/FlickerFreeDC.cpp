/*
 * Stands in for a target device context: normally it redirects drawing to a compatible bitmap and
 * copies that back on destruction, but for printing it borrows the target's handles.
 */
#include "drawing/FlickerFreeDC.h"

namespace Gdiplus {

CFlickerFreeDC::CFlickerFreeDC(CDC* target, const CRect* rect)
    : m_target(target), m_memory(target && !target->IsPrinting())
{
    if (!target)
        return;
    if (rect)
        m_rect = *rect;
    else
        target->GetClipBox(&m_rect);

    if (m_memory) {
        CreateCompatibleDC(target);
        // The bitmap is sized in device pixels; the rectangle returns to logical units afterwards.
        target->LPtoDP(&m_rect);
        m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height());
        m_oldBitmap = SelectObject(&m_bitmap);
        SetMapMode(target->GetMapMode());
        target->DPtoLP(&m_rect);
        // Maps the rectangle's top-left corner to the bitmap's origin, so callers draw with the
        // target's coordinates.
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        m_bPrinting = target->m_bPrinting;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
    }
    FillSolidRect(&m_rect, target->GetBkColor());
}

CFlickerFreeDC::~CFlickerFreeDC()
{
    if (!m_target)
        return;
    if (m_memory) {
        m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                         SRCCOPY);
        // The bitmap member is destroyed before the base class, so it must leave the context
        // first.
        SelectObject(m_oldBitmap);
    } else {
        // The handles belong to the target; they are cleared so that the base destructor does not
        // delete them.
        m_hDC = m_hAttribDC = nullptr;
    }
}

} // namespace Gdiplus
