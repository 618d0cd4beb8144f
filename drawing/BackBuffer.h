#pragma once

// An off-screen buffer in 32-bit premultiplied ARGB into which a window
// renders its content once and from which it repaints until the content
// changes; it also keeps a copy made for the target's pixel layout for
// whole repaints.
//
// The draw contract: a draw answers true when it drew the buffer (or there
// was nothing to draw), false when it has just made the buffer anew and the
// buffer holds nothing. On false the owner renders its content into
// GetGraphics() and draws again. The owner invalidates its content with
// Release (the next draw answers false), or Release and Recreate (the
// buffer exists, empty, and the next draw succeeds). An owner whose render
// covers every pixel with opaque paint invalidates with Invalidate instead:
// the next draw answers false as after Release, but the bitmap and its
// cached copy are kept and drawn over, not made again, while the size holds.

#include "platform/Gdiplus.h"

#include <memory>

class CBackBuffer {
public:
    CBackBuffer() = default;
    CBackBuffer(const CBackBuffer&) = delete;
    CBackBuffer& operator=(const CBackBuffer&) = delete;

    // A new size drops the buffer; the next draw or Recreate makes it again.
    void SetSize(int width, int height);
    // Makes bitmap and graphics of the size; the stored size is not changed.
    Gdiplus::Status Create(int width, int height);
    // Create with the stored size when it has no zero dimension.
    void Recreate();
    Gdiplus::Status CreateCachedBitmap(Gdiplus::Graphics* target);
    // The whole buffer, or the part inside area (left, top, right, bottom), at its own place.
    bool DrawTo(Gdiplus::Graphics* target, const CRect* area);
    // As DrawTo with the area as x, y, width, height.
    bool DrawAreaTo(Gdiplus::Graphics* target, const Gdiplus::Rect* area);
    bool DrawCachedTo(Gdiplus::Graphics* target);
    void Release();
    // The content is out of date: the next draw answers false and the owner
    // renders over the whole buffer, which keeps its old pixels until then.
    void Invalidate();

    Gdiplus::Graphics* GetGraphics() const { return m_graphics.get(); }
    Gdiplus::Bitmap* GetBitmap() const { return m_bitmap.get(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    // Ends the stale state of Invalidate: true when the owner must render.
    bool TakeStale();

    // Declared so that the graphics goes before the bitmap it draws into.
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    std::unique_ptr<Gdiplus::CachedBitmap> m_cached;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
    int m_width = 0;
    int m_height = 0;
    bool m_stale = false;     // Invalidate: the owner renders before the next draw
    bool m_copyStale = false; // the cached copy holds an older render
};

// Starts the drawing layer for the process, once, before anything draws;
// it is never shut down.
Gdiplus::Status StartGdiplus();
