#pragma once

// The handler methods the program calls on a Ruby component's object when
// its code defines them, one flag each (cached after every run of the code,
// so that posters can skip handlers that do not exist without entering Ruby).

#include <cstddef>

enum class RubyHandler : int {
    Init,
    Ready,
    Event,
    Draw,
    ViewSize,
    IsInMousePoint,
    MouseCursor,
    MouseTooltip,
    MouseMove,
    MouseMoveCaptured,
    MouseLDown,
    MouseLUp,
    MouseLDouble,
    MouseRDown,
    MouseRUp,
    MouseRDouble,
    MouseLUpCaptured,
    MouseWheel,
    MouseWheelCaptured,
    MouseEnter,
    MouseLeave,
    MouseDrop,
    MouseDragLeave,
    MouseDragOver,
    EditChanged,
    EditFinished,
    MessageBoxFinished,
    DropListFinished,
    DropListCanceled,
};

inline constexpr const char* kRubyHandlerNames[] = {
    "init",
    "ready",
    "event",
    "draw",
    "viewSize",
    "isInMousePoint",
    "mouseCursor",
    "mouseTooltip",
    "mouseMove",
    "mouseMoveCaptured",
    "mouseLDown",
    "mouseLUp",
    "mouseLDouble",
    "mouseRDown",
    "mouseRUp",
    "mouseRDouble",
    "mouseLUpCaptured",
    "mouseWheel",
    "mouseWheelCaptured",
    "mouseEnter",
    "mouseLeave",
    "mouseDrop",
    "mouseDragLeave",
    "mouseDragOver",
    "editChanged",
    "editFinished",
    "messageBoxFinished",
    "dropListFinished",
    "dropListCanceled",
};

inline constexpr std::size_t kRubyHandlerCount = sizeof kRubyHandlerNames / sizeof kRubyHandlerNames[0];
static_assert(kRubyHandlerCount == 29);
static_assert(static_cast<std::size_t>(RubyHandler::DropListCanceled) + 1 == kRubyHandlerCount);
