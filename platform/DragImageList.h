#pragma once

// CDragImageList: the picture that follows the pointer while something is
// dragged: one image made from a rendered bitmap, drawn on the grey
// 0xFFC8C8C8 with that grey as its mask colour, so that whatever of the
// rendering was left grey is transparent. While a drag is shown, the image
// is a top-level window of its own at the pointer less the hot spot.
//
// Threads: the window layer's thread.

#include "platform/Gdiplus.h"
#include "platform/Geometry.h"
#include "platform/Wnd.h"

#include <memory>

class CDragImageList {
public:
    // The background a rendering is drawn on; in the image it is transparent.
    static constexpr Gdiplus::ARGB kMaskBackground = 0xFFC8C8C8;

    CDragImageList();
    explicit CDragImageList(const Gdiplus::Bitmap* bitmap);
    ~CDragImageList();
    CDragImageList(const CDragImageList&) = delete;
    CDragImageList& operator=(const CDragImageList&) = delete;

    // Ends a drag still shown and makes the image from the bitmap (kept by
    // the caller); false without a bitmap.
    bool Build(const Gdiplus::Bitmap* bitmap);
    // Shows the image with the hot spot at the cursor position, in the
    // window's client coordinates (screen coordinates for a null window).
    bool BeginDrag(CWnd* window, POINT hotSpot, POINT cursorPos);
    // Moves the image to the cursor position; only while a window is recorded.
    void DragMove(POINT cursorPos);
    void EndDrag();

    bool IsDragging() const { return m_dragging; }
    CWnd* GetDragWindow() const { return m_dragWindow; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    POINT GetHotSpot() const { return m_hotSpot; }
    // The image: the bitmap over the background, masked pixels transparent.
    const Gdiplus::Bitmap* GetImage() const { return m_image.get(); }
    // The image window; null while no drag is shown.
    CWnd* GetImageWindow() const;

private:
    class CImageWnd;
    POINT ToScreen(POINT cursorPos) const;

    const Gdiplus::Bitmap* m_bitmap = nullptr; // not owned
    CWnd* m_dragWindow = nullptr;
    bool m_desktop = false; // the drag is shown on the desktop
    int m_width = 0;
    int m_height = 0;
    POINT m_hotSpot{0, 0};
    bool m_dragging = false;
    std::unique_ptr<Gdiplus::Bitmap> m_image;
    std::unique_ptr<CImageWnd> m_imageWindow;
};
