#pragma once

// IEditTextTarget: a component whose label edit in the editor does more
// than set its label (a teaching goal starts over under its new name). The
// editor's handle hands such a component the edited text instead of
// setting the label itself.
//
// Threads: the GUI thread.

#include "platform/CString.h"

class IEditTextTarget {
public:
    virtual void SetEditText(const CString& text) = 0;

protected:
    ~IEditTextTarget() = default;
};
