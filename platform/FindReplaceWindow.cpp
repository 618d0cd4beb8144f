/*
 * Shows one modeless find or replace box, whose edits go straight into its own copy of the
 * request; that copy is handed to the caller's actions when a search or replacement is asked for.
 * Keys and mouse both work through a list of focus stops and end in the same few steps, which set
 * a note on the outcome and repaint. The box is held in one owning pointer. Closing it hides it at
 * once but destroys it in a posted call, so the handler that asked for the close can still return
 * into a live object.
 */
#include "platform/FindReplaceWindow.h"

#include "platform/DialogWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Utf16.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 380, kCaptionH = 22, kFindHeight = 132, kReplaceHeight = 164;
constexpr RECT kWhatField{100, 30, 280, 52}, kWithField{100, 58, 280, 80};
constexpr int kCheckX = 12, kCheckW = 150, kCheckH = 16, kButtonX = 292;

// The focus stops, in Tab order; the replace box's own ones are left out
// of the find box.
enum Stop { stopWhat, stopWith, stopMatchCase, stopWholeWord, stopFindNext, stopReplace, stopReplaceAll, stopClose };

class CFindReplaceWnd : public CDialogWindow {
public:
    CFindReplaceWnd(const qm::FindReplaceRequest& request, qm::FindReplaceActions actions)
        : m_request(request), m_actions(std::move(actions))
    {
        // This list drives both Tab order and hit testing, so a stop left out here can be neither
        // focused nor clicked.
        m_stops = m_request.replace ? std::vector<int>{stopWhat,     stopWith,    stopMatchCase,  stopWholeWord,
                                                       stopFindNext, stopReplace, stopReplaceAll, stopClose}
                                    : std::vector<int>{stopWhat, stopMatchCase, stopWholeWord, stopFindNext, stopClose};
    }

    bool Open(HWND owner)
    {
        return OpenCentred(owner, "QmFindReplace", "", kWidth, m_request.replace ? kReplaceHeight : kFindHeight);
    }
    // Ends the box: it leaves the screen at once, and goes with its
    // actions once the message being handled is done.
    void Finish();
    bool IsFinished() const { return m_finished; }
    unsigned Serial() const { return m_serial; }
    const qm::FindReplaceRequest& Request() const { return m_request; }
    const std::string& Note() const { return m_note; }
    qm::FindReplaceActions TakeActions() { return std::move(m_actions); }

protected:
    void OnPaint() override;
    // OnPaint draws the background itself, so a separate erase would only add flicker.
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    int Height() const { return m_request.replace ? kReplaceHeight : kFindHeight; }
    // The check boxes sit below the last field: Match case at 90 with the replace field and at 62
    // without it, Whole word 22 lower, at 112 or 84.
    RECT CheckRect(int stop) const
    {
        const int top = (m_request.replace ? 90 : 62) + (stop == stopWholeWord ? 22 : 0);
        return RECT{kCheckX, top, kCheckX + kCheckW, top + kCheckH};
    }
    // Rows are 28 pixels apart from 30 down. Close follows the last button in use: row 3, top 114,
    // in the replace box, and row 1, top 58, in the find box.
    RECT ButtonRect(int stop) const
    {
        int row = 0;
        if (stop == stopReplace)
            row = 1;
        else if (stop == stopReplaceAll)
            row = 2;
        else if (stop == stopClose)
            row = m_request.replace ? 3 : 1;
        const int top = 30 + 28 * row;
        return RECT{kButtonX, top, kButtonX + kPushW, top + kPushH};
    }
    // Relies on the order of Stop: the buttons must stay behind the fields and check boxes.
    bool IsButton(int stop) const { return stop >= stopFindNext; }
    // The stop under the point, or -1.
    int StopAt(CPoint point) const
    {
        for (int stop : m_stops) {
            const RECT r = stop == stopWhat   ? kWhatField
                           : stop == stopWith ? kWithField
                           : IsButton(stop)   ? ButtonRect(stop)
                                              : CheckRect(stop);
            if (Inside(r, point))
                return stop;
        }
        return -1;
    }
    // Null when a check box or button has the focus, which is how the key handlers tell typing
    // from pressing.
    std::string* FocusedField()
    {
        return m_focus == stopWhat ? &m_request.what : m_focus == stopWith ? &m_request.with : nullptr;
    }
    void MoveFocus(int direction)
    {
        const int count = static_cast<int>(m_stops.size());
        int at = 0;
        while (at < count && m_stops[static_cast<std::size_t>(at)] != m_focus)
            ++at;
        // Adding count keeps the sum from going negative: among five stops, going back from the
        // first gives (0 + 5 - 1) % 5 = 4, the last. The focus must be one of m_stops.
        m_focus = m_stops[static_cast<std::size_t>((at + count + direction) % count)];
        Invalidate(FALSE);
    }
    void Press(int stop);
    void FindNext(bool forward);
    void PaintCheck(Gdiplus::Graphics& g, int stop, const std::u16string& label, bool on);
    void PaintField(Gdiplus::Graphics& g, const RECT& box, const std::string& text, bool focused);

