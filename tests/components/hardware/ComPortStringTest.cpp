// The serial port component against a pseudo-terminal that the test plays
// as the device: the pins and the record, receiving up to the end byte,
// sends in text and hexadecimal, the line settings as stty reads them back,
// the exact log lines, a device that goes away and comes back, and a line
// that never ends.

#include "../../support/GuiLoopScope.h"
#include "../../support/Valgrind.h"
#include "../../support/WaitUntil.h"
#include "HardwareFixture.h"
#include "PtyDevice.h"
#include "components/hardware/InstComPortString.h"
#include "platform/SerialLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace qmtest;

// Exercises a serial port component from its pins to the bytes on the line and back. A port test
// sets up the device, builds the component with linked sources through the fixture, fires an input
// trigger, and then lets queued work run with DrainUntil or loop steps before it looks at outputs,
// received texts and log. Connecting and receiving finish later than the trigger that starts them,
// so a check without such a wait would come too early. The enumerations number inputs and outputs
// separately, each from 0, in the order of the pin list that the first test checks. One test
// leaves the component out and checks the conversion of line settings to termios directly.
enum Pin {
    pPort,
    pBaud,
    pStopBits,
    pParity,
    pDataBits,
    pOpen,
    pClose,
    pText,
    pEnd,
    pSend,
    pHex,
    pLog,
    pClearLog,
    pNoZero,
    pRefresh,
    pEmptyQueue
};
enum Out { oOpen, oReceived, oSent, oLog, oPorts, oConnecting, oQueued };

// The expected log lines spell this number out as "COM7", so a change here means a change to those
// strings too.
constexpr int kCom = 7;

// Keeps every received text as it came, in order.
class CReceivingPort : public CInstComPortString {
public:
    using CInstComPortString::CInstComPortString;
    // The base class runs first because the text is read back from the output pin, which must
    // already hold the new text. Reading the pin rather than the argument records what a linked
    // component would see, in hexadecimal mode "0AFF" for instance.
    void OnReceived(const CString& text) override
    {
        CInstComPortString::OnReceived(text);
        received.push_back(R2L_GetString(0, oReceived));
    }
    std::vector<CString> received;
};

class ComPortTest : public HardwareFixture {
protected:
    // Builds a port and links its sources before Initialise, so that the component starts with
    // them in place. The contents of root own the component; the returned pointer is a plain
    // reference to it. Baud, stop bits, parity, data bits and end byte stay unlinked here, and a
    // test that needs them links them before it opens the port. A second call replaces the three
    // source pointers below, which then belong to the newest port.
    CReceivingPort* Port(int number = kCom)
    {
        auto* port = static_cast<CReceivingPort*>(root->GetContents().AddComponent(
            std::make_unique<CReceivingPort>(CInstComPortString::kTypeId, &engine, root.get(), 10, 10)));
        portNumber = Number(port, pPort, number);
        text = Text(port, pText, "");
        hex = Flag(port, pHex, false);
        Flag(port, pLog, true);
        port->Initialise();
        return port;
    }
    // The trigger merely starts the attempt. The drain runs until the port is no longer
    // connecting, and IsOpen then tells success from failure; a wait that runs out gives false as
    // well.
    bool Open(CInstComPortString* port)
    {
        port->L2R_TriggerId(Id(), pOpen);
        return DrainUntil([&] { return !port->IsConnecting(); }) && port->IsOpen();
    }
    // Changes the linked source first and then fires the trigger, so that the component finds the
    // new text when it handles the send. It does not wait for the bytes to go out.
    void Send(CInstComPortString* port, const char* value)
    {
        text->s = value;
        port->L2R_TriggerId(Id(), pSend);
    }
    // A new value in the source is announced by a trigger on the same pin, which is how a linked
    // component would report the change.
    void SetHex(CInstComPortString* port, bool on)
    {
        hex->b = on;
        port->L2R_TriggerId(Id(), pHex);
    }
    static std::vector<std::string> Log(CInstComPortString* port) { return Lines(port->R2L_GetString(0, oLog)); }
    // Keeps zero bytes inside the string, but a bare literal loses its closing zero on the way
    // into std::string. Expected data with a zero is therefore built with an explicit length, as
    // in std::string("abc\0", 4).
    static std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

