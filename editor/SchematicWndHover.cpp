// The schematic window's hover feedback: after every pointer move (and
// after keys) it decides what the pointer is over and answers with the
// cursor, two status texts for the frame (a hint and a title) and the
// tooltip. The first state that matches in UpdateHoverFeedback wins.

#include "editor/SchematicWnd.h"

#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/HitRecord.h"
#include "model/Inst.h"
#include "model/LinkRef.h"
#include "model/ViewMouseEvent.h"
#include "model/RunMode.h"
#include "platform/Cursor.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Gdiplus;

namespace {

// The editor's cursor ids (cursor resources of the library) and the
// standard cursor each is shown with on this display.
constexpr int kCursorRename = 5000;
constexpr int kCursorMovePoint = 5001; // a bend point or a panel item dragged
constexpr int kCursorBendPoint = 5002; // near a link's bend point; over a panel item
constexpr int kCursorLink = 5003;      // elsewhere on a link
constexpr int kCursorOutside = 5004;   // a selection dragged out of the window
constexpr int kCursorPanning = 5005;
constexpr int kCursorPanReady = 5006;
constexpr int kCursorDrop = 5008;     // a link's drop allowed
constexpr int kCursorRefused = 5009;  // no link here
constexpr int kCursorLinkable = 5010; // a link starts or ends here
constexpr int kCursorDragging = 5012;
constexpr int kCursorComponent = 5014;
constexpr int kCursorPaintModule = 5015; // the synchronise painter over a module
constexpr int kCursorPaintElsewhere = 5016;
constexpr int kCursorPanelHandle = 5017; // a panel's readout (Ctrl) or edge-alignment handle
constexpr int kCursorOverToolbox = 5018;
constexpr int kCursorPropertiesButton = 5020;
constexpr int kCursorPanelSides = 5022;
constexpr int kCursorPanelTopBottom = 5023;
constexpr int kCursorStraighten = 5024;  // Shift over a link with bend points
constexpr int kCursorPreviewDrop = 5025; // a link's drop with the component it would make shown
// The panel gestures of the mouse modes that choose their own cursors.
constexpr int kPanelClientResize = 8;
constexpr int kPanelItemResize = 11;
constexpr int kPanelItemMove = 12;
// Areas no larger than this are no area.
constexpr float kEpsilon = 1.1920929e-7f;

struct CursorShape {
    int id;
    int standard;
};
constexpr CursorShape kCursorShapes[] = {
    {5000, kIdcIBeam},   {5001, kIdcSizeAll}, {5002, kIdcCross},  {5003, kIdcHand},   {5004, kIdcNo},
    {5005, kIdcSizeAll}, {5006, kIdcSizeAll}, {5008, kIdcCross},  {5009, kIdcNo},     {5010, kIdcCross},
    {5012, kIdcSizeAll}, {5014, kIdcArrow},   {5015, kIdcHand},   {5016, kIdcNo},     {5017, kIdcSizeAll},
    {5018, kIdcUpArrow}, {5020, kIdcHand},    {5022, kIdcSizeWe}, {5023, kIdcSizeNs}, {5024, kIdcHand},
    {5025, kIdcCross},
};

// Turns a feedback cursor into a standard system cursor. 0 means the arrow, an id below 5000 is
// already a standard cursor such as kIdcSizeNwse and passes through, and an editor id is looked
// up: 5001 gives kIdcSizeAll. An editor id without a row in the table shows the arrow.
int StandardShapeOf(int cursorId)
{
    if (cursorId == 0)
        return kIdcArrow;
    for (const CursorShape& row : kCursorShapes)
        if (row.id == cursorId)
            return row.standard;
    return cursorId < 5000 ? cursorId : kIdcArrow;
}

// The command-bar buttons' texts: the hint, a line feed, the title.
struct CommandTextRow {
    int id;
    const char* text;
};
// UpdateHoverFeedback splits each text at its first line feed, so a row without one would give a
// hint and no title.
constexpr CommandTextRow kCommandTexts[] = {
    {17053, "Delete the selected components\nDelete"},
    {17060, "Give the selected component a name\nSet Name"},
    {17057, "Go inside the selected module\nMove Into Module"},
    {17056, "Put the selected components into a new module\nMake Module"},
    {17052, "Link the connectors that face each other across the selection\nLink Selected"},
    {17051, "Add the selected modules to the toolbox\nAdd to Toolbox"},
    {17036, "Show or hide the automatic properties panel\nProperties"},
    {17044, "Make the selected component a property of its module\nProperty"},
    {17040, "Show or hide the automatic front panel\nToggle Front Panel"},
    {17039, "Show the module's front panel or its properties\nToggle Minimize"},
    {17046, "Show the module's panel in the module above it\nToggle Show in Parent"},
    {17038, "Edit the module's panel in place\nToggle Edit Panel"},
    {17035, "Export the selected module as a plug-in\nCreate VST/VSTi"},
    {17034, "Export the selected module as a program\nCreate Standalone"},
    {17074, "Show only the selected module\nFocus Mode"},
};

CString CommandText(int id)
{
    for (const CommandTextRow& row : kCommandTexts)
        if (row.id == id)
            return row.text;
    return CString();
}

const char* const kAutoLinkHint =
    "Auto link by holding connectors opposite each other. Right-click to create the link immediately";
const char* const kRenameHint =
    "Click to set or change the name for the component. You can then tab between name fields";
const char* const kConnectorRenameHint = "Click to set or change the name for the connector.";
const char* const kLinkHint = "Click and drag to bend the link; CTRL + click to delete; SHIFT + click to straighten";
const char* const kFrozenLinkTip =
    "Frozen Link\nLinks shown as dotted red lines have been frozen by the software because they form part of an "
    "infinite loop.\nIn most cases you should remove such links from your schematic. If more than one link is frozen "
    "it may be that only the link that feeds back needs to be removed, the others may then unfreeze when the next "
    "message passes through them";

bool Held(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

RECT RoundedRect(const RectF& r)
{
    // Left and top rounded, the sides from the rounded width and height.
    const LONG left = std::lround(r.X), top = std::lround(r.Y);
    // With X 10.6 and Width 20.6 the sides are 11 and 11 + 21 = 32, although the far edge itself,
    // 31.2, would round to 31.
    return RECT{left, top, left + std::lround(r.Width), top + std::lround(r.Height)};
}

CString Format(const char* format, int a, int b = 0, int c = 0, int d = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

} // namespace

// Gathers cursor, hint, title and tip in locals and publishes them once at the end. Gestures are
// tested before hover states, so a drag is not interrupted by what lies under it.
// TrackCommandBarHover and TrackLabelHover set some of the hover fields read here, so they need to
// run first for the same point.
void CSchematicWnd::UpdateHoverFeedback(CPoint point)
{
    CString title, hint, tip;
    RECT tipRect{};
    int cursor = 0;
    const PointF p = ToSchematic(point);
    RECT client{};
    GetClientRect(&client);
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
    const bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT);
    const auto connectorCursor = [this] { return m_connectorHoverLinkable ? kCursorLinkable : kCursorRefused; };
    if (m_mouseMode == kMousePan) {
        cursor = kCursorPanning;
    } else if (m_editing && Held(VK_LMENU)) {
        cursor = kCursorPanReady;
    } else if (m_mouseMode == kMouseResize) {
        cursor = kIdcSizeNwse;
    } else if (m_mouseMode == kMouseSyncPainter) {
        title = "Synchronise Painter On";
        hint = "Press Escape to exit";
        if (!ctrl)
            cursor = m_model.HitTestComponent(p).IsModule() ? kCursorPaintModule : kCursorPaintElsewhere;
    } else if (IsPanelMouseMode()) {
        cursor = PanelGestureCursor();
    } else if (m_mouseMode == kMouseSelectionDrag) {
        if (inside)
            cursor = m_leftDown ? kCursorDragging : 0;
        else
            cursor = IsOverToolboxList(point) ? kCursorOverToolbox : kCursorOutside;
        if (!m_dragImageShown && CPreferences::Get().m_enableAutoLink)
            hint = kAutoLinkHint;
    } else if (m_mouseMode == kMouseLinkDrag) {
        if (!m_linkDrag.dropAllowed)
            cursor = kCursorRefused;
        else if (m_connectorHover)
            cursor = connectorCursor();
        else
            cursor = m_previewShown ? kCursorPreviewDrop : kCursorDrop;
    } else if (m_mouseMode == kMouseLinkPoint) {
        cursor = kCursorMovePoint;
    } else if (m_linkHover && HoveredLink()) {
        hint = kLinkHint;
        const CLinkRef link(HoveredLink());
        if (link.IsLoopMarked()) {
            tip = kFrozenLinkTip;
            // A 6 pixel square round the pointer: at (100, 50) it runs from 97 to 103 and 47 to
            // 53. It moves with the pointer, so ShowToolTip restarts its wait on each move.
            tipRect = RECT{point.x - 3, point.y - 3, point.x + 3, point.y + 3};
        }
        // Shift alone offers straightening, but only with bend points; Ctrl alone, which deletes,
        // shows the arrow. With both, neither, or Shift on a straight link, the nearness of a bend
        // point decides.
        if (shift && !ctrl && link.HasBendPoints())
            cursor = kCursorStraighten;
        else if (ctrl && !shift)
            cursor = 0;
        else
            cursor = BendPointAtMouse() >= 0 ? kCursorBendPoint : kCursorLink;
    } else if (m_hotCommand >= 0) {
        const int kind = m_model.GetCommandAt(m_hotCommand);
        const CString text = CommandText(CSchematicModifier::GetCommandTextId(kind));
        // "Go inside the selected module" becomes the hint and "Move Into Module" the title. Find
        // returns -1 without a line feed, and then the whole text is the hint.
        const int feed = text.Find('\n');
        hint = feed < 0 ? text : text.Left(feed);
        if (feed >= 0)
            title = text.Mid(feed + 1);
        tip = CSchematicModifier::GetCommandName(kind);
        // m_hotCommandRect is already in view coordinates; TrackCommandBarHover converts it.
        tipRect = RoundedRect(m_hotCommandRect);
    } else {
        // While m_captured holds a component, none is looked up under the pointer and the arrow
        // stays. In a run mode other than 0 only modules give feedback.
        CInst* under = m_captured.GetComponent() ? nullptr : m_model.HitTestComponent(p).GetComponent();
        if (under && (GetRunMode() == 0 || under->IsModule()))
            cursor = ComponentFeedback(under, p, hint, tip, tipRect);
    }
    SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(StandardShapeOf(cursor))));
    // SelectionTexts resets the title, so it may run only while the hint is empty; a state above
    // that set a title also set a hint.
    if (hint.IsEmpty() && !m_model.GetSelection().empty())
        SelectionTexts(hint, title);
    // The notice appears only when nothing else has a text, and the first other text clears it for
    // good rather than hiding it for a while.
    if (hint.IsEmpty() && title.IsEmpty()) {
        hint = m_noticeHint;
        title = m_noticeTitle;
    } else {
        m_noticeHint.Empty();
        m_noticeTitle.Empty();
    }
    SendHelpText(hint, title);
    if (tip.IsEmpty() || tipRect.right - tipRect.left <= kEpsilon || tipRect.bottom - tipRect.top <= kEpsilon)
        m_toolTip.Hide();
    else
        ShowToolTip(tip, tipRect);
    m_cursorId = cursor;
}