    qm::FindReplaceRequest m_request;
    qm::FindReplaceActions m_actions;
    std::vector<int> m_stops;
    int m_focus = stopWhat;
    int m_pressed = -1; // the button the left button went down on
    std::string m_note;
    bool m_finished = false;
    // Tells this box from a later one when a posted call arrives, even if the later one has the
    // same address.
    unsigned m_serial = ++s_serials;
    static inline unsigned s_serials = 0;
};

// The open box; the window layer's thread only.
std::unique_ptr<CFindReplaceWnd>& OpenBox()
{
    return MadeAfterGuiLoop<std::unique_ptr<CFindReplaceWnd>>();
}

// Can be called repeatedly; only the first call hides the box and posts its end. Until that call
// runs the box stays in OpenBox(), so the input handlers and window getters test m_finished.
void CFindReplaceWnd::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    HideAndGiveBackFocus();
    GetGuiLoop().PostCall([serial = m_serial] {
        // Another box may have been opened since the call was posted. The old one was then already
        // destroyed and its closed action called, so the new one must be left alone.
        if (!OpenBox() || OpenBox()->Serial() != serial)
            return;
        // OpenBox() is emptied and the actions are moved to a local before the box is destroyed.
        // The closed action therefore outlives the box and may open a new one.
        std::unique_ptr<CFindReplaceWnd> ending = std::move(OpenBox());
        qm::FindReplaceActions actions = ending->TakeActions();
        ending->DestroyWindow();
        ending.reset();
        if (actions.closed)
            actions.closed();
    });
}

// Empty search text does nothing and keeps the old note. A findNext action that is not set counts
// as not found.
void CFindReplaceWnd::FindNext(bool forward)
{
    if (m_request.what.empty())
        return;
    const bool found = m_actions.findNext && m_actions.findNext(m_request, forward);
    m_note = found ? std::string() : "Not found";
    Invalidate(FALSE);
}

// Carries out a stop for mouse and keyboard alike: buttons act, check boxes flip, and a field does
// nothing. Replacing needs search text, but the replacement may be empty, which lets text be
// deleted.
void CFindReplaceWnd::Press(int stop)
{
    switch (stop) {
    case stopFindNext: FindNext(true); return;
    case stopReplace:
        if (!m_request.what.empty() && m_actions.replace) {
            m_note = m_actions.replace(m_request) ? std::string() : "Not found";
            Invalidate(FALSE);
        }
        return;
    case stopReplaceAll:
        if (!m_request.what.empty() && m_actions.replaceAll) {
            m_note = std::to_string(m_actions.replaceAll(m_request)) + " replaced";
            Invalidate(FALSE);
        }
        return;
    case stopClose: Finish(); return;
    case stopMatchCase: m_request.matchCase = !m_request.matchCase; break;
    case stopWholeWord: m_request.wholeWord = !m_request.wholeWord; break;
    default: return;
    }
    Invalidate(FALSE);
}