    // Set by Port() and null before it. They are kept so that a test can change an input's value
    // after the port is built.
    CSource* portNumber = nullptr;
    CSource* text = nullptr;
    CSource* hex = nullptr;
};

TEST_F(ComPortTest, PinsFollowTheSymbolAndTheRecordRoundTrips)
{
    EXPECT_TRUE(Add(CInstComPortString::kTypeId)->IsComPort());
    // The first 16 entries are the inputs in the order of Pin, the last 7 the outputs in the order
    // of Out.
    const std::vector<int> pins = {ctInt,     ctInt,     ctInt,      ctInt,     ctInt,     ctTrigger,
                                   ctTrigger, ctString,  ctInt,      ctTrigger, ctBoolean, ctBoolean,
                                   ctTrigger, ctBoolean, ctTrigger,  ctTrigger, ctBoolean, ctString,
                                   ctTrigger, ctString,  ctIntArray, ctBoolean, ctInt};
    ExpectPinsAndRecord(CInstComPortString::kTypeId, pins);
}

TEST_F(ComPortTest, ReceivesUpToTheEndByteAndSendsTextWithItsZero)
{
    PtyDevice device(kCom);
    CReceivingPort* port = Port();
    CSink* received = Sink(port, oReceived);
    CSink* sent = Sink(port, oSent);
    ASSERT_TRUE(Open(port));
    EXPECT_TRUE(port->R2L_GetBoolean(0, oOpen));

    // The length 3 is given so that the zero, the end byte here, is really written. It ends the
    // text and is not part of it: "hi" arrives, with one trigger for the whole text.
    device.Write(std::string("hi\0", 3));
    ASSERT_TRUE(DrainUntil([&] { return !port->received.empty(); }));
    EXPECT_EQ(port->R2L_GetString(0, oReceived), "hi");
    EXPECT_EQ(received->triggers.size(), 1u);

    Send(port, "abc");
    EXPECT_EQ(device.Read(4), Bytes(std::string("abc\0", 4)));
    // Sending is confirmed later than the trigger returns, so the test waits for the sent output
    // before it changes how texts are sent.
    ASSERT_TRUE(DrainUntil([&] { return sent->triggers.size() == 1; }));

    Flag(port, pNoZero, true);
    port->L2R_TriggerId(Id(), pNoZero);
    Send(port, "abc");
    // Asks for four bytes though three are due, so that a zero still being sent would show up in
    // the result.
    EXPECT_EQ(device.Read(4, 300), Bytes("abc"));

    SetHex(port, true);
    Send(port, "41420"); // the odd last digit is dropped
    EXPECT_EQ(device.Read(3, 300), (std::vector<unsigned char>{0x41, 0x42}));
    // In hexadecimal mode the zero still ends the text, and the two bytes before it become the
    // four digits "0AFF".
    device.Write(std::string("\x0A\xFF\0", 3));
    ASSERT_TRUE(DrainUntil([&] { return port->received.size() == 2; }));
    EXPECT_EQ(port->received[1], "0AFF");

    // The byte counts leave out the end byte: "abc" is logged as 3 bytes both with its zero and
    // without. The hexadecimal send counts the 2 bytes that went out but quotes the text as given,
    // odd digit included.
    const std::vector<std::string> expected = {
        "Trying to connect to COM7",
        "COM7:Open",
        "Received 2 bytes : \"hi\"",
        "Sent 3 bytes : \"abc\"",
        "Sent 3 bytes : \"abc\"",
        "Sent 2 bytes of hex : \"41420\"",
        "Received 2 bytes of hex : \"0AFF\"",
    };
    ASSERT_TRUE(DrainUntil([&] { return Log(port).size() >= expected.size(); }));
    EXPECT_EQ(Log(port), expected);
}

TEST_F(ComPortTest, WithoutFramingEveryByteArrivesAlone)
{
    PtyDevice device(kCom);
    CReceivingPort* port = Port();
    // An end value of -1 turns framing off. It is linked before the port opens, so no trigger on
    // the pin is needed.
    Number(port, pEnd, -1);
    ASSERT_TRUE(Open(port));
    device.Write(std::string("hi\0", 3));
    ASSERT_TRUE(DrainUntil([&] { return port->received.size() == 3; }));
    EXPECT_EQ(port->received[0], "h");
    EXPECT_EQ(port->received[1], "i");
    // Without framing the zero is data like any other byte, so the third text has length 1 and
    // holds a zero; it is not an empty text.
    EXPECT_EQ(port->received[2], CString(std::string(1, '\0')));
    EXPECT_TRUE(Has(Log(port), "Received 1 byte : \"h\""));
}

