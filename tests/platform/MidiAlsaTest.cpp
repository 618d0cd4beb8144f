// The ALSA sequencer back end against the real sequencer: a client of the
// test's own echoes every event it gets, and what the MIDI functions send
// to it must come back to them unchanged. Machines without a sequencer
// (no /dev/snd/seq) skip the test.

#include "platform/MidiLoopback.h"
#include "platform/MidiSystem.h"
#include "platform/Time.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kEchoClient = "Quillmere Test Echo";

// A sequencer client with one port that sends back what it receives.
class EchoClient {
public:
    // Returns false when the sequencer can't be opened or refuses the port; whatever was opened by
    // then is closed by the destructor. The thread starts last, so Echo finds m_seq and m_port
    // already set.
    bool Open()
    {
        // Non-blocking mode is what ends the inner loop of Echo: with no event left,
        // snd_seq_event_input returns an error instead of waiting, and the thread gets back to
        // m_stop.
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
            return false;
        snd_seq_set_client_name(m_seq, kEchoClient);
        // The read flags let others subscribe to what this port sends, and the write flags let
        // them send to it. Both are needed because the test opens this one port as its input and
        // as its output.
        m_port = snd_seq_create_simple_port(m_seq, "Echo",
                                            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE
                                                | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (m_port < 0)
            return false;
        m_thread = std::thread([this] { Echo(); });
        return true;
    }
    ~EchoClient()
    {
        // The flag comes first, then the join, then the close, because Echo uses m_seq until it
        // returns. The join can take about one poll timeout, 50 ms.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_seq)
            snd_seq_close(m_seq);
    }

private:
    void Echo()
    {
        std::vector<pollfd> fds(static_cast<std::size_t>(snd_seq_poll_descriptors_count(m_seq, POLLIN)));
        snd_seq_poll_descriptors(m_seq, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        while (!m_stop) {
            if (poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            snd_seq_event_t* event = nullptr;
            while (snd_seq_event_input(m_seq, &event) >= 0 && event != nullptr) {
                if (event->type != SND_SEQ_EVENT_NOTEON && event->type != SND_SEQ_EVENT_SYSEX)
                    continue;
                // The event still carries its sender's addresses, so it is given this port as
                // source and all subscribers as destination, and it bypasses the queues. It is
                // sent before the next input call, which may reuse the library's buffer behind it.
                snd_seq_ev_set_source(event, m_port);
                snd_seq_ev_set_subs(event);
                snd_seq_ev_set_direct(event);
                snd_seq_event_output_direct(m_seq, event);
            }
        }
    }

    snd_seq_t* m_seq = nullptr;
    int m_port = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Arrivals {
    std::mutex lock;
    std::vector<DWORD> shortMessages;
    std::vector<std::vector<BYTE>> sysEx;
};

void InProc(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    auto& arrivals = *reinterpret_cast<Arrivals*>(instance);
    std::lock_guard<std::mutex> guard(arrivals.lock);
    if (message == MIM_DATA)
        arrivals.shortMessages.push_back(static_cast<DWORD>(param1));
    if (message == MIM_LONGDATA) {
        const auto* header = reinterpret_cast<const MIDIHDR*>(param1);
        arrivals.sysEx.emplace_back(header->lpData, header->lpData + header->dwBytesRecorded);
    }
}

template <class Caps, class GetCaps>
int FindPort(UINT count, GetCaps getCaps)
{
    const std::string wanted = std::string(kEchoClient) + ":Echo";
    for (UINT id = 0; id < count; ++id) {
        Caps caps;
        // A port name holds at most MAXPNAMELEN - 1 characters before its zero, so the wanted name
        // is cut to that length before comparing. "Quillmere Test Echo:Echo" has 24 characters and
        // fits whole where MAXPNAMELEN is 32.
        if (getCaps(id, &caps, sizeof caps) == MMSYSERR_NOERROR
            && wanted.compare(0, MAXPNAMELEN - 1, caps.szPname) == 0)
            return static_cast<int>(id);
    }
    return -1;
}

TEST(MidiAlsa, SendsThroughTheSequencerAndReadsBackWhatArrived)
{
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        GTEST_SKIP() << "this machine has no ALSA sequencer (/dev/snd/seq is absent)";
    UseSystemMidi();
    EchoClient echo;
    ASSERT_TRUE(echo.Open());
    const int inId = FindPort<MIDIINCAPSA>(midiInGetNumDevs(), midiInGetDevCapsA);
    const int outId = FindPort<MIDIOUTCAPSA>(midiOutGetNumDevs(), midiOutGetDevCapsA);
    ASSERT_GE(inId, 0);
    ASSERT_GE(outId, 0);

    Arrivals arrivals;
    HMIDIIN in = nullptr;
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiInOpen(&in, static_cast<UINT>(inId), reinterpret_cast<DWORD_PTR>(&InProc),
                         reinterpret_cast<DWORD_PTR>(&arrivals), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<char> bytes(64);
    MIDIHDR buffer{};
    buffer.lpData = bytes.data();
    buffer.dwBufferLength = static_cast<DWORD>(bytes.size());
    ASSERT_EQ(midiInPrepareHeader(in, &buffer, sizeof buffer), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInAddBuffer(in, &buffer, sizeof buffer), MMSYSERR_NOERROR);
    // Input starts with the buffer already queued and before anything is sent; a message arriving
    // earlier would be lost.
    ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutOpen(&out, static_cast<UINT>(outId), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);

    // Packed with the status in the low byte: 0x90 is note on, 0x3C is note 60 and 0x64 is
    // velocity 100.
    ASSERT_EQ(midiOutShortMsg(out, 0x643C90), MMSYSERR_NOERROR);
    char sysEx[] = {'\xF0', '\x7E', '\x7F', '\x06', '\x01', '\xF7'};
    MIDIHDR sent{};
    sent.lpData = sysEx;
    sent.dwBufferLength = sizeof sysEx;
    ASSERT_EQ(midiOutPrepareHeader(out, &sent, sizeof sent), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(out, &sent, sizeof sent), MMSYSERR_NOERROR);

    // The sequencer delivers on its own time; give it a generous while.
    for (int waited = 0; waited < 10000; waited += 10) {
        {
            std::lock_guard<std::mutex> guard(arrivals.lock);
            if (!arrivals.shortMessages.empty() && !arrivals.sysEx.empty())
                break;
        }
        Sleep(10);
    }
    // The reset gives back the buffer if it is still queued; without it the unprepare and the
    // close could be refused. Once the input is closed, arrivals is read without its lock.
    midiInReset(in);
    midiInUnprepareHeader(in, &buffer, sizeof buffer);
    midiInClose(in);
    midiOutUnprepareHeader(out, &sent, sizeof sent);
    midiOutClose(out);

    ASSERT_EQ(arrivals.shortMessages, std::vector<DWORD>{0x643C90});
    ASSERT_EQ(arrivals.sysEx.size(), 1u);
    EXPECT_EQ(arrivals.sysEx[0], (std::vector<BYTE>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
}

} // namespace
