/*
 * Carries triggers and pulled values out of the schematic to the program's window, the system
 * cursor and the keyboard, and turns clicks into new triggers. Zoom and full-screen requests take
 * the engine's host window if there is one; otherwise they go as a synchronous WM_NOTIFY to the
 * main window found by RequestTarget, with a header built by HeaderOf. The cursor components share
 * g_cursorShown, so the state one leaves decides what the next does. The background colour is only
 * stored here and read through its getters.
 */
#include "components/gui/InstWindowControls.h"

#include "components/data/memory/MemPins.h"
#include "engine/HostWindow.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/RunMode.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/Cursor.h"
#include "platform/GdiplusGraphics.h"
#include "platform/MainWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <cstdlib>

REGISTER_COMPONENT_CLASS(CInstExeBackCol, CreateComponentOf<CInstExeBackCol>);
REGISTER_COMPONENT_CLASS(CInstExeZoom, CreateComponentOf<CInstExeZoom>);
REGISTER_COMPONENT_CLASS(CInstFocusMode, CreateComponentOf<CInstFocusMode>);
REGISTER_COMPONENT_CLASS(CInstFullScreen, CreateComponentOf<CInstFullScreen>);
REGISTER_COMPONENT_CLASS(CInstShowCursor, CreateComponentOf<CInstShowCursor>);
REGISTER_COMPONENT_CLASS(CInstIsKeyPressed, CreateComponentOf<CInstIsKeyPressed>);
REGISTER_COMPONENT_CLASS(CInstButtonTrigger, CreateComponentOf<CInstButtonTrigger>);

namespace {

// The main window that the zoom and full-screen requests go to: only in the
// editor application, and only when the engine shows a window.
HWND RequestTarget(CSynth& synth)
{
    if (GetRunMode() != 0 || !synth.GetViewWindow())
        return nullptr;
    HWND main = AfxGetMainWnd();
    return main && IsWindow(main) ? main : nullptr;
}

// Reads window->id unchecked, so call it only after RequestTarget has returned a window, which
// proves that the view window exists.
CHostNotificationHeader HeaderOf(CSynth& synth)
{
    HWND window = synth.GetViewWindow();
    return CHostNotificationHeader{window, window->id, 0};
}

// Whether the cursor is shown as far as the show-cursor components know.
bool g_cursorShown = true;

constexpr int kButtonModuleResource = 4002;
constexpr WORD kFirstButtonRecordVersion = 59;

} // namespace

// ---- Exported program's background ----------------------------------------------------------

void CInstExeBackCol::L2R_TriggerId(int id, short /*index*/)
{
    // A null colour from the input leaves the last colour in place.
    if (const Gdiplus::Color* colour = GetInput(0)->GetColor(id))
        m_colour = colour->GetValue();
}

void CInstExeBackCol::LoadData(CArchive& ar, WORD /*version*/)
{
    // The order red, green, blue must match SaveData; alpha is not in the record, so a loaded
    // colour is always opaque.
    BYTE red = 0, green = 0, blue = 0;
    ar >> red >> green >> blue;
    m_colour = Gdiplus::Color::MakeARGB(0xFF, red, green, blue);
}

void CInstExeBackCol::SaveData(CArchive& ar)
{
    const Gdiplus::Color colour(m_colour);
    ar << colour.GetR() << colour.GetG() << colour.GetB();
}

// ---- Zoom and full screen -------------------------------------------------------------------

float CInstExeZoom::FactorOf(int index)
{
    constexpr float kFactors[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
    // Index 3 gives 1.0; the range test keeps -1 or 7 from reading outside the table and gives 0.
    return index >= 0 && index < 7 ? kFactors[index] : 0.0f;
}

void CInstExeZoom::L2R_TriggerId(int id, short index)
{
    CSynth* synth = SynthOf(GetEngine());
    if (index != 1 || !synth)
        return;
    // Any index above 6 ends as 7, just past the table, so 9 gives factor 0, as a negative index
    // does.
    const float factor = FactorOf(std::min(PullInt(*this, 0, id), 7));
    if (IHostWindow* host = synth->GetHostWindow()) {
        host->SetZoom(factor);
        return;
    }
    if (HWND main = RequestTarget(*synth)) {
        // SendMessage returns only after the message is handled, so the record may live on the
        // stack; a posted message would outlive it.
        CZoomNotificationRecord record{HeaderOf(*synth), factor, 0};
        ::SendMessage(main, WM_NOTIFY, kZoomNotification, reinterpret_cast<LPARAM>(&record));
    }
}

void CInstFullScreen::L2R_TriggerId(int /*id*/, short /*index*/)
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth)
        return;
    if (IHostWindow* host = synth->GetHostWindow()) {
        host->ToggleFullScreen();
        return;
    }
    if (HWND main = RequestTarget(*synth)) {
        CHostNotificationHeader record = HeaderOf(*synth);
        ::SendMessage(main, WM_NOTIFY, kFullScreenNotification, reinterpret_cast<LPARAM>(&record));
    }
}