void CFindReplaceWnd::PaintField(Gdiplus::Graphics& g, const RECT& box, const std::string& text, bool focused)
{
    Gdiplus::SolidBrush field{Gdiplus::Color(kField)};
    Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};
    g.FillRectangle(&field, BoxOf(box));
    g.DrawRectangle(&frame, BoxOf(box));
    // The caret is a bar added to the shown text only. It stands at the end because typing and
    // Backspace change nothing but the end of a field.
    const std::u16string shown = Cp1252ToUtf16(CString(text.c_str())) + (focused ? u"|" : u"");
    PaintText(g, shown,
              Gdiplus::RectF(box.left + 4.0f, box.top + 4.0f, static_cast<float>(box.right - box.left - 8), 16.0f),
              Gdiplus::StringAlignmentNear);
    if (focused)
        PaintFocusFrame(g, box);
}

void CFindReplaceWnd::PaintCheck(Gdiplus::Graphics& g, int stop, const std::u16string& label, bool on)
{
    const RECT r = CheckRect(stop);
    const Gdiplus::RectF box(r.left + 0.5f, r.top + 2.5f, 12.0f, 12.0f);
    Gdiplus::SolidBrush field{Gdiplus::Color(kField)};
    Gdiplus::Pen frame{Gdiplus::Color(kFrame), 1.0f};
    g.FillRectangle(&field, box);
    g.DrawRectangle(&frame, box);
    if (on) {
        Gdiplus::SolidBrush mark{Gdiplus::Color(kFocus)};
        // The mark is 6 pixels wide and inset by 3, which centres it in the box of 12.
        g.FillRectangle(&mark, Gdiplus::RectF(box.X + 3.0f, box.Y + 3.0f, 6.0f, 6.0f));
    }
    PaintText(g, label, Gdiplus::RectF(r.left + 18.0f, r.top + 1.0f, kCheckW - 18.0f, 16.0f),
              Gdiplus::StringAlignmentNear);
    if (m_focus == stop)
        PaintFocusFrame(g, r);
}

void CFindReplaceWnd::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics g(dc.GetSafeHdc());
    PaintBack(g, kWidth, Height());
    Gdiplus::SolidBrush bar{Gdiplus::Color(kFocus)};
    g.FillRectangle(&bar, Gdiplus::RectF(1.0f, 1.0f, kWidth - 2.0f, kCaptionH - 1.0f));
    PaintText(g, m_request.replace ? u"Replace" : u"Find", Gdiplus::RectF(8.0f, 4.0f, kWidth - 16.0f, 16.0f),
              Gdiplus::StringAlignmentNear, kSelectedText);
    PaintText(g, u"Find what:", Gdiplus::RectF(12.0f, kWhatField.top + 4.0f, 86.0f, 16.0f),
              Gdiplus::StringAlignmentNear);
    PaintField(g, kWhatField, m_request.what, m_focus == stopWhat);
    if (m_request.replace) {
        PaintText(g, u"Replace with:", Gdiplus::RectF(12.0f, kWithField.top + 4.0f, 86.0f, 16.0f),
                  Gdiplus::StringAlignmentNear);
        PaintField(g, kWithField, m_request.with, m_focus == stopWith);
    }
    PaintCheck(g, stopMatchCase, u"Match case", m_request.matchCase);
    PaintCheck(g, stopWholeWord, u"Whole word", m_request.wholeWord);
    PaintButton(g, ButtonRect(stopFindNext), u"Find Next", m_focus == stopFindNext);
    if (m_request.replace) {
        PaintButton(g, ButtonRect(stopReplace), u"Replace", m_focus == stopReplace);
        PaintButton(g, ButtonRect(stopReplaceAll), u"Replace All", m_focus == stopReplaceAll);
    }
    PaintButton(g, ButtonRect(stopClose), u"Close", m_focus == stopClose);
    // The note runs from x = 12 to 280, so it ends before the buttons, which start at 292.
    if (!m_note.empty())
        PaintText(g, Cp1252ToUtf16(CString(m_note.c_str())),
                  Gdiplus::RectF(12.0f, Height() - 24.0f, kButtonX - 24.0f, 16.0f), Gdiplus::StringAlignmentNear,
                  kFrame);
}

