#include "engine/TimedEventScheduler.h"

#include "sound/EngineMutex.h"

#include <initializer_list>

namespace {

// The engine heap keeps room for at least this many more events.
constexpr std::size_t kHeapRoomLow = 128;
constexpr std::size_t kHeapRoomGrown = 512;

} // namespace

// One run over a heap: a block, a tick or a GUI run.
struct CTimedEventScheduler::Pass {
    explicit Pass(bool gui) : firstNew(PeekNextTimedEventSequence()), gui(gui) {}

    const LONG firstNew; // events constructed from here on were queued by the pass itself
    const bool gui;      // GUI runs leave the engine clock alone
    int fired = 0;
    bool checkFlood = true;
};

CTimedEventScheduler::CTimedEventScheduler(ISchedulerEngine& engine, IClock& clock)
    : m_engine(engine), m_timeSource(clock), m_lastAudioTime(Now())
{
    // Starting from the construction time keeps the first tick's catch-up
    // right whatever the 32-bit millisecond count is.
    m_lastTickTime = m_lastAudioTime;
    // The engine heap's room is there before the first block.
    MakeEventRoom();
    m_timer = clock.StartPeriodicTimer(kTimerPeriodMs, [this] {
        if (!m_stopRequested)
            Tick();
    });
}

CTimedEventScheduler::~CTimedEventScheduler()
{
    Shutdown();
}

void CTimedEventScheduler::Schedule(std::unique_ptr<CTimedEventBase> event)
{
    std::lock_guard lock(m_queueMutex);
    m_engineEvents.Push(std::move(event));
}

void CTimedEventScheduler::ScheduleOnGuiThread(std::unique_ptr<CTimedEventBase> event)
{
    std::lock_guard lock(m_queueMutex);
    m_guiEvents.Push(std::move(event));
}

template <class Due>
std::unique_ptr<CTimedEventBase> CTimedEventScheduler::PopDue(CTimedEventHeap& heap, const Pass& pass, Due isDue)
{
    std::lock_guard lock(m_queueMutex);
    const CTimedEventBase* top = heap.Top();
    if (!top || !isDue(*top))
        return nullptr;
    // Past the limit, events queued by this pass wait for the next one, so
    // an event that keeps rescheduling itself as due cannot hold the thread.
    if (pass.fired >= kEventsPerPassLimit && !SequenceBefore(top->GetSequence(), pass.firstNew))
        return nullptr;
    return heap.PopEarliest();
}

void CTimedEventScheduler::FireOne(std::unique_ptr<CTimedEventBase> event, Pass& pass)
{
    if (!pass.gui)
        m_clock = event->m_time;
    event->Fire();
    // The limit only stops Ruby components that schedule without end; the
    // pass goes on. A GUI run stops checking after the first one it stopped.
    if (++pass.fired > kEventsPerPassLimit && pass.checkFlood)
        if (ITimedEventTarget* component = event->GetComponent())
            if (component->OnEventFlood() && pass.gui)
                pass.checkFlood = false;
    ReleaseTimedEvent(std::move(event), false);
}

// Renders count samples interleaved with the due events: an event fires just
// before the first sample whose time is at or after its time, one at the
// block's end after the last sample. render(first, n) renders n samples.
template <class Render>
void CTimedEventScheduler::RunBlockEvents(int count, Render render, int firstSample)
{
    const float rate = m_engine.GetSampleRate();
    if (!(rate > 0.0f)) {
        // No time to place events at: render plainly and leave the clock.
        if (count > 0)
            render(0, count);
        return;
    }
    const double dt = 1.0 / rate;
    const double end = m_clock + count * dt;
    // An event within a thousandth of a sample of a sample's time counts as
    // at that sample, so rounding in its time stamp cannot move it a sample.
    const double tolerance = dt * 1e-3;
    double t = m_clock;
    int i = 0;
    Pass pass(false);
    auto due = [end, tolerance](const CTimedEventBase& e) { return e.m_time <= end + tolerance; };
    struct Firing {
        int& sample;
        ~Firing() { sample = -1; }
    } firing{m_firingSample};
    while (auto event = PopDue(m_engineEvents, pass, due)) {
        while (i < count && event->m_time > t + tolerance) {
            render(i, 1);
            t += dt;
            ++i;
        }
        if (firstSample >= 0)
            m_firingSample = firstSample + i;
        FireOne(std::move(event), pass);
    }
    if (i < count)
        render(i, count - i);
    m_clock = end;
}

void CTimedEventScheduler::RunVstBlock(float** outputs, int offset, int count, bool replacing)
{
    if (m_stopping)
        return;
    m_lastAudioTime = Now();
    RunBlockEvents(
        count,
        [&](int first, int n) {
            if (!m_engine.IsBusy())
                m_engine.RenderSamples(outputs, offset + first, n, replacing);
        },
        offset);
    m_engine.AdvanceVoices();
}

void CTimedEventScheduler::RunDriverBlock(IDriverBlockOutput& output, int count, bool blockNotices)
{
    if (m_stopping)
        return;
    m_lastAudioTime = Now();
    const bool silent = m_engine.IsBusy() || !output.IsCompiled();
    if (silent)
        output.WriteSilence(count);
    if (blockNotices)
        m_engine.BroadcastBlockStart(count);
    RunBlockEvents(count, [&](int first, int n) {
        if (!silent)
            output.RenderSamples(first, n);
    });
    if (blockNotices)
        m_engine.BroadcastBlockEnd(count);
    m_engine.AdvanceVoices();
    if (!silent)
        output.CopyToDriver(count);
}

