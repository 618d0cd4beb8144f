#include "ruby/RubyMessageBoxes.h"

#include "platform/MessageBox.h"

#include <atomic>

namespace {

class CModalMessageBoxes : public IRubyMessageBoxes {
public:
    void Show(HWND owner, const CString& text, const CString& title, UINT flags,
              std::function<void(int)> answered) override
    {
        answered(MessageBoxA(owner, text, title, flags));
    }
};

CModalMessageBoxes g_modal;
std::atomic<IRubyMessageBoxes*> g_installed{nullptr};

constexpr struct {
    int answer;
    const char* text;
} kAnswers[] = {
    {IDOK, "ok"},         {IDCANCEL, "cancel"}, {IDABORT, "abort"}, {IDRETRY, "retry"},
    {IDIGNORE, "ignore"}, {IDYES, "yes"},       {IDNO, "no"},
};

} // namespace

namespace qmruby {

IRubyMessageBoxes& RubyMessageBoxes()
{
    IRubyMessageBoxes* installed = g_installed.load();
    return installed ? *installed : g_modal;
}

IRubyMessageBoxes* SetRubyMessageBoxes(IRubyMessageBoxes* boxes)
{
    return g_installed.exchange(boxes);
}

CString MessageBoxAnswerText(int answer)
{
    for (const auto& row : kAnswers)
        if (row.answer == answer)
            return row.text;
    return CString();
}

} // namespace qmruby
