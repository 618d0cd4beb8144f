/*
 * Shows a CExportDialog in a window and turns mouse, keyboard and field events into calls on it.
 * The dialog's controls hold the state; the window keeps only the focus, the pressed control and
 * the edit fields, and works out the placement anew through PlaceControls whenever it paints,
 * hit-tests or moves the focus. Input goes to the dialog first, whose handlers may change other
 * controls, and Refresh then brings fields and picture into line. When the dialog ends, its end
 * handler calls Close, which only hides the window; the destructor destroys it.
 */
#include "editor/export/ExportDialogWnd.h"

#include "model/ProgressCounter.h"
#include "platform/MessageLoop.h"
#include "platform/Utf16.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <utility>

namespace {

using Kind = CExportDialog::Kind;

constexpr Gdiplus::ARGB kGreyText = 0xFF8C8C8C;
constexpr int kBoxSize = 13;  // a check box's square
// Painting and Press both use this width; if they differed, a click would pick another tab than
// the one drawn under the mouse.
constexpr int kTabWidth = 80; // one tab of a tab strip

RECT Offset(const RECT& r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

CExportDialogWnd::~CExportDialogWnd()
{
    // Close comes first so that a window still on the screen is hidden and gives back the focus
    // before it is destroyed.
    Close();
    if (m_hWnd)
        DestroyWindow();
}

bool CExportDialogWnd::Open(HWND owner)
{
    m_closed = false;
    // The first control that can take the focus gets it. This is settled before the window exists,
    // so the SyncFields below can pass the keyboard straight to that control's field.
    for (const Placed& placed : PlaceControls()) {
        if (TakesFocus(*placed.control)) {
            m_focusOwner = placed.owner;
            m_focusId = placed.id;
            break;
        }
    }
    const std::string caption = m_dialog.GetCaption().GetString();
    // An owner handle that is null or no longer names a window is replaced by null. The caption
    // bar is added to the height because the dialog's own size covers its controls only.
    if (!OpenCentred(owner && ::IsWindow(owner) ? owner : nullptr, "QmExportDialog", caption.c_str(),
                     m_dialog.GetWidth(), m_dialog.GetHeight() + kCaptionHeight))
        return false;
    SyncFields();
    return true;
}

void CExportDialogWnd::Close()
{
    if (m_closed || !m_hWnd)
        return;
    // The window goes once its owner lets it go: Close may run inside one
    // of its own handlers (a button that ends the dialog).
    m_closed = true;
    // m_closed is already set here, so a SyncFields or Refresh reached through a focus change
    // during the hiding returns at once.
    HideAndGiveBackFocus();
}

std::vector<CExportDialogWnd::Placed> CExportDialogWnd::PlaceControls()
{
    // The order of this list, the dialog's own controls and then the shown page's, is also the
    // order of Tab, hit-testing and painting. A page control moves by the page's corner and the
    // caption height: y 10 on a page whose top is 40 lands at 10 + 40 + 22 = 72. The control
    // pointers lead into the dialogs' vectors, so a list is good only until controls are added
    // there.
    std::vector<Placed> placed;
    for (CExportDialog::Control& c : m_dialog.GetControls())
        if (c.visible)
            placed.push_back({&m_dialog, c.id, &c, Offset(c.rect, 0, kCaptionHeight)});
    if (CExportDialog* page = m_dialog.GetShownPage()) {
        const RECT area = m_dialog.GetPageRect();
        for (CExportDialog::Control& c : page->GetControls())
            if (c.visible)
                placed.push_back({page, c.id, &c, Offset(c.rect, area.left, area.top + kCaptionHeight)});
    }
    return placed;
}

bool CExportDialogWnd::TakesFocus(const CExportDialog::Control& control)
{
    const bool focusable = control.kind == Kind::Edit || control.kind == Kind::Check || control.kind == Kind::Combo
                           || control.kind == Kind::Button || control.kind == Kind::Tabs;
    return focusable && control.enabled && control.visible;
}

CExportDialog::Control* CExportDialogWnd::Focused()
{
    // Looked up by id on each call instead of keeping a pointer, which would dangle if the
    // dialog's control list grew.
    return m_focusOwner ? m_focusOwner->FindControl(m_focusId) : nullptr;
}

void CExportDialogWnd::LeaveFocusedEdit()
{
    CExportDialog* owner = m_focusOwner;
    const CExportDialog::Control* focused = Focused();
    if (focused && focused->kind == Kind::Edit)
        owner->LeaveEdit(m_focusId);
}

void CExportDialogWnd::SetFocusTo(CExportDialog* owner, int id)
{
    // This check also ends a loop: SyncFields gives a field the keyboard, the field reports its
    // focus back here, and the target is then already the current one.
    if (owner == m_focusOwner && id == m_focusId)
        return;
    // Has to run while m_focusOwner and m_focusId still name the old field, since it reads both to
    // tell the dialog which edit was left.
    LeaveFocusedEdit();
    m_focusOwner = owner;
    m_focusId = id;
    Refresh();
}

void CExportDialogWnd::SyncFields()
{
    if (m_closed || !m_hWnd)
        return;
    // Runs parallel to m_fields, one flag for each field. Flags start as false, so a field whose
    // control is hidden, disabled or on a page not shown now ends up hidden, but is kept for later
    // use.
    std::vector<bool> placedField(m_fields.size(), false);
    CDialogField* focusedField = nullptr;
    for (const Placed& placed : PlaceControls()) {
        const CExportDialog::Control& c = *placed.control;
        if (c.kind != Kind::Edit)
            continue;
        auto at = std::find_if(m_fields.begin(), m_fields.end(),
                               [&](const Field& f) { return f.owner == placed.owner && f.id == placed.id; });
        if (at == m_fields.end()) {
            auto edit = std::make_unique<CDialogField>();
            // The raw pointer stays good in the callback: the field lives on the heap, and moving
            // its unique_ptr into m_fields, or growing that vector, does not move the field
            // itself.
            CDialogField* field = edit.get();
            CExportDialog* owner = placed.owner;
            const int id = placed.id;
            const auto focused = [this, owner, id] { SetFocusTo(owner, id); };
            const auto changed = [this, owner, id, field] {
                owner->SetEditText(id, field->GetWindowText());
                Refresh();
            };
            // A field that cannot be created is not recorded, so the next SyncFields tries again.
            if (!edit->Create(m_hWnd, placed.rect, static_cast<UINT>(id), {focused, changed}))
                continue;
            m_fields.push_back({owner, id, std::move(edit)});
            placedField.push_back(false);
            // push_back may have moved the vector's storage, so the iterator is taken afresh.
            at = m_fields.end() - 1;
        }
        placedField[static_cast<std::size_t>(at - m_fields.begin())] = c.enabled;
        CDialogField& field = *at->edit;
        field.SetLimitText(c.limit);
        // Only a differing text is written back. After ordinary typing the control already holds
        // the field's text, so the field is left alone; it is rewritten when a handler has put
        // something else into the control.
        if (field.GetWindowText() != c.text)
            field.ShowText(c.text, false);
        if (c.enabled && placed.owner == m_focusOwner && placed.id == m_focusId)
            focusedField = &field;
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i].edit->ShowWindow(placedField[i] ? SW_SHOW : SW_HIDE);
    // The keyboard follows the focus while it is in this window (a box
    // the dialog asked may hold it meanwhile).
    const HWND holder = ::GetFocus();
    const bool ours = holder == m_hWnd || std::any_of(m_fields.begin(), m_fields.end(), [holder](const Field& f) {
                          return f.edit->GetSafeHwnd() == holder;
                      });
    // The keyboard is taken only from this window or its fields, or when no window of the thread
    // holds it. If a control without a field has the focus, the window itself takes the keyboard
    // back from the field that had it.
    if (focusedField && holder != focusedField->GetSafeHwnd() && (ours || !holder))
        focusedField->SetFocus();
    else if (!focusedField && ours && holder != m_hWnd)
        SetFocus();
}

void CExportDialogWnd::Refresh()
{
    if (m_closed)
        return;
    SyncFields();
    Invalidate(FALSE);
}

void CExportDialogWnd::MoveFocus(int step)
{
    std::vector<Placed> order;
    for (const Placed& placed : PlaceControls())
        if (TakesFocus(*placed.control))
            order.push_back(placed);
    if (order.empty())
        return;
    const auto at = std::find_if(order.begin(), order.end(),
                                 [&](const Placed& p) { return p.owner == m_focusOwner && p.id == m_focusId; });
    const int count = static_cast<int>(order.size());
    // When the focus is on nothing in the list, the start is chosen so that a step of 1 reaches
    // the first entry and a step of -1 the last. With 5 entries, forward gives (-1 + 1 + 5) % 5 =
    // 0 and backward (0 - 1 + 5) % 5 = 4. Adding count keeps the remainder from going negative.
    const int from = at == order.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - order.begin());
    const Placed& next = order[static_cast<std::size_t>((from + step + count) % count)];
    SetFocusTo(next.owner, next.id);
}

void CExportDialogWnd::Press(CExportDialog* owner, CExportDialog::Control& control, int x)
{
    switch (control.kind) {
    case Kind::Check:
    case Kind::Button: owner->Click(control.id); break;
    case Kind::Combo:
        // With nothing chosen the index is -1, so the first press picks item 0; after the last
        // item it wraps to 0 again.
        if (!control.items.empty())
            owner->Choose(control.id, (control.index + 1) % static_cast<int>(control.items.size()));
        break;
    // x is in the owner's coordinates, like control.rect. With the strip at 10, an x of 175 gives
    // 165 / 80 = 2, the third tab. A press to the right of the last tab gives an index that Choose
    // turns down.
    case Kind::Tabs: owner->Choose(control.id, (x - control.rect.left) / kTabWidth); break;
    default: break;
    }
    // The call above may have ended the dialog and closed this window; Refresh then does nothing.
    Refresh();
}

void CExportDialogWnd::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (m_closed)
        return;
    CExportDialog::Control* focused = Focused();
    switch (static_cast<int>(key)) {
    case VK_TAB: MoveFocus(TabDirection()); return;
    // Goes to the outer dialog even when the focus is on a page.
    case VK_ESCAPE: m_dialog.Cancel(); return;
    case VK_SPACE:
        if (focused && (focused->kind == Kind::Check || focused->kind == Kind::Button))
            Press(m_focusOwner, *focused, 0);
        return;
    case VK_RETURN:
        if (focused && focused->kind == Kind::Button)
            Press(m_focusOwner, *focused, 0);
        else if (m_dialog.IsEnabled(IDOK))
            m_dialog.Click(IDOK);
        return;
    case VK_UP:
    case VK_DOWN:
        if (focused && focused->kind == Kind::Combo && !focused->items.empty()) {
            const int count = static_cast<int>(focused->items.size());
            // One step back is written as count - 1 forward, which avoids a negative remainder:
            // with 4 items, Up from item 0 gives (0 + 3) % 4 = 3.
            const int step = key == VK_UP ? count - 1 : 1;
            m_focusOwner->Choose(m_focusId, (std::max(focused->index, 0) + step) % count);
            Refresh();
        }
        return;
    default: return;
    }
}

void CExportDialogWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (m_closed)
        return;
    m_pressOwner = nullptr;
    for (const Placed& placed : PlaceControls()) {
        if (!Inside(placed.rect, point) || !TakesFocus(*placed.control))
            continue;
        SetFocusTo(placed.owner, placed.id);
        if (placed.control->kind != Kind::Edit) {
            m_pressOwner = placed.owner;
            m_pressId = placed.id;
            // With the capture, the button's release arrives here even when the mouse has left the
            // window, so the press is ended there too.
            SetCapture();
        }
        return;
    }
}

void CExportDialogWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // The press is cleared before anything acts on it, so one press leads to one action at most,
    // whether or not the release hits the control.
    CExportDialog* owner = std::exchange(m_pressOwner, nullptr);
    if (m_closed || !owner)
        return;
    // The controls are placed again because the press may have changed them, for instance by
    // leaving an edit field. One hidden since then is no longer found and nothing happens.
    for (const Placed& placed : PlaceControls()) {
        if (placed.owner == owner && placed.id == m_pressId && Inside(placed.rect, point)) {
            // The difference of the two left edges is the page's offset, 0 for the dialog's own
            // controls. With a page at 12 and a control at 20, the control is placed at 32, and a
            // release at x 40 becomes 40 - 12 = 28 in page coordinates.
            Press(owner, *placed.control, point.x - (placed.rect.left - placed.control->rect.left));
            return;
        }
    }
}

