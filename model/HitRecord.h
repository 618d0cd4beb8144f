#pragma once

// CHitRecord: what a component answers to the editor's hit test of a point
// inside one of its items: the item (-1 for the component's own area), the
// cursor the editor shows there and the hint it offers.

#include "platform/CString.h"

class CHitRecord {
public:
    int m_item = -1;
    int m_cursor = 0;
    CString m_hint;
};
