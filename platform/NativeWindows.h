#pragma once

// What the window layer asks of a display that shows its windows: one
// native window per window record that lies under a native window, with the
// record's place, visibility, picture, focus and cursor. The X11 back end
// (X11Windows.cpp) implements it; without a display there is none, and every
// window is headless.
//
// Threads: the window layer's thread, as the window calls.

#include "platform/Geometry.h"
#include "platform/Handles.h"

#include <string>

class INativeWindows {
public:
    // A native child of parentId at the window's place and size, unmapped;
    // 0 when the parent is not a window of the display.
    virtual unsigned long Create(HWND window, unsigned long parentId) = 0;
    // A top-level window at the window's screen place that no window
    // manager decorates or moves (override-redirect), unmapped.
    virtual unsigned long CreatePopup(HWND window) = 0;
    // A top-level window that the window manager frames (title bar,
    // moving, resizing, the close box) with the window's title, unmapped.
    // The close box sends the window WM_CLOSE; a new size from the window
    // manager becomes the window's.
    virtual unsigned long CreateFramed(HWND window) = 0;
    virtual void SetTitle(unsigned long nativeId, const std::string& utf8) = 0;
    virtual void Destroy(unsigned long nativeId) = 0;
    virtual void SetVisible(unsigned long nativeId, bool visible) = 0;
    // Whether the server has exposed the native window since it, or an
    // ancestor, was last mapped, and its picture went to the display then:
    // before that the screen may show it blank.
    virtual bool IsExposed(unsigned long nativeId) = 0;
    // rect in the parent's client coordinates.
    virtual void Place(unsigned long nativeId, const RECT& rect) = 0;
    // Copies that part of the window's picture to its native window.
    virtual void Present(HWND window, const RECT& area) = 0;
    virtual void TakeFocus(unsigned long nativeId) = 0;
    virtual void ShowCursorShape(unsigned long nativeId, int cursorId, bool hidden) = 0;
    // The native window's top-left corner on the screen.
    virtual bool GetScreenOrigin(unsigned long nativeId, POINT& origin) = 0;
    virtual bool GetPointerPosition(POINT& screen) = 0;
    virtual void WarpPointer(const POINT& screen) = 0;
    // The display's selections (CLIPBOARD, or PRIMARY when primary is
    // set), as UTF-8 text: owning one answers other clients' requests for
    // it until another client takes it; reading asks its owner, waiting a
    // second at most, and is false when no client owns it or none answers.
    virtual void OwnSelection(bool primary, const std::string& utf8) = 0;
    virtual bool ReadSelection(bool primary, std::string& utf8) = 0;
    // Owns CLIPBOARD with a picture instead of a text: other clients asking
    // for its targets hear "image/png", and asking for that get the bytes
    // of the PNG file.
    virtual void OwnClipboardImage(const std::string& png) = 0;
    // Whether this process owns CLIPBOARD with the picture it put there.
    virtual bool OwnsClipboardImage() = 0;
    // The picture another client owns CLIPBOARD with, as the bytes of a PNG
    // file (its image/png target); false when this process or no client
    // owns it, or when the owner offers no such picture.
    virtual bool ReadClipboardImage(std::string& png) = 0;
    // Whether the display reports the key (or mouse button) of that virtual
    // key held now, wherever the focus is. Any thread.
    virtual bool IsKeyHeld(int virtualKey) = 0;

protected:
    ~INativeWindows() = default;
};

namespace qm {

// The display's windows once a native window was wrapped; null before and
// where no display can be reached.
INativeWindows* GetNativeWindows();
// Connects to the display ($DISPLAY) on first use; null when none answers or
// native windows were switched off.
INativeWindows* OpenNativeWindows();
// Tests that must stay headless on a machine with a display switch it off
// before the first window is created.
void DisableNativeWindows();

} // namespace qm
