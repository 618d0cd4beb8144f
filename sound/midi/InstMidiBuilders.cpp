/*
 * Turns integer inputs into MIDI messages, either one message per trigger or a note on followed by
 * its note off. The first component builds and sends within the trigger call. The second keeps the
 * last values read from its inputs, copies them into a Note at the trigger and hands that to a new
 * thread running Play, which sends both messages through Send. m_lock guards the stop flag and the
 * count of playing notes, while the engine lock covers delivery.
 */
#include "sound/midi/InstMidiBuilders.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/MidiMessage.h"
#include "sound/EngineMutex.h"

#include <chrono>

namespace {

constexpr int kSendInput = 4;
constexpr DWORD kEngineWaitMs = 10;

} // namespace

// ---- Message from integers ---------------------------------------------------------------

CInstMidiEvent::CInstMidiEvent(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

void CInstMidiEvent::L2R_TriggerId(int id, short index)
{
    if (index != kSendInput)
        return;
    // Only the low eight bits of an input count, so 400 (0x190) is read as 0x90 and -1 as 255.
    const auto byte = [&](int input) { return GetInput(input)->GetInt(id) & 0xFF; };
    const int status = byte(0), channel = byte(1), data1 = byte(2), data2 = byte(3);
    // A data byte is no status, and system exclusive needs bytes of its own.
    if (status < 0x80 || status == 0xF0 || status == 0xF7)
        return;
    if (status < 0xF0) {
        // The channel comes from input 1 alone: status 0x95 with channel 3 gives 0x90 on channel
        // 3. Channel 0 becomes 1, and -1, read as 255, becomes 16.
        const int clamped = channel < 1 ? 1 : channel > 16 ? 16 : channel;
        GetOutput(0)->Midi(id, CMidiMessage(status & 0xF0, clamped, data1, data2));
    } else {
        GetOutput(0)->Midi(id, CMidiMessage(status, data1, data2));
    }
}

REGISTER_COMPONENT_CLASS(CInstMidiEvent, CreateComponentOf<CInstMidiEvent>);

// ---- Timed note ----------------------------------------------------------------------------

CInstMidiNoteEvent::CInstMidiNoteEvent(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstMidiNoteEvent::~CInstMidiNoteEvent()
{
    {
        // The flag changes under the lock so that a note thread cannot test it, miss the notify
        // and then sleep its full duration. The lock must be released before the waits below,
        // because Play needs it to finish.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        m_wake.notify_all();
    }
    for (auto& thread : m_threads)
        thread->Wait(INFINITE);
}

void CInstMidiNoteEvent::Initialise()
{
    CInst::Initialise();
    const int id = NewTriggerId();
    for (int input = 0; input < kSendInput; ++input)
        ReadInput(input, id);
}

void CInstMidiNoteEvent::ReadInput(int index, int id)
{
    CConnectorIn* input = GetInput(index);
    switch (index) {
    case 0: m_channel = input->HasLinks() ? input->GetInt(id) : 1; break;
    case 1: m_note = input->GetInt(id); break;
    case 2: m_velocity = input->GetInt(id); break;
    case 3: m_duration = input->GetInt(id); break;
    default: break;
    }
}

void CInstMidiNoteEvent::L2R_TriggerId(int id, short index)
{
    if (index < kSendInput) {
        ReadInput(index, id);
        return;
    }
    if (index != kSendInput)
        return;
    // Threads of notes that have ended are let go here.
    m_threads.remove_if([](const std::unique_ptr<qm::Thread>& thread) { return !thread->IsRunning(); });
    // The copy keeps the note off on the same channel and pitch as its note on, even if the inputs
    // change while the note sounds.
    const Note note{m_channel, m_note, m_velocity, m_duration, NewTriggerId(), NewTriggerId()};
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Counted before the thread starts, so that the decrement at the end of Play cannot come
        // first; a failed start takes it back.
        ++m_playing;
    }
    auto thread = std::make_unique<qm::Thread>();
    if (thread->Start([this, note] { Play(note); })) {
        m_threads.push_back(std::move(thread));
    } else {
        std::lock_guard<std::mutex> lock(m_lock);
        --m_playing;
    }
}

int CInstMidiNoteEvent::GetPlayingCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_playing;
}

bool CInstMidiNoteEvent::Send(int id, const CMidiMessage& message)
{
    // The component may be going while this waits for the engine, under the
    // very lock it waits for: then the note is given up.
    while (!TryLockEngine(kEngineWaitMs)) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_stopping)
            return false;
    }
    struct Taken {
        ~Taken() { UnlockEngine(); }
    } taken;
    GetOutput(0)->Midi(id, message);
    return true;
}

void CInstMidiNoteEvent::Play(const Note& note)
{
    const bool sent = Send(note.onId, CMidiMessage(0x90, note.channel, note.note, note.velocity));
    std::unique_lock<std::mutex> lock(m_lock);
    // wait_for gives the predicate's value: false once a duration of, say, 500 ms has run out,
    // true when the component is going. A negative duration counts as 0, so the note off follows
    // at once.
    const bool stopped = !sent
                         || m_wake.wait_for(lock, std::chrono::milliseconds(note.duration > 0 ? note.duration : 0),
                                            [this] { return m_stopping; });
    if (!stopped) {
        // Send may take m_lock itself while it waits for the engine, and a std::mutex cannot be
        // locked twice by one thread.
        lock.unlock();
        Send(note.offId, CMidiMessage(0x80, note.channel, note.note, 0));
        lock.lock();
    }
    --m_playing;
}

REGISTER_COMPONENT_CLASS(CInstMidiNoteEvent, CreateComponentOf<CInstMidiNoteEvent>);
