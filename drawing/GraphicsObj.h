#pragma once

// CGraphicsObj: the base of the drawing objects that the system keeps as
// data (symbol bodies, connector-type icons, toolbox entries): a rectangle
// in grid units, a colour, a second colour that is only stored, a
// visibility flag and a shadow offset. A shape draws at a zoom (pixels per
// grid unit) and an offset (grid units, added before scaling), casts a grey
// shadow and answers hit tests. Shapes belong to the thread that draws them:
// DrawShadow changes the colour for the length of the call.
//
// Type codes 0 to 27 are the drawing layer's; the editor's shapes use 37 up.

#include "platform/Gdiplus.h"

class CGraphicsObj {
public:
    explicit CGraphicsObj(const RectF& rect) : m_rect(rect) {}
    virtual ~CGraphicsObj() = default;
    CGraphicsObj(const CGraphicsObj&) = default;
    CGraphicsObj& operator=(const CGraphicsObj&) = default;

    virtual int GetType() const { return 0; }
    // The setters answer whether the stored value changed.
    virtual bool SetVisible(bool visible);
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetRect(const RectF& rect) { m_rect = rect; }
    virtual RectF GetRect() const { return m_rect; }
    // Width and height in grid units; the plain shapes answer their
    // rectangle's. The bounds are not used by the drawing layer's shapes.
    virtual SizeF Measure(Gdiplus::Graphics* graphics, const SizeF* minSize, const SizeF* maxSize);
    virtual bool SetColor(const Gdiplus::Color& colour);
    virtual Gdiplus::Color GetColor() const { return m_colour; }
    virtual bool SetSecondColor(const Gdiplus::Color& colour);
    virtual Gdiplus::Color GetSecondColor() const { return m_secondColour; }
    virtual bool SetShadowOffset(float offset);
    virtual float GetShadowOffset() const { return m_shadowOffset; }
    // Draws whether visible or not; the base draws nothing.
    virtual void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset);
    // Draw when visible.
    virtual void Paint(Gdiplus::Graphics* graphics, float zoom, const PointF* offset);
    // The shape in mid-grey at half its alpha, moved right and down by the shadow offset.
    virtual void DrawShadow(Gdiplus::Graphics* graphics, float zoom, const PointF* offset);
    // The colour DrawShadow draws in.
    Gdiplus::Color GetShadowColour() const;
    // This shape when visible and x <= p.x < x + width, y <= p.y < y + height
    // (the point in grid units of the rectangle); else null.
    virtual CGraphicsObj* HitTest(const PointF* point);

protected:
    // A drawing offset; none is (0, 0).
    static PointF OffsetOf(const PointF* offset) { return offset ? *offset : PointF(); }
    // The pixel rectangle of the shape's rectangle at the zoom and offset.
    RectF PixelRect(float zoom, const PointF* offset) const;

    bool m_visible = true;
    RectF m_rect;
    Gdiplus::Color m_colour = 0xFF000000;
    Gdiplus::Color m_secondColour = 0x80808080;
    float m_shadowOffset = 0.4f;
};
