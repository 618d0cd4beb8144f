#pragma once

// CViewMouseEvent: the mouse event record that the schematic window hands
// to components and that view links pass on. The window fills it; links
// look at the kind and the handled flag.
//
// Minimal form: the fields the Parts name. The editor completes it.

#include "platform/CString.h"
#include "platform/Geometry.h"

#include <vector>

class CViewMouseEvent {
public:
    enum Kind : int {
        leftPressed = 0,
        leftReleased = 1,
        pressEnded = 2, // left button released while the component holds the mouse, or the capture lost
        mouseMoved = 3, // also once more when the pointer leaves the window
        moved = 4,      // moved while the component holds the mouse
        rightPressed = 5,
        rightReleased = 6,
        leftDoubleClick = 7,
        rightDoubleClick = 8,
        wheel = 9,
        wheelCaptured = 10,
        filesDraggedOver = 11,
        fileDragLeft = 12,
        filesDropped = 13,
    };

    int m_kind = moved;
    PointF m_point; // grid units
    float m_zoom = 1.0f;
    float m_wheel = 0.0f; // notches (wheel delta / 120) for the wheel kinds
    std::vector<CString> m_droppedFiles;
    bool m_handled = false; // taken: a component consumed the event
    bool m_stop = false;    // no further links of the output being visited receive it
};