TEST_F(ComPortTest, TheSpeedAndStopBitsAreThoseSttyReadsBack)
{
    // Inputs 1 to 4 (unlinked: 9600, one stop bit, no parity, 8 bits) and
    // what GNU stty prints for them. A pseudo-terminal keeps the speed and
    // the stop bits; the kernel sets parity and data bits of its own (the
    // line table below checks those).
    const struct {
        int baud, stop, parity, bits; // -1: unlinked
        const char* speed;
        const char* stopBits;
    } cases[] = {
        {-1, -1, -1, -1, "9600", "-cstopb"},
        {115200, 2, 2, 7, "115200", "cstopb"},
        {19200, 0, 1, 8, "19200", "-cstopb"},
        {4800, 1, 0, 8, "4800", "cstopb"}, // one and a half is set as two
    };
    for (const auto& c : cases) {
        PtyDevice device(kCom);
        CReceivingPort* port = Port();
        if (c.baud >= 0) {
            Number(port, pBaud, c.baud);
            Number(port, pStopBits, c.stop);
            Number(port, pParity, c.parity);
            Number(port, pDataBits, c.bits);
        }
        ASSERT_TRUE(Open(port)) << c.speed;
        std::istringstream settings(Output("stty -F " + device.Path() + " -a"));
        std::set<std::string> words;
        // Whole words are compared because "cstopb" is also a part of "-cstopb", and a substring
        // search would accept either setting. The semicolon that stty puts after some words is cut
        // off first.
        for (std::string word; settings >> word;)
            words.insert(word.back() == ';' ? word.substr(0, word.size() - 1) : word);
        EXPECT_TRUE(words.count(c.speed)) << c.speed;
        EXPECT_TRUE(words.count(c.stopBits)) << c.speed;
        // Each round uses COM7 again with a new device and a new port, so this port is closed
        // before its device is destroyed.
        port->L2R_TriggerId(Id(), pClose);
    }
}

TEST(SerialLine, TheLineCodesBecomeTermiosFlags)
{
    // The rows cover each parity code. Mark and space parity both need CMSPAR, and PARODD tells
    // them apart: 4800 baud with mark parity gives PARENB, PARODD and CMSPAR, and its one and a
    // half stop bits become CSTOPB.
    const struct {
        DCB dcb;
        speed_t speed;
        tcflag_t flags; // of PARENB, PARODD, CMSPAR, CSTOPB and CSIZE
    } cases[] = {
        {{9600, 8, NOPARITY, ONESTOPBIT}, B9600, CS8},
        {{115200, 7, EVENPARITY, TWOSTOPBITS}, B115200, PARENB | CSTOPB | CS7},
        {{19200, 8, ODDPARITY, ONESTOPBIT}, B19200, PARENB | PARODD | CS8},
        {{4800, 6, MARKPARITY, ONE5STOPBITS}, B4800, PARENB | PARODD | CMSPAR | CSTOPB | CS6},
        {{57600, 5, SPACEPARITY, ONESTOPBIT}, B57600, PARENB | CMSPAR | CS5},
    };
    constexpr tcflag_t kLineBits = PARENB | PARODD | CMSPAR | CSTOPB | CSIZE;
    for (const auto& c : cases) {
        termios tio{};
        // Starts from flags that the conversion has to clear (PARODD, CSTOPB) and one it must
        // leave alone (CREAD). The first row expects just CS8, so a conversion that merely added
        // bits would fail there.
        tio.c_cflag = PARODD | CSTOPB | CREAD; // what was there before goes
        ASSERT_TRUE(ApplyDcb(c.dcb, tio)) << c.dcb.BaudRate;
        EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.dcb.BaudRate;
        EXPECT_EQ(tio.c_cflag & kLineBits, c.flags) << c.dcb.BaudRate;
        EXPECT_TRUE(tio.c_cflag & CREAD);
        DCB back;
        ReadDcb(tio, back);
        EXPECT_EQ(back.BaudRate, c.dcb.BaudRate);
        EXPECT_EQ(back.ByteSize, c.dcb.ByteSize);
        EXPECT_EQ(back.Parity, c.dcb.Parity);
        // Termios has a single flag for stop bits, so one and a half cannot be told from two when
        // read back.
        EXPECT_EQ(back.StopBits, c.dcb.StopBits == ONESTOPBIT ? ONESTOPBIT : TWOSTOPBITS);
    }
    // Each call has one bad field: a speed without a termios constant, 9 data bits, parity 5 where
    // the codes end at 4, and stop bits 3 where they end at 2.
    termios tio{};
    EXPECT_FALSE(ApplyDcb({12345, 8, 0, 0}, tio)) << "no such speed";
    EXPECT_FALSE(ApplyDcb({9600, 9, 0, 0}, tio));
    EXPECT_FALSE(ApplyDcb({9600, 8, 5, 0}, tio));
    EXPECT_FALSE(ApplyDcb({9600, 8, 0, 3}, tio));
}