int CSchematicWnd::PanelGestureCursor() const
{
    switch (m_mouseMode) {
    case kPanelClientResize: return ClientResizeCursor();
    case kPanelItemResize: return IsMainDiagonalCorner() ? kIdcSizeNwse : kIdcSizeNesw;
    case kPanelItemMove: return kCursorMovePoint;
    default: return 0; // the band and the other panel gestures
    }
}

// Returns the cursor for the component under the pointer and fills the texts that go with it. The
// first match wins, in this order: panel edges, resize handle, properties button, panel items,
// labels, the component's own items, connectors, then the body. Moving a test changes which of two
// overlapping targets answers.
int CSchematicWnd::ComponentFeedback(CInst* under, const PointF& p, CString& hint, CString& tip, RECT& tipRect)
{
    const CModuleRef c(under);
    const float z = m_model.GetZoom();
    if (m_editing) {
        if (const int cursor = EditedPanelFeedback(c, p); cursor >= 0)
            return cursor;
    }
    if (m_editing && c.HitTestResizeHandle(p, z))
        return kIdcSizeNwse;
    if (m_editing && c.HitTestPropertiesButton(p, z)) {
        const bool shown = c.IsShowingProperties();
        hint = shown ? "Click to hide the module properties"
                     : "Click to show the module properties, CTRL + click to pin properties open";
        tip = shown ? "Hide Module Properties" : "Show Module Properties";
        const RectF r = m_model.SchematicToView(c.GetViewRect(z));
        // The tip area is 2 x 2 grid units, one unit in from the right edge and flush with the
        // bottom. At z = 8 and a view rectangle of 100 x 80 at the origin it starts at (76, 64)
        // and is 16 x 16.
        tipRect = RoundedRect(RectF(r.X + r.Width - 3 * z, r.Y + r.Height - 2 * z, 2 * z, 2 * z));
        return kCursorPropertiesButton;
    }
    if (m_editing) {
        if (const int cursor = EditedPanelItemFeedback(c, p); cursor >= 0)
            return cursor;
    }
    // Once TrackLabelHover has marked a label, the answer is given here: if neither the name nor a
    // connector tab matches now, the arrow is returned and the tests below are skipped.
    if (m_labelHover && !m_labelHoverTarget.IsEmpty()) {
        const bool ctrl = Held(VK_CONTROL);
        if (GetRunMode() == 0 && IsOnLabel(c, p, ctrl)) {
            hint = kRenameHint;
            return kCursorRename;
        }
        if (c.IsScripted() && m_model.IsSelected(c) && ConnectorTabAt(c, p, ctrl) >= 0) {
            hint = kConnectorRenameHint;
            return kCursorRename;
        }
        return 0;
    }
    // Items answer in and out of editing. The tip covers the whole component's rectangle, so
    // moving about inside it does not restart the tooltip's wait.
    if (CHitRecord* item = c.HitTestItem(p, z)) {
        if (!item->m_hint.IsEmpty()) {
            tip = item->m_hint;
            tipRect = RoundedRect(m_model.SchematicToView(c.GetViewRect(z)));
        }
        return KindToResourceId(item->m_cursor);
    }
    if (!m_editing)
        return 0;
    if (m_connectorHover)
        return m_connectorHoverLinkable ? kCursorLinkable : kCursorRefused;
    if (m_leftDown)
        return kCursorDragging;
    tip = c.GetTooltipText();
    tipRect = RoundedRect(m_model.SchematicToView(c.GetViewRect(z)));
    return kCursorComponent;
}

