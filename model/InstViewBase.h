#pragma once

// CInstViewBase: the base of the view and drawing components. A view chain
// runs from the view that a component draws into (its input 0) to the
// components drawn after it (its output 0): requests towards the window
// (capture, redraws, window and view areas, the module's GUI) pass on up
// through input 0, and the drawing, mouse and collection waves pass on down
// through output 0, all with their arguments unchanged. Subclasses add
// their own drawing and mouse handling on top.
//
// CViewPassThrough<Base> holds those forwarding bodies once, so that a
// component whose base is not CInst itself (the redraw pacing base is a
// ticker) passes the view through the same way.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"

template <class Base>
class CViewPassThrough : public Base {
public:
    using Base::Base;

    // Up the chain, through input 0.
    void R2L_SetCapture(int id, CLink* /*link*/, short /*index*/) override
    {
        if (CConnectorIn* input = this->GetInput(0))
            input->SetCapture(id);
    }
    void R2L_ReleaseCapture(int id, short /*index*/) override
    {
        if (CConnectorIn* input = this->GetInput(0))
            input->ReleaseCapture(id);
    }
    void R2L_Redraw(int id, short /*index*/) override
    {
        if (CConnectorIn* input = this->GetInput(0))
            input->Redraw(id);
    }
    void R2L_RedrawArea(int id, const RectF& area, short /*index*/) override
    {
        if (CConnectorIn* input = this->GetInput(0))
            input->RedrawArea(id, area);
    }
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short /*index*/) override
    {
        CConnectorIn* input = this->GetInput(0);
        return input ? input->GetWndArea(id, area, scale) : nullptr;
    }
    RectF* R2L_GetViewArea(int id, short /*index*/) override
    {
        CConnectorIn* input = this->GetInput(0);
        return input ? input->GetViewArea(id) : nullptr;
    }
    CInstModuleGui* R2L_GetModuleGui(int id, short /*index*/) override
    {
        CConnectorIn* input = this->GetInput(0);
        return input ? input->GetModuleGui(id) : nullptr;
    }

    // Down the chain, through output 0.
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short /*index*/) override
    {
        CConnectorOut* output = this->GetOutput(0);
        return output ? output->GetMousePositionInfo(id, point) : nullptr;
    }
    void L2R_GetGuiItems(int id, CGuiItemList* items, short /*index*/) override
    {
        if (CConnectorOut* output = this->GetOutput(0))
            output->GetGuiItems(id, items);
    }
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/) override
    {
        if (CConnectorOut* output = this->GetOutput(0))
            output->MouseEvent(id, event);
    }
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short /*index*/,
                  const RectF* update) override
    {
        if (CConnectorOut* output = this->GetOutput(0))
            output->Draw(id, g, x, y, zoom, update);
    }
    void L2R_GetWirelessOuts(int id, InstList& transmitters, short /*index*/) override
    {
        if (CConnectorOut* output = this->GetOutput(0))
            output->GetWirelessOuts(id, transmitters);
    }
    void L2R_ViewAreaChanged(int id, short /*index*/) override
    {
        if (CConnectorOut* output = this->GetOutput(0))
            output->ViewAreaChanged(id);
    }
};

class CInstViewBase : public CViewPassThrough<CInst> {
public:
    using CViewPassThrough<CInst>::CViewPassThrough;
};