TEST_F(ComPortTest, MisusesOnlyLog)
{
    PtyDevice device(kCom);
    CReceivingPort* port = Port();
    // Sending on a closed port logs a line and queues nothing, so the text does not go out once
    // the port opens.
    Send(port, "early");
    EXPECT_EQ(port->R2L_GetInt(0, oQueued), 0);
    port->L2R_TriggerId(Id(), pClose);
    ASSERT_TRUE(Open(port));
    port->L2R_TriggerId(Id(), pOpen);
    // The number changes while COM7 is open. The next open is refused with both numbers in the
    // log, and COM7 stays open.
    portNumber->i = 15;
    port->L2R_TriggerId(Id(), pOpen);
    EXPECT_TRUE(port->IsOpen());
    port->L2R_TriggerId(Id(), pClose);
    port->L2R_TriggerId(Id(), pOpen); // COM15 has no device
    ASSERT_TRUE(DrainUntil([&] { return !port->IsConnecting(); }));

    const std::vector<std::string> expected = {
        "Cannot send data as port is not open",
        "Trying to close but No COM port open",
        "Trying to connect to COM7",
        "COM7:Open",
        "COM7 already open",
        "Close COM7 before opening COM15",
        "Trying to close COM7",
        "COM7:Closed",
        "Trying to connect to COM15",
        "Connect Failed on COM15",
    };
    // Compares the whole log, so an extra line or a different order fails as well.
    EXPECT_EQ(Log(port), expected);
    EXPECT_FALSE(port->IsOpen());
}

TEST_F(ComPortTest, AParityOutsideTheCodesFailsTheConfiguration)
{
    PtyDevice device(kCom);
    CReceivingPort* port = Port();
    // The parity codes run from 0 to 4. The device exists, so the failure comes from the settings
    // and not from a missing port.
    Number(port, pParity, 9);
    EXPECT_FALSE(Open(port));
    EXPECT_TRUE(Has(Log(port), "Failed to set configuration for port"));
}