// The result refers either to the window's own state or to made, so the caller must keep made
// alive as long as it uses the result.
const CGuiEditState& CSchematicWnd::PanelStateFor(const CModuleRef& c, CGuiEditState& made) const
{
    // The window's own state where it views c, else one made for c.
    if (m_guiEditState.GetViewedModule() == c)
        return m_guiEditState;
    made.SetViewedModule(c);
    made.LoadItems(c);
    return made;
}

// Returns -1 when c's panel is not being edited or no edge is hit, which sends ComponentFeedback
// on to its next test. 0 could not serve for that, as it is the arrow.
int CSchematicWnd::EditedPanelFeedback(const CModuleRef& c, const PointF& p) const
{
    // The edges of the panel being edited on c's body resize its area.
    if (!IsPanelEditedModule(c))
        return -1;
    const float z = m_model.GetZoom();
    CGuiEditState made;
    const CGuiEditState& panel = PanelStateFor(c, made);
    switch (panel.HitTestClientEdge(p, z)) {
    case CGuiEditState::LeftEdge:
    case CGuiEditState::RightEdge: return kCursorPanelSides;
    case CGuiEditState::TopEdge:
    case CGuiEditState::BottomEdge: return kCursorPanelTopBottom;
    default: return -1;
    }
}

// Same -1 rule as EditedPanelFeedback. Small targets come before large ones: handles, then
// corners, then an item's body, then the client area around the items.
int CSchematicWnd::EditedPanelItemFeedback(const CModuleRef& c, const PointF& p) const
{
    if (!IsPanelEditedModule(c))
        return -1;
    const float z = m_model.GetZoom();
    CGuiEditState made;
    const CGuiEditState& panel = PanelStateFor(c, made);
    // The 1 x 1 bitmap exists only to give HitTestReadout a Graphics; nothing is drawn on it here.
    Bitmap scratch(1, 1, PixelFormat32bppARGB);
    Graphics measure(&scratch);
    if ((Held(VK_CONTROL) && panel.HitTestReadout(p, z, measure)) || panel.HitTestEdgeHandle(p, z))
        return kCursorPanelHandle;
    // 0 means no corner. 1 and 8 lie on the main diagonal and take the NW-SE arrow; other values
    // take the NE-SW one.
    if (const int corner = panel.HitTestCorner(p, z))
        return corner == 1 || corner == 8 ? kIdcSizeNwse : kIdcSizeNesw;
    if (panel.IsOverItem(p, z))
        return kCursorBendPoint; // the item cursor
    // Free space inside the panel ends the search with the arrow, so the labels and items of the
    // component beneath do not answer; -1 outside it lets them.
    if (panel.IsInClientArea(p, z))
        return 0;
    return -1;
}

