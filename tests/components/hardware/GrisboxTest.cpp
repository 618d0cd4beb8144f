// The Grisbox hub against the fake board firmware over the fake HID
// library: the pins and records of the hub and its modules, the version
// exchange and its status text, the board selection, the exact command
// messages of the inputs, the parser's records, the watchdog and its
// marker, and bad input: garbage, half messages, a flood, and a board that
// goes away mid-exchange.

#include "GrisboxFixture.h"
#include "components/hardware/HexText.h"
#include "engine/Preferences.h"
#include "platform/Gdiplus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace {

using namespace qmtest;

class GrisboxTest : public GrisboxFixture {};

TEST_F(GrisboxTest, PinsFollowTheSymbolsAndTheRecordsRoundTrip)
{
    const int Inv = ctInvisible;
    const struct {
        short type;
        std::vector<int> pins;
    } cases[] = {
        {1074, {ctTrigger, ctString,  ctBoolean, ctBoolean, ctBoolean, ctBoolean, ctInt,     ctInt,     ctInt,
                ctInt,     ctInt,     ctInt,     ctInt,     ctInt,     ctInt,     ctBoolean, ctString,  ctBoolean,
                ctBoolean, ctBoolean, ctBoolean, ctInt,     ctInt,     ctInt,     ctInt,     ctBoolean, ctBoolean,
                ctBoolean, ctBoolean, Inv,       ctInt,     ctInt,     ctInt,     ctInt}},
        {1075, {ctInt, ctBoolean, ctBoolean, ctBoolean, ctBoolean, Inv, ctBoolean, ctBoolean, ctBoolean}},
        {1076, {ctInt, Inv, ctFloat, ctFloat}},
        {1077, {ctInt, Inv, ctBoolean, ctBoolean, ctInt}},
        {1078, {ctInt, ctBoolean, ctBoolean, Inv}},
        {1079, {ctInt, ctInt, ctBoolean, Inv}},
        {1080, {ctInt, ctInt, ctInt, ctTrigger, ctBoolean}},
        {1081, {ctInt, ctInt, ctString, ctTrigger, Inv}},
        {1082, {ctInt, Inv, ctFloat}},
        {1083, {ctInt, Inv, ctFloat, ctFloat, ctFloat}},
        {1084, {ctInt, Inv, ctInt}},
        {1086, {ctInt, Inv, ctInt, ctInt, ctInt}},
        {1087, {ctInt, Inv, ctString}},
        {1088,
         {ctString, ctInt, ctInt, ctFloat, ctFloat, ctFloat, ctInt, ctInt, ctFloat, ctFloat, ctInt, ctTrigger,
          ctTrigger, ctTrigger, Inv, ctFloat}},
        {1089, {ctInt, ctInt, ctInt, ctInt, ctInt, ctInt, ctTrigger, Inv}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ExpectPinsAndRecord(c.type, c.pins);
    }
    EXPECT_TRUE(Add(1074)->IsHardwareIO());
}

TEST_F(GrisboxTest, TheVersionExchangeFillsTheStatusText)
{
    FakeGrisboxFirmware board;
    AddBoard(board);
    CInstGrisbox* hub = Hub();
    CSink* connected = Sink(hub, gConnected);
    EXPECT_EQ(hub->R2L_GetString(0, gStatus), "");
    EXPECT_EQ(hub->R2L_GetInt(0, gStatus), 5 << 24); // no hub number yet

    ASSERT_GT(Connect(hub, board), 0);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gConnected));
    EXPECT_EQ(connected->triggers.size(), 1u);
    // Board id: the hardware id "vid_04d8&pid_f00d&rev_0107" from its ninth
    // character; extid: port 5 of hub 1, 5 * 2^24 + 1.
    EXPECT_EQ(hub->R2L_GetString(0, gStatus),
              "&pid_f00d&rev_0107, version 1.2 rev 7, 4 claws supported, extid 83886081");
    EXPECT_EQ(hub->R2L_GetInt(0, gStatus), 83886081);
    EXPECT_EQ(CPreferences::Get().m_grisbox, "&pid_f00d&rev_0107");
    EXPECT_EQ(hub->GetHubNumber(), 1);
    for (int claw = 1; claw <= 4; ++claw)
        EXPECT_EQ(hub->R2L_GetInt(0, static_cast<short>(gFirstClaw + claw - 1)), (claw << 24) + 1);

    // "#V" and "#R" open the exchange; "#H" answers the version.
    const auto messages = board.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], "2356");
    EXPECT_EQ(messages[1], "2352");
}

