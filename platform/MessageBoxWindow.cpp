/*
 * Draws message boxes as dialog windows and hands the chosen answer to a callback.
 * ShowMessageBoxWindow builds a box, which measures its texts and fixes its layout up front, opens
 * its window and keeps it in OpenBoxes. Key and mouse handlers lead to Answer, which hides the
 * window at once and posts a call to the GUI loop that destroys the box and then runs the
 * callback. Boxes belong to the window layer's thread; the list of window handles has a mutex, so
 * that other threads can read it.
 */
#include "platform/MessageBoxWindow.h"

#include "platform/DialogWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Utf16.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// The layout, in pixels of the box's client area.
constexpr int kMargin = 12, kGap = 8, kCaptionH = 22, kIconSize = 32, kTextWrap = 400, kMinWidth = 220;

constexpr struct {
    int answer;
    const char16_t* label;
} kButtonLabels[] = {
    {IDOK, u"OK"},         {IDCANCEL, u"Cancel"}, {IDABORT, u"Abort"}, {IDRETRY, u"Retry"},
    {IDIGNORE, u"Ignore"}, {IDYES, u"Yes"},       {IDNO, u"No"},
};

// Each icon is a disc of its colour with its mark in white.
struct IconLook {
    UINT style;
    Gdiplus::ARGB colour;
    const char16_t* mark;
};
constexpr IconLook kIcons[] = {
    {MB_ICONERROR, 0xFFC83232, u"X"},
    {MB_ICONQUESTION, 0xFF3272C8, u"?"},
    {MB_ICONWARNING, 0xFFE0A000, u"!"},
    {MB_ICONINFORMATION, 0xFF3272C8, u"i"},
};

// The table covers every ID that MessageBoxAnswers can give, so the empty text is only a fallback
// for other values.
const char16_t* LabelOf(int answer)
{
    for (const auto& row : kButtonLabels)
        if (row.answer == answer)
            return row.label;
    return u"";
}

// Masks out the button and default bits first: MB_ICONWARNING | MB_YESNO is 0x34, which gives
// 0x30, the warning row. Null means the box has no icon. The result points into a constant table,
// so a box may hold it for life.
const IconLook* IconOf(UINT type)
{
    for (const auto& row : kIcons)
        if (row.style == (type & MB_ICONMASK))
            return &row;
    return nullptr;
}

class CMessageBoxWnd;

// The open boxes; the window layer's thread only.
std::vector<std::unique_ptr<CMessageBoxWnd>>& OpenBoxes()
{
    return MadeAfterGuiLoop<std::vector<std::unique_ptr<CMessageBoxWnd>>>();
}
std::mutex g_windowsMutex;   // guards g_windows
std::vector<HWND> g_windows; // the boxes' windows, for GetMessageBoxWindows on any thread

// One box, from its layout to its answer. OpenBoxes owns it from a successful Open until the call
// posted by Answer takes it out.
class CMessageBoxWnd : public CDialogWindow {
public:
    CMessageBoxWnd(const qm::MessageBoxRequest& request, std::function<void(int)> done,
                   const std::vector<std::string>& labels)
        : m_caption(Cp1252ToUtf16(request.caption.c_str())), m_text(Cp1252ToUtf16(request.text.c_str())),
          m_answers(qm::MessageBoxAnswers(request.type)), m_icon(IconOf(request.type)), m_done(std::move(done))
    {
        // Labels may be fewer than the buttons; the remaining buttons get their usual texts, and
        // surplus labels are ignored.
        for (std::size_t i = 0; i < m_answers.size(); ++i)
            m_labels.push_back(i < labels.size() ? Cp1252ToUtf16(labels[i].c_str())
                                                 : std::u16string(LabelOf(m_answers[i])));
        // MB_DEFBUTTON2 is 0x100, which shifts down to index 1. On a box with a single button that
        // is out of range, so the focus falls back to button 0, as in DefaultMessageBoxAnswer.
        const unsigned defaultButton = (request.type & MB_DEFMASK) >> 8;
        m_focus = defaultButton < m_answers.size() ? static_cast<int>(defaultButton) : 0;
        const SizeF text = MeasureText(m_text, kTextWrap);
        m_textWidth = static_cast<int>(std::ceil(text.Width));
        m_textHeight = std::max(static_cast<int>(std::ceil(text.Height)), 16);
        const int buttons = static_cast<int>(m_answers.size()) * (kPushW + kGap) - kGap;
        const int caption = static_cast<int>(std::ceil(MeasureText(m_caption, 0).Width));
        // The widest of text, button row and caption decides, but never less than kMinWidth. With
        // an icon TextLeft is 12 + 32 + 12 = 56, so a text 301 pixels wide asks for 56 + 301 + 12
        // = 369.
        m_width =
            std::max({TextLeft() + m_textWidth + kMargin, buttons + 2 * kMargin, caption + 2 * kMargin, kMinWidth});
        // From the top: caption bar, margin, the taller of text and icon, a double margin,
        // buttons, margin. With an icon and one line of 16 pixels that is 22 + 12 + 32 + 24 + 12 =
        // 102 plus kPushH.
        m_height =
            kCaptionH + kMargin + std::max(m_textHeight, m_icon ? kIconSize : 0) + 2 * kMargin + kPushH + kMargin;
    }

