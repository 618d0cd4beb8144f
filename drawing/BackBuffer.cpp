#include "drawing/BackBuffer.h"

#include <algorithm>
#include <new>

using namespace Gdiplus;

void CBackBuffer::SetSize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    Release();
}

Status CBackBuffer::Create(int width, int height)
{
    // A cached copy belongs to the bitmap it was made from.
    m_cached.reset();
    m_stale = false;
    m_copyStale = false;
    m_bitmap.reset(new (std::nothrow) Bitmap(width, height, PixelFormat32bppPARGB));
    m_graphics.reset(new (std::nothrow) Graphics(m_bitmap.get()));
    return m_graphics ? m_graphics->GetLastStatus() : OutOfMemory;
}

void CBackBuffer::Recreate()
{
    if (m_width != 0 && m_height != 0)
        Create(m_width, m_height);
}

Status CBackBuffer::CreateCachedBitmap(Graphics* target)
{
    m_cached.reset(new (std::nothrow) CachedBitmap(m_bitmap.get(), target));
    return m_cached ? m_cached->GetLastStatus() : OutOfMemory;
}

bool CBackBuffer::DrawTo(Graphics* target, const CRect* area)
{
    if (!area)
        return DrawAreaTo(target, nullptr);
    const Rect rect(area->left, area->top, area->right - area->left, area->bottom - area->top);
    return DrawAreaTo(target, &rect);
}

bool CBackBuffer::DrawAreaTo(Graphics* target, const Rect* area)
{
    if (!m_bitmap) {
        Create(m_width, m_height);
        return false;
    }
    if (TakeStale())
        return false;
    if (!target)
        return true;
    if (!area) {
        target->DrawImage(m_bitmap.get(), 0, 0);
        return true;
    }
    const int left = std::max(area->X, 0), top = std::max(area->Y, 0);
    const int right = std::min(area->X + area->Width, m_width), bottom = std::min(area->Y + area->Height, m_height);
    if (right - left <= 0 || bottom - top <= 0)
        return true;
    const std::unique_ptr<Bitmap> part(
        m_bitmap->Clone(Rect(left, top, right - left, bottom - top), PixelFormat32bppPARGB));
    target->DrawImage(part.get(), left, top);
    return true;
}

bool CBackBuffer::DrawCachedTo(Graphics* target)
{
    if (!m_bitmap) {
        Create(m_width, m_height);
        return false;
    }
    if (TakeStale())
        return false;
    if (!m_cached) {
        CreateCachedBitmap(target);
    } else if (m_copyStale && m_cached->Refresh(m_bitmap.get()) != Ok) {
        // A copy that cannot take the new pixels is made anew.
        CreateCachedBitmap(target);
    }
    m_copyStale = false;
    if (m_width == 0 || m_height == 0)
        return true;
    if (!target || target->DrawCachedBitmap(m_cached.get(), 0, 0) != WrongState)
        return true;
    // The cached copy no longer fits the target (the failure stays recorded
    // on it): one full render by the owner. Other failures (a target that
    // cannot draw at all) answer true, so that an owner that renders until a
    // draw succeeds does not loop for ever.
    Release();
    Create(m_width, m_height);
    return false;
}

bool CBackBuffer::TakeStale()
{
    if (!m_stale)
        return false;
    m_stale = false;
    m_copyStale = true;
    // A fresh graphics: the owner's render starts from no clip or transform.
    m_graphics.reset(new (std::nothrow) Graphics(m_bitmap.get()));
    return true;
}

void CBackBuffer::Invalidate()
{
    if (m_bitmap)
        m_stale = true;
}

void CBackBuffer::Release()
{
    m_stale = false;
    m_copyStale = false;
    m_graphics.reset();
    m_bitmap.reset();
    m_cached.reset();
}

Status StartGdiplus()
{
    static ULONG_PTR token = 0;
    const GdiplusStartupInput input;
    return GdiplusStartup(&token, &input, nullptr);
}
