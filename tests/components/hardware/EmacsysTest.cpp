// The USB I/O board and its GSM modem against a fake firmware behind the
// fake HID library: the digital and analog exchange, a text message sent
// in chunks, one read back page by page, a send whose answers never come,
// and messages far longer than the modem takes.

#include "FakeHid.h"
#include "HardwareFixture.h"
#include "components/hardware/InstEmacsys.h"
#include "components/hardware/InstEmacsysGSM.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace qmtest;

// Plays a USB board and the modem behind it, and checks what the two components send and show. A
// tick of the board component leads to a request, the fake HID library hands it to the firmware on
// the writing thread, and the answer is pushed back for the board's reader to pick up. Nothing
// moves on without ticks, so the tests advance with TickUntil and state the condition they wait
// for. The modem component has no device of its own: it is linked to the board's number output and
// works through that board. Requests and answers meet the test thread in the firmware, whose mutex
// guards the request list.
constexpr int gStatus = 0, gSignal = 1, gSendState = 2, gWaiting = 3, gTexts = 4, gSenders = 5;
// These are inputs, the constants above outputs; each group counts from 0.
constexpr int gBoard = 0, gText = 1, gNumber = 2, gQueue = 3;

// The board's firmware as far as the components rely on it. It answers
// each request at once (on the writing thread) unless told to keep quiet,
// and keeps every request's 64 bytes.
struct Firmware {
    // Static, so that it can be registered as a plain callback; the context pointer leads back to
    // the firmware object. The first report byte is skipped, so that the request starts with its
    // command letters.
    static void Respond(int device, const unsigned char* report, int size, void* context)
    {
        static_cast<Firmware*>(context)->Answer(
            device, std::string(reinterpret_cast<const char*>(report) + 1, static_cast<std::size_t>(size - 1)));
    }

    // Records the request before deciding whether to answer, so that a test can also find the ones
    // left unanswered. An answer starts with "R" and the two command letters, and its data begins
    // at report byte 4.
    void Answer(int device, const std::string& request)
    {
        std::vector<unsigned char> answer(64, 0); // answer[i - 1] is report byte i
        // Positions count from 1 as in the report, hence the -1. There is no bounds check: the
        // text must fit into the 64 bytes. The longest here, a page of 5 + 40 characters at byte
        // 4, ends at byte 48.
        auto put = [&](int at, const std::string& text) {
            std::copy(text.begin(), text.end(), answer.begin() + (at - 1));
        };
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
        const std::string head = request.substr(0, 2);
        // The length 2 makes the zero part of the comparison; without it the literal would be a
        // single "S" and never equal the two-character head.
        if (quiet || head == std::string("S\0", 2))
            return;
        put(1, "R" + head);
        if (head == "BB") {
            answer[3] = inputsHigh;
            answer[4] = inputsLow;
            // Each analog value takes two bytes, the high one first: 0x0102 for the first channel
            // puts 1 in answer[7] and 2 in answer[8].
            for (int i = 0; i < 8; ++i) {
                answer[static_cast<std::size_t>(7 + 2 * i)] = static_cast<unsigned char>(analog[i] >> 8);
                answer[static_cast<std::size_t>(8 + 2 * i)] = static_cast<unsigned char>(analog[i] & 0xFF);
            }
        } else if (head == "KA") {
            put(4, "23");
        } else if (head == "KB") {
            put(4, "1");
            // The status has room for two digits before the waiting flag at byte 12.
            put(10, std::to_string(modemStatus));
            put(12, messageWaiting ? "1" : "0");
        } else if (head == "KC") {
            // The flag goes down here, so the next status answer no longer announces the message
            // and it is not read twice.
            messageWaiting = false;
        } else if (head == "KN") {
            // Reads the offset behind the letters, 40 from "KN40,40,". It is limited to the
            // message's length because substr throws for a start beyond the end; at the end itself
            // the page is empty.
            const int start = std::atoi(request.c_str() + 2);
            put(4, "0,40," + message.substr(static_cast<std::size_t>(std::min<int>(start, message.size())), 40));
        } else if (head == "KP") {
            put(4, sender);
        } else if (head == "KS") {
            // From now on the status answers carry the new value, 5 by default, which the tests
            // then wait for as the send state.
            modemStatus = statusAfterSend;
        } else if (head == "KD" && withholdSend) {
            // Holds back the answer to this one request. Status requests are still answered, so
            // the modem looks ready while the send gets stuck.
            return;
        }
        fake->Push(device, answer);
    }