// Returns the lowest index whose tab contains p, or -1. A connector without a name has a tab to
// hit only while Ctrl is held.
int CSchematicWnd::ConnectorTabAt(const CModuleRef& c, const PointF& p, bool ctrl) const
{
    for (int i = 0; i < c.GetConnectorCount(); ++i)
        if ((ctrl || !c.GetConnectorName(i).IsEmpty()) && m_model.GetConnectorTabRect(c, i).Contains(p))
            return i;
    return -1;
}

// Sends a plain move to the component under the pointer, unless a gesture, left Alt while editing,
// a command button or a connector has first claim. The component in m_hovered is left out.
void CSchematicWnd::SendIdleMove(CPoint point)
{
    if (m_mouseMode != kMouseIdle || (m_editing && Held(VK_LMENU)) || m_hotCommand >= 0 || m_connectorHover)
        return;
    const PointF p = ToSchematic(point);
    const CModuleRef under = m_model.HitTestComponent(p);
    if (under.GetComponent() && under != m_hovered && TakesMouse(under.GetComponent(), p))
        Send(under, CViewMouseEvent::mouseMoved, point);
}

// Keeps m_hotCommand (-1 for none), its view rectangle and the link proposals in step.
// m_redrawHeld suppresses the redraws of a single call: each way out resets it, while the state is
// updated regardless.
void CSchematicWnd::TrackCommandBarHover(CPoint point)
{
    const PointF p = ToSchematic(point);
    const float z = m_model.GetZoom();
    // Room round the button that grows with the zoom: zoom 8 gives 1 + 1 = 2 pixels, zoom 16 gives
    // 2 + 1 = 3.
    const int margin = static_cast<int>(z * 0.125f + 0.5f) + 1;
    const auto grown = [margin](const RectF& r) {
        const int left = static_cast<int>(std::lround(r.X)), top = static_cast<int>(std::lround(r.Y));
        const int right = static_cast<int>(std::lround(r.X + r.Width));
        const int bottom = static_cast<int>(std::lround(r.Y + r.Height));
        return Rect(left - margin, top - margin, right - left + 2 * margin, bottom - top + 2 * margin);
    };
    // A running gesture, or left Alt while editing, counts as no button, so a hot button is also
    // released when one starts.
    const int button = m_mouseMode == kMouseIdle && !(m_editing && Held(VK_LMENU)) ? m_model.HitTestCommandBar(p) : -1;
    if (button >= 0) {
        if (button == m_hotCommand) {
            m_redrawHeld = false;
            return;
        }
        const RectF old = m_hotCommandRect;
        const std::size_t proposals = m_linkProposals.size();
        m_hotCommand = button;
        m_hotCommandRect = m_model.SchematicToView(m_model.GetCommandRect(button));
        const int kind = m_model.GetCommandAt(button);
        if (kind == CSchematicModifier::LinkSelected)
            m_linkProposals = m_model.ProposeLinksForSelection();
        else
            m_linkProposals.clear();
        if (!m_redrawHeld) {
            // Proposals or the greyed selection come or go: the whole selection.
            if (m_linkProposals.size() != proposals || kind == CSchematicModifier::AddToToolbox)
                RedrawSelectionArea();
            Rect area = grown(m_hotCommandRect);
            // Without a button before, the old rectangle is empty and must not be joined in, or
            // the area would stretch to the origin.
            if (old.Width > kEpsilon) {
                const Rect before = grown(old);
                const int left = std::min(area.X, before.X), top = std::min(area.Y, before.Y);
                const int right = std::max(area.X + area.Width, before.X + before.Width);
                const int bottom = std::max(area.Y + area.Height, before.Y + before.Height);
                area = Rect(left, top, right - left, bottom - top);
            }
            RedrawRect(area);
        }
    } else if (m_hotCommand >= 0) {
        // The old rectangle is saved before the reset because it is still to be redrawn, and the
        // reset comes before the redraws so that they show no hot button.
        const RectF old = m_hotCommandRect;
        m_hotCommand = -1;
        m_hotCommandRect = RectF();
        m_linkProposals.clear();
        if (!m_redrawHeld) {
            RebuildBackBuffers();
            RedrawSelectionArea();
            RedrawRect(grown(old));
        }
    }
    m_redrawHeld = false;
}

