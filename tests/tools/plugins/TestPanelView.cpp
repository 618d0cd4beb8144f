/*
 * Draws a flat panel with one marked grid cell. A left press stores its point and asks the View
 * input for a redraw, and drawing reads the point back; that point is the only state the two
 * handlers share.
 */
#include "TestPanelView.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusPen.h"

#include <cmath>
#include <memory>

namespace {

const bool g_registered = [] {
    RegisterComponentCreator(CTestPanelView::kTypeId, CreateComponentOf<CTestPanelView>);
    return true;
}();

} // namespace

CTestPanelView::CTestPanelView(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctView);
}

void CTestPanelView::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short /*index*/,
                              const RectF* /*update*/)
{
    const RectF* area = GetInput(0)->GetViewArea(id);
    if (!area)
        return;
    const Gdiplus::SolidBrush fill{Gdiplus::Color(kFill)};
    g.FillRectangle(&fill, RectF(-x, -y, area->Width * zoom, area->Height * zoom));
    if (m_press) {
        const Gdiplus::SolidBrush mark{Gdiplus::Color(kMark)};
        // Flooring before scaling snaps the mark to its cell: a press at 3.7 with zoom 10 and x 5
        // starts at 30 - 5 = 25 and is 10 wide.
        g.FillRectangle(&mark, RectF(std::floor(m_press->X) * zoom - x, std::floor(m_press->Y) * zoom - y, zoom, zoom));
    }
}

void CTestPanelView::L2R_MouseEvent(int /*id*/, CViewMouseEvent& event, short /*index*/)
{
    if (event.m_kind != CViewMouseEvent::leftPressed)
        return;
    // Stored before the redraw is requested, so that drawing finds the new point.
    m_press = event.m_point;
    event.m_handled = true;
    GetInput(0)->Redraw(NewTriggerId());
}
