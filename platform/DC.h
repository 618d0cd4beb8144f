#pragma once

// Device contexts for the system's GDI-style painting: a context draws into
// the pixels of a surface (a window's, or a bitmap selected into a memory
// context), with a window origin that moves logical coordinates, a
// background colour and a printing flag. Logical units are pixels (the
// text mapping mode); other mapping modes are stored and answered but map
// like it.

#include "platform/Geometry.h"
#include "platform/WinTypes.h"

struct _cairo_surface;

using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>(c >> 8);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>(c >> 16);
}

inline constexpr int MM_TEXT = 1;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;

// The device record behind a context handle.
struct HDC__ {
    _cairo_surface* surface = nullptr; // borrowed: the window's or the selected bitmap's
    CPoint windowOrigin;
    CPoint viewportOrigin;
    int mapMode = MM_TEXT;
    COLORREF backgroundColour = RGB(255, 255, 255);
};
using HDC = HDC__*;

class CDC;

class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // A bitmap with the pixel layout of the context's surface.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL DeleteObject();
    _cairo_surface* Surface() const { return m_surface; }

private:
    _cairo_surface* m_surface = nullptr;
};

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context (no bitmap selected yet) for the same kind of surface as dc's.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL DeleteDC();
    HDC GetSafeHdc() const { return m_hDC; }

    // Selects the bitmap into a memory context; answers the previous one
    // (null for the context's first selection).
    CBitmap* SelectObject(CBitmap* bitmap);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop);
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    COLORREF GetBkColor() const;
    COLORREF SetBkColor(COLORREF colour);
    int GetMapMode() const;
    int SetMapMode(int mode);
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(const POINT& point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetWindowOrg() const;
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    // The surface's area in logical coordinates.
    int GetClipBox(RECT* rect) const;
    BOOL IsPrinting() const { return m_bPrinting; }

    HDC m_hDC = nullptr;       // output context
    HDC m_hAttribDC = nullptr; // context for queries; the same as the output one
    BOOL m_bPrinting = FALSE;

private:
    HDC__ m_memory; // the record of a memory context made by CreateCompatibleDC
    bool m_ownsMemory = false;
    CBitmap* m_selected = nullptr;
};
