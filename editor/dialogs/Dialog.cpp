/*
 * Runs modal dialogs in a single window whose controls are plain records in m_controls, painted,
 * hit-tested and focused here. DoModal opens the window and OnInitDialog loads the members into
 * the controls; mouse and key handlers then change those records or press buttons. EndDialog
 * stores the result, hides the window and calls the callback that ends the modal loop. Since the
 * values live in the records and not in the window, they can be read and set without one.
 */
#include "editor/dialogs/Dialog.h"

#include "editor/dialogs/DialogItem.h"
#include "platform/Cursor.h"
#include "platform/DC.h"
#include "platform/MessageBox.h"
#include "platform/Utf16.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <utility>

using namespace Gdiplus;

namespace {

constexpr int kCaptionH = 22;
constexpr int kBoxSize = 13; // a check box's square
constexpr int kBoxGap = 6;   // between the square and its text

// The window layer's thread only.
CDialog::ShowHandler& Handler()
{
    // A function-local static is built on the first call, so a handler can be installed at any
    // point, even while other statics are being initialised.
    static CDialog::ShowHandler handler;
    return handler;
}

} // namespace

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetCheck(id);
    else
        dx->m_pDlgWnd->SetCheck(id, value);
}

void DDX_CheckBool(CDataExchange* dx, int id, bool& value)
{
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetCheck(id) == 1;
    else
        dx->m_pDlgWnd->SetCheck(id, value ? 1 : 0);
}

CDialog::CDialog(const DialogTemplate& layout, CWnd* parent) : m_layout(layout), m_parent(parent)
{
    // The text is copied so that SetControlText can change it without touching the template. No
    // entry is added or removed after this loop, which keeps the pointers that Find returns valid
    // for the dialog's life.
    for (const DialogControl& control : m_layout.controls)
        m_controls.push_back(Control{control, 0, control.text, nullptr});
    // The focus starts on the first check box or button; in the library warning that is the check
    // box, not the link above it.
    const std::vector<int> order = FocusOrder();
    m_focus = order.empty() ? 0 : order.front();
}

CDialog::~CDialog()
{
    CWnd::DestroyWindow();
}

void CDialog::SetShowHandler(ShowHandler handler)
{
    Handler() = std::move(handler);
}

int CDialog::DoModal()
{
    // Reset on each run, so a dialog run a second time cannot return its earlier result.
    m_result = -1;
    const HWND owner = m_parent ? m_parent->GetSafeHwnd() : nullptr;
    // The callback is stored before anything else, because the show handler may press a button
    // inside this lambda, and EndDialog then needs m_closed already set.
    const bool ran = qm::RunModalDialog([this, owner](std::function<void()> closed) {
        m_closed = std::move(closed);
        if (!OpenCentred(owner, "QmDialog", m_layout.caption, m_layout.width, m_layout.height))
            return false;
        // Set before OnInitDialog and the show handler: PressButton and EndDialog do nothing while
        // this is false.
        m_open = true;
        OnInitDialog();
        // A copy: the handler may install another.
        if (ShowHandler handler = Handler())
            handler(*this);
        return true;
    });
    m_closed = nullptr;
    // EndDialog only hides the window. It is destroyed here, after the loop has ended, so that the
    // input handler that closed the dialog does not return into a destroyed window.
    CWnd::DestroyWindow();
    return ran ? m_result : -1;
}

BOOL CDialog::OnInitDialog()
{
    // An override that changes members after calling this must call UpdateData(FALSE) again, as
    // CTriggerLimitDlg does; otherwise the controls show the old values.
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate != FALSE);
    DoDataExchange(&dx);
    // The exchange itself works without a window; only the repaint needs one.
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::EndDialog(int result)
{
    // Only the first call counts: a later one returns here and cannot replace the result.
    if (!m_open)
        return;
    m_open = false;
    m_result = result;
    HideAndGiveBackFocus();
    // The member is emptied before the call, so the callback runs at most once, and the local
    // keeps it alive while it runs.
    if (std::function<void()> closed = std::exchange(m_closed, nullptr))
        closed();
}

CDialog::Control* CDialog::Find(int id)
{
    // The first match wins. Plain texts share id 0, so a lookup of 0 finds just the first of them;
    // a text that must be reached needs an id of its own.
    for (Control& control : m_controls)
        if (control.layout.id == id)
            return &control;
    return nullptr;
}

const CDialog::Control* CDialog::Find(int id) const
{
    return const_cast<CDialog*>(this)->Find(id);
}

