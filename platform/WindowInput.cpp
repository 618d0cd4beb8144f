#include "platform/WindowInput.h"

#include "platform/Cursor.h"
#include "platform/NativeWindows.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr UINT kDoubleClickTimeMs = 500;
constexpr int kDoubleClickSlop = 2; // pixels either way of the first press

// Written on the window layer's thread; GetAsyncKeyState reads it from any thread.
std::array<std::atomic<bool>, 256> g_held{};

struct LastPress {
    HWND window = nullptr;
    MouseButton button = MouseButton::Left;
    POINT screen{0, 0};
    ULONGLONG time = 0;
    unsigned long displayTime = 0; // the display's time of the press, 0 for none
    bool armed = false;            // the next press may complete a double click
} g_lastPress;

int ButtonKey(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
    }
    return VK_LBUTTON;
}

UINT ButtonMessage(MouseButton button, bool down, bool doubleClick)
{
    switch (button) {
    case MouseButton::Left: return doubleClick ? WM_LBUTTONDBLCLK : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    case MouseButton::Right: return doubleClick ? WM_RBUTTONDBLCLK : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    case MouseButton::Middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_MOUSEMOVE;
}

POINT ToScreen(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    return client;
}

// The window that gets a mouse message and the point in its client area.
HWND Route(HWND target, POINT& point)
{
    HWND capture = GetCapture();
    if (!capture || capture == target)
        return target;
    POINT screen = ToScreen(target, point);
    ScreenToClient(capture, &screen);
    point = screen;
    return capture;
}

// The pointer moved onto target: the window it left hears of it when it asked.
void EnterWindow(HWND target)
{
    HWND previous = qm::GetPointerWindow();
    if (previous == target)
        return;
    if (previous && IsWindow(previous) && previous->trackLeave) {
        previous->trackLeave = false;
        PostMessage(previous, WM_MOUSELEAVE, 0, 0);
    }
    qm::SetPointerWindow(target);
}

LRESULT Send(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    return IsWindow(w) && w->proc ? w->proc->WindowProc(w, message, wParam, lParam) : 0;
}

} // namespace

namespace qm {

void DeliverMouseMove(HWND target, POINT client)
{
    if (!IsWindow(target))
        return;
    NotePointerPosition(ToScreen(target, client));
    EnterWindow(target);
    HWND receiver = Route(target, client);
    if (!GetCapture())
        Send(receiver, WM_SETCURSOR, reinterpret_cast<WPARAM>(receiver), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    Send(receiver, WM_MOUSEMOVE, CurrentMouseKeys(), MAKELPARAM(client.x, client.y));
}

void DeliverMouseButton(HWND target, POINT client, MouseButton button, bool down, unsigned long eventTimeMs)
{
    if (!IsWindow(target))
        return;
    const POINT screen = ToScreen(target, client);
    NotePointerPosition(screen);
    EnterWindow(target);
    g_held[ButtonKey(button)] = down;
    HWND receiver = Route(target, client);
    bool doubleClick = false;
    if (down && button != MouseButton::Middle) {
        const ULONGLONG now = GetGuiLoop().GetClock().NowMs();
        // A busy loop may handle the second press of a quick pair late: the
        // display's times of both presses say how far apart they were.
        const bool byDisplay = eventTimeMs != 0 && g_lastPress.displayTime != 0;
        const ULONGLONG apart =
            byDisplay ? static_cast<std::uint32_t>(eventTimeMs - g_lastPress.displayTime) : now - g_lastPress.time;
        doubleClick = g_lastPress.armed && g_lastPress.window == receiver && g_lastPress.button == button
                      && apart <= kDoubleClickTimeMs && std::abs(screen.x - g_lastPress.screen.x) <= kDoubleClickSlop
                      && std::abs(screen.y - g_lastPress.screen.y) <= kDoubleClickSlop;
        // A double click starts no new pair: a third press is a press again.
        g_lastPress = LastPress{receiver, button, screen, now, eventTimeMs, !doubleClick};
    }
    Send(receiver, ButtonMessage(button, down, doubleClick), CurrentMouseKeys(), MAKELPARAM(client.x, client.y));
}

void DeliverMouseWheel(HWND target, POINT client, int delta)
{
    if (!IsWindow(target))
        return;
    const POINT screen = ToScreen(target, client);
    NotePointerPosition(screen);
    HWND receiver = GetCapture() ? GetCapture() : target;
    const WPARAM wParam = (CurrentMouseKeys() & 0xFFFF) | (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
    Send(receiver, WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x, screen.y));
}

void DeliverPointerLeft(HWND target)
{
    if (GetPointerWindow() == target)
        EnterWindow(nullptr);
}

void DeliverKey(int virtualKey, bool down, char character)
{
    const bool repeat = down && g_held[virtualKey & 0xFF];
    g_held[virtualKey & 0xFF] = down;
    HWND focus = GetFocus();
    if (!focus)
        return;
    // lParam: repeat count 1, bit 30 the previous state, bit 31 a release.
    const LPARAM flags = 1 | (repeat || !down ? 1 << 30 : 0) | (down ? 0 : static_cast<LPARAM>(1u << 31));
    Send(focus, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey), flags);
    if (down && character && IsWindow(focus))
        Send(focus, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(character)), flags);
}

