#pragma once

// CRubyHost: this copy's way into the Ruby interpreter of the process, which
// every copy of the library in the process shares (RubyInterpreter.h), and
// into the thread that runs it (the Ruby thread). The interpreter may only be
// entered on that thread, so every call into Ruby, from whichever thread
// needs one, is a work item (a CTimedEventBase whose RunOnRubyThread does the
// work) handed to PostAndWait, which queues it, has the Ruby thread run this
// copy's queue and waits until the item has run. Items run one at a time, in
// the order they were posted.
//
// Ruby code does not reach out of the Ruby thread: what it asks of the rest
// of the schematic is appended to one of two deferred lists, which the
// poster hands to the engine's heaps once its item has run.
//
// The host is created on first use and lives as long as the copy. Before the
// copy is unloaded (or the process ends) it leaves the interpreter, taking
// out all that it defined there (RubyCopyScope.h); the interpreter and its
// thread go on serving the other copies.
//
// Threads and locks: m_mutex is held by a poster for one whole post (wait
// and flush included), and is taken inside EngineMutex on the audio paths;
// it is never taken on the Ruby thread. m_queueMutex (the work heap and the
// hand-back of a finished item) and m_deferredMutex (the deferred lists)
// are leaves, taken inside m_mutex or on the Ruby thread alone. The idle
// event hands the thread over: a poster resets idle before it asks for a
// turn, the copy's turn signals idle only once the heap is empty.

#include "model/TimedEventBase.h"
#include "platform/Sync.h"
#include "ruby/RubyInterpreter.h"
#include "ruby/RubyValue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CSynth;
class CTimedEventHeap;

// The classes whose objects the host makes when values go to Ruby; nil for
// a class the interpreter does not define.
struct CRubyClassHandles {
    RubyValue rubyEdit = kRubyNil;
    RubyValue view = kRubyNil;
    RubyValue bitmap = kRubyNil;
    RubyValue lineFormat = kRubyNil;
    RubyValue pen = kRubyNil;
    RubyValue stringFormat = kRubyNil;
    RubyValue font = kRubyNil;
    RubyValue color = kRubyNil;
    RubyValue midi = kRubyNil;
    RubyValue frame = kRubyNil;
    RubyValue rubyEditConnector = kRubyNil;
};

// The kinds of PostCreateGlobalValue.
enum class RubyGlobalKind : short { Float = 0, Array = 1, Frame = 2 };

class CRubyHost {
public:
    // The process-wide host, made (without its thread) on the first call.
    static CRubyHost* GetInstance();
    // Whether the host exists and its thread has been started.
    static bool IsStarted();

    // Reaches the interpreter of the process once (setting it up when no
    // copy has) and waits at most 20 s for this copy's start-up on it to
    // have run. Later calls return at once.
    void Start();
    // Takes out of the interpreter all that this copy defined there and
    // lets go of it; posts fail from then on.
    void Leave();
    bool IsRunning() const { return m_running.load(); }
    // Set when the interpreter came up and ran its start-up.
    bool IsReady() const { return m_ready.load(); }

    // Runs item on the Ruby thread and waits: true when it ran to the end
    // within the time limit. On return the caller holds the item again
    // (to read its results) unless it was handed over: an item that
    // carries Ruby data is always handed over (the Ruby thread destroys it
    // without running it), and one whose wait timed out or that could not
    // be queued at once is left to the Ruby thread, which runs and destroys
    // it when it gets there. A refused item stays with the caller.
    bool PostAndWait(std::unique_ptr<CTimedEventBase>& item);
    // The same for an item whose result nobody reads.
    bool Post(std::unique_ptr<CTimedEventBase> item);

    // Ends the life of an event a scheduler fired or cancelled: destroyed
    // here unless it carries Ruby data and force is clear, in which case
    // the Ruby thread destroys it.
    void PostIfLive(std::unique_ptr<CTimedEventBase> event, bool force);

    // Makes a Ruby value of the kind in *slot, kept from the collector until
    // PostFreeGlobalValue(slot). Any thread; slot stays nil when the
    // interpreter cannot run it.
    void PostCreateGlobalValue(RubyValue* slot, RubyGlobalKind kind);
    void PostFreeGlobalValue(RubyValue* slot);

    // Ruby thread: what Ruby code asks of the engine during the running
    // item, for the engine heap and the GUI heap. Handed to the engine of
    // the item's target after the item has run; dropped when it has none.
    void AppendDeferredValueEvent(std::unique_ptr<CTimedEventBase> event);
    void AppendDeferredGuiEvent(std::unique_ptr<CTimedEventBase> event);
    // Ruby thread: destroys every event deferred so far in this item.
    void ClearDeferredEvents();
    // The number of events deferred and not yet handed on (tests).
    std::size_t DeferredEventCount() const;

    // Ruby thread: the classes, filled in once the interpreter is ready.
    const CRubyClassHandles& Classes() const { return m_classes; }
    // Ruby thread: the target of the running item, null between items.
    ITimedEventTarget* GetCurrentTarget() const { return m_currentTarget; }

    // The largest number of events the deferred lists hold between two
    // flushes; appending more raises Ruby's error.
    static constexpr std::size_t kDeferredListLimit = 1u << 20;

private:
    CRubyHost();
    ~CRubyHost() = delete; // lives until the copy is unloaded

    // The copy's turns on the Ruby thread (InterpreterCall).
    static void StartupTurn(void* host);
    static void WorkTurn(void* host);
    static void LeaveTurn(void* host);
    static void RunTurn(void* context, const char* failure, void (*body)(CRubyHost&));
    void DrainQueue();
    // Runs the item under rb_protect: false when a Ruby exception or a C++
    // one got past the item's own handling (its component shows the error).
    bool RunItem(CTimedEventBase& item);
    // Asks for a work turn unless one is asked for already.
    void RequestTurn();
    // Queues without waiting; the Ruby thread runs and destroys the item.
    void HandOver(std::unique_ptr<CTimedEventBase> item);
    void Wake();
    void FlushDeferred(CSynth* synth);
    // Events of items that never reached a flush: destroyed on the Ruby thread.
    void DropStaleDeferred();

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_ready{false};
    bool m_draining = false;    // Ruby thread only
    double m_postCounter = 0.0; // under m_mutex: each item's time, so items run in post order

    qmruby::CInterpreterLink m_link; // connected once under m_mutex, or in Start
    // A work turn is queued and has not begun: no second one is asked for.
    std::atomic<bool> m_turnRequested{false};
    CMutex m_mutex;
    CEvent m_idle{FALSE, TRUE};
    CEvent m_left{FALSE, TRUE}; // the leaving turn has run

    mutable std::mutex m_queueMutex;
    std::unique_ptr<CTimedEventHeap> m_heap; // RubyWorkHeap, under m_queueMutex
    // The item a poster waits for, and where the Ruby thread leaves it once
    // run; a poster that gives up clears m_waited and the thread destroys
    // the item. Both under m_queueMutex.
    const CTimedEventBase* m_waited = nullptr;
    std::unique_ptr<CTimedEventBase> m_finished;
    bool m_finishedRaised = false; // m_finished did not run to its end

    ITimedEventTarget* m_currentTarget = nullptr; // Ruby thread only
    CRubyClassHandles m_classes;                  // written once by the Ruby thread before it is ready

    mutable std::mutex m_deferredMutex;
    std::vector<std::unique_ptr<CTimedEventBase>> m_deferredValueEvents;
    std::vector<std::unique_ptr<CTimedEventBase>> m_deferredGuiEvents;
};