LRESULT CExportDialogWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != PBM_SETPOS && message != PBM_SETRANGE32)
        return CDialogWindow::OnMessage(message, wParam, lParam);
    // Only the dialog's own progress bars follow these messages, not those of a shown page.
    for (CExportDialog::Control& c : m_dialog.GetControls()) {
        if (c.kind != Kind::Progress)
            continue;
        if (message == PBM_SETPOS)
            c.position = static_cast<int>(wParam);
        else
            c.range = static_cast<int>(lParam - static_cast<LPARAM>(wParam));
    }
    Invalidate(FALSE);
    return 0;
}

void CExportDialogWnd::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const int width = m_dialog.GetWidth(), height = m_dialog.GetHeight() + kCaptionHeight;
    // The background covers the whole window first, since OnEraseBkgnd leaves the erasing to this
    // method.
    PaintBack(g, width, height);
    Gdiplus::SolidBrush bar{Gdiplus::Color(kFocus)};
    g.FillRectangle(&bar, Gdiplus::RectF(1.0f, 1.0f, width - 2.0f, kCaptionHeight - 1.0f));
    PaintText(g, Cp1252ToUtf16(m_dialog.GetCaption()), Gdiplus::RectF(8.0f, 4.0f, width - 16.0f, 16.0f),
              Gdiplus::StringAlignmentNear, kSelectedText);
    for (const Placed& placed : PlaceControls())
        PaintControl(g, placed, placed.owner == m_focusOwner && placed.id == m_focusId);
}

