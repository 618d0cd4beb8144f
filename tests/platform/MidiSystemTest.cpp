// The system's MIDI functions over the in-memory loopback: ports and their
// capabilities, short and system-exclusive messages out and back in, the
// headers' life, and the faults a caller can make.

#include "platform/MidiLoopback.h"
#include "platform/MidiSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One callback as it was at the time of the call. Bytes and flags are copied out of the header
// because it can change afterwards; param1 stays the packed message or the header's address.
struct Delivered {
    UINT message;
    DWORD_PTR param1;
    std::vector<BYTE> bytes; // a returned header's recorded bytes
    DWORD flags = 0;
};

// What the input and output callbacks were told, in order.
struct Recorder {
    std::mutex lock;
    std::vector<Delivered> seen;

    void Add(UINT message, DWORD_PTR param1)
    {
        Delivered d{message, param1, {}};
        // Only for these is param1 read as the address of a header; a short message carries its
        // packed bytes there, which must not be followed as a pointer.
        if (message == MIM_LONGDATA || message == MIM_LONGERROR || message == MOM_DONE) {
            const auto* header = reinterpret_cast<const MIDIHDR*>(param1);
            d.bytes.assign(header->lpData, header->lpData + header->dwBytesRecorded);
            d.flags = header->dwFlags;
        }
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back(d);
    }
    // Returns copies in order of arrival and removes nothing, so a later call sees the earlier
    // entries again. 0 selects everything.
    std::vector<Delivered> Take(UINT only)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Delivered> taken;
        for (const Delivered& d : seen)
            if (d.message == only || only == 0)
                taken.push_back(d);
        return taken;
    }
};

void InProc(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    reinterpret_cast<Recorder*>(instance)->Add(message, param1);
}

void OutProc(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    reinterpret_cast<Recorder*>(instance)->Add(message, param1);
}

// A header over its own bytes.
struct Buffer {
    explicit Buffer(std::size_t size) : bytes(size) { Point(); }
    explicit Buffer(std::vector<char> content) : bytes(std::move(content)) { Point(); }
    // Zeroes the header, so that it starts with no flags and no recorded bytes, and ties it to the
    // vector's storage. The vector must not be resized after this, and a copied Buffer would still
    // point at the bytes of the first, so the tests hand it on by reference.
    void Point()
    {
        std::memset(&header, 0, sizeof header);
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<DWORD>(bytes.size());
    }
    std::vector<char> bytes;
    MIDIHDR header;
};

std::vector<BYTE> Bytes(std::initializer_list<int> values)
{
    std::vector<BYTE> bytes;
    for (int v : values)
        bytes.push_back(static_cast<BYTE>(v));
    return bytes;
}

class MidiSystem : public ::testing::Test {
protected:
    void SetUp() override { UseMidiLoopback(2); }
    // Reset comes before close because an input that still holds a header refuses to close. By now
    // the local Buffers of the test are destroyed, so a test must get its queued headers back
    // before it ends. The loopback is replaced only after both handles are closed.
    void TearDown() override
    {
        if (in) {
            midiInReset(in);
            midiInClose(in);
        }
        if (out)
            midiOutClose(out);
        UseSystemMidi();
    }