    // The requests that begin with prefix, each up to its first zero byte.
    std::vector<std::string> Requests(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> found;
        for (const std::string& r : requests) {
            if (r.compare(0, prefix.size(), prefix) == 0)
                found.push_back(r.substr(0, r.find('\0')));
        }
        return found;
    }

    FakeHid* fake = nullptr;
    // Held while an answer is built and pushed, so a test that changes the message flag under it
    // never does so halfway through an answer.
    std::mutex mutex; // the writing thread's answers and the test's reads
    std::vector<std::string> requests;
    unsigned char inputsLow = 0, inputsHigh = 0;
    std::array<int, 8> analog{};
    int modemStatus = 0;
    int statusAfterSend = 5;
    bool messageWaiting = false;
    bool quiet = false;
    bool withholdSend = false;
    std::string message;
    std::string sender;
};

class EmacsysTest : public HardwareFixture {
protected:
    // Plugs in one board and ties it to the firmware before any component exists, so that a later
    // open finds it.
    EmacsysTest()
    {
        firmware.fake = &fake;
        device = fake.add(0x04D8, 0xFD37, 0x1000, L"USB I/O", L"Board maker", 1);
        fake.setResponder(device, Firmware::Respond, &firmware);
    }
    // The board is created but not opened; a trigger on its input 0 does that.
    CInstEmacsys* Board()
    {
        auto* board = Add<CInstEmacsys>(CInstEmacsys::kTypeId);
        board->Initialise();
        return board;
    }
    // Output 25 is the board's number, 1 for the first open board, and through it the modem finds
    // its board. The links are made before Initialise. The text and number sources are null until
    // this has run.
    CInstEmacsysGSM* Modem(CInstEmacsys* board)
    {
        auto* gsm = Add<CInstEmacsysGSM>(CInstEmacsysGSM::kTypeId);
        Link(board, 25, gsm, gBoard);
        text = Text(gsm, gText, "");
        number = Text(gsm, gNumber, "+4712345678");
        gsm->Initialise();
        return gsm;
    }
    // Ticks the board as the central ticker would, leaving its reader time
    // for the answers, until done says so.
    bool TickUntil(CInstEmacsys* board, const std::function<bool()>& done, int ticks = 3000)
    {
        // Ticks before it checks, so the board gets at least one tick even when the condition
        // already holds. With the default count it gives up after 6 seconds or a little more.
        for (int i = 0; i < ticks; ++i) {
            board->OnTick();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void Queue(CInstEmacsysGSM* gsm, const std::string& message)
    {
        text->s = CString(message);
        gsm->L2R_TriggerId(Id(), gQueue);
    }
    // The alphabet repeats every 26 letters, which fits neither 40 nor 50. Chunks at 0, 50, 100
    // and 150 thus start with a, y, w and u, and a chunk from the wrong offset would not match.
    static std::string Letters(std::size_t n)
    {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += static_cast<char>('a' + i % 26);
        return text;
    }

    FakeHid fake;
    Firmware firmware;
    int device = -1;
    CSource* text = nullptr;
    CSource* number = nullptr;
};

TEST_F(EmacsysTest, PinsFollowTheSymbolsAndTheRecordsRoundTrip)
{
    std::vector<int> board = {ctTrigger};
    board.insert(board.end(), 16, ctBoolean);
    // The outputs start here: 0 tells whether the board is open, 1 to 16 are the digital inputs,
    // 17 to 24 the analog ones and 25 the board's number.
    board.insert(board.end(), 17, ctBoolean);
    board.insert(board.end(), 9, ctInt);
    ExpectPinsAndRecord(CInstEmacsys::kTypeId, board);
    ExpectPinsAndRecord(CInstEmacsysGSM::kTypeId, {ctInt, ctString, ctString, ctTrigger, ctTrigger, ctTrigger, ctInt,
                                                   ctInt, ctInt, ctInt, ctStringArray, ctStringArray});
}

TEST_F(EmacsysTest, TheDigitalOutputsGoOutAndTheInputsComeBack)
{
    CInstEmacsys* board = Board();
    Flag(board, 1, true);
    Flag(board, 16, true);
    CSink* in8 = Sink(board, 8);
    CSink* in9 = Sink(board, 9);
    CSink* analog1 = Sink(board, 17);
    board->L2R_TriggerId(Id(), 0);
    ASSERT_TRUE(board->R2L_GetBoolean(0, 0));
    EXPECT_EQ(board->R2L_GetInt(0, 25), 1);
    EXPECT_EQ(firmware.Requests("S").size(), 1u);

    firmware.inputsHigh = 0x01; // input 9
    firmware.inputsLow = 0x80;  // input 8
    // Two different bytes show the byte order: 1 * 256 + 2 = 258, while swapped bytes would give
    // 513.
    firmware.analog[0] = 0x0102;
    ASSERT_TRUE(TickUntil(board, [&] { return board->R2L_GetInt(0, 17) == 258; }));
    const std::vector<std::string> exchanges = firmware.Requests("BB");
    ASSERT_FALSE(exchanges.empty());
    EXPECT_EQ(exchanges[0].substr(0, 4), "BB\x01\x80") << "outputs 1 and 16";
    EXPECT_TRUE(board->R2L_GetBoolean(0, 8));
    EXPECT_TRUE(board->R2L_GetBoolean(0, 9));
    EXPECT_FALSE(board->R2L_GetBoolean(0, 1));
    // Further exchanges with the same values must not trigger again; outputs fire on a change and
    // not on each answer.
    for (int i = 0; i < 10; ++i)
        board->OnTick();
    EXPECT_EQ(in8->triggers.size(), 1u);
    EXPECT_EQ(in9->triggers.size(), 1u);
    EXPECT_EQ(analog1->triggers.size(), 1u);
}

TEST_F(EmacsysTest, AMessageOf120CharactersGoesOutInChunksOf50And50And20)
{
    CInstEmacsys* board = Board();
    CInstEmacsysGSM* gsm = Modem(board);
    EXPECT_EQ(gsm->R2L_GetInt(0, gStatus), 0);
    EXPECT_EQ(gsm->R2L_GetInt(0, gSignal), -1);
    board->L2R_TriggerId(Id(), 0);
    // Waits for status 2 before a text is queued, so that the send starts with a modem that is
    // ready.
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gStatus) == 2; }));

    const std::string message = Letters(120);
    Queue(gsm, message);
    EXPECT_EQ(gsm->R2L_GetInt(0, gWaiting), 1);
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gSendState) == 5; }));
    EXPECT_EQ(gsm->R2L_GetInt(0, gWaiting), 0);
    const std::vector<std::string> sent = firmware.Requests("K");
    std::vector<std::string> sending;
    // The modem's status requests also begin with K and come in between in no fixed number, so
    // just the steps of a send are kept.
    for (const std::string& r : sent) {
        if (r[1] == 'D' || r[1] == 'T' || r[1] == 'M' || r[1] == 'S')
            sending.push_back(r);
    }
    // Each chunk names its offset and length. The last holds 20 letters but says 21: the count
    // includes the zero behind the text, which Requests cuts off.
    const std::vector<std::string> expected = {
        "KD",
        "KT+4712345678",
        "KM0,50," + message.substr(0, 50),
        "KM50,50," + message.substr(50, 50),
        "KM100,21," + message.substr(100),
        "KS",
    };
    EXPECT_EQ(sending, expected);
}