void DeliverFocusLost()
{
    SetFocus(nullptr);
}

void ForgetInputWindow(HWND hWnd)
{
    if (GetPointerWindow() == hWnd)
        SetPointerWindow(nullptr);
    if (g_lastPress.window == hWnd)
        g_lastPress = LastPress{};
}

void NoteModifiers(bool shift, bool control, bool alt)
{
    g_held[VK_SHIFT] = shift;
    g_held[VK_CONTROL] = control;
    g_held[VK_MENU] = alt;
}

WPARAM CurrentMouseKeys()
{
    WPARAM keys = 0;
    if (g_held[VK_LBUTTON])
        keys |= MK_LBUTTON;
    if (g_held[VK_RBUTTON])
        keys |= MK_RBUTTON;
    if (g_held[VK_MBUTTON])
        keys |= MK_MBUTTON;
    if (g_held[VK_SHIFT])
        keys |= MK_SHIFT;
    if (g_held[VK_CONTROL])
        keys |= MK_CONTROL;
    return keys;
}

} // namespace qm

short GetKeyState(int virtualKey)
{
    const int key = virtualKey & 0xFF;
    bool held = g_held[key];
    // The sided keys answer for their side as the display reports the pair.
    if (key == VK_LSHIFT || key == VK_RSHIFT)
        held = g_held[VK_SHIFT];
    else if (key == VK_LCONTROL || key == VK_RCONTROL)
        held = g_held[VK_CONTROL];
    else if (key == VK_LMENU || key == VK_RMENU)
        held = g_held[VK_MENU];
    return held ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int virtualKey)
{
    // The keys the input saw, and those the display holds down elsewhere.
    if (GetKeyState(virtualKey) != 0)
        return static_cast<short>(0x8000);
    INativeWindows* native = qm::GetNativeWindows();
    return native && native->IsKeyHeld(virtualKey & 0xFF) ? static_cast<short>(0x8000) : 0;
}

short VkKeyScanA(char ch)
{
    // The US layout: the shifted characters of the number row and the
    // punctuation keys, each with the key that types it.
    constexpr struct {
        char ch;
        BYTE key;
    } kShifted[] = {
        {'!', '1'},  {'@', '2'},  {'#', '3'},  {'$', '4'},  {'%', '5'},  {'^', '6'},  {'&', '7'},
        {'*', '8'},  {'(', '9'},  {')', '0'},  {'_', 0xBD}, {'+', 0xBB}, {'{', 0xDB}, {'}', 0xDD},
        {'|', 0xDC}, {':', 0xBA}, {'"', 0xDE}, {'<', 0xBC}, {'>', 0xBE}, {'?', 0xBF}, {'~', 0xC0},
    };
    constexpr struct {
        char ch;
        BYTE key;
    } kPlain[] = {
        {'-', 0xBD},  {'=', 0xBB}, {'[', 0xDB}, {']', 0xDD}, {'\\', 0xDC}, {';', 0xBA},
        {'\'', 0xDE}, {',', 0xBC}, {'.', 0xBE}, {'/', 0xBF}, {'`', 0xC0},  {' ', VK_SPACE},
    };
    constexpr short kShift = 0x100;
    if (ch >= 'A' && ch <= 'Z')
        return static_cast<short>(kShift | ch);
    if (ch >= 'a' && ch <= 'z')
        return static_cast<short>(ch - 'a' + 'A');
    if (ch >= '0' && ch <= '9')
        return ch;
    for (const auto& row : kShifted)
        if (row.ch == ch)
            return static_cast<short>(kShift | row.key);
    for (const auto& row : kPlain)
        if (row.ch == ch)
            return row.key;
    return -1;
}

UINT GetDoubleClickTime()
{
    return kDoubleClickTimeMs;
}