void CExportDialogWnd::PaintControl(Gdiplus::Graphics& g, const Placed& placed, bool focused)
{
    const CExportDialog::Control& c = *placed.control;
    const RECT& r = placed.rect;
    const Gdiplus::RectF box = BoxOf(r);
    const Gdiplus::ARGB ink = c.enabled ? kText : kGreyText;
    // One line of text, centred by height: in a box 20 high it starts (20 - 14) / 2 = 3 pixels
    // below the top.
    const Gdiplus::RectF line(box.X + 2, box.Y + (box.Height - 14.0f) / 2, box.Width - 4, 16.0f);
    Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};
    switch (c.kind) {
    case Kind::Label: PaintText(g, Cp1252ToUtf16(c.label), line, Gdiplus::StringAlignmentNear, ink); break;
    case Kind::Header: {
        PaintText(g, Cp1252ToUtf16(c.text.IsEmpty() ? c.label : c.text), line, Gdiplus::StringAlignmentNear, ink);
        g.DrawLine(&frame, box.X, box.Y + box.Height - 1, box.X + box.Width, box.Y + box.Height - 1);
        break;
    }
    case Kind::Edit: {
        Gdiplus::SolidBrush field{Gdiplus::Color(c.enabled ? kField : kBack)};
        g.FillRectangle(&field, box);
        g.DrawRectangle(&frame, box);
        // An enabled field draws its own text, caret and selection.
        if (!c.enabled)
            PaintText(g, Cp1252ToUtf16(c.text), line, Gdiplus::StringAlignmentNear, ink);
        break;
    }
    case Kind::Check: {
        const Gdiplus::RectF square(box.X, box.Y + (box.Height - kBoxSize) / 2, kBoxSize, kBoxSize);
        Gdiplus::SolidBrush field{Gdiplus::Color(kField)};
        g.FillRectangle(&field, square);
        g.DrawRectangle(&frame, square);
        if (c.checked) {
            Gdiplus::Pen tick{Gdiplus::Color(ink), 2.0f};
            g.DrawLine(&tick, square.X + 3, square.Y + 6, square.X + 5.5f, square.Y + 10);
            g.DrawLine(&tick, square.X + 5.5f, square.Y + 10, square.X + 10, square.Y + 3);
        }
        PaintText(g, Cp1252ToUtf16(c.label),
                  Gdiplus::RectF(box.X + kBoxSize + 6, line.Y, box.Width - kBoxSize - 6, line.Height),
                  Gdiplus::StringAlignmentNear, ink);
        break;
    }
    case Kind::Combo: {
        Gdiplus::SolidBrush field{Gdiplus::Color(kField)};
        g.FillRectangle(&field, box);
        g.DrawRectangle(&frame, box);
        // An index of -1, or one beyond the items, leaves the box without text.
        const bool chosen = c.index >= 0 && c.index < static_cast<int>(c.items.size());
        PaintText(g, chosen ? Cp1252ToUtf16(c.items[static_cast<std::size_t>(c.index)]) : std::u16string(), line,
                  Gdiplus::StringAlignmentNear, ink);
        PaintText(g, u"\u25BE", Gdiplus::RectF(box.X + box.Width - 16, line.Y, 14, line.Height),
                  Gdiplus::StringAlignmentCenter, ink);
        break;
    }
    case Kind::Button: {
        Gdiplus::SolidBrush face{Gdiplus::Color(kButtonFace)};
        g.FillRectangle(&face, box);
        g.DrawRectangle(&frame, box);
        PaintText(g, Cp1252ToUtf16(c.label), line, Gdiplus::StringAlignmentCenter, ink);
        break;
    }
    case Kind::Tabs: {
        for (int i = 0; i < static_cast<int>(c.items.size()); ++i) {
            // Each tab is drawn 2 pixels narrower than its 80 to leave a gap; a click in the gap
            // counts for the tab on its left.
            const Gdiplus::RectF tab(box.X + i * kTabWidth, box.Y, kTabWidth - 2, box.Height);
            Gdiplus::SolidBrush face{Gdiplus::Color(i == c.index ? kField : kButtonFace)};
            g.FillRectangle(&face, tab);
            g.DrawRectangle(&frame, tab);
            PaintText(g, Cp1252ToUtf16(c.items[static_cast<std::size_t>(i)]),
                      Gdiplus::RectF(tab.X, line.Y, tab.Width, line.Height), Gdiplus::StringAlignmentCenter, ink);
        }
        break;
    }
    case Kind::Progress: {
        g.DrawRectangle(&frame, box);
        // The cast to float keeps the fraction: position 30 of 120 fills 0.25 of the bar. A range
        // of 0 shows an empty bar instead of dividing by it, and a position beyond the range stops
        // at full.
        const float part = c.range > 0 ? std::clamp(static_cast<float>(c.position) / c.range, 0.0f, 1.0f) : 0.0f;
        Gdiplus::SolidBrush done{Gdiplus::Color(kFocus)};
        g.FillRectangle(&done, Gdiplus::RectF(box.X + 1, box.Y + 1, (box.Width - 2) * part, box.Height - 2));
        break;
    }
    case Kind::Icon: {
        g.DrawRectangle(&frame, box);
        // The whole picture is scaled to the box, whatever its own size.
        if (c.picture)
            g.DrawImage(c.picture, box, 0, 0, static_cast<Gdiplus::REAL>(c.picture->GetWidth()),
                        static_cast<Gdiplus::REAL>(c.picture->GetHeight()), Gdiplus::UnitPixel);
        break;
    }
    }
    if (focused && c.kind != Kind::Edit)
        PaintFocusFrame(g, r);
}

