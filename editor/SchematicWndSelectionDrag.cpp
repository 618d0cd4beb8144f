// Moving the selected components: dragging them (the window's mode 2) and
// the arrow keys. A drag moves the components live in whole grid units and
// keeps the selection, as one block, inside the module area; over the
// toolbox's list they go back to where the drag began and a picture of them
// follows the pointer instead. The release makes the whole displacement one
// step to undo.

#include "editor/SchematicWnd.h"

#include "editor/actions/ActionOffsetSelected.h"
#include "editor/toolbox/Toolbox.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModelPreferences.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

// The module area is this many grid units on each axis.
constexpr float kModuleAreaUnits = 1024.0f;

int WholeUnits(float pixels, float zoom)
{
    return zoom > 0 ? static_cast<int>(std::trunc(pixels / zoom)) : 0;
}

// The main window's top-left corner on the screen; 0, 0 without one.
POINT MainWindowOrigin()
{
    RECT main{};
    if (HWND window = AfxGetMainWnd(); window && GetWindowRect(window, &main))
        return POINT{main.left, main.top};
    return POINT{0, 0};
}

} // namespace

PointF CSchematicWnd::SnapPoint(const PointF& point, bool snap) const
{
    const float z = m_model.GetZoom();
    PointF p = m_model.ViewToSchematic(point);
    if (snap && z > 0) {
        p.X = std::round(p.X / z) * z;
        p.Y = std::round(p.Y / z) * z;
    }
    PointF w = m_model.SchematicToView(p);
    w.X = std::max(w.X, 0.0f);
    w.Y = std::max(w.Y, 0.0f);
    RECT client{};
    GetClientRect(&client);
    const PointF areaEnd = m_model.SchematicToView(PointF(kModuleAreaUnits * z, kModuleAreaUnits * z));
    w.X = std::min(w.X, std::min(static_cast<float>(client.right), areaEnd.X));
    w.Y = std::min(w.Y, std::min(static_cast<float>(client.bottom), areaEnd.Y));
    return w;
}

PointF CSchematicWnd::ClampDragPoint(const PointF& point) const
{
    const float z = m_model.GetZoom(), limit = kModuleAreaUnits * z;
    const RectF bounds = m_model.GetBounds(m_dragItems.empty() ? m_model.GetSelection() : m_dragItems, false, true);
    // Where the bounds' top-left would be, in schematic pixels.
    const PointF at = m_model.ViewToSchematic(PointF(point.X - m_dragOffset.X, point.Y - m_dragOffset.Y));
    PointF result = point;
    if (at.X < 0)
        result.X -= at.X;
    else if (at.X + bounds.Width > limit)
        result.X -= at.X + bounds.Width - limit;
    if (at.Y < 0)
        result.Y -= at.Y;
    else if (at.Y + bounds.Height > limit)
        result.Y -= at.Y + bounds.Height - limit;
    return result;
}

void CSchematicWnd::BeginSelectionDrag(const PointF& point)
{
    if (!m_editing)
        return;
    m_rebuildOnPaint = false;
    if (m_staticBuffer.GetWidth() > 0 && m_staticBuffer.GetHeight() > 0)
        RebuildBackBuffers();
    m_mouseMode = kMouseSelectionDrag;
    if (m_dragItems.empty())
        m_dragItems = m_model.GetSelection();
    // The grab offset is taken from the press point itself, the point the
    // displacement is measured from: a snapped point here would let the
    // clamp stop the selection up to half a grid unit short of the edge.
    const RectF bounds = m_model.SchematicToView(m_model.GetBounds(m_dragItems, false, true));
    m_dragOffset = PointF(point.X - bounds.X, point.Y - bounds.Y);
    m_dragPutBack = false;
    m_dragMovedX = m_dragMovedY = 0;
}

bool CSchematicWnd::IsOverToolboxList(CPoint point)
{
    if (!m_toolbox || !m_model.AnySelectedIsModule())
        return false;
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    const HWND list = m_toolbox->GetListPanel().GetSafeHwnd();
    HWND hit = WindowFromPoint(screen);
    // The drag image is a window of its own under the pointer; what lies
    // beneath it counts.
    if (CWnd* picture = m_dragImage ? m_dragImage->GetImageWindow() : nullptr;
        picture && hit == picture->GetSafeHwnd()) {
        picture->ShowWindow(SW_HIDE);
        hit = WindowFromPoint(screen);
        picture->ShowWindow(SW_SHOWNA);
    }
    return list && hit == list;
}

