// The MIDI device layer over the loopback: opening by id, what reaches the
// receiver, what is sent, how headers are retired, detaching, closing, and
// broken input from a device dropped with nothing else lost.

#include "platform/MessageBox.h"
#include "platform/MidiLoopback.h"
#include "platform/MidiSystem.h"
#include "platform/Time.h"
#include "model/MidiMessage.h"
#include "sound/midi/MidiDevices.h"
#include "sound/midi/MidiExceptions.h"
#include "sound/midi/MidiInDevice.h"
#include "sound/midi/MidiInReceiver.h"
#include "sound/midi/MidiOutDevice.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Runs the MIDI device layer end to end without hardware. The usual test opens ports by id through
// the device table, sends messages or injects raw bytes, flushes the loopback, then compares what
// a recording receiver copied; others use the device objects or the header queue directly. Device
// counts are cached for the process, so the fixture clears them around each test. The recorder
// locks its mutex in each method, so that deliveries and checks may run on different threads.
class RecordingReceiver : public IMIDIInReceiver {
public:
    void ReceiveMidiFromDevice(int deviceId, const CMidiMessage* message) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Both vectors grow under one lock, so entry i of m_devices is the source of entry i of
        // m_messages. The message is copied, so the record does not depend on how long the pointer
        // stays valid.
        m_devices.push_back(deviceId);
        m_messages.push_back(*message);
    }
    void ReceiveMidiErrorFromDevice(int, const CMidiMessage* message) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_errors.push_back(*message);
    }
    std::vector<CMidiMessage> Messages()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }
    std::vector<CMidiMessage> Errors()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_errors;
    }
    std::vector<int> Devices()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_devices;
    }

private:
    std::mutex m_lock;
    std::vector<CMidiMessage> m_messages;
    std::vector<CMidiMessage> m_errors;
    std::vector<int> m_devices;
};

CMidiMessage SysEx(std::vector<BYTE> bytes)
{
    return CMidiMessage(std::move(bytes));
}

class MidiDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseMidiLoopback(3);
        // Drops any count cached by an earlier test, so that the next query asks the three
        // loopback ports.
        ForgetMidiDeviceCounts();
    }
    void TearDown() override
    {
        // Devices are closed while the loopback they were opened on is still in use, and before
        // the receiver member is destroyed.
        CloseAllMidiInDevices();
        CloseAllMidiOutDevices();
        UseSystemMidi();
        ForgetMidiDeviceCounts();
    }

    RecordingReceiver receiver;
};

TEST_F(MidiDevices, CountsNamesAndIdsOutOfRange)
{
    EXPECT_EQ(GetMidiInDeviceCount(), 3);
    EXPECT_EQ(GetMidiOutDeviceCount(), 3);
    EXPECT_EQ(GetMidiInDeviceName(2), CString("Loopback 3"));
    EXPECT_EQ(GetMidiOutDeviceName(0), CString("Loopback 1"));
    EXPECT_EQ(GetMidiInDeviceName(3), CString());
    EXPECT_EQ(GetMidiOutDeviceName(-1), CString());

    for (unsigned id : {3u, 100u, 250u}) {
        EXPECT_FALSE(OpenMidiInDevice(&receiver, id)) << id;
        EXPECT_FALSE(OpenMidiOutDevice(id)) << id;
        EXPECT_FALSE(SendMidiOut(id, nullptr)) << id;
    }
    const CMidiMessage note(0x90, 1, 60, 100);
    EXPECT_FALSE(SendMidiOut(0, &note)); // never opened
}

TEST_F(MidiDevices, CountsAreReadOnceForTheProcess)
{
    EXPECT_EQ(GetMidiInDeviceCount(), 3);
    UseMidiLoopback(5); // devices plugged in later
    EXPECT_EQ(GetMidiInDeviceCount(), 3);
    EXPECT_EQ(GetMidiOutDeviceCount(), 5); // not read before
    // Port 3 exists among the five, but the cached input count of 3 still bounds the ids, so only
    // 0 to 2 open.
    EXPECT_FALSE(OpenMidiInDevice(&receiver, 3));
}

TEST_F(MidiDevices, WhatIsSentArrivesAtTheReceiverWithItsDeviceId)
{
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 1));
    ASSERT_TRUE(OpenMidiOutDevice(1));
    // A note, a single-byte real-time status, a system-exclusive block and a pitch bend. Channels
    // count from 1, so channel 10 with 0x90 is 0x99 on the wire.
    const CMidiMessage sent[] = {CMidiMessage(0x90, 10, 60, 100), CMidiMessage(0xF8, 0, 0),
                                 SysEx({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), CMidiMessage(0xE0, 3, 0, 64)};
    for (const CMidiMessage& m : sent)
        EXPECT_TRUE(SendMidiOut(1, &m));
    FlushMidiLoopback();
    EXPECT_EQ(receiver.Messages(), std::vector<CMidiMessage>(std::begin(sent), std::end(sent)));
    EXPECT_EQ(receiver.Devices(), (std::vector<int>{1, 1, 1, 1}));
}

