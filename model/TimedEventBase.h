#pragma once

// A timed event: one deferred call. At engine time m_time it is delivered
// over m_connector's links, or else to m_target. Events are queued on one of
// the scheduler's two heaps; whoever ends an event's life hands it to
// ReleaseTimedEvent.

#include "model/TimedEventTarget.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <memory>

class CMidiMessage;
class CTimedEventPool;

// The kind codes that receiving components look at.
namespace TimedEventKind {
constexpr int Base = 0;
constexpr int GuiAction = 1;
constexpr int String = 4;
constexpr int Midi = 6;
constexpr int RubyGlobalsSetup = 14;
constexpr int RubyValue = 21;
constexpr int RubyWork = 22;
} // namespace TimedEventKind

class CTimedEventBase {
public:
    CTimedEventBase(ITimedEventTarget* target, double time);
    virtual ~CTimedEventBase() = default;
    CTimedEventBase(const CTimedEventBase&) = delete;
    CTimedEventBase& operator=(const CTimedEventBase&) = delete;

    // Events are made on the heap (new CTimedEventX(...)) or, where the
    // allocator must not be called, from a pool (new (pool)
    // CTimedEventX(...)), which falls back to the heap when it is dry or
    // the event too large. Either is deleted as usual: the delete finds
    // where the event came from.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, CTimedEventPool& pool);
    static void operator delete(void* p);
    static void operator delete(void* p, CTimedEventPool& pool);

    virtual int GetKind() const { return TimedEventKind::Base; }
    virtual const char* GetName() const { return "None"; }
    virtual ITimedEventTarget* GetOwner() const { return m_target; }
    // Keep and restore a copy of the carried value, so that every receiver
    // of a connector with several links sees the original value.
    virtual void StashValue() {}
    virtual void UnstashValue() {}
    virtual void Fire();
    // The Ruby half, run on the Ruby thread for events that carry Ruby work.
    virtual void RunOnRubyThread() {}
    // The MIDI message of a Ruby value event whose value is a MIDI message,
    // copied when the value was sent; null otherwise.
    virtual const CMidiMessage* GetCarriedMidi() const { return nullptr; }

    // The owner of the target connector, else the target.
    ITimedEventTarget* GetComponent() const;
    // From one process-wide counter, in construction order: the heaps'
    // tie-break for equal times.
    LONG GetSequence() const { return m_sequence; }

    ITimedEventTarget* m_target;              // borrowed; may be null
    double m_time;                            // engine seconds at which the event is due
    ITimedEventOutput* m_connector = nullptr; // borrowed; when set, delivered over its links
    short m_index = 0;                        // passed to the target's T_Event
    bool m_carriesRubyWork = false;

private:
    const LONG m_sequence;
};

// True when sequence a was taken before b; stays right when the 32-bit
// counter wraps, for events that live less than 2^31 constructions apart.
inline bool SequenceBefore(LONG a, LONG b)
{
    return static_cast<LONG>(static_cast<DWORD>(a) - static_cast<DWORD>(b)) < 0;
}

// The number the next constructed event will take.
LONG PeekNextTimedEventSequence();

// Every event ends here after firing, cancelling or draining. An installed
// releaser (the Ruby host's hand-over) runs the Ruby half of events that
// carry Ruby work, unless discard is set, and deletes them; without one,
// events are deleted.
using TimedEventReleaser = void (*)(std::unique_ptr<CTimedEventBase> event, bool discard);
void SetTimedEventReleaser(TimedEventReleaser releaser);
void ReleaseTimedEvent(std::unique_ptr<CTimedEventBase> event, bool discard);