TEST_F(EmacsysTest, AMessageOf100000CharactersIsCutTo160)
{
    CInstEmacsys* board = Board();
    CInstEmacsysGSM* gsm = Modem(board);
    board->L2R_TriggerId(Id(), 0);
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gStatus) == 2; }));
    const std::string message = Letters(100000);
    Queue(gsm, message);
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gSendState) == 5; }));
    const std::vector<std::string> chunks = firmware.Requests("KM");
    // 160 characters make 50 + 50 + 50 + 10, and the last length is again one more, 11. Nothing
    // past character 160 is sent.
    const std::vector<std::string> expected = {
        "KM0,50," + message.substr(0, 50),
        "KM50,50," + message.substr(50, 50),
        "KM100,50," + message.substr(100, 50),
        "KM150,11," + message.substr(150, 10),
    };
    EXPECT_EQ(chunks, expected);
}

TEST_F(EmacsysTest, AMessageOf160CharactersIsReadInFourPages)
{
    firmware.message = Letters(160);
    firmware.sender = "+4798765432";
    CInstEmacsys* board = Board();
    CInstEmacsysGSM* gsm = Modem(board);
    CSink* texts = Sink(gsm, gTexts);
    board->L2R_TriggerId(Id(), 0);
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gStatus) == 2; }));
    {
        // The flag is read on the thread that answers, so it is changed under the firmware's
        // mutex.
        std::lock_guard<std::mutex> lock(firmware.mutex);
        firmware.messageWaiting = true;
    }
    ASSERT_TRUE(TickUntil(board, [&] { return !gsm->R2L_GetStringArray(0, gTexts)->empty(); }));
    EXPECT_EQ(*gsm->R2L_GetStringArray(0, gTexts), StringArray{CString(firmware.message)});
    EXPECT_EQ(*gsm->R2L_GetStringArray(0, gSenders), StringArray{"+4798765432"});
    // One trigger for the complete message, not one for each page.
    EXPECT_EQ(texts->triggers.size(), 1u);
    // The message is cleared after its text has been shown, so this request may need further
    // ticks.
    ASSERT_TRUE(TickUntil(board, [&] { return firmware.Requests("KC").size() == 1; }));
    std::vector<std::string> reads = firmware.Requests("KN");
    // 160 / 40 gives four pages; a fifth request at offset 160 would fail the comparison.
    const std::vector<std::string> pages = {"KN0,40,", "KN40,40,", "KN80,40,", "KN120,40,"};
    EXPECT_EQ(reads, pages);
    EXPECT_EQ(firmware.Requests("KP").size(), 1u);
    EXPECT_EQ(firmware.Requests("KC"), std::vector<std::string>{"KC1"});
}

