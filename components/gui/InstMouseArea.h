#pragma once

// CInstMouseArea (65): limits the mouse events of a view to the rectangle
// of its Area input and hands them out on its Mouse output, and gives the
// tooltip of its String input while the pointer rests there. Requests from
// the components behind it (capture, redraws) go on up its View input.
// GUI thread only.

#include "model/HitRecord.h"
#include "model/Inst.h"

class CInstMouseArea : public CInst {
public:
    CInstMouseArea(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void R2L_SetCapture(int id, CLink* link, short index) override;
    void R2L_ReleaseCapture(int id, short index) override;
    void R2L_Redraw(int id, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;

private:
    CHitRecord m_hover; // the answer to position queries; cursor kind -1 until the first
};
