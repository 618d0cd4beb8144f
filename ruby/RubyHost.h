#pragma once

// CRubyHost: the one Ruby interpreter of the process and the thread that
// runs it (RubyThread). The interpreter may only be entered on that thread,
// so every call into Ruby, from whichever thread needs one, is a work item
// (a CTimedEventBase whose RunOnRubyThread does the work) handed to
// PostAndWait, which queues it, wakes the Ruby thread and waits until the
// item has run. Items run one at a time, in the order they were posted.
//
// Ruby code does not reach out of the Ruby thread: what it asks of the rest
// of the schematic is appended to one of two deferred lists, which the
// poster hands to the engine's heaps once its item has run.
//
// The host is created on first use and lives until the process ends; its
// thread is never stopped.
//
// Threads and locks: m_mutex is held by a poster for one whole post (wait
// and flush included), and is taken inside EngineMutex on the audio paths;
// it is never taken on the Ruby thread. m_queueMutex (the work heap and the
// hand-back of a finished item) and m_deferredMutex (the deferred lists)
// are leaves, taken inside m_mutex or on the Ruby thread alone. The idle and
// work events hand the thread over: a poster resets idle before it signals
// work, the thread signals idle only once the heap is empty.

#include "model/TimedEventBase.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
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

    // Starts the Ruby thread once and waits at most 20 s for the
    // interpreter to be ready. Later calls return at once.
    void Start();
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
    ~CRubyHost() = delete; // lives until the process ends

    void ThreadMain();
    void RunStartup();
    void DrainQueue();
    // Queues without waiting; the Ruby thread runs and destroys the item.
    void HandOver(std::unique_ptr<CTimedEventBase> item);
    void Wake();
    void FlushDeferred(CSynth* synth);
    // Events of items that never reached a flush: destroyed on the Ruby thread.
    void DropStaleDeferred();

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_ready{false};
    bool m_quit = false;        // ends the thread's loop; nothing sets it
    bool m_draining = false;    // Ruby thread only
    double m_postCounter = 0.0; // under m_mutex: each item's time, so items run in post order

    qm::Thread m_thread;
    CMutex m_mutex;
    CEvent m_idle{FALSE, TRUE};
    CEvent m_work{FALSE, TRUE};

    mutable std::mutex m_queueMutex;
    std::unique_ptr<CTimedEventHeap> m_heap; // RubyWorkHeap, under m_queueMutex
    // The item a poster waits for, and where the Ruby thread leaves it once
    // run; a poster that gives up clears m_waited and the thread destroys
    // the item. Both under m_queueMutex.
    const CTimedEventBase* m_waited = nullptr;
    std::unique_ptr<CTimedEventBase> m_finished;

    ITimedEventTarget* m_currentTarget = nullptr; // Ruby thread only
    CRubyClassHandles m_classes;                  // written once by the Ruby thread before it is ready

    mutable std::mutex m_deferredMutex;
    std::vector<std::unique_ptr<CTimedEventBase>> m_deferredValueEvents;
    std::vector<std::unique_ptr<CTimedEventBase>> m_deferredGuiEvents;
};
