#pragma once

// CInstTriggerThread (262): a trigger on any input returns at once; a
// worker thread of the component's own then fires output 0 with a new
// run-time id and ends.
//
// Threads: the worker fires while it holds the engine's view mutex, the
// lock the GUI thread's ticks and drawing run under, so the propagation
// never runs beside them on the same components. A component that goes
// away cancels the workers that have not fired yet and waits for the one
// that fires: a worker waits for the mutex in short steps and gives up
// once cancelled, so the wait ends even when the destroying thread holds
// the mutex itself.

#include "model/Inst.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CInstTriggerThread : public CInst {
public:
    static constexpr short kTypeId = 262;

    CInstTriggerThread(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstTriggerThread() override;

    CString GetName() override { return "Trigger Thread"; }
    CString GetDescription() override { return "Passes a trigger on from a thread of its own"; }
    bool IsInputActive(int /*index*/) override { return false; }
    void L2R_TriggerId(int id, short index) override;

    // Waits until every worker started so far has fired or given up.
    void WaitForWorkers();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done; // set by the worker as it ends
    };

    void Fire();
    // Joins the workers that have ended, so a stream of triggers keeps no
    // more threads than are running.
    void JoinEnded();

    std::atomic<bool> m_cancelled{false};
    std::mutex m_workersLock; // guards m_workers
    std::vector<Worker> m_workers;
};