TEST_F(GrisboxTest, TheSelectionPicksTheBoard)
{
    FakeGrisboxFirmware first, second, stranger;
    fake.add(kBoardVendor, kBoardProduct, 0x0001, L"Grisbox 2", L"Someone else", 1);
    AddBoard(first, 0x0107);
    fake.add(kBoardVendor, kBoardProduct, 0x0002, L"Keyboard", L"Ostrelworks", 1);
    AddBoard(second, 0x0200, L"Grisbox Mini");
    const struct {
        const char* selection;
        const char* boardId; // empty: none opens
    } cases[] = {
        {"", "&pid_f00d&rev_0107"},
        {"0", "&pid_f00d&rev_0107"},
        {"1", "&pid_f00d&rev_0200"},
        {"2", ""},
        {"&pid_f00d&rev_0200", "&pid_f00d&rev_0200"},
        {"&pid_f00d&rev_0001", ""},
        {"nonsense", ""},
    };
    CInstGrisbox* hub = Hub();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        selectionSource->s = c.selection;
        Reconnect(hub);
        EXPECT_EQ(hub->R2L_GetBoolean(0, gConnected), *c.boardId != 0);
        EXPECT_EQ(hub->R2L_GetString(0, gStatus).Left(18), c.boardId);
    }
}

class GrisboxCommandTest : public GrisboxTest {
protected:
    bool Sent(CInstGrisbox* hub, FakeGrisboxFirmware& board, const std::string& message)
    {
        return TickUntil(hub, [&] { return Has(board, message); }) > 0;
    }
};

TEST_F(GrisboxCommandTest, InputsSendTheirMessages)
{
    FakeGrisboxFirmware board;
    AddBoard(board);
    CInstGrisbox* hub = Hub();
    std::vector<CSource*> digital, channels;
    for (int i = 0; i < 4; ++i)
        digital.push_back(Flag(hub, gFirstDigital + i, false));
    for (int i = 0; i < 8; ++i)
        channels.push_back(Number(hub, gFirstChannel + i, 0));
    ASSERT_GT(Connect(hub, board), 0);
    // The exchange sent every command once: the level unlinked is 99 (0x63).
    EXPECT_TRUE(Has(board, "234C00"));
    EXPECT_TRUE(Has(board, "23500063"));
    board.ClearMessages();

    // Digital outputs: bit (input - 2) of one byte.
    digital[1]->b = true;
    hub->L2R_TriggerId(Id(), gFirstDigital + 1);
    EXPECT_TRUE(Sent(hub, board, "234C02"));
    digital[0]->b = true;
    hub->L2R_TriggerId(Id(), gFirstDigital);
    EXPECT_TRUE(Sent(hub, board, "234C03"));
    EXPECT_EQ(board.DigitalOutputs(), 3);

    // Channels go as one batch behind the level: -5 is sent as 0, 1500 as
    // 999 (0x3E7); two triggers with one id send one batch.
    channels[0]->i = -5;
    channels[1]->i = 1500;
    channels[7]->i = 0x123;
    const int id = Id();
    hub->L2R_TriggerId(id, gFirstChannel);
    hub->L2R_TriggerId(id, gFirstChannel + 1);
    const std::string batch = "23500063"
                              "2353000000"
                              "23530103E7"
                              "2353020000"
                              "2353030000"
                              "2353040000"
                              "2353050000"
                              "2353060000"
                              "2353070123";
    EXPECT_TRUE(Sent(hub, board, batch));
    TickUntil(
        hub, [] { return false; }, 20);
    EXPECT_EQ(board.MessagesStartingWith("2350").size(), 1u);

    // A linked level is clamped to 0 to 100: 250 is sent as 100 (0x64).
    // The source holds its value before the link is made: the new link
    // sends what it reads at once.
    CSource* level = Source(ctInt);
    level->i = 250;
    Link(level, 0, hub, gLevel);
    EXPECT_TRUE(Sent(hub, board, "23500064"));
    level->i = -3;
    hub->L2R_TriggerId(Id(), gLevel);
    EXPECT_TRUE(Sent(hub, board, "23500000"));
}