bool RunExportDialogWindow(CExportDialog& dialog, HWND owner)
{
    std::unique_ptr<CExportDialogWnd> window;
    const bool shown = qm::RunModalDialog([&](std::function<void()> closed) {
        window = std::make_unique<CExportDialogWnd>(dialog);
        // Runs inside EndDialog, often from one of the window's own handlers. The window is
        // therefore only hidden here, and closed then reports the end to the modal loop. The
        // unique_ptr sits outside the lambda so that the window lives until the loop has returned.
        dialog.SetEndHandler([&window, closed] {
            window->Close();
            closed();
        });
        if (window->Open(owner))
            return true;
        dialog.SetEndHandler(nullptr);
        return false;
    });
    // The handler refers to the local window, so it has to be gone before this function returns
    // and destroys that.
    dialog.SetEndHandler(nullptr);
    return shown;
}

std::unique_ptr<CExportDialogWnd> OpenExportDialogWindow(CExportDialog& dialog, HWND owner)
{
    auto window = std::make_unique<CExportDialogWnd>(dialog);
    if (!window->Open(owner))
        return nullptr;
    CExportDialogWnd* shown = window.get();
    // The handler keeps a plain pointer and stays installed, so the caller must hold the returned
    // window for as long as the dialog may still end, or clear the handler first. OnInitDialog is
    // not run on this path, as it is in DoModal.
    dialog.SetEndHandler([shown] { shown->Close(); });
    return window;
}
