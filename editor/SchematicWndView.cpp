// The schematic window's view: zoom and scroll by wheel, scroll bar and
// keys, entering and leaving modules, and the editor's selecting press.

#include "editor/SchematicWnd.h"

#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

// Up to this zoom a pan draws the whole module once (at zoom 4 a picture of 4104 pixels a side, 67 MB).
constexpr float kPanPictureZoom = 4.0f;

} // namespace

// ---- Zoom and scroll ---------------------------------------------------------------------

bool CSchematicWnd::WheelView(UINT flags, float steps, CPoint point)
{
    // False hands the wheel back to the caller; true means it was used, even where the zoom was
    // already at its limit. With Ctrl only the sign of steps counts, otherwise its size sets the
    // distance too.
    if (GetRunMode() != 0 || !(m_editing || m_navigation) || !m_model.GetSynth())
        return false;
    if (flags & MK_CONTROL) {
        const float z = m_model.GetZoom();
        // Rounding away from the old value keeps a small whole zoom from getting stuck: 4 goes up
        // to ceil(4.8) = 5 and down to floor(3.33) = 3, and 1 goes up to 2.
        float next = steps > 0 ? std::ceil(z * 1.2f) : std::floor(z / 1.2f);
        next = std::max(std::min(next, kWheelZoomLimit), 1.0f);
        if (next == z)
            return true;
        // The grid point under the cursor comes to the window's centre.
        RECT client;
        GetClientRect(&client);
        const PointF o = m_model.GetViewOffset();
        const float cx = static_cast<float>(client.right) / 2, cy = static_cast<float>(client.bottom) / 2;
        // Offset plus cursor is a pixel place in the zoomed area. With o.X = 100, point.x = 300,
        // zoom 4 to 5 and a window 800 wide, 400 * 5 / 4 = 500, less 400, gives 100. Near the left
        // or top edge the offset stops at 0 and the point stays short of the centre.
        const PointF offset(std::max(std::round((o.X + point.x) * next / z) - cx, 0.0f),
                            std::max(std::round((o.Y + point.y) * next / z) - cy, 0.0f));
        m_model.ZoomAt(offset, next);
    } else {
        // Two grid units a step, with the sign turned: steps = 1 gives -2, towards the top, or
        // towards the left with Shift.
        const float d = steps * 2 * -1;
        const PointF grid = (flags & MK_SHIFT) ? PointF(d, 0) : PointF(0, d);
        m_model.ScrollTo(m_model.GetViewOffset(), grid);
    }
    RedrawSchematic();
    return true;
}

void CSchematicWnd::OnHScroll(int code, int position)
{
    if (!(m_editing || m_navigation))
        return;
    RECT client;
    GetClientRect(&client);
    const float z = m_model.GetZoom();
    // A page is the window's width in grid units, the measure in which ScrollTo is given its
    // distance.
    const float page = static_cast<float>(client.right) / z;
    float step = 0;
    switch (code) {
    case SB_LINELEFT: step = -1; break;
    case SB_LINERIGHT: step = 1; break;
    case SB_PAGELEFT: step = -page; break;
    case SB_PAGERIGHT: step = page; break;
    case SB_THUMBPOSITION:
    // The thumb's position is in pixels, as the offset is, so their difference is divided by the
    // zoom: position 300, offset 100 and zoom 4 give 50 units.
    case SB_THUMBTRACK: step = (static_cast<float>(position) - m_model.GetViewOffset().X) / z; break;
    default: break;
    }
    m_model.ScrollTo(m_model.GetViewOffset(), PointF(step, 0));
    RedrawSchematic();
}

void CSchematicWnd::BeginPan(CPoint point)
{
    m_mouseMode = kMousePan;
    m_dragAnchor = point;
    const float z = m_model.GetZoom();
    // The mode and the anchor are set before this return, because a pan also works without a
    // picture. One that is still held is used again.
    if (m_panPicture || z > kPanPictureZoom)
        return;
    // The area and a margin of two units, where the frame's inner edge shows.
    const int side = static_cast<int>(CSchematicModifier::kGridLimit * z + 2 * z);
    auto picture = std::make_unique<Bitmap>(side, side, PixelFormat32bppARGB);
    if (picture->GetLastStatus() != Ok)
        return; // no memory for it: the frames are drawn as usual
    {
        Graphics g(picture.get());
        g.SetSmoothingMode(SmoothingModeHighSpeed);
        // The lock and the Graphics end with this block, so the lock is held only for the drawing
        // and GDI+ is done with the bitmap before it becomes m_panPicture.
        CViewLock lock(m_model.GetSynth());
        m_model.DrawModuleImage(g, true);
    }
    m_panPicture = std::move(picture);
}