void CSchematicWnd::TrackLabelHover(CPoint point)
{
    const PointF p = ToSchematic(point);
    const bool ctrl = Held(VK_CONTROL);
    // Depends on m_hotCommand and m_connectorHover, so those must be current before this runs. An
    // empty reference stands for no candidate and clears the hover below.
    const CModuleRef c = m_mouseMode == kMouseIdle && !Held(VK_LMENU) && m_hotCommand < 0 && !m_connectorHover
                             ? m_model.HitTestComponent(p)
                             : CModuleRef();
    // -1 stands for the component's own label and 0 upwards for a connector index.
    int connector = -2; // none found
    if (!c.IsEmpty()) {
        if (IsOnLabel(c, p, ctrl))
            connector = -1;
        else if (c.IsScripted() && m_model.IsSelected(c))
            if (const int tab = ConnectorTabAt(c, p, ctrl); tab >= 0)
                connector = tab;
    }
    if (connector >= -1) {
        // The old label is redrawn while m_labelHoverTarget still names it; setting the new target
        // first would lose track of the old one.
        if (m_labelHover && (m_labelHoverTarget != c || m_labelHoverConnector != connector)) {
            m_labelHover = false;
            RedrawLabelArea();
        }
        m_labelHoverTarget = c;
        m_labelHoverConnector = connector;
        m_labelHover = true;
        RedrawLabelArea();
        return;
    }
    // Only the flag is cleared; the target and connector keep their last values, so readers must
    // test m_labelHover first.
    if (m_labelHover) {
        m_labelHover = false;
        RedrawLabelArea();
    }
}

