/*
 * Filters the events of the view input before they reach the components behind output 0. Moves and
 * the end of a press pass from anywhere, while the other kinds need the pointer inside the area.
 * Position queries go to the components behind first, and the area answers with its own hover
 * record only if they have none. Capture and redraw requests travel the other way, unchanged.
 */
#include "components/gui/InstMouseArea.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ViewMouseEvent.h"

REGISTER_COMPONENT_CLASS(CInstMouseArea, CreateComponentOf<CInstMouseArea>);

CInstMouseArea::CInstMouseArea(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    m_hover.m_cursor = -1;
}

void CInstMouseArea::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    CConnectorOut* out = GetOutput(0);
    if (!out)
        return;
    const int kind = event.m_kind;
    // A drag that began inside may leave the rectangle, and the component holding it still needs
    // its moves and its end.
    if (kind == CViewMouseEvent::pressEnded || kind == CViewMouseEvent::mouseMoved || kind == CViewMouseEvent::moved) {
        if (event.m_handled) {
            event.m_stop = true;
            return;
        }
        out->MouseEvent(id, event);
        if (kind == CViewMouseEvent::moved) {
            // Components behind the area that follow plain moves see drags too.
            CViewMouseEvent copy = event;
            // Copied after the first call, so it carries any handled mark set there; marks set on
            // the copy do not return to the caller's event.
            copy.m_kind = CViewMouseEvent::mouseMoved;
            out->MouseEvent(id, copy);
        }
        return;
    }
    const RectF* area = GetInput(1)->GetArea(id);
    if (!area)
        return;
    const PointF& p = event.m_point;
    if (area->Contains(p)) {
        out->MouseEvent(id, event);
        // Siblings on the same view output do not get what was taken here.
        if (event.m_handled)
            event.m_stop = true;
    }
}

CHitRecord* CInstMouseArea::L2R_GetMousePositionInfo(int id, const PointF& point, short /*index*/)
{
    if (CConnectorOut* out = GetOutput(0))
        if (CHitRecord* behind = out->GetMousePositionInfo(id, point))
            return behind;
    const RectF* area = GetInput(1)->GetArea(id);
    if (!area)
        return nullptr;
    if (point.X < area->X || point.X > area->X + area->Width || point.Y < area->Y || point.Y > area->Y + area->Height)
        return nullptr;
    m_hover.m_cursor = 0;
    m_hover.m_hint = GetInput(2)->GetString(id);
    // Turns a typed backslash followed by n into a real line break in the tooltip.
    m_hover.m_hint.Replace(CString("\\n"), CString("\n"));
    return &m_hover;
}

void CInstMouseArea::R2L_SetCapture(int id, CLink* /*link*/, short /*index*/)
{
    GetInput(0)->SetCapture(id);
}

void CInstMouseArea::R2L_ReleaseCapture(int id, short /*index*/)
{
    GetInput(0)->ReleaseCapture(id);
}

void CInstMouseArea::R2L_Redraw(int id, short /*index*/)
{
    GetInput(0)->Redraw(id);
}

void CInstMouseArea::R2L_RedrawArea(int id, const RectF& area, short /*index*/)
{
    GetInput(0)->RedrawArea(id, area);
}
