#pragma once

// Ruby evaluation for the tests, kept apart from the test framework (whose
// headers and the interpreter's define the same regular-expression types).

#include "ruby/RubyValue.h"
#include "ruby/RubyWorkItems.h"

#include <functional>
#include <string>

namespace qmtest {

// A work item that runs a function on the Ruby thread, for a target.
class CRubyTestItem : public CRubyWorkItem {
public:
    explicit CRubyTestItem(std::function<void()> body, ITimedEventTarget* target = nullptr)
        : CRubyWorkItem(target), m_body(std::move(body))
    {}
    const char* GetName() const override { return "Test"; }
    void RunOnRubyThread() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Runs body on the Ruby thread and waits; false when the host refused.
bool OnRubyThread(std::function<void()> body);

// The inspect text of what the code evaluates to (with self as the
// receiver when given), or "raised: " and the exception's message.
std::string EvalRuby(const std::string& code, RubyValue self = kRubyNil);
// Ruby's ways out of a function called on the Ruby thread, for items that
// leave by them: an ArgumentError with the message, an exit with the
// status, a throw of the tag that nothing catches.
void RaiseInRuby(const char* message);
void ExitInRuby(int status);
void ThrowInRuby(const char* tag);

// EvalRuby in a work item for the target (the host's current target).
std::string EvalRubyFor(ITimedEventTarget* target, const std::string& code, RubyValue self = kRubyNil);

// Raises a RuntimeError with the message, unprotected: on the Ruby thread
// only, where it leaves every C++ frame up to the nearest rb_protect.
[[noreturn]] void RaiseRubyError(const char* message);

} // namespace qmtest