TEST_F(EmacsysTest, ASendWithoutAnswerFailsAfterItsSteps)
{
    firmware.withholdSend = true;
    CInstEmacsys* board = Board();
    CInstEmacsysGSM* gsm = Modem(board);
    board->L2R_TriggerId(Id(), 0);
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gStatus) == 2; }));
    Queue(gsm, "hello");
    // The send state passes from 1, while the answer is awaited, to 2 when the wait is given up.
    // The first request is not repeated, and the number is never sent.
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gSendState) == 1; }));
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gSendState) == 2; }));
    EXPECT_EQ(firmware.Requests("KD").size(), 1u);
    EXPECT_TRUE(firmware.Requests("KT").empty());
}

TEST_F(EmacsysTest, AnUnpluggedBoardShowsAsLostAndOpensAgainWhenBack)
{
    CInstEmacsys* board = Board();
    CInstEmacsysGSM* gsm = Modem(board);
    board->L2R_TriggerId(Id(), 0);
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gStatus) == 2; }));
    fake.plug(device, 0);
    // The loss comes to light through ticks, not in the call that unplugs the device.
    ASSERT_TRUE(TickUntil(board, [&] { return !board->R2L_GetBoolean(0, 0); }));
    board->OnTick(); // the modem hears of it on the board's next trigger
    gsm->L2R_TriggerId(Id(), gBoard);
    EXPECT_EQ(gsm->R2L_GetInt(0, gStatus), 0);

    fake.plug(device, 1);
    // The open is asked for again with a trigger once the device is back, and the modem then
    // returns to status 2 through the same link.
    board->L2R_TriggerId(Id(), 0);
    ASSERT_TRUE(board->R2L_GetBoolean(0, 0));
    ASSERT_TRUE(TickUntil(board, [&] { return gsm->R2L_GetInt(0, gStatus) == 2; }));
}

TEST_F(EmacsysTest, RemovingABoardRenumbersTheOthers)
{
    const int second = fake.add(0x04D8, 0xFD37, 0x1000, L"USB I/O", L"Board maker", 1);
    // Both devices share one firmware object; the device number passed to it sends each answer
    // back to the right board.
    fake.setResponder(second, Firmware::Respond, &firmware);
    CInstEmacsys* first = Board();
    CInstEmacsys* other = Board();
    first->L2R_TriggerId(Id(), 0);
    other->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(first->R2L_GetInt(0, 25), 1);
    EXPECT_EQ(other->R2L_GetInt(0, 25), 2);
    // Detaching takes the first board off the device list and its number becomes 0. The other
    // moves up from 2 to 1, which the test checks after its next tick.
    first->DetachLinks();
    EXPECT_EQ(first->R2L_GetInt(0, 25), 0);
    other->OnTick();
    EXPECT_EQ(other->R2L_GetInt(0, 25), 1);
    EXPECT_EQ(EmacsysDeviceList().size(), 1u);
}

} // namespace