void CSchematicWnd::PanTo(CPoint point)
{
    RECT client;
    GetClientRect(&client);
    // An area narrower (or lower) than the window does not pan that way.
    const float side = CSchematicModifier::kGridLimit * m_model.GetZoom();
    // Anchor minus cursor makes the content follow the mouse: anchor 200 and cursor 190 raise the
    // offset by 10.
    const float dx = side < static_cast<float>(client.right) ? 0.0f : static_cast<float>(m_dragAnchor.x - point.x);
    const float dy = side < static_cast<float>(client.bottom) ? 0.0f : static_cast<float>(m_dragAnchor.y - point.y);
    // The anchor moves on with each call, so the next one adds only the distance since this one.
    // It does so for a blocked direction too, which keeps unused movement from piling up.
    m_dragAnchor = point;
    if (dx == 0 && dy == 0)
        return;
    m_model.ScrollBy(PointF(dx, dy));
    RefreshPanelHost(true);
    RedrawSchematic();
}

void CSchematicWnd::EndPan()
{
    // This comes before the mode check so that the picture's memory is released even when the
    // mouse mode has changed in the meantime.
    m_panPicture.reset();
    if (m_mouseMode != kMousePan)
        return;
    m_mouseMode = kMouseIdle;
    const PointF o = m_model.GetViewOffset();
    m_model.SetViewOffset(PointF(std::round(o.X), std::round(o.Y)));
    RedrawSchematic();
}

void CSchematicWnd::ApplyZoomChange(float oldZoom, float newZoom)
{
    RECT client{};
    GetClientRect(&client);
    const float cx = static_cast<float>(client.right) / 2, cy = static_cast<float>(client.bottom) / 2;
    const PointF o = m_model.GetViewOffset();
    const PointF centre(o.X + cx, o.Y + cy);
    // Keeps the point at the window's centre in place. With o.X = 100, cx = 400 and zoom 4 to 5,
    // the centre 500 becomes 625, the shift is 125 and the new offset 225, which again has 625 at
    // its centre. oldZoom must not be zero.
    PointF shift(centre.X / oldZoom * newZoom - centre.X, centre.Y / oldZoom * newZoom - centre.Y);
    if (!m_model.GetSelection().empty()) {
        const RectF box = m_model.GetSelectionBounds(false, false);
        // A selection takes precedence over the old centre: once the offset is added below, what
        // remains is the middle of the box less half the window, which centres the box.
        shift = PointF(box.X + box.Width * 0.5f - centre.X, box.Y + box.Height * 0.5f - centre.Y);
    }
    PointF next(o.X + shift.X, o.Y + shift.Y);
    // An area narrower than the window stays at its left (top) edge.
    const int area = static_cast<int>(CSchematicModifier::kGridLimit * newZoom + 0.5f);
    if (area < client.right)
        next.X = 0;
    if (area < client.bottom)
        next.Y = 0;
    m_model.SetViewOffset(PointF(std::max(next.X, 0.0f), std::max(next.Y, 0.0f)));
    RedrawSchematic();
}

void CSchematicWnd::ZoomStep(int step)
{
    if (!(m_editing || m_navigation))
        return;
    // Adds whole zoom units where the wheel multiplies, and does not apply kWheelZoomLimit.
    m_model.SetZoom(m_model.GetZoom() + static_cast<float>(step));
    RedrawSchematic();
}

void CSchematicWnd::ResetView()
{
    m_model.ResetZoom();
    RedrawSchematic();
}

// ---- Navigation ----------------------------------------------------------------------------

bool CSchematicWnd::LeaveModule()
{
    if (!m_model.GoToParent())
        return false;
    RedrawSchematic();
    return true;
}

