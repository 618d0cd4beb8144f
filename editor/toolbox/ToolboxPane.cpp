#include "editor/toolbox/ToolboxPane.h"

using namespace Gdiplus;

SIZE CToolboxPane::ClientSize() const
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    return SIZE{client.right - client.left, client.bottom - client.top};
}

void CToolboxPane::Redraw()
{
    m_buffer.Release();
    if (!m_hWnd || !IsWindowVisible())
        return;
    CClientDC dc(this);
    Graphics g(dc.GetSafeHdc());
    PaintTo(&g);
}

void CToolboxPane::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    PaintTo(&g);
}

void CToolboxPane::PaintTo(Graphics* target)
{
    const SIZE size = ClientSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    m_buffer.SetSize(size.cx, size.cy);
    // The first draw makes the buffer; a buffer that still cannot be drawn
    // after one painting is left (no loop on a target that cannot draw).
    for (int attempt = 0; attempt < 2 && !m_buffer.DrawCachedTo(target); ++attempt)
        if (Graphics* into = m_buffer.GetGraphics())
            Paint(into);
}