// A message with a status and system-exclusive bytes, or with neither,
// is not sent.
TEST_F(MidiDevices, OnlyShortOrSystemExclusiveMessagesAreSent)
{
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 0));
    ASSERT_TRUE(OpenMidiOutDevice(0));
    CMidiMessage both(0x90, 1, 60, 100);
    both.m_sysEx = {0xF0, 0xF7};
    // A skipped message still answers true, so the return value tells only that nothing was
    // refused, not that anything went out.
    EXPECT_TRUE(SendMidiOut(0, &both));
    EXPECT_TRUE(SendMidiOut(0, std::make_unique<CMidiMessage>().get()));
    // This marker follows the two skipped messages through the same port; finding it alone shows
    // that they were dropped rather than still on their way.
    const CMidiMessage last(0x80, 1, 60, 0);
    EXPECT_TRUE(SendMidiOut(0, &last));
    FlushMidiLoopback();
    EXPECT_EQ(receiver.Messages(), std::vector<CMidiMessage>{last});
}

// A send the system refuses shows the system's text and answers false; the
// box is shown with the table free, so that its message loop (or another
// thread) may send meanwhile.
TEST_F(MidiDevices, ARefusedSendShowsTheSystemTextAndTheTableStaysUsable)
{
    // Only port 1 has an input open, so what the receiver gets can come only from the send made
    // inside the box, not from the refused one on port 0.
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 1));
    ASSERT_TRUE(OpenMidiOutDevice(0));
    ASSERT_TRUE(OpenMidiOutDevice(1));
    const CMidiMessage note(0x90, 1, 60, 100);
    std::vector<std::string> boxes;
    std::vector<bool> sentFromTheBox;
    const qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        sentFromTheBox.push_back(SendMidiOut(1, &note));
        return IDOK;
    });
    const CMidiMessage undefined(0xF4, 0, 0); // a system status with no message of its own
    EXPECT_FALSE(SendMidiOut(0, &undefined));
    char text[128] = {};
    midiOutGetErrorTextA(MMSYSERR_INVALPARAM, text, sizeof text);
    EXPECT_EQ(boxes, std::vector<std::string>{text});
    EXPECT_EQ(sentFromTheBox, std::vector<bool>{true});
    FlushMidiLoopback();
    EXPECT_EQ(receiver.Messages(), std::vector<CMidiMessage>{note});
}

// Every returned header is retired, however the signals fall, so that an
// input keeps one buffer and an output none once the traffic is over.
TEST(MidiHeaderQueue, RetiresEveryReturnedHeaderFromTheFront)
{
    UseMidiLoopback(1);
    HMIDIOUT out = nullptr;
    // With CALLBACK_NULL the driver reports no finished buffers, so the test alone decides which
    // headers count as returned and in what order.
    ASSERT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    MidiHeaderQueue queue;
    std::vector<MIDIHDR*> headers;
    for (int i = 0; i < 4; ++i) {
        auto record = std::make_unique<MidiHeaderRecord>(out, std::vector<char>{'\xF0', '\xF7'});
        ASSERT_EQ(record->GetPrepareResult(), MMSYSERR_NOERROR);
        // Taken before the move: moving the unique_ptr leaves the record where it is, so the
        // pointer stays good until the queue retires it.
        headers.push_back(record->GetHeader());
        queue.Append(std::move(record));
    }
    queue.MarkReturned(headers[0]);
    queue.MarkReturned(headers[1]);
    queue.MarkReturned(headers[3]);
    // Headers 0 and 1 go, then header 2 stops the pass although 3 is back, leaving two. Once 2 is
    // marked, the next pass removes both.
    queue.RetireReturned(); // two signals that came as one
    EXPECT_EQ(queue.GetCount(), 2u);
    queue.MarkReturned(headers[2]);
    queue.RetireReturned();
    EXPECT_EQ(queue.GetCount(), 0u);
    midiOutClose(out);
    UseSystemMidi();
}

TEST_F(MidiDevices, HeadersAreRetiredAfterTheTraffic)
{
    CMIDIInDevice in;
    in.SetReceiver(&receiver);
    in.Open(0);
    in.StartReceiving();
    CMIDIOutDevice out;
    out.Open(0);
    const CMidiMessage sysEx = SysEx({0xF0, 0x01, 0x02, 0xF7});
    for (int i = 0; i < 50; ++i)
        out.Send(&sysEx);
    FlushMidiLoopback();
    // A full delivery count does not mean the headers are retired yet, hence the polling that
    // follows.
    ASSERT_EQ(receiver.Messages().size(), 50u);
    // The workers retire on their own time; a minute is plenty for them.
    for (int waited = 0; waited < 60000 && (in.GetQueuedHeaderCount() != 1 || out.GetQueuedHeaderCount() != 0);
         ++waited)
        Sleep(1);
    EXPECT_EQ(in.GetQueuedHeaderCount(), 1u);
    EXPECT_EQ(out.GetQueuedHeaderCount(), 0u);
}