TEST_F(GrisboxCommandTest, TheDigitalOutputsGoOutAgain350TicksAfterTheConnect)
{
    FakeGrisboxFirmware board;
    AddBoard(board);
    CInstGrisbox* hub = Hub();
    Flag(hub, gFirstDigital + 2, true);
    const int used = Connect(hub, board);
    ASSERT_GT(used, 0);
    ASSERT_LT(used, 340);
    ASSERT_TRUE(WaitFor([&] { return Has(board, "234C04"); }));
    for (int tick = used; tick < 350; ++tick)
        PacedTick(hub);
    const std::size_t before = board.MessagesStartingWith("234C").size();
    PacedTick(hub); // tick 351: the resend
    ASSERT_TRUE(WaitFor([&] { return board.MessagesStartingWith("234C").size() == before + 1; }));
    PacedTick(hub); // and once more on the next
    ASSERT_TRUE(WaitFor([&] { return board.MessagesStartingWith("234C").size() == before + 2; }));
    TickUntil(
        hub, [] { return false; }, 20);
    EXPECT_EQ(board.MessagesStartingWith("234C").size(), before + 2);
    EXPECT_EQ(board.MessagesStartingWith("234C").back(), "234C04");
}

// ---- The parser, fed directly ----------------------------------------------------------------

class GrisboxParserTest : public GrisboxTest {
protected:
    void SetUp() override
    {
        hub = Hub();
        // The spacer (out 14) takes no links.
        for (int out = 0; out < hub->GetOutputCount(); ++out)
            if (out != gSpacer)
                sinks[out] = Sink(hub, out);
        hub->OnReceived(""); // takes in the link changes
        ClearTriggers();
    }
    void ClearTriggers()
    {
        for (auto& [out, sink] : sinks)
            sink->triggers.clear();
    }
    std::vector<int> Fired()
    {
        std::vector<int> outputs;
        for (const auto& [out, sink] : sinks)
            if (!sink->triggers.empty())
                outputs.push_back(out);
        return outputs;
    }
    CInstGrisbox* hub = nullptr;
    std::map<int, CSink*> sinks;
};

TEST_F(GrisboxParserTest, RecordsSetTheOutputsAndFireWhatChanged)
{
    const struct {
        const char* text;
        std::vector<int> fired;
    } cases[] = {
        {"234205", {2, 4}},                             // B: inputs 1 and 3
        {"234205", {}},                                 // the same again fires nothing
        {"23441F", {10, 11, 12, 13}},                   // D: four flags, and bit 4 kept
        {"23410001000200030004ABCD", {6, 7, 8, 9, 10}}, // A: five values
        {"FF2351112342010000", {4}},                    // noise and an unknown letter skipped; B: 1 only
        {"2343060504030201002342030000", {3}},          // port 6 skipped whole, then B: 1 and 2
        {"23430A0E234200", {2, 3}},                     // type 14 has no data: B follows its header
        {"2343020500112233", {16}},                     // port 2, type 5, four bytes
        {"2343020500112233", {}},                       // equal data
        {"234302090102", {16}},                         // a speak-up record always counts
        {"234302090102", {16}},                         //
        {"2343050C0102", {1}},                          // port 5 fires the status
        {"2348", {1}},                                  // a cut H reads revision 0 (was -1)
        {"23", {}},                                     // a lone "#"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        hub->OnReceived(c.text);
        EXPECT_EQ(Fired(), c.fired);
        ClearTriggers();
    }
    EXPECT_FALSE(hub->R2L_GetBoolean(0, gFirstInput + 1));
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gFirstFlag + 3));
    EXPECT_EQ(hub->R2L_GetInt(0, gFirstAnalog + 3), 4);
    EXPECT_EQ(hub->R2L_GetInt(0, gFirstFlag), 0xABCD); // the fifth value, as an integer
    EXPECT_EQ(hub->GetClawData(1), "0102");
    EXPECT_EQ(hub->GetClawData(4), "0102");
    EXPECT_EQ(hub->GetRevision(), 0);
}

