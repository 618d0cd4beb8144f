// The schematic window's hover feedback: after every pointer move (and
// after keys) it decides what the pointer is over and answers with the
// cursor, two status texts for the frame (a hint and a title) and the
// tooltip. The first state that matches in UpdateHoverFeedback wins.

#include "editor/SchematicWnd.h"

#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/HitRecord.h"
#include "model/Inst.h"
#include "model/RunMode.h"
#include "platform/Cursor.h"
#include "platform/WindowInput.h"

#include <cmath>
#include <cstdio>

using namespace Gdiplus;

namespace {

// The editor's cursor ids (cursor resources of the library) and the
// standard cursor each is shown with on this display.
constexpr int kCursorRename = 5000;
constexpr int kCursorPanning = 5005;
constexpr int kCursorPanReady = 5006;
constexpr int kCursorDragging = 5012;
constexpr int kCursorComponent = 5014;
constexpr int kCursorPropertiesButton = 5020;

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

bool Held(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

RECT RoundedRect(const RectF& r)
{
    // Left and top rounded, the sides from the rounded width and height.
    const LONG left = std::lround(r.X), top = std::lround(r.Y);
    return RECT{left, top, left + std::lround(r.Width), top + std::lround(r.Height)};
}

CString Format(const char* format, int a, int b = 0, int c = 0, int d = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

} // namespace

void CSchematicWnd::UpdateHoverFeedback(CPoint point)
{
    CString title, hint, tip;
    RECT tipRect{};
    int cursor = 0;
    const PointF p = ToSchematic(point);
    RECT client{};
    GetClientRect(&client);
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
    const int command = m_editing || m_navigation ? m_model.HitTestCommandBar(p) : -1;
    if (m_mouseMode == kMousePan) {
        cursor = kCursorPanning;
    } else if (m_editing && Held(VK_LMENU)) {
        cursor = kCursorPanReady;
    } else if (m_mouseMode == kMouseSelectionDrag) {
        cursor = inside && m_leftDown ? kCursorDragging : 0;
        if (CPreferences::Get().m_enableAutoLink)
            hint = kAutoLinkHint;
    } else if (command >= 0) {
        const int kind = m_model.GetCommandAt(command);
        const CString text = CommandText(CSchematicModifier::GetCommandTextId(kind));
        const int feed = text.Find('\n');
        hint = feed < 0 ? text : text.Left(feed);
        if (feed >= 0)
            title = text.Mid(feed + 1);
        tip = CSchematicModifier::GetCommandName(kind);
        tipRect = RoundedRect(m_model.SchematicToView(m_model.GetCommandRect(command)));
    } else {
        CInst* under = m_captured.GetComponent() ? nullptr : m_model.HitTestComponent(p).GetComponent();
        if (under && (GetRunMode() == 0 || under->IsModule()))
            cursor = ComponentFeedback(under, p, hint, tip, tipRect);
    }
    SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(StandardShapeOf(cursor))));
    if (hint.IsEmpty() && !m_model.GetSelection().empty())
        SelectionTexts(hint, title);
    if (hint.IsEmpty() && title.IsEmpty()) {
        hint = m_noticeHint;
        title = m_noticeTitle;
    } else {
        m_noticeHint.Empty();
        m_noticeTitle.Empty();
    }
    SendHelpText(hint, title);
    constexpr float kEpsilon = 1.1920929e-7f;
    if (tip.IsEmpty() || tipRect.right - tipRect.left <= kEpsilon || tipRect.bottom - tipRect.top <= kEpsilon)
        m_toolTip.Hide();
    else
        ShowToolTip(tip, tipRect);
    m_cursorId = cursor;
}

int CSchematicWnd::ComponentFeedback(CInst* under, const PointF& p, CString& hint, CString& tip, RECT& tipRect)
{
    const CModuleRef c(under);
    const float z = m_model.GetZoom();
    if (m_editing && c.HitTestResizeHandle(p, z))
        return kIdcSizeNwse;
    if (m_editing && c.HitTestPropertiesButton(p, z)) {
        const bool shown = c.IsShowingProperties();
        hint = shown ? "Click to hide the module properties"
                     : "Click to show the module properties, CTRL + click to pin properties open";
        tip = shown ? "Hide Module Properties" : "Show Module Properties";
        const RectF r = m_model.SchematicToView(c.GetViewRect(z));
        tipRect = RoundedRect(RectF(r.X + r.Width - 3 * z, r.Y + r.Height - 2 * z, 2 * z, 2 * z));
        return kCursorPropertiesButton;
    }
    if (m_editing && GetRunMode() == 0 && IsOnLabel(c, p, Held(VK_CONTROL))) {
        hint = kRenameHint;
        return kCursorRename;
    }
    if (CHitRecord* item = c.HitTestItem(p, z)) {
        if (!item->m_hint.IsEmpty()) {
            tip = item->m_hint;
            tipRect = RoundedRect(m_model.SchematicToView(c.GetViewRect(z)));
        }
        return KindToResourceId(item->m_cursor);
    }
    if (!m_editing)
        return 0;
    if (m_leftDown)
        return kCursorDragging;
    tip = c.GetTooltipText();
    tipRect = RoundedRect(m_model.SchematicToView(c.GetViewRect(z)));
    return kCursorComponent;
}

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
    m_toolTip.Show(text, area);
}

void CSchematicWnd::SendHelpText(const CString& hint, const CString& title)
{
    const bool changed = hint != m_hint || title != m_title;
    m_hint = hint;
    m_title = title;
    if (changed && m_frameHost)
        m_frameHost->OnHelpText(hint, title);
}