TEST_F(ComPortTest, ADeviceThatGoesAwayClosesThePortWhichOpensAgainWhenItIsBack)
{
    CGuiLoopScope loop;
    TickCounter ticker;
    auto device = std::make_unique<PtyDevice>(kCom);
    CReceivingPort* port = Port();
    CSink* open = Sink(port, oOpen);
    ASSERT_TRUE(Open(port));
    // Remembers the trigger count after opening, so that the check below sees a further trigger
    // caused by the hang-up.
    const std::size_t opened = open->triggers.size();

    device->Unplug();
    // The port's reader thread sees the hang-up in real time, not on the
    // loop's clock: each step also waits a little, up to 30 s in all.
    int steps = 0;
    for (; steps < 3000 && port->IsOpen(); ++steps) {
        loop.Step(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(port->IsOpen());
    EXPECT_GT(open->triggers.size(), opened);
    EXPECT_TRUE(Has(Log(port), "COM7:Closed"));
    // One tick per step of 10 shows that the loop was not held up while the port closed.
    EXPECT_EQ(ticker.ticks, steps) << "the GUI loop went on at its pace";

    // The old device has to go first. The assignment alone would build the new one for COM7 while
    // the old one still existed.
    device.reset();
    device = std::make_unique<PtyDevice>(kCom);
    ASSERT_TRUE(Open(port));
    device->Write(std::string("back\0", 5));
    ASSERT_TRUE(DrainUntil([&] { return !port->received.empty(); }));
    EXPECT_EQ(port->received.back(), "back");
}

TEST_F(ComPortTest, TenMegabytesWithoutAnEndByteArriveInBoundedPieces)
{
    CGuiLoopScope loop;
    TickCounter ticker;
    PtyDevice device(kCom);
    CReceivingPort* port = Port();
    ASSERT_TRUE(Open(port));
    // Under valgrind 1 MB, as much as the log keeps: ten take over an hour
    // under helgrind.
    const std::size_t kTotal = RunningOnValgrind() ? 1u << 20 : 10u << 20;
    // Writes from its own thread so that this thread can keep stepping the loop that takes the
    // pieces. 10 MB is 160 blocks of 65,536 bytes and 1 MB is 16, so the total is met exactly.
    std::thread writer([&] {
        const std::string block(1 << 16, 'x');
        for (std::size_t sent = 0; sent < kTotal; sent += block.size())
            device.Write(block);
    });
    std::size_t received = 0;
    int steps = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(8);
    // A dropped piece counts with its full length, since without an end byte a piece is passed on
    // when it reaches the maximum. The sum can therefore meet kTotal exactly only while kTotal is
    // a multiple of kMaxReceivedLength.
    while (received + port->GetDroppedCount() * CInstComPortString::kMaxReceivedLength < kTotal
           && std::chrono::steady_clock::now() < end) {
        loop.Step(10);
        ++steps;
        // The sum is taken afresh over all pieces in each step, so it has to start from 0 again.
        received = 0;
        for (const CString& piece : port->received)
            received += static_cast<std::size_t>(piece.GetLength());
    }
    writer.join();
    // Pieces the loop did not take in time are dropped and counted.
    EXPECT_EQ(received + port->GetDroppedCount() * CInstComPortString::kMaxReceivedLength, kTotal);
    EXPECT_EQ(ticker.ticks, steps);
    for (const CString& piece : port->received) {
        ASSERT_EQ(piece.GetLength(), CInstComPortString::kMaxReceivedLength);
        ASSERT_EQ(piece.Find("y"), -1);
    }
    EXPECT_LE(port->R2L_GetString(0, oLog).GetLength(), CInstComPortString::kMaxLogLength);
}

// A device that sends faster than the schematic takes its texts: while
// nothing takes them, texts arrive until the oldest are dropped; then the
// rest are taken. Every text came or was counted, in order, the last of
// them came, and the log says that texts were dropped.
TEST_F(ComPortTest, TextsThatAreNotTakenInTimeAreDroppedOldestFirstAndCounted)
{
    PtyDevice device(kCom);
    CReceivingPort* port = Port();
    ASSERT_TRUE(Open(port));
    // The texts run from "t10000" to "t19999", all of one width: 7 bytes with the zero, 70,000
    // bytes in all.
    constexpr int kTexts = 10000;
    std::string all;
    for (int k = 0; k < kTexts; ++k)
        all += "t" + std::to_string(10000 + k) + std::string(1, '\0');
    // Nothing takes the texts while this thread writes and waits.
    device.Write(all);
    // WaitUntil, unlike DrainUntil, does not take any texts, so the queue fills up until the
    // oldest are dropped. The empty list below confirms that none was delivered meanwhile.
    ASSERT_TRUE(WaitUntil([&] { return port->GetDroppedCount() > 0; }));
    EXPECT_TRUE(port->received.empty());
    const CString last = ("t" + std::to_string(10000 + kTexts - 1)).c_str();
    // Since the oldest texts go first, the newest must still arrive, and its arrival marks the end
    // of the stream.
    ASSERT_TRUE(DrainUntil([&] { return !port->received.empty() && port->received.back() == last; }));
    EXPECT_EQ(port->received.size() + port->GetDroppedCount(), static_cast<std::size_t>(kTexts));
    // The +1 skips the letter "t". The numbers must rise but may jump where texts were dropped.
    for (std::size_t k = 1; k < port->received.size(); ++k)
        ASSERT_LT(std::atoi(port->received[k - 1].GetString() + 1), std::atoi(port->received[k].GetString() + 1));
    const std::vector<std::string> log = Log(port);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("received texts dropped: they came faster than they were taken") != std::string::npos;
    }));
}