TEST_F(GrisboxParserTest, AfterAnOutputLinkChangeEveryClawButSpeakupFires)
{
    CSink* extra = Sink(hub, gFirstClaw);
    (void)extra;
    ClearTriggers();
    hub->OnReceived("234302090102"); // claw 2 holds a speak-up module
    EXPECT_EQ(Fired(), (std::vector<int>{15, 16, 17, 18}));
    ClearTriggers();
    hub->OnReceived("");
    EXPECT_EQ(Fired(), std::vector<int>{});
}

TEST_F(GrisboxParserTest, ZRecordsGoToTheExclusiveClaw)
{
    hub->OnReceived("235A0001");
    EXPECT_EQ(Fired(), std::vector<int>{}); // nobody holds the claim
    ASSERT_TRUE(hub->ClaimExclusive(3));
    EXPECT_FALSE(hub->ClaimExclusive(1));
    hub->OnReceived("235A0001");
    EXPECT_EQ(Fired(), std::vector<int>{17});
    EXPECT_EQ(hub->GetClawData(2), "01");
    EXPECT_FALSE(hub->ReleaseExclusive(1));
    EXPECT_TRUE(hub->ReleaseExclusive(3));
    EXPECT_TRUE(hub->ClaimExclusive(1));
}

TEST_F(GrisboxParserTest, ClawPairsAreReservedAsTabled)
{
    const struct {
        int first;
        bool firstSharable;
        int second;
        bool secondSharable;
        bool granted;
    } cases[] = {
        {1, true, 2, true, true},    {1, false, 2, true, false}, {1, true, 2, false, false},
        {2, false, 1, false, false}, {1, false, 3, false, true}, {3, true, 4, true, true},
        {4, false, 3, true, false},  {1, false, 0, true, false}, {1, false, 5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        for (int claw = 1; claw <= 4; ++claw)
            hub->FreeClaw(claw);
        ASSERT_TRUE(hub->ReserveClaw(c.first, c.firstSharable));
        EXPECT_EQ(hub->ReserveClaw(c.second, c.secondSharable), c.granted);
    }
}

TEST_F(GrisboxParserTest, ModuleMessagesAreMergedOnce)
{
    hub->QueueModuleMessage("23580106");
    hub->QueueModuleMessage("23580301");
    hub->QueueModuleMessage("23580106");
    FakeGrisboxFirmware board;
    AddBoard(board);
    ASSERT_GT(Connect(hub, board), 0);
    EXPECT_TRUE(Has(board, "2358010623580301"));
    EXPECT_EQ(board.AnnouncedType(1), 6);
    EXPECT_EQ(board.AnnouncedType(3), 1);
}

// ---- The watchdog ----------------------------------------------------------------------------

bool TabIsShown(CInstGrisbox* hub)
{
    Gdiplus::Bitmap image(200, 240, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&image);
        hub->DrawAt(g, PointF(1, 1), 4.0f, 0);
    }
    // Grid (1 + 6.1, 1 + height - 0.2): on the tab, right of its text.
    const float height = hub->GetSymbol()->GetHeight();
    Gdiplus::Color c;
    image.GetPixel(static_cast<int>(7.1f * 4), static_cast<int>((1 + height - 0.2f) * 4), &c);
    return c.GetR() == 160 && c.GetG() == 20 && c.GetB() == 20;
}

