/*
 * Maps a message box's answer code to its lower-case word by searching a constant table from the
 * top.
 */
#include "ruby/RubyMessageBoxes.h"

#include "platform/MessageBox.h"

namespace {

constexpr struct {
    int answer;
    const char* text;
} kAnswers[] = {
    {IDOK, "ok"},         {IDCANCEL, "cancel"}, {IDABORT, "abort"}, {IDRETRY, "retry"},
    {IDIGNORE, "ignore"}, {IDYES, "yes"},       {IDNO, "no"},
};

} // namespace

namespace qmruby {

CString MessageBoxAnswerText(int answer)
{
    // The first match wins: IDYES passes five rows, then returns "yes".
    for (const auto& row : kAnswers)
        if (row.answer == answer)
            return row.text;
    return CString();
}

} // namespace qmruby
