/*
 * Lays out the palette's buttons once, in the constructor, and runs the palette from pop-up to
 * closing. BuildShapes fills m_shapes and m_separators, and window size, painting and hit tests
 * all work from these. A press marks one shape in m_pressed, during which hovering stands still; a
 * release over that same shape calls the owner and then Close, which destroys the window and
 * reports to the owner last. Hovering feeds both the tooltip and the main window's help text.
 * Create supplies m_owner, and without it clicks and help texts reach nobody.
 */
#include "editor/connectors/IOModifierWnd.h"

#include "drawing/DrawingScopes.h"
#include "editor/HelpTextNotification.h"
#include "model/ConnectorType.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

constexpr int kButton = 22;    // a type button's side
constexpr int kGroupGap = 7;   // below a group, where its separator lies
constexpr int kMargin = 5;     // beyond the shapes, right and below
constexpr float kCommandX = 4; // the command column's buttons
constexpr float kCommandWidth = 16;
constexpr float kCommandHeight = 22;
constexpr float kColumnEdge = 23; // the command column's right edge

constexpr ARGB kBackground = 0xFFE2E2E2;
constexpr ARGB kColumnFill = 0xFFE6E6E6;
constexpr ARGB kLine = 0xFFC8C8C8;
constexpr ARGB kFrame = 0xFF787878;

// The command buttons' texts and help texts, by kind.
struct CommandText {
    int kind;
    const char* command;
    const char* help;
};
constexpr CommandText kCommands[] = {
    {CIOModifierWnd::kAdd, "*Add", "Add connector"},
    {CIOModifierWnd::kDelete, "*Delete", "Delete connector"},
    {CIOModifierWnd::kRename, "*Name", "Rename connector"},
    {CIOModifierWnd::kMoveUp, "*MoveUp", "Move connector pp"},
    {CIOModifierWnd::kMoveDown, "*MoveDn", "Move connector down"},
};

const CommandText* CommandOf(int kind)
{
    for (const CommandText& text : kCommands)
        if (text.kind == kind)
            return &text;
    return nullptr;
}

// Gives 0 for a command button, a value no type button carries because BuildShapes skips the zeros
// of TypeOrder. The kind must be tested before the cast, as GetConnectorType exists only on type
// buttons.
int TypeOf(const CGOButton& shape)
{
    return shape.GetType() == CIOModifierWnd::kTypeButton
               ? static_cast<const CGOIOModifierConnectorBtn&>(shape).GetConnectorType()
               : 0;
}

} // namespace

const std::vector<int>& CIOModifierWnd::TypeOrder()
{
    // Template, Value, Bus | Trigger, Boolean, Float, Int, String | the
    // arrays | the streams | poly | mono | mono 4 | MIDI, voices | the
    // drawing types | bitmap and point arrays | memory | preset, rule.
    static const std::vector<int> order = {20, 51, 21, 0,  9,  15, 2,  3,  1,  0,  23, 24, 33, 0,  39, 45, 44,
                                           0,  5,  46, 25, 0,  6,  47, 31, 0,  28, 48, 0,  4,  42, 0,  7,  8,
                                           12, 13, 14, 16, 43, 17, 18, 0,  32, 29, 0,  35, 36, 0,  27, 30};
    return order;
}

CIOModifierWnd::CIOModifierWnd(const CModuleRef& component, int connector)
    : m_component(component), m_connector(connector), m_editable(component.IsScripted()), m_tooltip(this)
{
    BuildShapes();
    SelectType(m_component.GetConnectorType(m_connector));
}