// The selection must not be empty, because front is taken without a test; UpdateHoverFeedback
// checks before calling.
void CSchematicWnd::SelectionTexts(CString& hint, CString& title) const
{
    title = CString();
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    if (selection.size() >= 2) {
        hint = Format("%d Components Selected", static_cast<int>(selection.size()));
        return;
    }
    const CModuleRef& one = selection.front();
    CInst* component = one.GetComponent();
    if (!component)
        return;
    if (one.IsModule() && one.HasGuiComponent()) {
        title = "1 Module Selected";
        // Each side is the truncated far edge less the truncated near edge
        // of the rounded rectangle.
        const auto extent = [](const RectF& r, bool horizontal) {
            // X 10.4 and Width 20.6 give 10 and 21, so the side is 31 - 10 = 21.
            const float nearEdge = std::round(horizontal ? r.X : r.Y);
            const float size = std::round(horizontal ? r.Width : r.Height);
            return static_cast<int>(nearEdge + size) - static_cast<int>(nearEdge);
        };
        const RectF zoomed = one.GetGuiViewRect(m_model.GetZoom()), unit = one.GetGuiViewRect(1.0f);
        hint = Format("%d x %d pixels (%d x %d grid squares)", extent(zoomed, true), extent(zoomed, false),
                      extent(unit, true), extent(unit, false));
    } else if (one.IsModule()) {
        hint = "1 Module Selected";
    } else {
        title = CString("Selected Component: ") + component->GetName();
        hint = component->GetDescription();
    }
}

void CSchematicWnd::ShowToolTip(const CString& text, const RECT& area)
{
    if (!m_toolTip.GetSafeHwnd())
        return;
    // A new rectangle starts the wait again; the same keeps it going.
    const RECT& shown = m_toolTip.GetToolRect();
    if (area.left != shown.left || area.top != shown.top || area.right != shown.right || area.bottom != shown.bottom)
        m_toolTip.Hide();
    // Show is called even for an unchanged area, so a new text still gets through.
    m_toolTip.Show(text, area);
}

void CSchematicWnd::SendHelpText(const CString& hint, const CString& title)
{
    // Compared before the fields are overwritten. The frame hears only changes, though this runs
    // with every feedback update.
    const bool changed = hint != m_hint || title != m_title;
    m_hint = hint;
    m_title = title;
    if (changed && m_frameHost)
        m_frameHost->OnHelpText(hint, title);
}
