/*
 * Draws a dialog text as a link and opens its target on a click. Painting picks font and ink from
 * the static's style and from m_visited; a successful open sets m_visited and asks for a repaint,
 * which brings the new colour.
 */
#include "editor/dialogs/StaticLink.h"

#include "engine/Folders.h"
#include "platform/MessageBox.h"
#include "platform/ShellExecute.h"
#include "platform/Utf16.h"

using namespace Gdiplus;

namespace {

constexpr float kTextHeight = 12.0f;
constexpr COLORREF kOwnLookInk = 0x000000;
// ShellExecute answers above this on success.
constexpr INT_PTR kShellExecuteFailed = 32;

} // namespace

COLORREF CStaticLink::GetInkColor() const
{
    // The style is tested first, so a static with its own look keeps the same ink after a visit.
    if (HasOwnLook())
        return kOwnLookInk;
    return m_visited ? m_visitedColor : m_unvisitedColor;
}

void CStaticLink::Paint(Graphics& g, const RectF& box)
{
    const std::u16string text = Cp1252ToUtf16(GetWindowText());
    const bool own = HasOwnLook();
    if (!own && !m_underlineFont)
        m_underlineFont = std::make_unique<Font>(u"Tahoma", kTextHeight, FontStyleUnderline, UnitPixel);
    Font plain(u"Tahoma", kTextHeight, FontStyleRegular, UnitPixel);
    SolidBrush ink{ColorOfColorref(GetInkColor())};
    g.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<INT>(text.size()),
                 own ? &plain : m_underlineFont.get(), box, nullptr, &ink);
}

void CStaticLink::OnClicked()
{
    // Once filled, the target no longer follows the control's text; a target set before the first
    // click is used as it stands.
    if (m_target.IsEmpty())
        m_target = GetWindowText();
    if (m_messageBoxMode) {
        AfxMessageBox(m_target, MB_OK);
        return;
    }
    // ShellExecute reports failure with values up to 32, so 32 itself still leads to the second
    // attempt.
    if (ShellExecuteA(nullptr, "open", m_target, nullptr, nullptr, SW_SHOWNORMAL) <= kShellExecuteFailed) {
        // The default action, from the target's folder; a second failure says nothing.
        const CString folder = GetPathFolder(m_target);
        ShellExecuteA(nullptr, nullptr, m_target, nullptr, folder, SW_SHOWNORMAL);
        return;
    }
    // Reached only when the first attempt succeeds; message-box mode and the second attempt return
    // earlier and leave the colour unchanged.
    m_visited = true;
    Invalidate();
}
