#pragma once

// CToolboxPane: a bar of the toolbox that paints itself into a back
// buffer and shows the buffer. Redraw drops the buffer and, while the pane
// is shown, paints anew; a paint message shows the buffer, painting it
// first when it has to be.
//
// Threads: the GUI thread.

#include "drawing/BackBuffer.h"
#include "platform/Wnd.h"

class CToolboxPane : public CWnd {
public:
    void Redraw();
    // What the pane shows, into graphics (its buffer's).
    virtual void Paint(Gdiplus::Graphics* graphics) = 0;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    // The pane's client size; (0, 0) without a window.
    SIZE ClientSize() const;

private:
    void PaintTo(Gdiplus::Graphics* target);

    CBackBuffer m_buffer;
};