TEST_F(GrisboxTest, TheWatchdogClosesASilentBoardAfter50TicksAndShowsTheMarker)
{
    FakeGrisboxFirmware board;
    const int device = AddBoard(board);
    CInstGrisbox* hub = Hub();
    CSink* connected = Sink(hub, gConnected);
    ASSERT_GT(Connect(hub, board), 0);
    EXPECT_FALSE(TabIsShown(hub));
    EXPECT_EQ(hub->HitTestItem(PointF(1, hub->GetSymbol()->GetHeight() - 1)), nullptr);

    board.SetSilent(true);
    ASSERT_TRUE(WaitFor([&] { return fake.inputCount(device) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the last report is read
    // From the first silent tick on every tick counts.
    Tick(hub);
    for (int tick = hub->GetIdleTicks(); tick < 50; ++tick)
        Tick(hub);
    EXPECT_EQ(hub->GetIdleTicks(), 50);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gConnected));
    EXPECT_EQ(hub->GetAttention(), 0);
    Tick(hub); // the 51st marks the device failed
    EXPECT_EQ(hub->GetAttention(), 1);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gConnected));
    Tick(hub); // and the next closes it
    EXPECT_FALSE(hub->R2L_GetBoolean(0, gConnected));
    EXPECT_EQ(connected->triggers.size(), 2u);
    EXPECT_EQ(hub->GetHubNumber(), 0);
    EXPECT_EQ(hub->R2L_GetString(0, gStatus), "");

    // The marker shows and a click on it tells why.
    EXPECT_TRUE(TabIsShown(hub));
    const float bottom = hub->GetSymbol()->GetHeight();
    const struct {
        PointF at;
        bool hit;
    } points[] = {
        {PointF(0.0f, bottom - 2.0f), true},  {PointF(4.4f, bottom - 0.1f), true}, {PointF(4.5f, bottom - 1), false},
        {PointF(1.0f, bottom - 2.1f), false}, {PointF(1.0f, bottom), false},
    };
    for (const auto& p : points) {
        CHitRecord* hit = hub->HitTestItem(p.at);
        EXPECT_EQ(hit != nullptr, p.hit) << p.at.X << ", " << p.at.Y;
        if (hit) {
            EXPECT_EQ(hit->m_item, -1);
        }
    }
    EXPECT_NE(ClickMessage(hub).find("stopped answering"), std::string::npos);

    // Nothing reconnects by itself; a reconnect clears the marker.
    for (int tick = 0; tick < 20; ++tick)
        Tick(hub);
    EXPECT_FALSE(hub->R2L_GetBoolean(0, gConnected));
    board.SetSilent(false);
    ASSERT_GT(Connect(hub, board), 0);
    EXPECT_EQ(hub->GetAttention(), 0);
    EXPECT_FALSE(TabIsShown(hub));
    EXPECT_EQ(ClickMessage(hub), "");
}

// ---- Bad input -------------------------------------------------------------------------------

