/*
 * Keeps a drawing editor and an editing one in step with the component's text. SetState gives both
 * the same text; during an edit the changes go to the owner alone, and the drawing editor catches
 * up when the edit ends. One parser serves both and takes its language from the owner whenever it
 * is asked for. A static initialiser hands the maker to the sound layer, which can then create the
 * editors without knowing this class.
 */
#include "codeedit/CodeComponentEditors.h"

#include "platform/WindowMessages.h"

namespace {

std::unique_ptr<IStreamCodeEditors> MakeCodeComponentEditors(IStreamCodeEditorOwner& owner)
{
    return std::make_unique<CCodeComponentEditors>(owner);
}

// The comma expression is there for its side effect: it calls the setter and yields true. It runs
// during static initialisation, so this object file has to be linked in even though nothing refers
// to it by name.
[[maybe_unused]] const bool g_registered = (SetStreamCodeEditorsMaker(&MakeCodeComponentEditors), true);

} // namespace

CCodeComponentEditors::CCodeComponentEditors(IStreamCodeEditorOwner& owner)
    : m_owner(owner), m_parser(CCodeParser::kAssembly), m_display(this), m_inPlace(this)
{}

// The window goes first: destroying it ends its editor's in-place state.
CCodeComponentEditors::~CCodeComponentEditors()
{
    // reset empties m_window before it deletes the window, so an edit's end reported from there
    // finds no window to hide.
    m_window.reset();
}

CMultiLineEditorParser* CCodeComponentEditors::GetParser()
{
    // Set at each request, so a change of the owner's language reaches the next parse. Only 1
    // means DSP code; every other value is assembly.
    m_parser.SetLanguage(m_owner.GetCodeLanguage() == 1 ? CCodeParser::kDspCode : CCodeParser::kAssembly);
    return &m_parser;
}

void CCodeComponentEditors::SetState(const CMultiLineStateData& state)
{
    m_display.SetState(state);
    m_display.Reparse();
    m_inPlace.SetState(state);
    m_inPlace.Reparse();
}

void CCodeComponentEditors::DrawText(Gdiplus::Graphics& g, const RECT& area, float zoom)
{
    m_display.DrawWindowless(&g, area, zoom);
}

bool CCodeComponentEditors::IsInPlaceOpen() const
{
    return m_window && m_window->GetSafeHwnd() && m_window->IsWindowVisible();
}

bool CCodeComponentEditors::OpenInPlace(HWND parent, const RECT& rect, const CMultiLineStateData& state)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (IsInPlaceOpen()) {
        // An open edit only follows the rectangle. The state passed in is ignored, which keeps the
        // text being typed.
        m_window->MoveWindow(rect.left, rect.top, width, height, TRUE);
        return true;
    }
    // A window hidden by the last edit's end is used again where its parent
    // is the same; one under another parent is made anew.
    if (m_window && (!m_window->GetSafeHwnd() || ::GetParent(m_window->GetSafeHwnd()) != parent))
        m_window.reset();
    if (!m_window) {
        m_window = std::make_unique<CCodeEditorWnd>(m_inPlace);
        if (!m_window->Create(parent, rect)) {
            m_window.reset();
            return false;
        }
    } else {
        m_window->MoveWindow(rect.left, rect.top, width, height, FALSE);
        // A new window does this in its OnCreate; a window used again gets no such message.
        m_inPlace.CreateInPlace(width, height, m_window.get());
    }
    // Text and colours are set before the window shows, so the previous edit's text doesn't appear
    // first.
    m_inPlace.SetState(state);
    m_inPlace.Reparse();
    m_window->ShowWindow(SW_SHOW);
    m_window->SetFocus();
    m_window->Invalidate(FALSE);
    return true;
}

void CCodeComponentEditors::PressInPlace(CPoint point)
{
    if (!IsInPlaceOpen())
        return;
    // Packed as mouse messages carry it, y in the high half and x in the low: (10, 3) gives
    // 0x0003000A. The masks keep a negative x from spilling into y.
    const LPARAM position = static_cast<LPARAM>((point.y & 0xFFFF) << 16 | (point.x & 0xFFFF));
    m_window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, position);
    m_window->SendMessage(WM_LBUTTONUP, 0, position);
}

void CCodeComponentEditors::OnEditorChange()
{
    CMultiLineStateData now;
    m_inPlace.GetState(now);
    m_inPlace.Reparse();
    m_owner.OnEditorTextChange(now);
}

void CCodeComponentEditors::OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after)
{
    // The display editor is brought up to date before the window over it is hidden, so what is
    // uncovered is the new text. The owner hears last, when both are settled.
    m_display.SetState(after);
    m_display.Reparse();
    if (m_window && m_window->GetSafeHwnd())
        m_window->ShowWindow(SW_HIDE);
    m_owner.OnEditorStateChange(before, after);
}