    // The handle is listed only once the window exists, so a failed open leaves nothing to remove
    // from g_windows.
    bool Open(HWND owner)
    {
        if (!OpenCentred(owner, "QmMessageBox", "", m_width, m_height))
            return false;
        std::lock_guard<std::mutex> guard(g_windowsMutex);
        g_windows.push_back(m_hWnd);
        return true;
    }

    unsigned Serial() const { return m_serial; }
    // Moves the callback out, so that it can outlive the box; call it once.
    std::function<void(int)> TakeDone() { return std::move(m_done); }

protected:
    void OnPaint() override;
    // OnPaint draws the background itself, so reporting it as erased avoids a separate erase
    // before each paint.
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    int TextLeft() const { return kMargin + (m_icon ? kIconSize + kMargin : 0); }
    // Buttons are placed from the right edge, the last one against the margin. In a box of three,
    // index 0 has fromRight 2 and so ends two button widths and two gaps left of that margin.
    RECT ButtonRect(int index) const
    {
        const int fromRight = static_cast<int>(m_answers.size()) - 1 - index;
        const int right = m_width - kMargin - fromRight * (kPushW + kGap), bottom = m_height - kMargin;
        return RECT{right - kPushW, bottom - kPushH, right, bottom};
    }
    // Gives -1 for a point in a gap or outside every button.
    int ButtonAt(CPoint point) const
    {
        for (int i = 0; i < static_cast<int>(m_answers.size()); ++i)
            if (Inside(ButtonRect(i), point))
                return i;
        return -1;
    }
    void MoveFocus(int step)
    {
        const int count = static_cast<int>(m_answers.size());
        // Adding count keeps the sum from going negative: from button 0 of 3, a step of -1 gives
        // (0 - 1 + 3) % 3 = 2, the last button.
        m_focus = (m_focus + step + count) % count;
        Invalidate(FALSE);
    }
    // Ends the box: the window goes at once from the screen, the window
    // and the callback once the message being handled is done.
    void Answer(int answer);

    std::u16string m_caption, m_text;
    std::vector<int> m_answers; // the buttons' answers, left to right
    std::vector<std::u16string> m_labels; // and their texts
    const IconLook* m_icon;     // null for none
    std::function<void(int)> m_done;
    int m_focus = 0;
    int m_pressed = -1; // the button the left button went down on
    int m_textWidth = 0, m_textHeight = 0, m_width = 0, m_height = 0;
    // Set by the first answer. The box still exists until the posted call runs, so the input
    // handlers test this to ignore anything arriving in between.
    bool m_finished = false;
    // Identifies the box to the posted call, which therefore needs no pointer to a box that may be
    // gone.
    unsigned m_serial = ++s_serials;
    static inline unsigned s_serials = 0;
};

void CMessageBoxWnd::Answer(int answer)
{
    if (m_finished)
        return;
    m_finished = true;
    HideAndGiveBackFocus();
    {
        std::lock_guard<std::mutex> guard(g_windowsMutex);
        g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), m_hWnd), g_windows.end());
    }
    // Posted because Answer runs inside one of the box's own message handlers; destroying the box
    // here would delete the object while its methods are still on the stack.
    GetGuiLoop().PostCall([serial = m_serial, answer] {
        const auto it = std::find_if(OpenBoxes().begin(), OpenBoxes().end(),
                                     [serial](const auto& box) { return box->Serial() == serial; });
        if (it == OpenBoxes().end())
            return;
        // The box leaves the list before the callback runs, since the callback may open another
        // box and so change OpenBoxes. The callback is taken out first because it runs after the
        // box has been deleted.
        std::unique_ptr<CMessageBoxWnd> ending = std::move(*it);
        OpenBoxes().erase(it);
        std::function<void(int)> done = ending->TakeDone();
        ending->DestroyWindow();
        ending.reset();
        if (done)
            done(answer);
    });
}