TEST_F(GrisboxTest, GarbageAndHalfMessagesAreSkipped)
{
    FakeGrisboxFirmware board;
    const int device = AddBoard(board);
    CInstGrisbox* hub = Hub();
    ASSERT_GT(Connect(hub, board), 0);
    board.SetSilent(true); // only what the test pushes arrives
    const auto push = [&](const Bytes& report) {
        links[0]->Push(report);
        WaitFor([&] { return fake.inputCount(device) == 0; });
        Tick(hub);
    };

    // Noise of every byte value, "#" among them.
    unsigned seed = 12345;
    for (int report = 0; report < 40; ++report) {
        Bytes noise(64);
        for (unsigned char& b : noise) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<unsigned char>(seed >> 16);
        }
        push(noise);
    }
    // A record cut by the report's end: a C record of a temperature module
    // (four bytes) with two of them, and a lone "#" at the very end.
    Bytes cut(64, 0);
    const Bytes tail = {'#', 'B', 0x0F, '#', 'C', 2, 5, 0x0A, 0x2B};
    std::copy(tail.begin(), tail.end(), cut.end() - static_cast<std::ptrdiff_t>(tail.size()) - 1);
    cut.back() = '#';
    push(cut);
    ASSERT_GT(TickUntil(hub, [&] { return hub->R2L_GetBoolean(0, gFirstInput + 3); }), 0);
    EXPECT_EQ(hub->GetClawData(1).Left(4), "0A2B");

    // The board goes on answering: its state shows again.
    board.SetSilent(false);
    board.SetInputs(0x01);
    board.SetAnalog(0, 0x1234);
    ASSERT_GT(TickUntil(hub, [&] { return hub->R2L_GetInt(0, gFirstAnalog) == 0x1234; }), 0);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gFirstInput));
    EXPECT_FALSE(hub->R2L_GetBoolean(0, gFirstInput + 3));
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gConnected));
}

TEST_F(GrisboxTest, AFloodOfReportsLeavesTheHubWorking)
{
    FakeGrisboxFirmware board;
    const int device = AddBoard(board);
    CInstGrisbox* hub = Hub();
    ASSERT_GT(Connect(hub, board), 0);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        for (int n = 0; !stop; ++n) {
            board.SetAnalog(1, n & 0xFFFF);
            links[0]->Push(board.State());
        }
    });
    for (int tick = 0; tick < 200; ++tick)
        PacedTick(hub);
    stop = true;
    flood.join();
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gConnected));
    board.SetAnalog(1, 0xBEEF);
    ASSERT_GT(TickUntil(hub, [&] { return hub->R2L_GetInt(0, gFirstAnalog + 1) == 0xBEEF; }), 0);
    board.ClearMessages();
    hub->L2R_TriggerId(Id(), gLevel);
    EXPECT_GT(TickUntil(hub, [&] { return Has(board, "23500063"); }), 0);
    (void)device;
}

TEST_F(GrisboxTest, ABoardThatGoesAwayMidExchangeLetsItsModulesGo)
{
    FakeGrisboxFirmware board;
    const int device = AddBoard(board);
    CInstGrisbox* hub = Hub();
    auto* relay = Module(1078, hub, gFirstClaw);
    auto* sensor = Module(1082, hub, gFirstClaw + 1 + 1); // claw 3
    ASSERT_GT(Connect(hub, board), 0);
    ASSERT_EQ(relay->GetHub(), hub);
    ASSERT_EQ(sensor->GetHub(), hub);
    EXPECT_TRUE(hub->IsClawUsed(3));
    board.SetModuleData(3, "03E70000");

    // Gone while the sensor's data flow.
    fake.plug(device, 0);
    ASSERT_GT(TickUntil(hub, [&] { return !hub->R2L_GetBoolean(0, gConnected); }), 0);
    EXPECT_EQ(relay->GetHub(), nullptr);
    EXPECT_EQ(sensor->GetHub(), nullptr);
    EXPECT_FALSE(relay->R2L_GetBoolean(0, 0));
    EXPECT_FALSE(hub->IsClawUsed(3));
    EXPECT_FLOAT_EQ(sensor->R2L_GetFloat(0, 1), 0.0f);
    EXPECT_TRUE(GrisboxHubList().empty());

    // Back: a reconnect attaches the modules again.
    fake.plug(device, 1);
    ASSERT_GT(Connect(hub, board), 0);
    EXPECT_EQ(relay->GetHub(), hub);
    EXPECT_EQ(sensor->GetHub(), hub);
    ASSERT_GT(TickUntil(hub, [&] { return sensor->R2L_GetFloat(0, 1) > 0.5f; }), 0);
    EXPECT_FLOAT_EQ(sensor->R2L_GetFloat(0, 1), 0.6f); // log10(999 + 1) * 0.2
}

} // namespace
