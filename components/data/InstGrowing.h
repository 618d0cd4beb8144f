#pragma once

// CInstGrowing: the base of the components whose connector lists grow with
// their links (array builders and splits, selector, multiplexer, modulation
// matrix). They share one drawing: a standard background 6 wide over the
// rows of the longer connector list, its shadow when the drawing layer's
// shadow switch is on (with the connectors' shadow pass), the symbol's title
// across the top, then what the kind draws over it (DrawInside), the
// connectors and the label. The component's rectangle starts one column
// left of its position and is 8 wide; the label sits above the body.

#include "model/Inst.h"

// Numbered grey tabs for elements 0 .. count - 1 against one edge of a
// growing body, one per row: the round end on the right (tabs on the left
// edge) or on the left (tabs on the right edge); edge is the square end's x
// in grid units, textShift moves the number from the tab's left.
void DrawIndexTabs(Gdiplus::Graphics& g, const PointF& position, float zoom, int count, bool roundRight, float edge,
                   float textShift);

class CInstGrowing : public CInst {
public:
    // max(leastRows, rows of the longer list plus one) x 2 + 1 high.
    RectF GetRect(float zoom) override;
    RectF GetLabelRect(const PointF& position) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;

protected:
    CInstGrowing(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int leastRows);

    // What the kind draws over its body, under the connectors.
    virtual void DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom) = 0;

private:
    int m_leastRows;
};