bool CSchematicWnd::EnterSelectedModule()
{
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    // The size test must precede front(), which needs a non-empty list, and EnterModule comes last
    // because it is the step that changes the view.
    if (!m_navigation || selection.size() != 1 || !m_model.EnterModule(selection.front()))
        return false;
    RedrawSchematic();
    return true;
}

bool CSchematicWnd::EnterSelectedModuleOrForward()
{
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    // A single selected module decides the result: if it cannot be entered, the answer is false
    // and going forward is not tried.
    if (selection.size() == 1 && selection.front().IsModule())
        return EnterSelectedModule();
    if (!m_navigation || !m_model.GoForward())
        return false;
    RedrawSchematic();
    return true;
}

bool CSchematicWnd::UndoKey(UINT key)
{
    // GetKeyState is negative while a key is down. A recognised key returns true even if the save
    // it started did not succeed.
    if (!m_editing || GetKeyState(VK_CONTROL) >= 0)
        return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (key == 'Z' && !shift)
        UndoStep();
    else if (key == 'Y' || (key == 'Z' && shift))
        RedoStep();
    else if (key == 'S' && !shift) // Ctrl+Shift+S is the synchronisation's key; Alt asks for a new name
        SaveDocument(GetKeyState(VK_MENU) < 0);
    else if (key == 'E' && m_documentHost)
        m_documentHost->ExportDocument(shift); // Shift: an executable, else a plug-in
    else
        return false;
    return true;
}

bool CSchematicWnd::SaveDocument(bool askForName)
{
    if (!m_documentHost || !m_documentHost->SaveDocument(askForName))
        return false;
    // Reached only after the host reports success, so a failed save does not mark the document as
    // saved.
    MarkSaved();
    return true;
}

void CSchematicWnd::OnMButtonDown(UINT /*flags*/, CPoint /*point*/)
{
    if (GetRunMode() == 0 && (m_editing || m_navigation))
        ResetView();
}

void CSchematicWnd::PressInEditor(UINT flags, CPoint point)
{
    const CModuleRef hit = m_model.HitTestComponent(ToSchematic(point));
    m_dragAnchor = point;
    // Only the idle mode starts a marquee here; in another mode a press on the background goes on
    // through the steps below.
    if (hit.IsEmpty() && m_mouseMode == kMouseIdle) {
        BeginMarquee();
        return;
    }
    if (PressOnLabel(flags, hit, ToSchematic(point)))
        return;
    // A plain press on the background ends the cycle through synchronised copies.
    if (hit.IsEmpty() && !(flags & MK_SHIFT) && !m_model.GetSelection().empty())
        m_model.ClearPartnerState();
    if (flags & MK_SHIFT) {
        m_model.ToggleSelected(hit);
    } else if (!m_model.IsSelected(hit)) {
        // An already selected component skips this, so a plain press on one member of a group
        // keeps the group together for dragging.
        m_model.ClearSelection(true);
        m_model.SetSelected(hit, true);
    }
    // The painter ends the press here, so no resize or drag can start in this mode. With Ctrl the
    // press changes only the selection.
    if (m_mouseMode == kMouseSyncPainter) {
        if (hit.IsModule() && !(flags & MK_CONTROL))
            ApplySyncPainter();
        RedrawSchematic();
        return;
    }
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    // The handle is tested before the properties button and the drag, since the first match takes
    // the press. It counts only for a component selected alone.
    if (selection.size() == 1 && m_model.IsSelected(hit)
        && hit.HitTestResizeHandle(ToSchematic(point), m_model.GetZoom())) {
        BeginSelectionResize();
        return;
    }
    if (hit.IsModule() && hit.HitTestPropertiesButton(ToSchematic(point), m_model.GetZoom())) {
        PressPropertiesButton(hit, (flags & MK_CONTROL) != 0);
        return;
    }
    // A press on a selected component starts moving the selection.
    if (m_model.IsSelected(hit)) {
        // A component that Shift has just deselected fails the test above and starts no drag. The
        // items are copied, so later changes to the selection leave them alone.
        m_dragItems = selection;
        BeginSelectionDrag(PointF(static_cast<REAL>(point.x), static_cast<REAL>(point.y)));
        if (selection.size() == 1)
            UpdateLinkProposals();
    }
    RedrawSchematic();
}
