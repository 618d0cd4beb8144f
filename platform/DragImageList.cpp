/*
 * Builds a colour-keyed copy of a rendering and shows it in a small topmost popup window that is
 * moved along with the pointer. Build makes the image, BeginDrag creates the window on it,
 * DragMove repositions that window and EndDrag destroys it. The window only borrows the image, so
 * the drag has to end before the image is replaced or released.
 */
#include "platform/DragImageList.h"

#include "platform/DC.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/WindowMessages.h"

using namespace Gdiplus;

class CDragImageList::CImageWnd : public CWnd {
public:
    explicit CImageWnd(Bitmap* image) : m_image(image) {}

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        Graphics g(dc.GetSafeHdc());
        g.DrawImage(m_image, 0, 0);
    }
    // OnPaint draws over the area itself; reporting the background as erased leaves it at that.
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }

private:
    Bitmap* m_image; // the list's
};

CDragImageList::CDragImageList() = default;

CDragImageList::CDragImageList(const Bitmap* bitmap)
{
    Build(bitmap);
}

CWnd* CDragImageList::GetImageWindow() const
{
    return m_imageWindow.get();
}

CDragImageList::~CDragImageList()
{
    EndDrag();
}

bool CDragImageList::Build(const Bitmap* bitmap)
{
    // Must come before the reset below: a window still shown holds a raw pointer to the old image.
    EndDrag();
    m_image.reset();
    m_bitmap = bitmap;
    m_width = m_height = 0;
    if (!bitmap)
        return false;
    m_width = static_cast<int>(bitmap->GetWidth());
    m_height = static_cast<int>(bitmap->GetHeight());
    // The rendering over the background, then the background's colour cut out.
    m_image = std::make_unique<Bitmap>(m_width, m_height, PixelFormat32bppARGB);
    {
        Graphics g(m_image.get());
        SolidBrush background{Color(kMaskBackground)};
        g.FillRectangle(&background, 0, 0, m_width, m_height);
        g.DrawImage(const_cast<Bitmap*>(bitmap), 0, 0);
    }
    // The alpha byte is left out of the comparison, so a pixel matches by its red, green and blue
    // alone. A pixel of the rendering that has exactly this grey is cut out as well.
    const ARGB maskColour = kMaskBackground & 0xFFFFFF;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            Color c;
            m_image->GetPixel(x, y, &c);
            if ((c.GetValue() & 0xFFFFFF) == maskColour)
                m_image->SetPixel(x, y, Color(0, 0, 0, 0));
        }
    return true;
}

POINT CDragImageList::ToScreen(POINT cursorPos) const
{
    POINT screen = cursorPos;
    // Without a window the position is taken as screen coordinates already.
    if (m_dragWindow)
        m_dragWindow->ClientToScreen(&screen);
    return screen;
}

bool CDragImageList::BeginDrag(CWnd* window, POINT hotSpot, POINT cursorPos)
{
    if (!m_image)
        return false;
    // Has to precede the assignments below, as it clears the window and the desktop flag.
    EndDrag();
    m_dragWindow = window;
    // Tells a drag on the desktop, where the window is null, from no drag at all; DragMove needs
    // the difference.
    m_desktop = window == nullptr;
    m_hotSpot = hotSpot;
    m_imageWindow = std::make_unique<CImageWnd>(m_image.get());
    const POINT at = ToScreen(cursorPos);
    // The window's corner is the pointer less the hot spot: a pointer at (100, 50) with hot spot
    // (8, 8) puts it at (92, 42).
    if (!m_imageWindow->CreateEx(WS_EX_TOPMOST, "QmDragImage", "", WS_POPUP, at.x - hotSpot.x, at.y - hotSpot.y,
                                 m_width, m_height, nullptr, 0)) {
        // A failed creation takes back what was recorded, so the object reads as not dragging.
        m_imageWindow.reset();
        m_dragWindow = nullptr;
        m_desktop = false;
        return false;
    }
    // Shown without activation, so the window being dragged from stays the active one.
    m_imageWindow->ShowWindow(SW_SHOWNA);
    m_dragging = true;
    return true;
}

void CDragImageList::DragMove(POINT cursorPos)
{
    if (!m_imageWindow || (!m_dragWindow && !m_desktop))
        return;
    const POINT at = ToScreen(cursorPos);
    m_imageWindow->SetWindowPos(nullptr, at.x - m_hotSpot.x, at.y - m_hotSpot.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDragImageList::EndDrag()
{
    if (m_imageWindow) {
        m_imageWindow->DestroyWindow();
        m_imageWindow.reset();
    }
    m_dragWindow = nullptr;
    m_desktop = false;
    m_dragging = false;
}
