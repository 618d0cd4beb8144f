// RubyEdit's output and input: a value sent from an output or to an input
// of the component, now or at an engine time.

#include "engine/Synth.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/MidiMessage.h"
#include "model/TimedEventMIDI.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyEditMethods.h"
#include "ruby/RubyHost.h"
#include "ruby/TimedEventRubyValue.h"

namespace qmruby::rubyedit {

namespace {

// The arguments of output and input: (value), (connector, value) or
// (connector, value, time); false without arguments.
struct CSendArguments {
    // The form with a value alone keeps this default and so goes to the first connector.
    VALUE connector = INT2FIX(0);
    VALUE value = Qnil;
    bool timed = false;
    double time = 0.0;
};

// The time conversion raises for something that is no number. The structure holds plain data only,
// so that jump skips no destructor. Arguments after the third are ignored.
bool ReadSendArguments(int argc, VALUE* argv, CSendArguments& out)
{
    if (argc == 0)
        return false;
    if (argc == 1) {
        out.value = argv[0];
        return true;
    }
    out.connector = argv[0];
    out.value = argv[1];
    if (argc >= 3) {
        out.timed = true;
        out.time = rb_num2dbl(argv[2]);
    }
    return true;
}

} // namespace

// A value leaves in one of four ways: as a MIDI event, as a value event, through the component's
// synchronous list, or as a trigger event on the GUI list.
VALUE SendRubyOutput(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    CSendArguments send;
    if (!ReadSendArguments(argc, argv, send))
        return Qnil;
    const int index = ResolveConnector(self, send.connector, false);
    // Checked before a trigger id is taken and the value is kept, so a full list leaves neither
    // behind.
    CheckDeferredRoom();
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth || index < 0 || index >= component->GetOutputCount())
        return Qnil;
    CConnectorOut* output = component->GetOutput(index);
    const double now = synth->GetEngineTime();
    const double time = send.timed ? send.time : now;
    CRubyHost* host = CRubyHost::GetInstance();

    // A value that is no MIDI message is not refused on a MIDI output; it falls through to the
    // general paths below. A message is copied into the event, so no Ruby value has to be kept for
    // it.
    if (output->GetType() == ctMidi) {
        if (const CMidiMessage* message = MidiOf(send.value)) {
            auto event = std::make_unique<CTimedEventMIDI>(nullptr, time);
            event->m_connector = output;
            event->m_message = *message;
            event->m_carriesRubyWork = true;
            host->AppendDeferredValueEvent(std::move(event));
            return Qnil;
        }
    }
    // Ruby's garbage collector does not look into native events, so the value is kept with the
    // component under this id, which travels with the event or the synchronous entry.
    const int id = component->NewTriggerId();
    component->KeepValue(id, send.value);
    // With the engine at 10.0, a send for 10.5 is queued here whatever the output's type, and the
    // output's stored value stays as it is. A send without a time has time equal to now exactly,
    // so a value output also stores the value at once. A time of 9.0 on a value output is queued
    // without storing.
    if (output->GetType() == ctValue || time > now) {
        if (time == now)
            component->SetOutputValue(index, send.value);
        auto event = std::make_unique<CTimedEventRubyValue>(component, time);
        event->m_connector = output;
        event->m_number = index;
        event->SetValue(send.value);
        event->m_valueId.Own(component->GetAnchor(), id);
        event->m_carriesRubyWork = true;
        host->AppendDeferredValueEvent(std::move(event));
        return Qnil;
    }
    // Reached by outputs of other types whose time is now or already past; both are sent at once.
    component->SetOutputValue(index, send.value);
    // While such a list exists, the send is only recorded as output index and value id, and no
    // event is queued.
    if (auto* synchronous = component->GetSynchronousOutputs()) {
        synchronous->emplace_back(index, id);
        return Qnil;
    }
    auto trigger = std::make_unique<CTimedEventRubyTrigger>();
    trigger->m_time = time;
    trigger->m_connector = output;
    trigger->m_value = send.value;
    trigger->m_output = index;
    trigger->m_valueId.Own(component->GetAnchor(), id);
    trigger->m_carriesRubyWork = true;
    host->AppendDeferredGuiEvent(std::move(trigger));
    return Qnil;
}

// Unlike an output, an input has no immediate path: even a send for the present time becomes an
// event, so the value does not arrive before this method returns.
VALUE SendRubyInput(int argc, VALUE* argv, VALUE self)
{
    Checked(self);
    CSendArguments send;
    if (!ReadSendArguments(argc, argv, send))
        return Qnil;
    const int index = ResolveConnector(self, send.connector, true);
    CheckDeferredRoom();
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth || index < 0 || index >= component->GetInputCount())
        return Qnil;
    const double time = send.timed ? send.time : synth->GetEngineTime();
    const int id = component->NewTriggerId();
    component->KeepValue(id, send.value);
    auto event = std::make_unique<CTimedEventRubyValue>(component, time);
    event->m_index = static_cast<short>(index);
    event->m_number = index;
    event->SetValue(send.value);
    event->m_valueId.Own(component->GetAnchor(), id);
    event->m_carriesRubyWork = true;
    CRubyHost::GetInstance()->AppendDeferredValueEvent(std::move(event));
    return Qnil;
}

} // namespace qmruby::rubyedit