TEST_F(MidiDevices, LongSystemExclusiveMessagesArriveWhole)
{
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 0));
    std::vector<BYTE> bytes{0xF0};
    // Taking i modulo 128 keeps each data byte below 0x80, so none is read as a status; the
    // message comes to 1 + 2500 + 1 = 2502 bytes.
    for (int i = 0; i < 2500; ++i)
        bytes.push_back(static_cast<BYTE>(i % 128));
    bytes.push_back(0xF7);
    ASSERT_TRUE(InjectMidiLoopbackBytes(0, bytes));
    FlushMidiLoopback();
    EXPECT_EQ(receiver.Messages(), std::vector<CMidiMessage>{SysEx(bytes)});
}

// Broken input from a device: each broken message is dropped (the error
// side hears of it), the messages around it arrive, and system-exclusive
// input goes on after a broken one.
TEST_F(MidiDevices, BrokenInputIsDroppedWithNothingElseLost)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {"a status without data", {0x90, 0xB0}},
        {"a status with half its data", {0xB0, 0x07}},
        {"data without a status", {0x3C, 0x64}},
        {"undefined system codes", {0xF4, 0xF5}},
        {"an end of exclusive alone", {0xF7}},
        {"a system-exclusive message without its end", {0xF0, 0x41, 0x10, 0x42}},
        {"a system-exclusive message cut by another", {0xF0, 0x01, 0xF0, 0x02}},
    };
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 2));
    // Two whole messages: a note on channel 2, since the low nibble of 0x91 counts from 0, and a
    // short system-exclusive block.
    const std::vector<BYTE> good{0x91, 60, 100, 0xF0, 0x7E, 0x01, 0xF7};
    std::vector<CMidiMessage> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(InjectMidiLoopbackBytes(2, good));
        ASSERT_TRUE(InjectMidiLoopbackBytes(2, c.bytes));
        expected.push_back(CMidiMessage(0x90, 2, 60, 100));
        expected.push_back(SysEx({0xF0, 0x7E, 0x01, 0xF7}));
    }
    // A last good pair, so that the seventh broken case also has valid input after it. With one
    // pair before each case that makes 8 pairs, or 16 expected messages.
    ASSERT_TRUE(InjectMidiLoopbackBytes(2, good));
    expected.push_back(CMidiMessage(0x90, 2, 60, 100));
    expected.push_back(SysEx({0xF0, 0x7E, 0x01, 0xF7}));
    FlushMidiLoopback();
    EXPECT_EQ(receiver.Messages(), expected);
    EXPECT_FALSE(receiver.Errors().empty());
}

TEST_F(MidiDevices, ADetachedReceiverHearsNothingMore)
{
    RecordingReceiver other;
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 0));
    ASSERT_TRUE(OpenMidiInDevice(&other, 1));
    // Detaching goes by receiver, not by port. The same note then goes into both ports, so its
    // arrival at the other receiver shows that injection and delivery still work.
    DetachMidiInReceiver(&receiver);
    for (int port : {0, 1})
        ASSERT_TRUE(InjectMidiLoopbackBytes(port, {0x90, 60, 100}));
    FlushMidiLoopback();
    EXPECT_TRUE(receiver.Messages().empty());
    EXPECT_EQ(other.Messages().size(), 1u);
}

TEST_F(MidiDevices, OpeningAgainKeepsTheSlotAndClosingAllEndsDelivery)
{
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 0));
    ASSERT_TRUE(OpenMidiInDevice(&receiver, 0)); // reopened in place
    ASSERT_TRUE(OpenMidiOutDevice(0));
    ASSERT_TRUE(OpenMidiOutDevice(0));
    const CMidiMessage note(0x90, 1, 60, 100);
    EXPECT_TRUE(SendMidiOut(0, &note));
    FlushMidiLoopback();
    // One note, not two: a first device left running behind the reopened one would have delivered
    // it twice.
    EXPECT_EQ(receiver.Messages().size(), 1u);
    CloseAllMidiInDevices();
    CloseAllMidiOutDevices();
    EXPECT_FALSE(SendMidiOut(0, &note));
    ASSERT_TRUE(InjectMidiLoopbackBytes(0, {0x90, 61, 100}));
    FlushMidiLoopback();
    EXPECT_EQ(receiver.Messages().size(), 1u);
}

TEST_F(MidiDevices, FailuresCarryTheSystemText)
{
    CMIDIInDevice in;
    try {
        // The object throws on a bad id, where OpenMidiInDevice answers false. With three ports
        // the valid ids are 0 to 2.
        in.Open(7);
        FAIL() << "opened";
    } catch (const CMIDIInException& e) {
        EXPECT_STREQ(e.what(), "There is no MIDI device with this identifier.");
        EXPECT_EQ(e.GetResult(), MMSYSERR_BADDEVICEID);
    }
    EXPECT_EQ(in.GetState(), CMIDIInDevice::kClosed);
    EXPECT_STREQ(CMIDIOutMemFailure().what(), "Memory allocation within a CMIDIOutDevice object failed.");
    EXPECT_STREQ(CMIDIInEventFailure().what(), "Unable to create a signalling event for CMIDIInDevice object.");
}

} // namespace
