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
        pressEnded = 2, // left button released, or the window lost the focus
        leftWindow = 3,
        moved = 4,
        rightPressed = 5,
        rightReleased = 6,
        leftDoubleClick = 7,
        rightDoubleClick = 8,
        wheelA = 9,
        wheelB = 10,
    };

    int m_kind = moved;
    PointF m_point; // grid units
    float m_zoom = 1.0f;
    std::vector<CString> m_droppedFiles;
    bool m_handled = false;
};
