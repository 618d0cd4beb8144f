#pragma once

// CInstViewBase: the base of the view and drawing components. A view chain
// runs from the view that a component draws into (its input 0) to the
// components drawn after it (its output 0): requests towards the window
// (capture, redraws, window and view areas, the module's GUI) pass on up
// through input 0, and the drawing, mouse and collection waves pass on down
// through output 0, all with their arguments unchanged. Subclasses add
// their own drawing and mouse handling on top.

#include "model/Inst.h"

class CInstViewBase : public CInst {
public:
    using CInst::CInst;

    // Up the chain, through input 0.
    void R2L_SetCapture(int id, CLink* link, short index) override;
    void R2L_ReleaseCapture(int id, short index) override;
    void R2L_Redraw(int id, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short index) override;
    RectF* R2L_GetViewArea(int id, short index) override;
    CInstModuleGui* R2L_GetModuleGui(int id, short index) override;

    // Down the chain, through output 0.
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void L2R_GetGuiItems(int id, CGuiItemList* items, short index) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_GetWirelessOuts(int id, InstList& transmitters, short index) override;
    void L2R_ViewAreaChanged(int id, short index) override;
};