void CSchematicWnd::TrackSelectionDrag(const PointF& previous, const PointF& current)
{
    if (m_mouseMode != kMouseSelectionDrag)
        return;
    // Over the toolbox's list the modules would be added to the library:
    // the selection waits at the anchor meanwhile.
    if (IsOverToolboxList(CPoint(static_cast<int>(std::lround(current.X)), static_cast<int>(std::lround(current.Y))))) {
        PutSelectionBack(previous);
        ShowDragImage(CPoint(static_cast<int>(std::lround(current.X)), static_cast<int>(std::lround(current.Y))));
        return;
    }
    HideDragImage();
    if (current.Equals(previous) && !m_dragPutBack)
        return;
    const float z = m_model.GetZoom();
    const PointF anchor(static_cast<REAL>(m_dragAnchor.x), static_cast<REAL>(m_dragAnchor.y));
    const PointF clamped = ClampDragPoint(current);
    const int gx = WholeUnits(clamped.X - anchor.X, z), gy = WholeUnits(clamped.Y - anchor.Y, z);
    m_dragPutBack = false;
    if (gx == m_dragMovedX && gy == m_dragMovedY)
        return;
    m_model.OffsetComponentsByUnits(m_dragItems, gx - m_dragMovedX, gy - m_dragMovedY);
    m_dragMovedX = gx;
    m_dragMovedY = gy;
    RedrawSchematic();
}

void CSchematicWnd::PutSelectionBack(const PointF& /*point*/)
{
    if (m_dragPutBack)
        return;
    m_model.OffsetComponentsByUnits(m_dragItems, -m_dragMovedX, -m_dragMovedY);
    m_dragMovedX = m_dragMovedY = 0;
    m_dragPutBack = true;
    RedrawSchematic();
}

void CSchematicWnd::CommitSelectionDrag(float dx, float dy)
{
    if (!m_editing)
        return;
    // Back to the start by exactly what the drag moved, so that the step
    // undoes to the start; the step itself stays inside the module area.
    m_model.OffsetComponentsByUnits(m_dragItems, -m_dragMovedX, -m_dragMovedY);
    m_dragMovedX = m_dragMovedY = 0;
    const PointF anchor(static_cast<REAL>(m_dragAnchor.x), static_cast<REAL>(m_dragAnchor.y));
    const PointF end = ClampDragPoint(PointF(anchor.X + dx, anchor.Y + dy));
    const float z = m_model.GetZoom();
    const int gx = WholeUnits(end.X - anchor.X, z), gy = WholeUnits(end.Y - anchor.Y, z);
    if (gx != 0 || gy != 0)
        DoAction(std::make_unique<CActionOffsetSelected>(&m_model, m_dragItems, static_cast<float>(gx) * z,
                                                         static_cast<float>(gy) * z));
}

POINT CSchematicWnd::PointInMainWindow(POINT clientPoint) const
{
    POINT point = clientPoint;
    ClientToScreen(&point);
    const POINT origin = MainWindowOrigin();
    return POINT{point.x - origin.x, point.y - origin.y};
}

void CSchematicWnd::ShowDragImage(CPoint point)
{
    if (!m_dragImage) {
        CInstCustom* module = m_model.GetShownModule();
        const bool anyModule = std::any_of(m_dragItems.begin(), m_dragItems.end(), [](const CModuleRef& item) {
            return item.GetComponent() && item.GetComponent()->IsCustom();
        });
        if (!module || !anyModule)
            return;
        // The dragged components with the links among them, drawn as they
        // lie, the picture's origin at their bounds' top-left; everything
        // else is left out, so that the links drawn are those among them.
        const float z = m_model.GetZoom();
        const RectF bounds = m_model.GetBounds(m_dragItems, true, true);
        const int width = static_cast<int>(std::ceil(bounds.Width + z));
        const int height = static_cast<int>(std::ceil(bounds.Height + z));
        if (width <= 0 || height <= 0)
            return;
        Bitmap picture(width, height, PixelFormat32bppARGB);
        if (picture.GetLastStatus() != Ok)
            return;
        {
            InstList others;
            CModuleContents& contents = module->GetContents();
            for (int i = 0; i < contents.GetComponentCount(); ++i) {
                CInst* component = contents.GetComponent(i);
                if (std::none_of(m_dragItems.begin(), m_dragItems.end(),
                                 [component](const CModuleRef& item) { return item.GetComponent() == component; }))
                    others.push_back(component);
            }
            Graphics g(&picture);
            module->DrawContentsAt(g, z, bounds.X, bounds.Y, {}, others, true, 0, false,
                                   GetModelPreferences().linksOnTop, false);
        }
        auto image = std::make_unique<CDragImageList>();
        if (!image->Build(&picture))
            return;
        // The grab offset is measured from the bounds without links; links
        // reaching further left or up move the picture's origin.
        const RectF boxes = m_model.GetBounds(m_dragItems, false, true);
        const POINT hotSpot{static_cast<LONG>(std::lround(m_dragOffset.X + boxes.X - bounds.X)),
                            static_cast<LONG>(std::lround(m_dragOffset.Y + boxes.Y - bounds.Y))};
        // Begun on the desktop, so placed by the pointer's screen point.
        POINT screen{point.x, point.y};
        ClientToScreen(&screen);
        if (!image->BeginDrag(nullptr, hotSpot, screen))
            return;
        m_dragImage = std::move(image);
        m_dragImageShown = true;
        return;
    }
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    m_dragImage->DragMove(screen);
    if (CWnd* shown = m_dragImage->GetImageWindow(); shown && !m_dragImageShown)
        shown->ShowWindow(SW_SHOWNA);
    m_dragImageShown = true;
}