void CInstFocusMode::L2R_TriggerId(int /*id*/, short index)
{
    HWND main = AfxGetMainWnd();
    // Posted, not sent, so the close is handled from the message queue after this trigger has
    // returned, not in the middle of it.
    if (index == 0 && GetHostWindowMode() && main && IsWindow(main))
        ::PostMessage(main, WM_CLOSE, 0, 0);
}

// ---- Cursor ---------------------------------------------------------------------------------

CInstShowCursor::CInstShowCursor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    g_cursorShown = true;
}

void CInstShowCursor::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    CConnectorIn* show = GetInput(0);
    // With nothing linked there is no value to follow, so a hidden cursor comes back, at its
    // present position.
    if (!show->HasLinks()) {
        if (!g_cursorShown) {
            ShowCursor(TRUE);
            g_cursorShown = true;
        }
        return;
    }
    if (show->GetBoolean(id)) {
        if (g_cursorShown)
            return;
        // Moved before it is shown, so that the cursor does not appear at one place and then jump
        // to another.
        if (m_restore)
            SetCursorPos(m_saved.x, m_saved.y);
        ShowCursor(TRUE);
        g_cursorShown = true;
        m_restore = false;
    } else if (g_cursorShown) {
        // Input 1 is read at the moment of hiding, as the position has to be saved then; changing
        // it later has no effect on this hide.
        m_restore = PullBoolean(*this, 1, id);
        if (m_restore)
            GetCursorPos(&m_saved);
        ShowCursor(FALSE);
        g_cursorShown = false;
    }
}

// ---- Keys -----------------------------------------------------------------------------------

int CInstIsKeyPressed::VirtualKeyOf(const CString& text)
{
    // "65" is taken as code 65, the A key, while "-5" gives 0. Text without a leading number makes
    // atoi return 0 and goes on to the names below.
    if (const int code = std::atoi(text.GetString()))
        return code > 0 ? code : 0;
    if (text.IsEmpty())
        return 0;
    CString upper = text;
    upper.MakeUpper();
    // The words are sought anywhere in the text and in this order, so "Ctrl+Shift" gives
    // VK_CONTROL alone.
    if (upper.Find("CTRL") >= 0 || upper.Find("CONTROL") >= 0)
        return VK_CONTROL;
    if (upper.Find("SHIFT") >= 0)
        return VK_SHIFT;
    if (upper.Find("ALT") >= 0)
        return VK_MENU;
    // The upper-case letters scan with Shift (0x100), which this takes away;
    // what needs no Shift comes out at or below 0.
    const int key = static_cast<short>(VkKeyScanA(upper[0])) - 256;
    // For "a" the scan of "A" gives 0x141, leaving 0x41. A character that no key types scans as
    // -1, ends at -257 and gives 0.
    return key > 0 ? key : 0;
}

bool CInstIsKeyPressed::R2L_GetBoolean(int id, short /*index*/)
{
    const int key = VirtualKeyOf(PullString(*this, 0, id));
    // The high bit means held down; the low bit is the toggle state and must be masked out.
    // GetKeyState follows the messages this thread has taken from its queue.
    return key != 0 && (GetKeyState(key) & 0x8000) != 0;
}

void CInstIsKeyPressed::L2R_TriggerId(int id, short /*index*/)
{
    // Only the trigger is passed on; the key's state is worked out afresh on each R2L_GetBoolean
    // call.
    Fire(*this, 0, id);
}

// ---- Button ---------------------------------------------------------------------------------

CHitRecord* CInstButtonTrigger::HitTestItem(const PointF& point)
{
    // The face is a 2 by 2 square whose right and bottom edges do not count: (1, 2) hits, (3, 2)
    // misses.
    const bool onFace = point.X >= 1.0f && point.X < 3.0f && point.Y >= 2.0f && point.Y < 4.0f;
    return onFace ? &m_item : nullptr;
}

void CInstButtonTrigger::OnItemClick(CViewMouseEvent& event)
{
    // A click starts a chain of its own and so needs a new trigger id, whereas OnPropertyChanged
    // passes on the id it was given.
    if (event.m_kind == CViewMouseEvent::leftPressed)
        Fire(*this, 0, NewTriggerId());
}

void CInstButtonTrigger::CreatePropertyGui()
{
    CreatePropertyModule(kButtonModuleResource);
}

void CInstButtonTrigger::OnPropertyChanged(int id, int /*index*/)
{
    if (GetProperty())
        Fire(*this, 0, id);
}

void CInstButtonTrigger::LoadData(CArchive& ar, WORD version)
{
    // Older records hold no property data for the button, so reading it would consume bytes that
    // belong to whatever follows.
    if (version >= kFirstButtonRecordVersion)
        CInstProperty::LoadData(ar, version);
}