int CDialog::GetCheck(int id) const
{
    const Control* control = Find(id);
    return control && control->layout.kind == DialogControl::CheckBox ? control->state : 0;
}

void CDialog::SetCheck(int id, int state)
{
    Control* control = Find(id);
    if (!control || control->layout.kind != DialogControl::CheckBox)
        return;
    // Values outside the three states are pulled in: -1 becomes 0 and 5 becomes 2.
    control->state = std::clamp(state, 0, 2);
    if (m_hWnd)
        Invalidate(FALSE);
}

CString CDialog::GetControlText(int id) const
{
    const Control* control = Find(id);
    return control ? control->text : CString();
}

void CDialog::SetControlText(int id, const CString& text)
{
    if (Control* control = Find(id)) {
        control->text = text;
        InvalidateControl(id);
    }
}

DWORD CDialog::GetControlStyle(int id) const
{
    const Control* control = Find(id);
    return control ? control->layout.style : 0;
}

void CDialog::SetControlStyle(int id, DWORD style)
{
    if (Control* control = Find(id))
        control->layout.style = style;
}

RECT CDialog::GetControlRect(int id) const
{
    const Control* control = Find(id);
    // CDialogItem::SubclassDlgItem takes a right edge of 0 as "no such control", so the empty
    // rectangle must stay the answer for an unknown id.
    return control ? ClientRectOf(*control) : RECT{};
}

void CDialog::InvalidateControl(int id)
{
    if (!m_hWnd || !Find(id))
        return;
    const RECT r = GetControlRect(id);
    InvalidateRect(&r, TRUE);
}

void CDialog::AttachItem(int id, CDialogItem* item)
{
    if (Control* control = Find(id))
        control->item = item;
}

void CDialog::ClickControl(int id)
{
    Control* control = Find(id);
    if (!control)
        return;
    // A control that was taken over gets the click whatever its kind, and the default action is
    // skipped. For a plain check box, 0 and 2 both go to 1, and 1 goes to 0.
    if (control->item)
        control->item->OnClicked();
    else if (control->layout.kind == DialogControl::CheckBox)
        SetCheck(id, control->state == 1 ? 0 : 1);
    else if (control->layout.kind == DialogControl::Button)
        PressButton(id);
}

void CDialog::PressButton(int id)
{
    if (!m_open)
        return;
    // A button with another id does nothing here.
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

std::vector<int> CDialog::FocusOrder() const
{
    std::vector<int> order;
    // Texts are left out even when taken over, so a link can be clicked but Tab does not stop on
    // it.
    for (const Control& control : m_controls)
        if (control.layout.kind != DialogControl::Text)
            order.push_back(control.layout.id);
    return order;
}

RECT CDialog::ClientRectOf(const Control& control) const
{
    RECT r = control.layout.rect;
    // Template rectangles start below the caption bar: top 10 and bottom 42 become 32 and 64 in
    // the client area.
    r.top += kCaptionH;
    r.bottom += kCaptionH;
    return r;
}

const CDialog::Control* CDialog::ControlAt(CPoint point) const
{
    // A plain text lets the mouse through; it becomes a target only once an item has taken it
    // over. Where controls overlap, the earlier one in the template wins.
    for (const Control& control : m_controls)
        if ((control.layout.kind != DialogControl::Text || control.item) && Inside(ClientRectOf(control), point))
            return &control;
    return nullptr;
}

// ---- The window ----------------------------------------------------------------------------

void CDialog::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    PaintBack(g, m_layout.width, m_layout.height);
    SolidBrush bar{Color(kFocus)};
    // The bar starts one pixel in from the left, top and right edges and ends at y = 1 + 21 = 22,
    // exactly where the controls' area begins.
    g.FillRectangle(&bar, RectF(1.0f, 1.0f, m_layout.width - 2.0f, kCaptionH - 1.0f));
    PaintText(g, Cp1252ToUtf16(m_layout.caption), RectF(8.0f, 4.0f, m_layout.width - 16.0f, 16.0f), StringAlignmentNear,
              kSelectedText);
    for (const Control& control : m_controls) {
        const RECT r = ClientRectOf(control);
        // The item draws the whole control; neither the default look nor the focus frame is added.
        if (control.item) {
            control.item->Paint(g, BoxOf(r));
            continue;
        }
        const std::u16string text = Cp1252ToUtf16(control.text);
        const bool focused = control.layout.id == m_focus;
        switch (control.layout.kind) {
        case DialogControl::Text: PaintText(g, text, BoxOf(r), StringAlignmentNear); break;
        case DialogControl::Button: PaintButton(g, r, text, focused); break;
        case DialogControl::CheckBox: {
            // Centres the square in the control's height: a row from 96 to 114 is 18 high, so the
            // top is 96 + (18 - 13) / 2 = 98.5.
            const float top = r.top + (r.bottom - r.top - kBoxSize) / 2.0f;
            const RectF box(static_cast<float>(r.left), top, kBoxSize, kBoxSize);
            SolidBrush field{Color(kField)};
            g.FillRectangle(&field, box);
            Pen frame{Color(kFrame), 1.0f};
            g.DrawRectangle(&frame, box);
            if (control.state == 1) {
                Pen tick{Color(kText), 2.0f};
                g.DrawLine(&tick, box.X + 3, box.Y + 6.5f, box.X + 5.5f, box.Y + 9.5f);
                g.DrawLine(&tick, box.X + 5.5f, box.Y + 9.5f, box.X + 10, box.Y + 3);
            } else if (control.state == 2) {
                SolidBrush mark{Color(kFrame)};
                g.FillRectangle(&mark, RectF(box.X + 3, box.Y + 3, kBoxSize - 6.0f, kBoxSize - 6.0f));
            }
            PaintText(g, text,
                      RectF(static_cast<float>(r.left + kBoxSize + kBoxGap), top - 1.0f,
                            static_cast<float>(r.right - r.left - kBoxSize - kBoxGap), 16.0f),
                      StringAlignmentNear);
            if (focused)
                PaintFocusFrame(g, r);
            break;
        }
        }
    }
}

