/*
 * Carries telemetry from a worker thread to the component's outputs as formatted text. A true
 * input 0 makes Start launch WorkerMain, which waits for data, formats it with FormatTelemetry and
 * posts the text through the sync event queue; HandleSyncEvent then stores it and fires. Stop
 * raises a flag and waits a limited time for the worker to report its end. Because that wait can
 * run out, the worker's state lives in a shared Worker object, and its thread is kept aside in
 * m_lingering to be joined later.
 */
#include "components/system/InstRacing.h"

#include "components/data/memory/MemPins.h"
#include "engine/SyncEventQueue.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int kWaitForDataMs = 16;

// Copies with memcpy because an offset need not be aligned for T. The sum is formed in long long
// so that a huge offset cannot overflow past the check. With length 10, an int at offset 8 would
// end at 12 and is refused, leaving value untouched.
template <class T>
bool ReadValue(const BYTE* data, int length, int offset, T& value)
{
    if (offset < 0 || static_cast<long long>(offset) + static_cast<long long>(sizeof(T)) > length)
        return false;
    std::memcpy(&value, data + offset, sizeof(T));
    return true;
}

// Step between array elements in bytes. tvChar also gets 4, which does no harm: its count is
// forced to 1, so the step is only multiplied by 0.
int ValueWidth(int type)
{
    return type == tvDouble ? 8 : type == tvBool ? 1 : 4;
}

// One value of a variable, or false when it lies outside the data set.
bool FormatValue(CString& out, int type, const BYTE* data, int length, int offset)
{
    switch (type) {
    case tvChar: {
        if (offset < 0 || offset >= length)
            return false;
        const char* text = reinterpret_cast<const char*>(data + offset);
        // The text ends at its first zero byte or at the end of the data set, so a missing
        // terminator cannot lead the read beyond the buffer.
        out += CString(text, static_cast<int>(strnlen(text, static_cast<size_t>(length - offset))));
        return true;
    }
    case tvBool: {
        BYTE b = 0;
        // The comma expression appends only after a successful read and then yields true, whatever
        // AppendFormat returns.
        return ReadValue(data, length, offset, b) && (out.AppendFormat("%d", b), true);
    }
    case tvInt: {
        int i = 0;
        return ReadValue(data, length, offset, i) && (out.AppendFormat("%d", i), true);
    }
    case tvBitField: {
        DWORD bits = 0;
        return ReadValue(data, length, offset, bits) && (out.AppendFormat("0x%08x", static_cast<unsigned>(bits)), true);
    }
    case tvFloat: {
        float f = 0.0f;
        return ReadValue(data, length, offset, f) && (out.AppendFormat("%0.2f", static_cast<double>(f)), true);
    }
    case tvDouble: {
        double d = 0.0;
        return ReadValue(data, length, offset, d) && (out.AppendFormat("%0.2f", d), true);
    }
    default: return false;
    }
}

} // namespace

CString FormatTelemetry(CRacingTelemetryClient& client, const TelemetryHeader* header, const BYTE* data)
{
    if (!header || !data)
        return "No header or data";
    CString text = "{\r\n";
    for (int i = 0; i < header->numVars; ++i) {
        if (i > 0)
            text += ",\r\n";
        const TelemetryVarHeader* var = client.GetVarHeader(i);
        if (!var)
            continue;
        text += "\"" + CString(var->name, static_cast<int>(strnlen(var->name, sizeof var->name))) + "\"=>";
        // A char array is one string, not a list of characters, so it is formatted once and
        // without brackets.
        const int count = var->type == tvChar ? 1 : var->count;
        if (count > 1)
            text += "[";
        for (int j = 0; j < count; ++j) {
            if (j > 0)
                text += ", ";
            // Element 2 of a float array at offset 96 is read at 96 + 2 * 4 = 104. The first
            // element outside the data set ends the array, as later ones lie further out still.
            if (!FormatValue(text, var->type, data, header->bufLen, var->offset + j * ValueWidth(var->type)))
                break;
        }
        if (count > 1)
            text += "]";
    }
    text += "\r\n}\r\n";
    return text;
}

// What one worker owns; shared with its thread so that a worker that
// outlives its stop wait still has all it uses.
struct CInstRacing::Worker {
    explicit Worker(const std::string& name, CSyncHandle* target) : client(name), handle(target->AddRef()) {}
    ~Worker() { handle->Release(); }

    void Post(std::unique_ptr<SyncEvent> event)
    {
        // Each event takes a reference of its own, so it does not depend on the one the Worker
        // gives up in its destructor.
        event->SetHandle(handle->AddRef());
        GetSyncEventQueue().Post(std::move(event));
    }

    CRacingTelemetryClient client;
    CSyncHandle* handle; // one reference, for posting to the component
    std::vector<BYTE> data;
    bool haveData = false;
    CString text;

    // Atomic because the GUI thread sets it while the worker polls it without a lock.
    std::atomic<bool> stopRequested{false};
    std::mutex endLock;
    std::condition_variable ended;
    bool hasEnded = false; // guarded by endLock
};

