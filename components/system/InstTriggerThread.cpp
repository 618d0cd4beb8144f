/*
 * Starts one thread for each incoming trigger and has it fire output 0 under the synth's view
 * mutex. The handler and its workers share a cancel flag, a thread list with its own lock, and one
 * done flag per worker. The destructor must set the cancel flag before it joins, since a worker
 * short of the view mutex leaves its loop only by getting the lock or seeing that flag.
 */
#include "components/system/InstTriggerThread.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"

namespace {
// How long a worker waits for the view mutex before it looks at the
// cancel flag again.
constexpr DWORD kLockStepMs = 10;
} // namespace

CInstTriggerThread::CInstTriggerThread(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstTriggerThread::~CInstTriggerThread()
{
    m_cancelled = true;
    WaitForWorkers();
}

void CInstTriggerThread::WaitForWorkers()
{
    // The list is swapped out so that the joins run without m_workersLock: a worker whose trigger
    // leads back to this component needs that lock and could otherwise never end.
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_workersLock);
        workers.swap(m_workers);
    }
    for (Worker& worker : workers)
        worker.thread.join();
}

void CInstTriggerThread::JoinEnded()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        // The flag is set after Fire has returned, so this join does not wait for a propagation.
        if (*it->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void CInstTriggerThread::L2R_TriggerId(int /*id*/, short /*index*/)
{
    std::lock_guard<std::mutex> lock(m_workersLock);
    JoinEnded();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back(Worker{std::thread([this, done] {
                                   Fire();
                                   *done = true;
                               }),
                               done});
}

void CInstTriggerThread::Fire()
{
    CSynth* synth = SynthOf(GetEngine());
    if (synth) {
        while (!synth->GetViewMutex().Lock(kLockStepMs))
            if (m_cancelled)
                return;
    }
    // Cancelling can happen while the mutex is being gained, so the flag is read once more before
    // firing.
    if (!m_cancelled)
        if (CConnectorOut* output = GetOutput(0))
            output->Trigger(NewTriggerId());
    if (synth)
        synth->GetViewMutex().Unlock();
}

REGISTER_COMPONENT_CLASS(CInstTriggerThread, CreateComponentOf<CInstTriggerThread>);
