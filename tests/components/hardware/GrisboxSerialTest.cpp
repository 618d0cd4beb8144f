// The Grisbox hub over its Bluetooth serial link, the fake board firmware
// playing the far end of a pseudo-terminal: the status texts, the messages
// with their end markers, a module's long command, half messages, garbage,
// a flood of messages, the silent-link watchdog, and a link that goes away
// and comes back.

#include "GrisboxFixture.h"
#include "components/hardware/InstGbxOutputModules.h"

#include <gtest/gtest.h>

namespace {

using namespace qmtest;

constexpr int kCom = 11;

class GrisboxSerialTest : public GrisboxFixture {
protected:
    void SetUp() override
    {
        pty = std::make_unique<PtyDevice>(kCom);
        ASSERT_TRUE(pty->IsOpen());
        link = std::make_unique<PtyLink>(*pty, board);
        hub = Hub("com11");
    }
    void TearDown() override { link.reset(); }

    // Connects and ticks until the revision came back.
    bool Connect()
    {
        board.ClearMessages();
        Reconnect(hub);
        return TickUntil(hub, [&] { return hub->R2L_GetBoolean(0, gConnected) && hub->GetRevision() == 7; }) > 0;
    }
    bool Sent(const std::string& message)
    {
        return TickUntil(hub, [&] { return Has(board, message); }) > 0;
    }

    FakeGrisboxFirmware board;
    std::unique_ptr<PtyDevice> pty;
    std::unique_ptr<PtyLink> link;
    CInstGrisbox* hub = nullptr;
};

TEST_F(GrisboxSerialTest, TheLinkComesUpAndExchanges)
{
    Reconnect(hub);
    EXPECT_EQ(hub->GetLink(), CInstGrisbox::Link::Serial);
    EXPECT_EQ(hub->R2L_GetString(0, gStatus), "Bluetooth connecting...");
    ASSERT_GT(TickUntil(hub, [&] { return hub->GetRevision() == 7; }), 0);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gConnected));
    EXPECT_EQ(hub->R2L_GetString(0, gStatus),
              "Bluetooth Acquired (no other version info available when using Bluetooth)");
    EXPECT_EQ(hub->GetHubNumber(), 1);
    // One message at a time, each with its end marker: V, R, then H.
    const auto messages = board.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], "2356");
    EXPECT_EQ(messages[1], "2352");
    EXPECT_TRUE(Sent("2348"));

    Flag(hub, gFirstDigital + 3, true);
    EXPECT_TRUE(Sent("234C08"));
    Number(hub, gLevel, 42);
    EXPECT_TRUE(Sent("2350002A"));
}

TEST_F(GrisboxSerialTest, ALongModuleCommandGoesWhole)
{
    ASSERT_TRUE(Connect());
    auto* matrix = Module(CInstGbx8x8LED::kTypeId, hub, gFirstClaw);
    ASSERT_EQ(matrix->GetHub(), hub);
    CSource* mode = Number(matrix, 1, 0);
    CSource* content = Text(matrix, 2, "");
    std::string seventy;
    for (int i = 0; i < 70; ++i)
        seventy += static_cast<char>('A' + i % 26);
    std::string sixtyHex;
    for (int i = 0; i < 60; ++i)
        sixtyHex += Hex({static_cast<unsigned char>('A' + i % 26)});
    const struct {
        int mode;
        std::string content;
        std::string message; // empty: nothing is sent
    } cases[] = {
        // Mode 0: a length byte (60 = 0x3C: the content is cut) and the text.
        {0, seventy,
         "2343010300"
         "3C" + sixtyHex},
        {1, "xyz",
         "2343010301"
         "78"},
        {2, "0102030405060708FFFF",
         "2343010302"
         "0102030405060708"},
        {5, "Hi",
         "2343010305"
         "02"
         "4869"},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        board.ClearMessages();
        mode->i = c.mode;
        content->s = c.content.c_str();
        matrix->L2R_TriggerId(Id(), 3);
        if (c.message.empty()) {
            TickUntil(
                hub, [] { return false; }, 40);
            EXPECT_TRUE(board.MessagesStartingWith("2343").empty());
        } else {
            EXPECT_TRUE(Sent(c.message));
        }
    }
    // The announcement waits for the flush, from 50 ticks after the start.
    EXPECT_GT(TickUntil(hub, [&] { return board.AnnouncedType(1) == 3; }), 0);
}

