// RubyEdit's methods on the component's own state: events, errors,
// scheduled methods, caption, parent module, time limit, the engine time.

#include "engine/Synth.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyCall.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyEditMethods.h"
#include "ruby/RubyHost.h"
#include "ruby/TimedEventRubyValue.h"

namespace qmruby::rubyedit {

// Gives nil while the component has no engine.
VALUE Time(VALUE self)
{
    CSynth* synth = SynthOf(Checked(self)->GetEngine());
    return synth ? rb_float_new(synth->GetEngineTime()) : Qnil;
}

VALUE ClearEvents(int /*argc*/, VALUE* /*argv*/, VALUE self)
{
    Checked(self)->ClearEvents();
    return Qnil;
}

VALUE SetupInputVariables(int /*argc*/, VALUE* /*argv*/, VALUE self)
{
    Checked(self)->SetupInputVariables();
    return Qnil;
}

VALUE ClearErrors(int /*argc*/, VALUE* /*argv*/, VALUE self)
{
    Checked(self)->ClearErrors();
    return Qnil;
}

// Called as (name, arguments..., time), with the time always last. scheduleMethod("play", 1, 2,
// 5.0) has argc 4, so argc - 2 = 2 values from argv[1] on form the array [1, 2] and 5.0 is the
// time. With a name and a time only, the array is empty.
VALUE ScheduleMethod(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    if (argc < 2)
        return Qnil;
    const VALUE method = argv[0];
    const double time = RubyToDouble(argv[argc - 1]);
    const VALUE arguments = rb_ary_new_from_values(argc - 2, argv + 1);
    CheckDeferredRoom();
    const CString name = RubyToCString(method);
    // Taken only now because the conversions above can run Ruby code. An empty method name
    // schedules nothing.
    CInstRubyEdit* component = Peek(self);
    if (name.IsEmpty() || !component)
        return Qnil;
    const int id = component->NewTriggerId();
    // Keeps the argument array with the component while the event waits for its time.
    component->KeepValue(id, arguments);
    auto event = std::make_unique<CTimedEventScheduledMethod>(component, time);
    event->m_method = name;
    event->m_arguments = arguments;
    event->m_valueId.Own(component->GetAnchor(), id);
    event->m_carriesRubyWork = true;
    CRubyHost::GetInstance()->AppendDeferredValueEvent(std::move(event));
    return Qnil;
}

VALUE Caption(VALUE self)
{
    return ToRubyString(Checked(self)->GetLabel());
}

// A component without a parent module gives nil.
VALUE Parent(VALUE self)
{
    CInstCustom* parent = Checked(self)->GetParent();
    return parent ? NewCustomModule(parent) : Qnil;
}

// A text or a negative number returns the component to the preference's limit, while 0 and above
// are set as given. The result is the limit now in force, which need not be the number passed in.
VALUE SetTimeout(VALUE self, VALUE milliseconds)
{
    CInstRubyEdit* component = Checked(self);
    const int value = RB_TYPE_P(milliseconds, T_STRING) ? -1 : RubyToInt(milliseconds);
    component->SetTimeLimit(value < 0 ? CInstRubyEdit::kPreferenceTimeLimit : value);
    return INT2NUM(component->GetEffectiveTimeLimit());
}

VALUE Timeout(VALUE self)
{
    return INT2NUM(Checked(self)->GetEffectiveTimeLimit());
}

// Still raises TypeError for a receiver without a component, although it has no state to give.
VALUE NilState(VALUE self)
{
    Checked(self);
    return Qnil;
}

VALUE NilLoadState(VALUE self, VALUE /*state*/)
{
    Checked(self);
    return Qnil;
}

// Private in Ruby and reached through two wrappers in kRubyEditSource: ostwRunMethodTimeout calls
// it in a new thread that can be killed, ostwRunMethodImmediate in the calling thread.
VALUE OstwRunMethod(VALUE self, VALUE record)
{
    Checked(self);
    return RunPreparedCall(record);
}

} // namespace qmruby::rubyedit