CIOModifierWnd::~CIOModifierWnd()
{
    m_tooltip.DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

// Fills rows of three 22-pixel buttons; c is the offset within the row and y the row's top. With
// only types 20 and 9 allowed, 20 lands at y 4, the break moves y to 22, notes a line at 29 and
// sets y to 29, and 9 lands at y 33. The line so lies 3 pixels below the first button and 4 above
// the second.
void CIOModifierWnd::BuildShapes()
{
    if (m_editable) {
        const auto at = [](int row) {
            return RectF(kCommandX, 4 + row * kCommandHeight, kCommandWidth, kCommandHeight);
        };
        m_shapes.push_back(std::make_unique<CGOIOModifierAddBtn>(at(0), true));
        m_shapes.push_back(std::make_unique<CGOIOModifierRemoveBtn>(at(1), true));
        m_shapes.push_back(std::make_unique<CGOIOModifierRenameBtn>(at(2), true));
        m_shapes.push_back(std::make_unique<CGOIOModifierMoveUpBtn>(at(3), true));
        m_shapes.push_back(std::make_unique<CGOIOModifierMoveDownBtn>(at(4), true));
    }
    const std::vector<int> allowed = m_component.GetAllowedTypes(m_connector);
    // Beside the command column the types start 4 pixels right of its edge at 23, otherwise 4
    // pixels from the window's left.
    const int x0 = m_editable ? 27 : 4;
    int c = 0, y = 0;
    bool groupHasButtons = false;
    // A break after a group that showed something starts a new row and
    // leaves room for a line, drawn only when another group follows: a
    // line under the last group would separate nothing.
    float pendingSeparator = -1;
    for (int type : TypeOrder()) {
        if (type == 0) {
            if (groupHasButtons) {
                // A full row has already moved y down and reset c, so only a part-filled row is
                // ended here.
                if (c > 0) {
                    c = 0;
                    y += kButton;
                }
                pendingSeparator = static_cast<float>(y + kGroupGap);
                y += kGroupGap;
            }
            groupHasButtons = false;
            continue;
        }
        if (std::find(allowed.begin(), allowed.end(), type) == allowed.end())
            continue;
        if (pendingSeparator >= 0) {
            m_separators.push_back(pendingSeparator);
            pendingSeparator = -1;
        }
        m_shapes.push_back(std::make_unique<CGOIOModifierConnectorBtn>(
            RectF(static_cast<float>(x0 + c), static_cast<float>(y + 4), kButton, kButton), true, type));
        groupHasButtons = true;
        if (c == 2 * kButton) {
            c = 0;
            y += kButton;
        } else {
            c += kButton;
        }
    }
}

// One full row of types without commands ends at x 70 and y 26, which makes 75 by 31. The five
// commands reach y 114, so an editable palette is at least 119 high.
SIZE CIOModifierWnd::GetWindowSize() const
{
    float right = 0, bottom = 0;
    for (const auto& shape : m_shapes) {
        const RectF r = shape->GetRect();
        right = std::max(right, r.GetRight());
        bottom = std::max(bottom, r.GetBottom());
    }
    return SIZE{static_cast<LONG>(right) + kMargin, static_cast<LONG>(bottom) + kMargin};
}

bool CIOModifierWnd::Create(IIOModifierOwner* owner, POINT screenPoint)
{
    m_owner = owner;
    const SIZE size = GetWindowSize();
    RECT screen{};
    ::GetWindowRect(GetDesktopWindow(), &screen);
    // A palette 75 wide opened at x 1900 on a desktop 1920 wide starts at 1845.
    const LONG x = std::min(screenPoint.x, screen.right - size.cx);
    const LONG y = std::min(screenPoint.y, screen.bottom - size.cy);
    if (!CreateEx(WS_EX_TOPMOST, "QmIOModifier", "", WS_POPUP | WS_VISIBLE, x, y, size.cx, size.cy, nullptr, 0))
        return false;
    m_tooltip.Create(this);
    return true;
}

// Leaves the command buttons alone. A type that has no button here unchecks every type button but
// is still recorded as the chosen one.
void CIOModifierWnd::SelectType(int type)
{
    for (const auto& shape : m_shapes)
        if (shape->GetType() == kTypeButton)
            shape->SetChecked(TypeOf(*shape) == type);
    m_chosenType = type;
}

void CIOModifierWnd::Close()
{
    if (m_closed)
        return;
    // Set before the steps below, so that a nested Close, brought on by losing the capture or the
    // window, returns at once and the owner is told a single time.
    m_closed = true;
    m_tooltip.Hide();
    if (GetCapture() == GetSafeHwnd())
        ReleaseCapture();
    DestroyWindow();
    if (m_owner)
        m_owner->IOModifierClosed(this);
}

// Passes over disabled buttons, so they neither turn hot nor take a press. Null means the point
// hits no usable button.
CGOButton* CIOModifierWnd::ShapeAt(const PointF& point) const
{
    for (const auto& shape : m_shapes)
        if (!shape->IsDisabled() && shape->GetRect().Contains(point))
            return shape.get();
    return nullptr;
}

// ---- Painting -------------------------------------------------------------------------------

BOOL CIOModifierWnd::OnEraseBkgnd(CDC* /*dc*/)
{
    return TRUE; // the paint covers the whole client area
}

void CIOModifierWnd::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    CRect client;
    GetClientRect(&client);
    Paint(g, client);
}

void CIOModifierWnd::Paint(Graphics& g, const CRect& client)
{
    const float width = static_cast<float>(client.Width()), height = static_cast<float>(client.Height());
    const SolidBrush background{Color(kBackground)};
    g.FillRectangle(&background, 0.0f, 0.0f, width, height);
    const Pen line(Color(kLine), 1.0f);
    for (float y : m_separators)
        g.DrawLine(&line, m_editable ? kColumnEdge : 1.0f, y, width, y);
    if (m_editable) {
        const SolidBrush column{Color(kColumnFill)};
        g.FillRectangle(&column, 0.0f, 0.0f, kColumnEdge, height);
        g.DrawLine(&line, kColumnEdge, 0.0f, kColumnEdge, height);
    }
    {
        CGraphicsQualityScope quality(&g, false);
        for (const auto& shape : m_shapes)
            shape->Paint(&g, 1.0f, nullptr);
    }
    const Pen frame(Color(kFrame), 1.0f);
    // Drawn last, so nothing covers it. The outline sits on the last pixel inside the client area:
    // at a width of 75 the right side is at x 74.
    g.DrawRectangle(&frame, RectF(0.0f, 0.0f, width - 1, height - 1));
}

