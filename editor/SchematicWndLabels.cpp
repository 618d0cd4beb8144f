// The schematic window's in-place label edits: a click on a component's
// label opens an edit box over it; the text typed there becomes the label
// as a step to undo, and Tab goes on to the next label in the tab order.

#include "editor/SchematicWnd.h"

#include "drawing/DrawText.h"
#include "editor/actions/ActionRenameComponent.h"
#include "editor/actions/ConnectorActions.h"
#include "engine/Synth.h"
#include "model/Inst.h"
#include "platform/Cursor.h"
#include "platform/DC.h"
#include "platform/Edit.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

constexpr UINT kLabelEditId = 2;
// The label edit's font measures "Dummy" in the label face at this many zooms.
constexpr float kLabelFontZooms = 1.1f;
constexpr float kLayoutWidth = 1000.0f;

} // namespace

bool CSchematicWnd::IsOnLabel(const CModuleRef& component, const PointF& schematic, bool ctrl)
{
    if (component.IsEmpty() || (component.GetLabel().IsEmpty() && !ctrl))
        return false;
    Bitmap scratch(1, 1, PixelFormat32bppARGB);
    Graphics g(&scratch);
    return component.HitTestLabel(g, schematic, m_model.GetZoom());
}

bool CSchematicWnd::PressOnLabel(UINT flags, const CModuleRef& hit, const PointF& schematic)
{
    if (!m_editing || !IsOnLabel(hit, schematic, (flags & MK_CONTROL) != 0))
        return false;
    m_labelEditTarget = hit;
    m_labelEditConnector = -1;
    StartLabelEdit();
    return true;
}

void CSchematicWnd::StartLabelEdit()
{
    if (m_labelEdit.GetSafeHwnd() || m_labelEditTarget.IsEmpty() || !m_hWnd)
        return;
    const float z = m_model.GetZoom();
    const bool connector = m_labelEditConnector >= 0;
    if (connector && !m_model.IsSelected(m_labelEditTarget)) {
        // The name tabs are drawn for the selected component.
        m_model.SetSelected(m_labelEditTarget, true);
        RedrawSchematic();
    }
    RectF r;
    float h = 0;
    {
        CClientDC dc(this);
        Graphics g(dc.GetSafeHdc());
        r = m_model.SchematicToView(connector ? m_model.GetConnectorTabRect(m_labelEditTarget, m_labelEditConnector)
                                              : m_labelEditTarget.GetLabelViewRect(g, z));
        h = MeasureTextWithFace(&g, "Dummy", u"Arial", kLabelFontZooms * z, FontStyleRegular, kLayoutWidth).Height;
    }
    m_labelHover = true;
    // The text line sits 0.3 of the way down the label's 1.4 lines.
    r.Y += r.Height * 0.3f / 1.4f;
    r.Height = h;
    const LONG left = std::lround(r.X), top = std::lround(r.Y);
    RECT box{left, top, left + std::lround(r.Width), top + std::lround(r.Height)};
    const LONG shift = 1 + static_cast<LONG>(z * 0.125f);
    box.left += shift;
    box.right += shift;
    box.bottom += std::max<LONG>(static_cast<LONG>(8 / z), 1) - static_cast<LONG>(z / 9);
    box.right -= static_cast<LONG>(z / 3);
    if (!m_labelEdit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, box, m_hWnd, kLabelEditId))
        return;
    m_labelEdit.SetWindowText(connector ? m_labelEditTarget.GetConnectorName(m_labelEditConnector)
                                        : m_labelEditTarget.GetEditText());
    m_labelEdit.SetFocus();
    m_labelEdit.SetSel(0, -1);
}

void CSchematicWnd::EndRename(const CString& text, bool tab, bool clicked)
{
    const CModuleRef target = m_labelEditTarget;
    if (target.IsEmpty())
        return;
    if (m_labelEditConnector >= 0) {
        EndConnectorRename(text, tab);
        return;
    }
    if (text != target.GetEditText())
        DoAction(std::make_unique<CActionRenameComponent>(&m_model, target, text));
    if (tab) {
        m_captured = CModuleRef();
        const CModuleRef next =
            GetKeyState(VK_SHIFT) < 0 ? m_model.GetPreviousInTabOrder(target) : m_model.GetNextInTabOrder(target);
        m_labelEditTarget = next.IsEmpty() ? target : next;
        RedrawSchematic();
        StartLabelEdit();
        return;
    }
    m_labelEditTarget = CModuleRef();
    m_labelHover = false;
    // The keys go back to the schematic, unless the edit ended because
    // another window took them.
    if (!::GetFocus())
        SetFocus();
    if (!clicked) {
        RedrawSchematic();
        return;
    }
    // The click that ended the edit acts as well, where the pointer is now.
    m_captured = CModuleRef();
    RedrawSchematic();
    RefreshHover();
    ReplayPressAtCursor();
}

void CSchematicWnd::ReplayPressAtCursor()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    OnLButtonDown(0, CPoint(cursor.x, cursor.y));
    m_leftDown = false;
}

void CSchematicWnd::EndConnectorRename(const CString& text, bool tab)
{
    const CModuleRef target = m_labelEditTarget;
    const int index = m_labelEditConnector;
    if (text != target.GetConnectorName(index))
        DoAction(std::make_unique<CActionRenameConnector>(&m_model, target, index, text));
    m_captured = CModuleRef();
    if (tab) {
        // Round the connectors, inputs first, then outputs.
        const int count = target.GetConnectorCount();
        m_labelEditTarget = target;
        m_labelEditConnector = count <= 0 ? -1 : (index + (GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1)) % count;
        RedrawSchematic();
        StartLabelEdit();
        return;
    }
    m_labelEditTarget = CModuleRef();
    m_labelEditConnector = -1;
    m_labelHover = false;
    if (!::GetFocus())
        SetFocus();
    RedrawSchematic();
}

RectF CSchematicWnd::RenameHighlightRect(int& connector) const
{
    // The label under the edit while it is open, else the one hovered.
    const bool editing = m_labelEdit.GetSafeHwnd() != nullptr;
    const CModuleRef& target = editing ? m_labelEditTarget : m_labelHoverTarget;
    connector = editing ? m_labelEditConnector : m_labelHoverConnector;
    if (target.IsEmpty())
        return RectF();
    if (connector >= 0)
        return m_model.SchematicToView(m_model.GetConnectorTabRect(target, connector));
    Bitmap scratch(1, 1, PixelFormat32bppARGB);
    Graphics measure(&scratch);
    return m_model.SchematicToView(target.GetLabelViewRect(measure, m_model.GetZoom()));
}

void CSchematicWnd::RedrawLabelArea()
{
    int connector = -1;
    const RectF r = RenameHighlightRect(connector);
    if (r.Width <= 0 || r.Height <= 0 || !m_hWnd)
        return;
    const float z = m_model.GetZoom();
    const int left = static_cast<int>(std::lround(r.X - z)), top = static_cast<int>(std::lround(r.Y - z));
    const int right = static_cast<int>(std::lround(r.X + r.Width + z));
    const int bottom = static_cast<int>(std::lround(r.Y + r.Height + z));
    RedrawRect(Rect(left, top, right - left, bottom - top));
}
