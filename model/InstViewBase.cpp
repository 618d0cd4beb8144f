/*
 * Forwards view requests between the two ends of a view chain without changing their arguments.
 * Capture, redraw and area requests go out through input 0; drawing, mouse events and item
 * collection go out through output 0. The caller's id travels along unchanged, and the pin index
 * on which a request arrived plays no part. No state is kept here, so a component without the
 * needed connector simply ends the chain at that point.
 */
#include "model/InstViewBase.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

// The link is dropped here, since the next connector is asked by id alone.
void CInstViewBase::R2L_SetCapture(int id, CLink* /*link*/, short /*index*/)
{
    if (CConnectorIn* input = GetInput(0))
        input->SetCapture(id);
}

void CInstViewBase::R2L_ReleaseCapture(int id, short /*index*/)
{
    if (CConnectorIn* input = GetInput(0))
        input->ReleaseCapture(id);
}

void CInstViewBase::R2L_Redraw(int id, short /*index*/)
{
    if (CConnectorIn* input = GetInput(0))
        input->Redraw(id);
}

void CInstViewBase::R2L_RedrawArea(int id, const RectF& area, short /*index*/)
{
    if (CConnectorIn* input = GetInput(0))
        input->RedrawArea(id, area);
}

CWndArea* CInstViewBase::R2L_GetWndArea(int id, const RectF& area, float scale, short /*index*/)
{
    // Null can mean that the chain ended here, so callers must allow for it.
    CConnectorIn* input = GetInput(0);
    return input ? input->GetWndArea(id, area, scale) : nullptr;
}

RectF* CInstViewBase::R2L_GetViewArea(int id, short /*index*/)
{
    CConnectorIn* input = GetInput(0);
    return input ? input->GetViewArea(id) : nullptr;
}

CInstModuleGui* CInstViewBase::R2L_GetModuleGui(int id, short /*index*/)
{
    CConnectorIn* input = GetInput(0);
    return input ? input->GetModuleGui(id) : nullptr;
}

CHitRecord* CInstViewBase::L2R_GetMousePositionInfo(int id, const PointF& point, short /*index*/)
{
    // Without an output 0 nothing further along is tested, and the answer is null.
    CConnectorOut* output = GetOutput(0);
    return output ? output->GetMousePositionInfo(id, point) : nullptr;
}

void CInstViewBase::L2R_GetGuiItems(int id, CGuiItemList* items, short /*index*/)
{
    if (CConnectorOut* output = GetOutput(0))
        output->GetGuiItems(id, items);
}

void CInstViewBase::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    if (CConnectorOut* output = GetOutput(0))
        output->MouseEvent(id, event);
}

void CInstViewBase::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short /*index*/,
                             const RectF* update)
{
    if (CConnectorOut* output = GetOutput(0))
        output->Draw(id, g, x, y, zoom, update);
}

void CInstViewBase::L2R_GetWirelessOuts(int id, InstList& transmitters, short /*index*/)
{
    if (CConnectorOut* output = GetOutput(0))
        output->GetWirelessOuts(id, transmitters);
}

void CInstViewBase::L2R_ViewAreaChanged(int id, short /*index*/)
{
    if (CConnectorOut* output = GetOutput(0))
        output->ViewAreaChanged(id);
}