void CDialog::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (!m_open)
        return;
    switch (key) {
    case VK_RETURN: {
        const Control* focused = Find(m_focus);
        // Return presses the focused button, so it cancels when Cancel has the focus; with the
        // focus anywhere else it means OK.
        PressButton(focused && focused->layout.kind == DialogControl::Button ? m_focus : IDOK);
        return;
    }
    case VK_ESCAPE: PressButton(IDCANCEL); return;
    case VK_SPACE: {
        const Control* focused = Find(m_focus);
        if (focused && focused->layout.kind == DialogControl::CheckBox)
            SetCheck(m_focus, focused->state == 1 ? 0 : 1);
        else if (focused)
            PressButton(m_focus);
        return;
    }
    case VK_TAB: {
        const std::vector<int> order = FocusOrder();
        if (order.empty())
            return;
        const auto at = std::find(order.begin(), order.end(), m_focus);
        const int count = static_cast<int>(order.size());
        // A focus outside the order, such as a link that was just clicked, counts as position 0.
        const int index = at == order.end() ? 0 : static_cast<int>(at - order.begin());
        // Adding count keeps the sum from going negative: with two stops, index 0 and direction -1
        // give (0 - 1 + 2) % 2 = 1, the last stop.
        m_focus = order[static_cast<std::size_t>((index + TabDirection() + count) % count)];
        Invalidate(FALSE);
        return;
    }
    default: return;
    }
}

void CDialog::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    const Control* control = ControlAt(point);
    // Only remembered here: the click happens on release, and only if the pointer is then over the
    // same control.
    m_pressed = control ? control->layout.id : 0;
    if (!control)
        return;
    m_focus = m_pressed;
    // With the capture, the release arrives even when the pointer has left the window, so
    // m_pressed does not stay set.
    SetCapture();
    Invalidate(FALSE);
}

void CDialog::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    // The press is cleared and the capture released before ClickControl, which may close the
    // dialog or open a message box.
    const int pressed = std::exchange(m_pressed, 0);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    const Control* control = ControlAt(point);
    if (pressed && control && control->layout.id == pressed)
        ClickControl(pressed);
}

void CDialog::OnMouseMove(UINT /*flags*/, CPoint point)
{
    const Control* control = ControlAt(point);
    // Kept for OnSetCursor, which is not given the pointer's position.
    m_hover = control ? control->layout.id : 0;
    if (control && control->item)
        control->item->OnMouseMove();
}

BOOL CDialog::OnSetCursor(HWND /*window*/, UINT /*hitTest*/, UINT /*message*/)
{
    const Control* control = Find(m_hover);
    const int cursor = control && control->item ? control->item->GetCursorId() : 0;
    // The link cursor's resource shows as the system's hand here.
    constexpr int kLinkCursor = 5007;
    SetCursor(LoadCursor(nullptr, cursor == kLinkCursor ? IDC_HAND : cursor ? MAKEINTRESOURCE(cursor) : IDC_ARROW));
    // TRUE tells the system that the cursor is set, so it does not put its own back.
    return TRUE;
}
