/*
 * Runs Ruby source through the host's work queue and hands back the inspected value as text, or
 * "raised: " plus the error's text. EvalRuby forwards to EvalRubyFor, which posts an item that
 * calls Evaluate under Protect. The raise, exit and throw helpers leave by Ruby's non-local jump,
 * so they need a Ruby-side or protected caller.
 */
#include "RubyEval.h"

#include "ruby/RubyApi.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyWorkItems.h"

#include <memory>

namespace qmtest {

namespace {

struct CEvaluation {
    std::string code;
    // Held in heap memory that Ruby's collector does not scan, so the caller has to keep the
    // object reachable.
    VALUE self;
    std::string result;
};

VALUE Evaluate(CEvaluation* evaluation)
{
    VALUE code = qmruby::ToRubyString(CString(evaluation->code));
    const VALUE value = NIL_P(evaluation->self) ? rb_eval_string(evaluation->code.c_str())
                                                : rb_obj_instance_eval(1, &code, evaluation->self);
    // Inspect keeps types apart: 1 + 1 gives 2, while a string a gives "a" with its quotes. It can
    // run Ruby code and raise, hence its place inside the protected call.
    const VALUE text = rb_inspect(value);
    evaluation->result.assign(RSTRING_PTR(text), static_cast<std::size_t>(RSTRING_LEN(text)));
    return Qnil;
}

} // namespace

void RaiseInRuby(const char* message)
{
    rb_raise(rb_eArgError, "%s", message);
}

void ExitInRuby(int status)
{
    rb_exit(status);
}

void ThrowInRuby(const char* tag)
{
    rb_throw(tag, Qnil);
}

bool OnRubyThread(std::function<void()> body)
{
    CRubyHost* host = CRubyHost::GetInstance();
    return host->Post(std::make_unique<CRubyTestItem>(std::move(body)));
}

std::string EvalRuby(const std::string& code, RubyValue self)
{
    return EvalRubyFor(nullptr, code, self);
}

std::string EvalRubyFor(ITimedEventTarget* target, const std::string& code, RubyValue self)
{
    // A post the host gives up on may still run later: the item then shares
    // the evaluation with no one, and its result is not read here.
    const auto evaluation = std::make_shared<CEvaluation>(CEvaluation{code, self, std::string()});
    const bool ran = CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>(
        [evaluation] {
            int state = 0;
            qmruby::Protect(Evaluate, evaluation.get(), state);
            if (state != 0) {
                CString message;
                // The error is read before ClearPendingError drops it.
                qmruby::ProtectedToS(rb_errinfo(), message);
                qmruby::ClearPendingError();
                evaluation->result = "raised: " + message.Str();
            }
        },
        target));
    // An empty string means the post failed; a nil value gives "nil".
    return ran ? evaluation->result : std::string();
}

void RaiseRubyError(const char* message)
{
    rb_raise(rb_eRuntimeError, "%s", message);
}

} // namespace qmtest