void CMessageBoxWnd::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    PaintBack(g, m_width, m_height);
    Gdiplus::SolidBrush bar{Gdiplus::Color(kFocus)};
    g.FillRectangle(&bar, Gdiplus::RectF(1.0f, 1.0f, m_width - 2.0f, kCaptionH - 1.0f));
    PaintText(g, m_caption, Gdiplus::RectF(kMargin - 4.0f, 4.0f, m_width - 2.0f * kMargin + 8.0f, 16.0f),
              Gdiplus::StringAlignmentNear, kSelectedText);

    const int top = kCaptionH + kMargin;
    if (m_icon) {
        Gdiplus::SolidBrush disc{Gdiplus::Color(m_icon->colour)};
        g.FillEllipse(&disc, Gdiplus::RectF(kMargin, top, kIconSize, kIconSize));
        PaintText(g, m_icon->mark, Gdiplus::RectF(kMargin, top + (kIconSize - 14.0f) / 2, kIconSize, 16.0f),
                  Gdiplus::StringAlignmentCenter, kSelectedText);
    }
    // The text sits level with the icon's middle when it is shorter.
    const int textTop = m_icon && m_textHeight < kIconSize ? top + (kIconSize - m_textHeight) / 2 : top;
    // The rectangle uses the wrap width the text was measured with, not m_textWidth, plus a pixel
    // of slack, so that lines break as measured. Beside an icon, a 16-pixel text starts at 34 +
    // (32 - 16) / 2 = 42.
    PaintText(g, m_text,
              Gdiplus::RectF(static_cast<float>(TextLeft()), static_cast<float>(textTop), kTextWrap + 1.0f,
                             static_cast<float>(m_textHeight) + 1.0f),
              Gdiplus::StringAlignmentNear);
    for (int i = 0; i < static_cast<int>(m_answers.size()); ++i)
        PaintButton(g, ButtonRect(i), m_labels[static_cast<std::size_t>(i)], i == m_focus);
}

void CMessageBoxWnd::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (m_finished)
        return;
    switch (key) {
    case VK_RETURN:
    case VK_SPACE: Answer(m_answers[m_focus]); return;
    // Escape answers Cancel where there is such a button, or the sole button of a one-button box.
    // A yes/no or abort/retry/ignore box ignores it, as no button there stands for cancelling.
    case VK_ESCAPE:
        if (std::find(m_answers.begin(), m_answers.end(), IDCANCEL) != m_answers.end())
            Answer(IDCANCEL);
        else if (m_answers.size() == 1)
            Answer(m_answers[0]);
        return;
    case VK_TAB: MoveFocus(TabDirection()); return;
    case VK_LEFT:
    case VK_UP: MoveFocus(-1); return;
    case VK_RIGHT:
    case VK_DOWN: MoveFocus(1); return;
    default: return;
    }
}

void CMessageBoxWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (m_finished)
        return;
    m_pressed = ButtonAt(point);
    if (m_pressed >= 0) {
        m_focus = m_pressed;
        // With the capture, the release reaches this window even when the pointer has left it, so
        // m_pressed is always cleared by that release.
        SetCapture();
        Invalidate(FALSE);
    }
}

void CMessageBoxWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    if (m_finished)
        return;
    // The pressed button is forgotten and the capture given up before any answer. Only a release
    // on the button that was pressed answers; dragging off it first cancels the click, though the
    // focus stays there.
    const int pressed = std::exchange(m_pressed, -1);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (pressed >= 0 && ButtonAt(point) == pressed)
        Answer(m_answers[pressed]);
}

} // namespace

namespace qm {

// When this returns false the box is discarded along with its copy of done, which is never called;
// the caller must then supply an answer itself.
bool ShowMessageBoxWindow(const MessageBoxRequest& request, std::function<void(int answer)> done,
                          const std::vector<std::string>& labels)
{
    auto box = std::make_unique<CMessageBoxWnd>(request, std::move(done), labels);
    // A request can be posted from another thread and handled later, when its owner window may be
    // gone; the box then opens without an owner.
    if (!box->Open(request.owner && ::IsWindow(request.owner) ? request.owner : nullptr))
        return false;
    OpenBoxes().push_back(std::move(box));
    return true;
}

// Returns a copy taken under the lock. A box leaves the list as soon as it is answered, so a
// handle in the copy may already belong to a closing box.
std::vector<HWND> GetMessageBoxWindows()
{
    std::lock_guard<std::mutex> guard(g_windowsMutex);
    return g_windows;
}

} // namespace qm