TEST_F(GrisboxSerialTest, HalfMessagesWaitForTheirEnd)
{
    ASSERT_TRUE(Connect());
    link->Write({'#', 'B', 0x03});
    TickUntil(
        hub, [] { return false; }, 30);
    EXPECT_FALSE(hub->R2L_GetBoolean(0, gFirstInput));
    link->Write({'#', 'E', 0});
    ASSERT_GT(TickUntil(hub, [&] { return hub->R2L_GetBoolean(0, gFirstInput); }), 0);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gFirstInput + 1));

    // Two messages in one buffer are parsed in one pass.
    link->Write({'#', 'B', 0x04, '#', 'E', '#', 'D', 0x01, '#', 'E', 0});
    ASSERT_GT(TickUntil(hub, [&] { return hub->R2L_GetBoolean(0, gFirstFlag); }), 0);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gFirstInput + 2));
}

TEST_F(GrisboxSerialTest, GarbageAndAFloodLeaveTheLinkWorking)
{
    ASSERT_TRUE(Connect());
    // 100,000 bytes without a zero byte and without "#".
    Bytes garbage(100000);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        const auto b = static_cast<unsigned char>(1 + (i * 37) % 255);
        garbage[i] = b == '#' ? 0x24 : b;
    }
    link->Write(garbage);
    link->WriteMessage({'#', 'B', 0x05});
    ASSERT_GT(TickUntil(hub, [&] { return hub->R2L_GetBoolean(0, gFirstInput + 2); }), 0);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gFirstInput));
    EXPECT_FALSE(hub->R2L_GetBoolean(0, gFirstInput + 1));

    // 2,000 messages back to back, as fast as the line takes them.
    Bytes flood;
    for (int n = 1; n <= 2000; ++n) {
        const Bytes message = {'#', 'A', 0x11, static_cast<unsigned char>(1 + n % 250), 1, 1, 1, 1, 1, 1, 1, 1,
                               '#', 'E', 0};
        flood.insert(flood.end(), message.begin(), message.end());
    }
    link->Write(flood);
    TickUntil(
        hub, [] { return false; }, 100);
    link->WriteMessage({'#', 'A', 0x22, 0x33, 1, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_GT(TickUntil(hub, [&] { return hub->R2L_GetInt(0, gFirstAnalog) == 0x2233; }), 0);
    board.ClearMessages();
    Number(hub, gLevel, 7);
    EXPECT_TRUE(Sent("23500007"));
}

TEST_F(GrisboxSerialTest, ASilentLinkIsConnectedAgainAfter200Ticks)
{
    ASSERT_TRUE(Connect());
    board.SetSilent(true);
    ASSERT_GT(TickUntil(hub, [&] { return hub->GetIdleTicks() == 200; }), 0);
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gConnected));
    board.ClearMessages();
    Tick(hub);
    EXPECT_FALSE(hub->R2L_GetBoolean(0, gConnected));
    EXPECT_EQ(hub->GetIdleTicks(), 0);
    // The new link starts the exchange again.
    EXPECT_TRUE(Sent("2356"));
    EXPECT_TRUE(hub->R2L_GetBoolean(0, gConnected));
}

TEST_F(GrisboxSerialTest, ALinkThatGoesAwayLetsItsModulesGoAndComesBack)
{
    ASSERT_TRUE(Connect());
    auto* relay = Module(CInstGbxRelay::kTypeId, hub, gFirstClaw + 1);
    ASSERT_EQ(relay->GetHub(), hub);
    ASSERT_TRUE(Sent("23580206"));

    link.reset();
    pty->Unplug();
    ASSERT_GT(TickUntil(hub, [&] { return !hub->R2L_GetBoolean(0, gConnected); }), 0);
    EXPECT_EQ(relay->GetHub(), nullptr);
    EXPECT_FALSE(relay->R2L_GetBoolean(0, 0));
    EXPECT_TRUE(GrisboxHubList().empty());

    // The same port number comes back: the hub connects again by itself.
    pty.reset(); // before the new one names the port
    pty = std::make_unique<PtyDevice>(kCom);
    board.ClearMessages();
    link = std::make_unique<PtyLink>(*pty, board);
    ASSERT_GT(TickUntil(hub, [&] { return hub->R2L_GetBoolean(0, gConnected); }), 0);
    EXPECT_EQ(relay->GetHub(), hub);
    EXPECT_TRUE(Sent("23580206"));
}

} // namespace
