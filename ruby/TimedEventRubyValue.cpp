/*
 * Carries Ruby values and scheduled method calls from the engine's timed events to the Ruby
 * component that has to act on them. SetValue or SetInteger fills a value event before it is
 * scheduled; Fire then chooses by the connector: a Value output gets the value posted to its
 * owner, another output gets a new trigger event for the GUI thread. Firing runs no Ruby code
 * here: it posts work items that hold the value and the number of its id, while ownership of the
 * id stays with an event.
 */
#include "ruby/TimedEventRubyValue.h"

#include "engine/Synth.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyWorkItems.h"
#include "model/MidiMessage.h"

using namespace qmruby;

namespace {

// The most samples a native receiver takes from one value.
constexpr std::size_t kMaxCopiedSamples = 8192;

// Types are tested in turn, and what is neither a number, a String nor true counts as 0. The Array
// [3, 0.5, true, nil] gives 3, 0.5, 1 and 0.
float ElementAsSample(VALUE element)
{
    if (RB_FLOAT_TYPE_P(element))
        return static_cast<float>(RFLOAT_VALUE(element));
    if (RB_INTEGER_TYPE_P(element))
        return static_cast<float>(RubyToDouble(element));
    if (RB_TYPE_P(element, T_STRING))
        return static_cast<float>(LeadingNumber(RSTRING_PTR(element)));
    return element == Qtrue ? 1.0f : 0.0f;
}

// Posts the value for the output of a Ruby component; the id stays with the
// caller's event, which outlives the post.
void SetOutputOf(CInstRubyEdit& component, int output, int valueId, RubyValue value)
{
    auto item = std::make_unique<CTimedEventRunRubySetOutValue>(&component);
    item->m_output = output;
    item->m_valueId = valueId;
    item->m_value = value;
    component.PostRubyEvent(std::move(item));
}

} // namespace

CRubyValueIdOwner::~CRubyValueIdOwner()
{
    // Off the interpreter's threads (an event destroyed by force) the entry
    // stays until the component releases its Ruby object.
    if (m_id == 0 || !OnInterpreterThread())
        return;
    // The weak reference lets an event outlive its component: if the anchor is gone or no longer
    // points to a component, nothing is dropped.
    if (auto keeper = m_keeper.lock(); keeper && keeper->component)
        keeper->component->DropValue(m_id);
}

void CRubyValueIdOwner::Own(const std::shared_ptr<CRubyEditAnchor>& keeper, int id)
{
    m_keeper = keeper;
    m_id = id;
}

void CRubyValueIdOwner::HandOver(CRubyValueIdOwner& to)
{
    to.m_keeper = std::move(m_keeper);
    to.m_id = m_id;
    m_keeper.reset();
    // With id 0 the destructor returns at once, so only the new owner drops the entry.
    m_id = 0;
}

void CTimedEventRubyValue::SetInteger(int value)
{
    m_value = INT2FIX(value); // an immediate: a word, no object
    m_isInteger = true;
    m_integer = value;
}

void CTimedEventRubyValue::SetValue(RubyValue value)
{
    m_value = value;
    m_isInteger = RubyIntegerToInt64(value, m_integer);
    if (const CMidiMessage* message = MidiOf(value))
        m_midi = std::make_shared<const CMidiMessage>(*message);
    std::vector<float> samples;
    // A Frame is tried before an Array, so one call sets at most one of the two flags. A Frame of
    // 10000 samples keeps its first 8192.
    if (FrameSamples(value, samples)) {
        if (samples.size() > kMaxCopiedSamples)
            samples.resize(kMaxCopiedSamples);
        m_isFrame = true;
        m_samples = std::make_shared<const std::vector<float>>(std::move(samples));
    } else if (RB_TYPE_P(value, T_ARRAY)) {
        // The limit is applied before the loop, so a long Array costs at most 8192 conversions. An
        // empty Array still gets a sample vector, with no elements, rather than a null pointer.
        const long count = std::min<long>(RARRAY_LEN(value), static_cast<long>(kMaxCopiedSamples));
        samples.reserve(static_cast<std::size_t>(count));
        for (long i = 0; i < count; ++i)
            samples.push_back(ElementAsSample(rb_ary_entry(value, i)));
        m_isArray = true;
        m_samples = std::make_shared<const std::vector<float>>(std::move(samples));
    }
}

void CTimedEventRubyValue::Fire()
{
    auto* output = dynamic_cast<CConnectorOut*>(m_connector);
    if (!output) {
        CTimedEventBase::Fire();
        return;
    }
    if (output->GetType() == ctValue) {
        // The post comes before the base class delivers the event. If the owner is not a Ruby
        // component, the post is skipped and the event is still delivered.
        if (auto* owner = dynamic_cast<CInstRubyEdit*>(output->GetOwner()))
            SetOutputOf(*owner, m_number, m_valueId.Id(), m_value);
        CTimedEventBase::Fire();
        return;
    }
    // Any other output fires as a trigger on the GUI thread, which reads the
    // output's value; the value event itself is not delivered.
    CInst* owner = output->GetOwner();
    CSynth* synth = owner ? SynthOf(owner->GetEngine()) : nullptr;
    if (!synth)
        return;
    auto trigger = std::make_unique<CTimedEventRubyTrigger>();
    trigger->m_time = m_time;
    trigger->m_connector = m_connector;
    trigger->m_value = m_value;
    trigger->m_output = m_number;
    trigger->m_carriesRubyWork = true;
    // The trigger can fire after this event is destroyed. Without the handover this event's
    // destructor would drop the id while the trigger still needs the value.
    m_valueId.HandOver(trigger->m_valueId);
    synth->ScheduleGuiEvent(std::move(trigger));
}

void CTimedEventScheduledMethod::Fire()
{
    // A target that is not a Ruby component ends the call without posting anything.
    auto* component = dynamic_cast<CInstRubyEdit*>(m_target);
    if (!component)
        return;
    auto item = std::make_unique<CTimedEventRunRubyScheduledMethod>(component, m_method);
    item->m_arguments = m_arguments;
    item->m_valueId = m_valueId.Id();
    component->PostRubyEvent(std::move(item));
}

void CTimedEventRubyTrigger::Fire()
{
    auto* output = dynamic_cast<CConnectorOut*>(m_connector);
    auto* owner = output ? dynamic_cast<CInstRubyEdit*>(output->GetOwner()) : nullptr;
    if (!owner) {
        CTimedEventTrigger::Fire();
        return;
    }
    // The value is posted before the output triggers, so its work item is queued ahead of any that
    // the trigger causes.
    SetOutputOf(*owner, m_output, m_valueId.Id(), m_value);
    output->Trigger(owner->NewTriggerId());
}