void CSchematicWnd::HideDragImage()
{
    if (!m_dragImage || !m_dragImageShown)
        return;
    if (CWnd* shown = m_dragImage->GetImageWindow())
        shown->ShowWindow(SW_HIDE);
    m_dragImageShown = false;
}

void CSchematicWnd::EndSelectionDrag()
{
    if (m_dragImage) {
        m_dragImage->EndDrag();
        m_dragImage.reset();
    }
    m_dragImageShown = false;
    m_dragItems.clear();
    m_dragPutBack = false;
    m_dragMovedX = m_dragMovedY = 0;
    if (m_mouseMode == kMouseSelectionDrag)
        m_mouseMode = kMouseIdle;
}

void CSchematicWnd::MoveSelectionByKey(unsigned key)
{
    m_movingByKeys = true;
    const float z = m_model.GetZoom(), limit = kModuleAreaUnits * z, margin = 1.5f * z;
    float dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT: dx = -z; break;
    case VK_UP: dy = -z; break;
    case VK_RIGHT: dx = z; break;
    case VK_DOWN: dy = z; break;
    default: break;
    }
    const RectF b = m_model.GetSelectionBounds(false, true);
    const RectF w = m_model.SchematicToView(b);
    RECT client{};
    GetClientRect(&client);
    const PointF oldOffset = m_model.GetViewOffset();
    PointF offset = oldOffset;
    // One axis: the view scrolls where the selection leaves the window, the
    // selection stops at the module area's edges.
    const auto axis = [margin, limit](float& scroll, float& d, float viewLow, float viewHigh, float clientHigh,
                                      float low, float high) {
        if (viewLow < 0)
            scroll = std::max(scroll - margin, 0.0f);
        if (low + d < 0)
            d = 0;
        if (viewHigh > clientHigh)
            scroll = std::max(scroll + margin, 0.0f);
        if (high + d > limit)
            d = 0;
    };
    axis(offset.X, dx, w.X, w.X + w.Width, static_cast<float>(client.right), b.X, b.X + b.Width);
    axis(offset.Y, dy, w.Y, w.Y + w.Height, static_cast<float>(client.bottom), b.Y, b.Y + b.Height);
    const bool scrolled = !offset.Equals(oldOffset);
    if (scrolled) {
        m_dragAnchor.x -= static_cast<LONG>(std::lround(offset.X - oldOffset.X));
        m_dragAnchor.y -= static_cast<LONG>(std::lround(offset.Y - oldOffset.Y));
        m_model.SetViewOffset(PointF(std::round(offset.X), std::round(offset.Y)));
    }
    if (dx != 0 || dy != 0) {
        DoAction(std::make_unique<CActionOffsetSelected>(&m_model, m_model.GetSelection(), dx, dy));
    } else if (!scrolled) {
        m_movingByKeys = false;
        return;
    }
    RefreshPanelHost(true);
    RedrawSchematic();
    m_movingByKeys = false;
}

void CSchematicWnd::FinishSelectionDrag(CPoint point)
{
    // Dropped on the toolbox's list, the modules join the library and stay
    // where they were.
    const bool dropped = IsOverToolboxList(point);
    if (dropped) {
        PutSelectionBack(PointF(static_cast<REAL>(point.x), static_cast<REAL>(point.y)));
        HideDragImage();
        DropSelectionOnToolbox(point);
    } else {
        const PointF end = SnapPoint(PointF(static_cast<REAL>(point.x), static_cast<REAL>(point.y)), true);
        CommitSelectionDrag(std::round(end.X) - static_cast<float>(m_dragAnchor.x),
                            std::round(end.Y) - static_cast<float>(m_dragAnchor.y));
    }
    EndSelectionDrag();
}