void CFindReplaceWnd::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (m_finished)
        return;
    switch (key) {
    case VK_ESCAPE: Finish(); return;
    case VK_TAB: MoveFocus(TabDirection()); return;
    case VK_F1 + 2: FindNext(TabDirection() > 0); return; // F3; Shift+F3 backward
    // Return presses a focused button; from a field or a check box it searches forward instead of
    // flipping the check.
    case VK_RETURN: IsButton(m_focus) ? Press(m_focus) : FindNext(true); return;
    case VK_SPACE:
        // In a field a space is a character.
        if (!FocusedField())
            Press(m_focus);
        return;
    case VK_BACK:
        if (std::string* field = FocusedField(); field && !field->empty()) {
            // Fields hold one byte for each character, so removing one byte removes one whole
            // character.
            field->pop_back();
            Invalidate(FALSE);
        }
        return;
    default: return;
    }
}

// Takes the characters that fit one byte. Control characters are dropped because Backspace, Tab,
// Return and Escape have already acted as keys in OnKeyDown; a space does pass here and is typed
// into the field.
void CFindReplaceWnd::OnChar(UINT character, UINT /*repeat*/, UINT /*flags*/)
{
    std::string* field = FocusedField();
    if (m_finished || !field || character < 0x20 || character == 0x7F || character > 0xFF)
        return;
    field->push_back(static_cast<char>(character));
    Invalidate(FALSE);
}

void CFindReplaceWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (m_finished)
        return;
    const int stop = StopAt(point);
    if (stop < 0)
        return;
    m_focus = stop;
    // A button only notes the press and waits for the release, with the mouse captured so that a
    // release outside the window still arrives. A check box flips at once.
    if (IsButton(stop)) {
        m_pressed = stop;
        SetCapture();
    } else if (!FocusedField()) {
        Press(stop);
    }
    Invalidate(FALSE);
}

void CFindReplaceWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    if (m_finished)
        return;
    // The press is cleared and the capture released before the button acts, since the action may
    // close the box or open other windows. Sliding off the button before letting go cancels the
    // press.
    const int pressed = std::exchange(m_pressed, -1);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (pressed >= 0 && StopAt(point) == pressed)
        Press(pressed);
}

} // namespace

namespace qm {

bool ShowFindReplaceWindow(const FindReplaceRequest& request, FindReplaceActions actions)
{
    // An open box is destroyed here and now, not through Finish, and its closed action runs before
    // the new box is made. If the new window then cannot be opened, the old box is gone all the
    // same and the new actions are dropped without a call to closed.
    if (OpenBox()) {
        std::unique_ptr<CFindReplaceWnd> previous = std::move(OpenBox());
        FindReplaceActions before = previous->TakeActions();
        previous->DestroyWindow();
        previous.reset();
        if (before.closed)
            before.closed();
    }
    auto box = std::make_unique<CFindReplaceWnd>(request, std::move(actions));
    if (!box->Open(request.owner && ::IsWindow(request.owner) ? request.owner : nullptr))
        return false;
    OpenBox() = std::move(box);
    return true;
}

void EndFindReplace()
{
    if (OpenBox())
        OpenBox()->Finish();
}

HWND GetFindReplaceWindow()
{
    // A box that is ending counts as closed here, although it still exists until its posted call
    // runs.
    return OpenBox() && !OpenBox()->IsFinished() ? OpenBox()->GetSafeHwnd() : nullptr;
}

HWND GetFindReplaceOwner()
{
    return OpenBox() && !OpenBox()->IsFinished() ? OpenBox()->Request().owner : nullptr;
}

FindReplaceRequest GetFindReplaceRequest()
{
    // Gives a copy with the text and checks as the user has changed them so far, or a default
    // request when there is no box.
    return OpenBox() ? OpenBox()->Request() : FindReplaceRequest{};
}

std::string GetFindReplaceNote()
{
    return OpenBox() ? OpenBox()->Note() : std::string();
}

} // namespace qm