    void OpenInput(UINT id = 0)
    {
        ASSERT_EQ(midiInOpen(&in, id, reinterpret_cast<DWORD_PTR>(&InProc), reinterpret_cast<DWORD_PTR>(&inputs),
                             CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }
    void OpenOutput(UINT id = 0)
    {
        ASSERT_EQ(midiOutOpen(&out, id, reinterpret_cast<DWORD_PTR>(&OutProc), reinterpret_cast<DWORD_PTR>(&outputs),
                              CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }
    // Prepare must come before add, which refuses an unprepared header. From here the header and
    // its bytes must stay alive and untouched until the input gives them back in a callback.
    void Queue(Buffer& buffer)
    {
        ASSERT_EQ(midiInPrepareHeader(in, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(midiInAddBuffer(in, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }

    Recorder inputs, outputs;
    HMIDIIN in = nullptr;
    HMIDIOUT out = nullptr;
};

TEST_F(MidiSystem, LoopbackPortsAndTheirCapabilities)
{
    ASSERT_EQ(midiInGetNumDevs(), 2u);
    ASSERT_EQ(midiOutGetNumDevs(), 2u);
    MIDIINCAPSA inCaps;
    MIDIOUTCAPSA outCaps;
    // Ids count from 0 and names from 1, so id 1 is "Loopback 2".
    ASSERT_EQ(midiInGetDevCapsA(1, &inCaps, sizeof inCaps), MMSYSERR_NOERROR);
    EXPECT_STREQ(inCaps.szPname, "Loopback 2");
    ASSERT_EQ(midiOutGetDevCapsA(0, &outCaps, sizeof outCaps), MMSYSERR_NOERROR);
    EXPECT_STREQ(outCaps.szPname, "Loopback 1");
    EXPECT_EQ(outCaps.wTechnology, MOD_MIDIPORT);

    // With two ports, id 2 is the first one out of range. The other refusals are a structure size
    // one byte short and CALLBACK_FUNCTION without a function. A refused open leaves the handle
    // null, so TearDown has nothing to close.
    EXPECT_EQ(midiInGetDevCapsA(2, &inCaps, sizeof inCaps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(midiOutGetDevCapsA(0, &outCaps, sizeof outCaps - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiInOpen(&in, 2, reinterpret_cast<DWORD_PTR>(&InProc), 0, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALFLAG);
    EXPECT_EQ(out, nullptr);
}

TEST_F(MidiSystem, ShortAndSystemExclusiveMessagesComeBackThroughTheLoop)
{
    OpenInput();
    OpenOutput();
    Buffer buffer(16);
    Queue(buffer);
    ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);

    ASSERT_EQ(midiOutShortMsg(out, 0x643C99), MMSYSERR_NOERROR);
    Buffer sysEx(std::vector<char>{'\xF0', '\x7E', '\x7F', '\x06', '\x01', '\xF7'});
    ASSERT_EQ(midiOutPrepareHeader(out, &sysEx.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(out, &sysEx.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    // The output is done with the header before the call returns.
    const std::vector<Delivered> done = outputs.Take(MOM_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].param1, reinterpret_cast<DWORD_PTR>(&sysEx.header));
    EXPECT_EQ(sysEx.header.dwFlags & (MHDR_DONE | MHDR_INQUEUE), MHDR_DONE);
    EXPECT_EQ(midiOutUnprepareHeader(out, &sysEx.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);

    // Unlike MOM_DONE above, input is checked only after a flush.
    FlushMidiLoopback();
    const std::vector<Delivered> seen = inputs.Take(0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, MIM_OPEN);
    EXPECT_EQ(seen[1].message, MIM_DATA);
    EXPECT_EQ(seen[1].param1, 0x643C99u);
    EXPECT_EQ(seen[2].message, MIM_LONGDATA);
    EXPECT_EQ(seen[2].param1, reinterpret_cast<DWORD_PTR>(&buffer.header));
    EXPECT_EQ(seen[2].bytes, Bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    EXPECT_EQ(seen[2].flags & (MHDR_DONE | MHDR_INQUEUE | MHDR_PREPARED), MHDR_DONE | MHDR_PREPARED);
    EXPECT_EQ(midiInUnprepareHeader(in, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
}

TEST_F(MidiSystem, NothingArrivesBeforeStartOrAfterStop)
{
    OpenInput();
    OpenOutput();
    // The three notes differ only in velocity, 0x40, 0x41 and 0x42, so the survivor shows which
    // one passed. Each flush comes before the input changes state, so that a message still on its
    // way is not judged under the next state.
    midiOutShortMsg(out, 0x403C90);
    FlushMidiLoopback();
    midiInStart(in);
    midiOutShortMsg(out, 0x413C90);
    FlushMidiLoopback();
    midiInStop(in);
    midiOutShortMsg(out, 0x423C90);
    FlushMidiLoopback();
    const std::vector<Delivered> data = inputs.Take(MIM_DATA);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].param1, 0x413C90u);
}

// A message longer than a header goes on in the next one; without one the
// rest is dropped; one cut by a status comes back as an error.
TEST_F(MidiSystem, SystemExclusiveInputFillsTheQueuedHeaders)
{
    OpenInput();
    Buffer first(4), second(4), third(8);
    Queue(first);
    Queue(second);
    Queue(third);
    midiInStart(in);
    // Seven bytes go into headers of four: first is filled by F0 01 02 03, and second comes back
    // with 04 05 F7 although it has a byte free, because F7 ends the message. In the next call
    // 0x90 cuts F0 09, which comes back in third as an error, and the note is still delivered.
    ASSERT_TRUE(InjectMidiLoopbackBytes(0, Bytes({0xF0, 1, 2, 3, 4, 5, 0xF7})));
    ASSERT_TRUE(InjectMidiLoopbackBytes(0, Bytes({0xF0, 9, 0x90, 60, 100})));
    FlushMidiLoopback();
    const std::vector<Delivered> seen = inputs.Take(0);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[1].message, MIM_LONGDATA);
    EXPECT_EQ(seen[1].bytes, Bytes({0xF0, 1, 2, 3}));
    EXPECT_EQ(seen[2].message, MIM_LONGDATA);
    EXPECT_EQ(seen[2].bytes, Bytes({4, 5, 0xF7}));
    EXPECT_EQ(seen[3].message, MIM_LONGERROR);
    EXPECT_EQ(seen[3].bytes, Bytes({0xF0, 9}));
    EXPECT_EQ(seen[4].message, MIM_DATA);
    EXPECT_EQ(seen[4].param1, 0x643C90u);

    // No header left: the message is lost, the short one after it is not.
    ASSERT_TRUE(InjectMidiLoopbackBytes(0, Bytes({0xF0, 1, 0xF7, 0xC0, 3})));
    FlushMidiLoopback();
    const std::vector<Delivered> after = inputs.Take(0);
    // Five entries from before, since Take keeps them, and the short message 0xC0, 3, packed as
    // 0x3C0. The lost message adds none.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[5].message, MIM_DATA);
    EXPECT_EQ(after[5].param1, 0x3C0u);
}

TEST_F(MidiSystem, HeadersTheSystemHoldsAreReturnedByResetAndBlockClosing)
{
    OpenInput();
    Buffer buffer(8), unprepared(8);
    EXPECT_EQ(midiInAddBuffer(in, &unprepared.header, sizeof(MIDIHDR)), MIDIERR_UNPREPARED);
    Queue(buffer);
    // While the header is queued it can be neither added again nor unprepared, and the input can't
    // be closed. These refusals leave the handle usable, as the reset shows.
    EXPECT_EQ(midiInAddBuffer(in, &buffer.header, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiInUnprepareHeader(in, &buffer.header, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiInClose(in), MIDIERR_STILLPLAYING);

    ASSERT_EQ(midiInReset(in), MMSYSERR_NOERROR);
    const std::vector<Delivered> returned = inputs.Take(MIM_LONGDATA);
    ASSERT_EQ(returned.size(), 1u);
    // The input was never started, so the header comes back with nothing recorded.
    EXPECT_TRUE(returned[0].bytes.empty());
    EXPECT_EQ(buffer.header.dwFlags & (MHDR_DONE | MHDR_INQUEUE), MHDR_DONE);
    EXPECT_EQ(midiInUnprepareHeader(in, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    // After this the handle is cleared, or TearDown would reset and close it a second time.
    EXPECT_EQ(midiInClose(in), MMSYSERR_NOERROR);
    in = nullptr;
    EXPECT_EQ(inputs.Take(MIM_CLOSE).size(), 1u);
}

TEST_F(MidiSystem, RefusedCallsAndErrorTexts)
{
    OpenOutput();
    EXPECT_EQ(midiOutShortMsg(out, 0x3C), MMSYSERR_INVALPARAM); // a data byte for a status
    EXPECT_EQ(midiOutShortMsg(out, 0xF0), MMSYSERR_INVALPARAM); // system exclusive needs a header
    EXPECT_EQ(midiOutShortMsg(nullptr, 0x90), MMSYSERR_INVALHANDLE);
    Buffer sysEx(std::vector<char>{'\xF0', '\xF7'});
    EXPECT_EQ(midiOutLongMsg(out, &sysEx.header, sizeof(MIDIHDR)), MIDIERR_UNPREPARED);

    char text[MAXERRORLENGTH];
    EXPECT_EQ(midiInGetErrorTextA(MMSYSERR_BADDEVICEID, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_STREQ(text, "There is no MIDI device with this identifier.");
    // A number without a text of its own still fills the buffer, along with the error result.
    EXPECT_EQ(midiOutGetErrorTextA(12345, text, sizeof text), MMSYSERR_BADERRNUM);
    EXPECT_STREQ(text, "The MIDI system reported error 12345.");
    // Eight bytes take seven characters and the closing zero; cutting the text is not an error.
    char small[8];
    EXPECT_EQ(midiOutGetErrorTextA(MIDIERR_STILLPLAYING, small, sizeof small), MMSYSERR_NOERROR);
    EXPECT_STREQ(small, "The MID");
}

} // namespace
