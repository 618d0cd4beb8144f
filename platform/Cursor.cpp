/*
 * Keeps the current cursor, the display count, the window under the pointer and the last known
 * pointer position, and passes them on to the native window system. A change of cursor or pointer
 * window, and each ShowCursor call, goes through ApplyCursor, which does nothing when no native
 * window lies under the pointer. Position queries ask the display first and fall back to the
 * recorded point.
 */
#include "platform/Cursor.h"

#include "platform/NativeWindows.h"
#include "platform/Window.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::atomic<int> g_displayCount{0};

// Cursor records by id; they live as long as the process.
std::mutex g_cursorMutex; // guards g_cursors; a leaf lock
std::map<int, std::unique_ptr<HICON__>> g_cursors;

// The window layer's thread only.
HCURSOR g_current = nullptr;
HWND g_pointerWindow = nullptr;
POINT g_pointer{0, 0};

// The native window that shows what lies under the pointer.
unsigned long NativeUnderPointer()
{
    // A window without a native id of its own is shown by an ancestor, so the walk climbs to the
    // first one that has an id. IsWindow comes before each read of w, so a stale handle ends the
    // walk.
    for (HWND w = g_pointerWindow; w && IsWindow(w); w = w->parent)
        if (w->nativeId)
            return w->nativeId;
    return 0;
}

void ApplyCursor()
{
    INativeWindows* native = qm::GetNativeWindows();
    const unsigned long nativeId = NativeUnderPointer();
    // A null cursor is shown as the arrow; hiding depends on the count alone.
    if (native && nativeId)
        native->ShowCursorShape(nativeId, g_current ? g_current->id : kIdcArrow, g_displayCount.load() < 0);
}

} // namespace

HCURSOR LoadCursor(HINSTANCE /*instance*/, LPCSTR name)
{
    const int id = static_cast<int>(reinterpret_cast<UINT_PTR>(name) & 0xFFFF);
    std::lock_guard lock(g_cursorMutex);
    // One record per id means equal ids give equal handles, which SetCursor relies on when it
    // compares pointers.
    auto& cursor = g_cursors[id];
    if (!cursor)
        cursor = std::make_unique<HICON__>(HICON__{id});
    return cursor.get();
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = g_current;
    g_current = cursor;
    if (cursor != previous)
        ApplyCursor();
    return previous;
}

HCURSOR GetCursor()
{
    return g_current;
}

int ShowCursor(BOOL show)
{
    // The count is unbounded: after two hides from 0 it is -2, and one show gives -1, still
    // hidden.
    const int count = show ? ++g_displayCount : --g_displayCount;
    ApplyCursor();
    return count;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    INativeWindows* native = qm::GetNativeWindows();
    if (!(native && NativeUnderPointer() && native->GetPointerPosition(*point)))
        *point = g_pointer;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    g_pointer = POINT{x, y};
    if (INativeWindows* native = qm::GetNativeWindows(); native && NativeUnderPointer())
        native->WarpPointer(g_pointer);
    return TRUE;
}

namespace qm {

int GetCursorDisplayCount()
{
    return g_displayCount.load();
}

HWND GetPointerWindow()
{
    return g_pointerWindow;
}

void SetPointerWindow(HWND hWnd)
{
    if (hWnd == g_pointerWindow)
        return;
    g_pointerWindow = hWnd;
    ApplyCursor();
}

void NotePointerPosition(const POINT& screen)
{
    g_pointer = screen;
}

} // namespace qm
