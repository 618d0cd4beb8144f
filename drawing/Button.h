#pragma once

// CGOButton: a shape that can be clicked, under the toolbox entries and the
// buttons of the module-connector editor. It keeps four state flags (on,
// pressed, under the mouse, unusable) and whether its frame is drawn; the
// window that owns it sets the flags from the mouse and redraws when a
// setter says the flag changed. The button draws a translucent background
// that shows the states and leaves its icon to the subclasses.
//
// Threads: the GUI thread.

#include "drawing/GraphicsObj.h"

class CGOButton : public CGraphicsObj {
public:
    CGOButton(const RectF& rect, bool visible);

    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

    // Each setter answers whether the flag changed.
    virtual bool SetChecked(bool checked);
    virtual bool IsChecked() const { return m_checked; }
    virtual bool SetPressed(bool pressed);
    virtual bool IsPressed() const { return m_pressed; }
    virtual bool SetHot(bool hot);
    virtual bool IsHot() const { return m_hot; }
    virtual bool SetDisabled(bool disabled);
    virtual bool IsDisabled() const { return m_disabled; }
    // A change lays the button out again (SetRect with its own rectangle):
    // subclasses size their icon by whether the frame is drawn.
    virtual bool SetFramed(bool framed);
    virtual bool IsFramed() const { return m_framed; }
    // White over the rectangle and a black outline, each at an alpha that
    // grows with the states; nothing while the button is neither pressed,
    // under the mouse nor on.
    virtual void DrawBackground(Gdiplus::Graphics* graphics, float zoom, const PointF* offset);
    // The icon; the base button has none.
    virtual void DrawContent(Gdiplus::Graphics* graphics, float zoom, const PointF* offset);

protected:
    bool m_checked = false;
    bool m_pressed = false;
    bool m_hot = false;
    bool m_disabled = false;
    bool m_framed = true;
    // Pixels that subclasses keep between the button's edge and its icon.
    int m_inset = 1;
};