CInstRacing::CInstRacing(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CSyncInst(typeId, engine, parent, x, y)
{}

CInstRacing::~CInstRacing()
{
    Stop(kFastStopMs);
    // Destroying a std::thread that is still joinable terminates the process, so a worker left
    // over from a timed-out Stop must be joined here.
    JoinLingering();
}

void CInstRacing::OnRemoved()
{
    CSyncInst::OnRemoved();
    Stop(kSlowStopMs);
}

bool CInstRacing::R2L_GetBoolean(int /*id*/, short index)
{
    return index == 0 && m_active;
}

CString CInstRacing::R2L_GetString(int /*id*/, short index)
{
    return index == 1 ? m_outputText : CString();
}

void CInstRacing::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    const bool enable = PullBoolean(*this, 0, id);
    if (!m_active && enable)
        Start();
    else if (m_active && !enable)
        Stop(kSlowStopMs);
}

void CInstRacing::HandleSyncEvent(SyncEvent* event)
{
    if (event->GetIndex() == kTextEvent && event->AsString()) {
        // The component becomes active with the first text, not in Start, so output 0 stays false
        // while no simulator delivers data.
        if (!m_active) {
            m_active = 1;
            Fire(*this, 0, NewTriggerId());
        }
        m_outputText = *event->AsString();
        Fire(*this, 1, NewTriggerId());
    } else if (event->GetIndex() == kDisconnectedEvent) {
        // The worker posts this event just before it ends, so little is left to wait for; Stop is
        // still needed to join the thread and clear m_worker, or Start would refuse to launch
        // another.
        Stop(kFastStopMs);
    }
}

void CInstRacing::Start()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // m_active is still 0 until the first text arrives, so a repeated true trigger can get here
    // with a worker already running; that worker is kept.
    if (m_worker)
        return;
    // Empties m_lingering before a new worker exists, since a later Stop may move m_thread into
    // it, and assigning to a joinable std::thread terminates the process.
    JoinLingering();
    m_worker = std::make_shared<Worker>(m_telemetryName, GetSyncHandle());
    m_thread = std::thread(WorkerMain, m_worker);
}

void CInstRacing::Stop(int waitMs)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_worker) {
            m_worker->stopRequested = true;
            std::unique_lock<std::mutex> end(m_worker->endLock);
            // The predicate covers a worker that ended before this wait began, whose notification
            // would otherwise be missed, and spurious wake-ups.
            const bool done =
                m_worker->ended.wait_for(end, std::chrono::milliseconds(waitMs), [&] { return m_worker->hasEnded; });
            // Must come before m_worker.reset(), which may destroy the mutex this lock refers to.
            end.unlock();
            if (done)
                m_thread.join();
            else
                m_lingering = std::move(m_thread);
            m_worker.reset();
        }
    }
    // Fires outside the block that holds m_lock: a wave that led back into Start or Stop on this
    // thread would otherwise lock the mutex twice. m_active is cleared first so that pulls during
    // the wave read false.
    if (m_active) {
        m_active = 0;
        Fire(*this, 0, NewTriggerId());
    }
}

void CInstRacing::JoinLingering()
{
    if (m_lingering.joinable())
        m_lingering.join();
}

void CInstRacing::WorkerMain(std::shared_ptr<Worker> worker)
{
    // Both ways out of the loop must run this, or Stop would wait its full time. The client is
    // shut down before hasEnded is set, so a Stop that sees the flag knows the shared memory is no
    // longer in use.
    auto end = [&] {
        worker->client.Shutdown();
        std::lock_guard<std::mutex> guard(worker->endLock);
        worker->hasEnded = true;
        worker->ended.notify_all();
    };
    while (!worker->stopRequested) {
        // Until a copy has been sized the client gets a null buffer. A false result is either a
        // timeout, which loops back to check stopRequested, or a lost connection, which the else
        // branch tells apart.
        if (worker->client.WaitForData(kWaitForDataMs, worker->haveData ? worker->data.data() : nullptr,
                                       static_cast<int>(worker->data.size()))) {
            const TelemetryHeader* header = worker->client.GetHeader();
            if (header && worker->haveData && static_cast<int>(worker->data.size()) == header->bufLen) {
                worker->text = FormatTelemetry(worker->client, header, worker->data.data());
            } else if (header) {
                // The first set (or one of a new length) sizes the copy; the
                // next wait fills it, and meanwhile the last text goes again.
                worker->data.assign(static_cast<size_t>(header->bufLen), 0);
                worker->haveData = true;
            }
            // On the first pass text is still empty, so the first event carries an empty string
            // and serves to turn output 0 on.
            worker->Post(std::make_unique<SyncEventString>(worker->text, kTextEvent));
        } else if (!worker->client.IsConnected()) {
            worker->Post(std::make_unique<SyncEventBool>(false, kDisconnectedEvent));
            end();
            return;
        }
    }
    end();
}

REGISTER_COMPONENT_CLASS(CInstRacing, CreateComponentOf<CInstRacing>);