// ---- Mouse and keys -------------------------------------------------------------------------

void CIOModifierWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    m_tooltip.RelayEvent(WM_LBUTTONDOWN);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        Close();
        return;
    }
    m_pressPoint = point;
    bool changed = false;
    if (m_pressed)
        changed |= m_pressed->SetPressed(false);
    m_pressed = ShapeAt(PointF(static_cast<float>(point.x), static_cast<float>(point.y)));
    if (m_pressed)
        changed |= m_pressed->SetPressed(true);
    if (changed)
        Invalidate(FALSE);
}

void CIOModifierWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    m_pressPoint = CPoint(-999, -999);
    if (!m_pressed)
        return;
    CGOButton* released = m_pressed;
    // Letting go elsewhere cancels the click: the owner hears nothing, the palette stays open, and
    // the hover, frozen during the press, is brought up to date for the new point.
    if (!released->GetRect().Contains(PointF(static_cast<float>(point.x), static_cast<float>(point.y)))) {
        released->SetPressed(false);
        m_pressed = nullptr;
        Invalidate(FALSE);
        UpdateHover(point);
        return;
    }
    const int kind = released->GetType();
    if (kind == kTypeButton) {
        const int type = TypeOf(*released);
        // Selecting first puts the new type into m_chosenType before the owner receives it. A
        // click on the type already checked is sent as well.
        if (type != 0)
            SelectType(type);
        if (m_owner)
            m_owner->ChangeConnectorType(m_component, m_connector, m_chosenType);
    } else if (const CommandText* text = CommandOf(kind)) {
        if (m_owner)
            m_owner->OnConnectorCommand(m_component, m_connector, text->command);
    }
    // Renaming starts an edit in the schematic, which a redraw would end.
    if (kind != kRename && m_owner)
        m_owner->RedrawSchematic();
    Close();
}

void CIOModifierWnd::OnMouseMove(UINT /*flags*/, CPoint point)
{
    m_tooltip.RelayEvent(WM_MOUSEMOVE);
    if (m_pressed)
        return;
    // Windows ends leave tracking once it has sent WM_MOUSELEAVE, so it is requested again after
    // each leave. A failed request keeps the flag false and is tried again on the next move.
    if (!m_trackingLeave) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
        m_trackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    UpdateHover(point);
}

void CIOModifierWnd::OnMouseLeave()
{
    m_trackingLeave = false;
    // This point lies outside every shape, so the usual hover path clears the hot button, the
    // tooltip and the help text.
    UpdateHover(CPoint(-999, -999));
}

void CIOModifierWnd::UpdateHover(CPoint point)
{
    const PointF at(static_cast<float>(point.x), static_cast<float>(point.y));
    CGOButton* hot = ShapeAt(at);
    bool changed = false;
    // SetHot must run for every shape, to clear the old hot button as well as set the new one; |=
    // sees to that, where a short-circuiting || could stop between the two.
    for (const auto& shape : m_shapes)
        changed |= shape->SetHot(shape.get() == hot);
    if (changed)
        Invalidate(FALSE);
    if (!hot) {
        m_tooltip.Hide();
        SendHelpText("");
        return;
    }
    const RectF r = hot->GetRect();
    // In client coordinates, which the tooltip compares with the pointer after converting it
    // through its owner, this window.
    const RECT tool{static_cast<LONG>(r.X), static_cast<LONG>(r.Y), static_cast<LONG>(r.GetRight()),
                    static_cast<LONG>(r.GetBottom())};
    if (hot->GetType() == kTypeButton) {
        const CString name = GetConnectorTypeName(static_cast<unsigned>(TypeOf(*hot)));
        m_tooltip.Show(name, tool);
        CString help;
        help.Format("Change connector to \"%s\"", name.GetString());
        SendHelpText(help);
    } else if (const CommandText* text = CommandOf(hot->GetType())) {
        m_tooltip.Show(text->help, tool);
        SendHelpText(text->help);
    }
}

void CIOModifierWnd::SendHelpText(const CString& help)
{
    if (m_owner)
        SendHelpTextTo(AfxGetMainWnd(), GetSafeHwnd(), "", help);
}

void CIOModifierWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
        // Returns straight after this, since Close has destroyed the window that the base handler
        // would work on.
        Close();
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}
