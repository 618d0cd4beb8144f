#pragma once

// The timed events of the Ruby host that travel through the engine's heaps:
// a Ruby value for a connector or a component (CTimedEventRubyValue), a method
// call that Ruby code scheduled (CTimedEventScheduledMethod), and the GUI
// trigger of an output whose value Ruby code set (CTimedEventRubyTrigger).
//
// Ruby code builds them on the Ruby thread. They fire on whichever thread
// runs their heap, where only native copies may be read: what a receiver
// outside Ruby needs of the value (a MIDI message, a Frame's or an Array's
// samples) is copied when the event is built. The value itself is kept
// alive by its sender's value table under the event's value id, which the
// event owns: its destructor, run on the Ruby thread, drops the id again.

#include "model/TimedEventBase.h"
#include "engine/TimedEventTrigger.h"
#include "platform/CString.h"
#include "ruby/RubyValue.h"

#include <memory>
#include <vector>

class CMidiMessage;
struct CRubyEditAnchor;

// Owns a value id of a Ruby component's value table.
class CRubyValueIdOwner {
public:
    CRubyValueIdOwner() = default;
    ~CRubyValueIdOwner();
    CRubyValueIdOwner(const CRubyValueIdOwner&) = delete;
    CRubyValueIdOwner& operator=(const CRubyValueIdOwner&) = delete;

    void Own(const std::shared_ptr<CRubyEditAnchor>& keeper, int id);
    // Hands the id over to another owner; this one forgets it.
    void HandOver(CRubyValueIdOwner& to);
    int Id() const { return m_id; }

private:
    std::weak_ptr<CRubyEditAnchor> m_keeper;
    int m_id = 0;
};

class CTimedEventRubyValue : public CTimedEventBase {
public:
    CTimedEventRubyValue(ITimedEventTarget* target, double time) : CTimedEventBase(target, time) {}

    int GetKind() const override { return TimedEventKind::RubyValue; }
    const char* GetName() const override { return "Value"; }
    void Fire() override;
    const CMidiMessage* GetCarriedMidi() const override { return m_midi.get(); }

    // Ruby thread: the value and its native copies.
    void SetValue(RubyValue value);
    // Any thread: a small Integer (a request for that many samples).
    void SetInteger(int value);

    RubyValue m_value = kRubyNil;
    int m_number = 0; // the output or input index the value is for
    CRubyValueIdOwner m_valueId;
    // A Frame's samples, or an Array's elements as numbers, when sent.
    std::shared_ptr<const std::vector<float>> m_samples;
    bool m_isFrame = false;
    bool m_isArray = false;
    bool m_isInteger = false;
    long long m_integer = 0;
    // Set by a stream-to-Ruby component: the samples are the frame's new
    // contents, loaded into it on the Ruby thread before Ruby code reads it.
    bool m_loadIntoFrame = false;
    std::shared_ptr<const CMidiMessage> m_midi;
};

class CTimedEventScheduledMethod : public CTimedEventBase {
public:
    CTimedEventScheduledMethod(ITimedEventTarget* target, double time) : CTimedEventBase(target, time) {}

    int GetKind() const override { return TimedEventKind::RubyValue; }
    const char* GetName() const override { return "ScheduleMethod"; }
    void Fire() override;

    CString m_method;
    RubyValue m_arguments = kRubyNil; // an Array, kept under the value id
    CRubyValueIdOwner m_valueId;
};

// Fires an output of a Ruby component on the GUI thread: stores the carried
// value as the output's value, then triggers the output.
class CTimedEventRubyTrigger : public CTimedEventTrigger {
public:
    void Fire() override;

    RubyValue m_value = kRubyNil;
    int m_output = 0;
    CRubyValueIdOwner m_valueId;
};
