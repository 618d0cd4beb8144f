#include "ruby/RubyCall.h"

#include "model/RunMode.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyMemoryCap.h"

namespace qmruby {

namespace {

VALUE g_callRecordClass = Qnil;

struct CTimedCall {
    VALUE object;
    VALUE record;
    double seconds;
};

VALUE CallTimed(CTimedCall* call)
{
    return rb_funcall(call->object, rb_intern("ostwRunMethodTimeout"), 2, call->record, rb_float_new(call->seconds));
}

VALUE CallImmediate(CTimedCall* call)
{
    return rb_funcall(call->object, rb_intern("ostwRunMethodImmediate"), 1, call->record);
}

} // namespace

void DefineCallRecordClass()
{
    g_callRecordClass = DefineHiddenCopyClass(rb_cObject);
    rb_undef_alloc_func(g_callRecordClass);
}

VALUE RubyFuncallArgs(CRubyCallRecord* record)
{
    if (record->argc == 0)
        return rb_funcall(record->receiver, record->method, 0);
    return rb_funcallv(record->receiver, record->method, record->argc, record->argv);
}

VALUE RunPreparedCall(VALUE recordObject)
{
    if (!IsDataOf(recordObject, g_callRecordClass))
        return Qnil;
    auto* record = static_cast<CRubyCallRecord*>(DATA_PTR(recordObject));
    return record ? RubyFuncallArgs(record) : Qnil;
}

namespace {

// What rb_protect reports for a raised exception.
constexpr int kRaisedState = 6;

// The handler's name as error texts give it; empty for the code's body.
const char* MethodName(ID method)
{
    if (method == rb_intern("ostwEvalProc"))
        return "";
    if (method == rb_intern("doSave"))
        return "saveState";
    if (method == rb_intern("doLoad"))
        return "loadState";
    return rb_id2name(method);
}

VALUE CallWithTimeout(CInstRubyEdit& component, CRubyCallRecord& record, int& state)
{
    // Only the editor application limits calls.
    const int limit = GetRunMode() == 0 ? component.GetEffectiveTimeLimit() : 0;
    if (NIL_P(component.GetRubyObject()))
        return Protect(RubyFuncallArgs, &record, state);
    CTimedCall call{component.GetRubyObject(), rb_data_object_wrap(g_callRecordClass, &record, nullptr, nullptr),
                    limit * 0.001};
    if (limit <= 0) {
        // No limit: the call runs here, taking asynchronous interrupts.
        const VALUE result = Protect(CallImmediate, &call, state);
        DATA_PTR(call.record) = nullptr;
        return result;
    }
    const VALUE answer = Protect(CallTimed, &call, state);
    // The call is over (or was killed): the record goes with this frame.
    DATA_PTR(call.record) = nullptr;
    if (state != 0)
        return Qnil;
    if (RB_TYPE_P(answer, T_ARRAY))
        return rb_ary_entry(answer, 0);
    component.SetErrorState(true, true);
    return answer;
}

} // namespace

VALUE RubyCallWithTimeout(CInstRubyEdit& component, CRubyCallRecord& record, int& state)
{
    const VALUE result = CallWithTimeout(component, record, state);
    if (state == 0 && !component.IsOff() && PassedMemoryCap()) {
        // The call ended over the cap: its error, without a line, as if raised.
        Protect(
            +[](void*) -> VALUE {
                rb_set_errinfo(rb_exc_new_cstr(rb_eNoMemError, kRubyMemoryCapMessage));
                return Qnil;
            },
            static_cast<void*>(nullptr), state);
        state = kRaisedState;
    }
    if (state != 0 && IsOutOfMemoryError(rb_errinfo()))
        component.SwitchOffForMemory(MethodName(record.method));
    return state == 0 ? result : Qnil;
}

} // namespace qmruby