void CTimedEventScheduler::RunAsioBlock(IDriverBlockOutput& output, int count)
{
    RunDriverBlock(output, count, true);
}

void CTimedEventScheduler::RunDirectSoundBlock(IDriverBlockOutput& output, int count)
{
    RunDriverBlock(output, count, false);
}

void CTimedEventScheduler::MakeRoom()
{
    MakeEventRoom();
    m_engine.MakeVoiceRoom();
}

void CTimedEventScheduler::MakeEventRoom()
{
    m_pool->TopUp();
    std::size_t wanted = 0;
    {
        std::lock_guard lock(m_queueMutex);
        if (m_engineEvents.Capacity() - m_engineEvents.Size() >= kHeapRoomLow)
            return;
        wanted = m_engineEvents.Size() + kHeapRoomGrown;
    }
    // Made and freed outside the lock, which the audio thread takes.
    std::vector<std::unique_ptr<CTimedEventBase>> room;
    room.reserve(wanted);
    std::lock_guard lock(m_queueMutex);
    if (m_engineEvents.Size() <= wanted)
        m_engineEvents.Adopt(room);
    // room now holds the old storage (or the new, when the heap outgrew it
    // meanwhile), freed as it goes out of scope, after the lock.
}

void CTimedEventScheduler::Tick()
{
    if (m_stopping)
        return;
    MakeRoom();
    CEngineLock lock;
    if (m_stopping)
        return;
    const DWORD now = Now();
    const DWORD lastAudio = m_lastAudioTime;
    if (m_audioDrivesClock && now - lastAudio < kAudioTimeoutMs)
        return;
    if (static_cast<LONG>(m_lastTickTime - lastAudio) < 0)
        m_lastTickTime = lastAudio;
    // The first tick after audio stopped catches up the whole gap at once.
    const double target = m_clock + static_cast<DWORD>(now - m_lastTickTime) * 0.001;
    m_lastTickTime = now;
    Pass pass(false);
    auto due = [target](const CTimedEventBase& e) { return e.m_time <= target; };
    while (auto event = PopDue(m_engineEvents, pass, due))
        FireOne(std::move(event), pass);
    m_clock = target;
}

void CTimedEventScheduler::RunGuiEvents()
{
    if (!m_stopping) {
        MakeRoom();
        Pass pass(true);
        auto due = [this](const CTimedEventBase& e) { return m_clock.load() > e.m_time; };
        while (auto event = PopDue(m_guiEvents, pass, due))
            FireOne(std::move(event), pass);
    }
    m_engine.FlushViewUpdates();
}

std::vector<std::unique_ptr<CTimedEventBase>> CTimedEventScheduler::TakeAll(CTimedEventHeap& heap)
{
    std::vector<std::unique_ptr<CTimedEventBase>> events;
    events.reserve(heap.Size());
    while (auto event = heap.PopEarliest())
        events.push_back(std::move(event));
    return events;
}

void CTimedEventScheduler::CancelEventsOf(const ITimedEventTarget* component, bool discard)
{
    if (!component)
        return;
    std::vector<std::unique_ptr<CTimedEventBase>> removed;
    {
        std::lock_guard lock(m_queueMutex);
        for (CTimedEventHeap* heap : {&m_engineEvents, &m_guiEvents}) {
            std::vector<std::unique_ptr<CTimedEventBase>> kept;
            for (auto& event : TakeAll(*heap)) {
                const bool aimed = event->m_target == component
                                   || (event->m_connector && event->m_connector->GetEventOwner() == component);
                (aimed ? removed : kept).push_back(std::move(event));
            }
            for (auto& event : kept)
                heap->Push(std::move(event));
        }
    }
    // Released outside the lock: the Ruby host may wait for its thread,
    // which may be scheduling.
    for (auto& event : removed)
        ReleaseTimedEvent(std::move(event), discard);
}

void CTimedEventScheduler::SetStopping()
{
    std::lock_guard lock(m_queueMutex);
    m_stopping = true;
}

void CTimedEventScheduler::Shutdown()
{
    SetStopping();
    m_stopRequested = true;
    // Joins the timer thread: a tick that is running finishes, no other starts.
    m_timer.reset();
    DrainAll();
}

void CTimedEventScheduler::DrainAll()
{
    std::vector<std::unique_ptr<CTimedEventBase>> events;
    {
        std::lock_guard lock(m_queueMutex);
        events = TakeAll(m_engineEvents);
        for (auto& event : TakeAll(m_guiEvents))
            events.push_back(std::move(event));
    }
    for (auto& event : events)
        ReleaseTimedEvent(std::move(event), false);
}

std::size_t CTimedEventScheduler::EngineEventCount() const
{
    std::lock_guard lock(m_queueMutex);
    return m_engineEvents.Size();
}

std::size_t CTimedEventScheduler::GuiEventCount() const
{
    std::lock_guard lock(m_queueMutex);
    return m_guiEvents.Size();
}
