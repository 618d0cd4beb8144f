#pragma once

// Where the message boxes that Ruby code asks for (messageBox) are shown.
// The box may stay open while the GUI thread goes on: the answer reaches
// the callback once it closes, on the GUI thread. Without an installed
// shower, boxes are shown modally through MessageBoxA (platform/MessageBox.h)
// and answered at once.
//
// Threads: the GUI thread.

#include "platform/CString.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <functional>

class IRubyMessageBoxes {
public:
    virtual ~IRubyMessageBoxes() = default;
    // answered gets one of the ID* values of the box's buttons.
    virtual void Show(HWND owner, const CString& text, const CString& title, UINT flags,
                      std::function<void(int)> answered) = 0;
};

namespace qmruby {

// The installed shower, or the modal one.
IRubyMessageBoxes& RubyMessageBoxes();
// Installs a shower (null: the modal one) and returns the one before.
IRubyMessageBoxes* SetRubyMessageBoxes(IRubyMessageBoxes* boxes);

// The answer as Ruby code gets it: "ok", "cancel", "abort", "retry",
// "ignore", "yes" or "no", and the empty text for anything else.
CString MessageBoxAnswerText(int answer);

} // namespace qmruby
