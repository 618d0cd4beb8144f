#pragma once

// The answers of the message boxes that Ruby code asks for (messageBox), as
// its messageBoxFinished handler receives them. The boxes themselves go
// through qm::MessageBoxAsync (platform/MessageBox.h): they stay open while
// the GUI thread goes on, and each answer arrives later on the GUI loop.

#include "platform/CString.h"

namespace qmruby {

// "ok", "cancel", "abort", "retry", "ignore", "yes" or "no", and the empty
// text for anything else.
CString MessageBoxAnswerText(int answer);

} // namespace qmruby