// A log past its bound keeps its newest lines, and a byte that arrives
// alone costs no copy of it: 20,000 single bytes after a megabyte of log
// all arrive (or are counted, when they come faster than the loop takes
// them).
TEST_F(ComPortTest, SingleBytesKeepArrivingBehindAFullLog)
{
    PtyDevice device(kCom);
    CReceivingPort* port = Port();
    ASSERT_TRUE(Open(port));
    // 20 lines of 60,000 characters make 1,200,000, more than the log keeps.
    const std::string line(60000, 'L');
    for (int k = 0; k < 20; ++k)
        device.Write(line + std::string(1, '\0'));
    ASSERT_TRUE(DrainUntil([&] { return port->received.size() + port->GetDroppedCount() == 20; }));
    EXPECT_LE(port->R2L_GetString(0, oLog).GetLength(), CInstComPortString::kMaxLogLength);
    // Whole lines are removed from the front, so at most about one line is missing below the
    // bound: 60,000 characters plus the words around them, for which 100 are allowed.
    EXPECT_GT(port->R2L_GetString(0, oLog).GetLength(), CInstComPortString::kMaxLogLength - 60100);

    // The port is already open, so the new end value is announced with a trigger.
    Number(port, pEnd, -1);
    port->L2R_TriggerId(Id(), pEnd);
    port->received.clear();
    constexpr std::size_t kBytes = 20000;
    std::thread writer([&] {
        for (std::size_t k = 0; k < kBytes; k += 100)
            device.Write(std::string(100, 'b'));
    });
    const std::size_t droppedBefore = port->GetDroppedCount();
    const bool all =
        DrainUntil([&] { return port->received.size() + port->GetDroppedCount() - droppedBefore == kBytes; }, 60);
    // Joined before the ASSERT, which returns from the test on failure; destroying a thread that
    // is still joinable ends the program.
    writer.join();
    ASSERT_TRUE(all) << port->received.size() << " bytes";
    const std::vector<std::string> log = Log(port);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Received 1 byte : \"b\"");
    EXPECT_LE(port->R2L_GetString(0, oLog).GetLength(), CInstComPortString::kMaxLogLength);
}

TEST_F(ComPortTest, AModemScriptAnswersOverASocatPtyPair)
{
    const std::string near = Path("modem-near"), far = Path("modem-far");
    Peer pair("exec socat -d -d pty,raw,echo=0,link=" + near + " pty,raw,echo=0,link=" + far + " 2>/dev/null");
    // Both links must exist before the modem script and the port open them by path.
    ASSERT_TRUE(DrainUntil([&] { return access(near.c_str(), F_OK) == 0 && access(far.c_str(), F_OK) == 0; }));
    Peer modem("exec /usr/bin/python3 " QM_SOURCE_DIR "/tests/components/hardware/at_modem.py " + far);
    // Maps COM9 to the near end of the pair, and has to be set before the port opens. It is
    // removed at the end so that later tests in this process do not see the mapping.
    setenv("QM_COM9", near.c_str(), 1);
    CReceivingPort* port = Port(9);
    Number(port, pBaud, 115200);
    ASSERT_TRUE(Open(port));
    // The commands go out without waiting for answers; the comparison below relies on the replies
    // coming back in the same order, with "ERROR" for the unknown AT+XYZ.
    for (const char* command : {"AT", "AT+CSQ", "AT+CMGF=1", "AT+XYZ"})
        Send(port, command);
    ASSERT_TRUE(DrainUntil([&] { return port->received.size() == 4; }));
    EXPECT_EQ(port->received, (std::vector<CString>{"OK", "+CSQ: 23,0", "OK", "ERROR"}));
    EXPECT_NE(Output("stty -F " + near + " -a").find("speed 115200 baud"), std::string::npos);
    port->L2R_TriggerId(Id(), pClose);
    unsetenv("QM_COM9");
}

TEST_F(ComPortTest, ThePortListHoldsTheMappedDevices)
{
    PtyDevice device(kCom);
    CReceivingPort* port = Port();
    const IntArray* ports = port->R2L_GetIntArray(0, oPorts);
    ASSERT_NE(ports, nullptr);
    // Looks for COM7 instead of comparing the whole list, since the machine may have other ports.
    EXPECT_NE(std::find(ports->begin(), ports->end(), kCom), ports->end());
    EXPECT_TRUE(std::is_sorted(ports->begin(), ports->end()));
}

} // namespace
