// The Gbx modules on a hub that talks to the fake board firmware over the
// fake HID library: attaching, the announcement, the exact command bytes
// of each member, the values their board data give, the claw pairs that
// sensors reserve, the buzzer's one claim per board, and the internal
// module on the hub's status output.

#include "GrisboxFixture.h"
#include "components/hardware/InstGbxOutputModules.h"
#include "components/hardware/InstGbxSensorModules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qmtest;

class GbxModulesTest : public GrisboxFixture {
protected:
    void SetUp() override
    {
        device = AddBoard(board);
        hub = Hub();
    }
    bool Sent(const std::string& message)
    {
        return TickUntil(hub, [&] { return Has(board, message); }) > 0;
    }
    CInstGbxBase* OnClaw(short type, int claw) { return Module(type, hub, gFirstClaw + claw - 1); }

    FakeGrisboxFirmware board;
    int device = -1;
    CInstGrisbox* hub = nullptr;
};

TEST_F(GbxModulesTest, ModulesAttachWhenTheExchangeStartsAnnounceAndSendTheirCommands)
{
    auto* relay = OnClaw(CInstGbxRelay::kTypeId, 1);
    CSource* relay1 = Flag(relay, 1, true);
    CSource* relay2 = Flag(relay, 2, false);
    auto* temperature = OnClaw(CInstGbxTempIR::kTypeId, 2);
    auto* buzzer = OnClaw(CInstGbxBuzzer::kTypeId, 3);
    CSource* tone = Number(buzzer, 1, 60);
    CSource* beep = Number(buzzer, 2, 120);
    auto* io = OnClaw(CInstGbxDigitalIO::kTypeId, 4);
    // The hub is not exchanging: hub number 0 in the port ids.
    EXPECT_EQ(relay->GetHub(), nullptr);
    EXPECT_FALSE(relay->IsRefused());

    ASSERT_GT(Connect(hub, board), 0);
    for (CInstGbxBase* module : {relay, temperature, buzzer, io})
        EXPECT_EQ(module->GetHub(), hub);
    EXPECT_TRUE(relay->R2L_GetBoolean(0, 0));
    // One message holds the four announcements, port and module type each.
    EXPECT_TRUE(Sent("23580106"
                     "23580205"
                     "23580301"
                     "23580408"));
    EXPECT_EQ(board.AnnouncedType(2), 5);
    // Attaching sent the inputs: the relay's bits, the buzzer's tone.
    EXPECT_TRUE(Has(board, "2343010601"));
    EXPECT_TRUE(Has(board, "23430301003C"));

    relay2->b = true;
    relay->L2R_TriggerId(Id(), 2);
    EXPECT_TRUE(Sent("2343010603"));
    relay1->b = false;
    relay->L2R_TriggerId(Id(), 1);
    EXPECT_TRUE(Sent("2343010602"));

    // Buzzer: tones below 50 are silence; beeps above 49 are 49.
    const struct {
        int input;
        int value;
        const char* message;
        bool sounding;
    } buzzes[] = {
        {1, 49, "234303010000", false}, {1, 50, "234303010032", true}, {3, 120, "234303010031", true},
        {3, 49, "234303010031", true},  {1, 0, "234303010000", false},
    };
    for (const auto& b : buzzes) {
        SCOPED_TRACE(b.message);
        board.ClearMessages();
        (b.input == 1 ? tone : beep)->i = b.value;
        buzzer->L2R_TriggerId(Id(), static_cast<short>(b.input));
        EXPECT_TRUE(Sent(b.message));
        EXPECT_EQ(buzzer->R2L_GetBoolean(0, 0), b.sounding);
    }
    // A word field is "%X" of the value: -3 is eight digits, of which the
    // board reads the first two bytes as the word.
    board.ClearMessages();
    beep->i = -3;
    buzzer->L2R_TriggerId(Id(), 3);
    EXPECT_TRUE(Sent("23430301FFFF"));
    const std::vector<unsigned char> report = fake.Write(device, fake.writeCount(device) - 1);
    EXPECT_EQ(Hex(Bytes(report.begin() + 1, report.begin() + 9)), "23430301FFFFFFFD");

    // Infrared temperature: the last field is out 1, the first out 2.
    board.SetModuleData(2, "0A2B1C3D");
    ASSERT_GT(TickUntil(hub, [&] { return temperature->R2L_GetFloat(0, 1) != 0.0f; }), 0);
    EXPECT_FLOAT_EQ(temperature->R2L_GetFloat(0, 1), 72.29f);
    EXPECT_FLOAT_EQ(temperature->R2L_GetFloat(0, 2), 26.03f);

    // Digital I/O: bits from inputs 1 to 4 out, bits 0 to 2 of its data in.
    board.ClearMessages();
    Flag(io, 1, true);
    Flag(io, 3, true);
    io->L2R_TriggerId(Id(), 3);
    EXPECT_TRUE(Sent("2343040805"));
    board.SetModuleData(4, "05");
    ASSERT_GT(TickUntil(hub, [&] { return io->R2L_GetBoolean(0, 3); }), 0);
    EXPECT_TRUE(io->R2L_GetBoolean(0, 1));
    EXPECT_FALSE(io->R2L_GetBoolean(0, 2));
    EXPECT_FALSE(io->R2L_GetBoolean(0, 4));

    // The buzzer's Z records tell whether it sounds.
    EXPECT_FALSE(buzzer->R2L_GetBoolean(0, 0));
    board.SetSounding(true);
    ASSERT_GT(TickUntil(hub, [&] { return buzzer->R2L_GetBoolean(0, 0); }), 0);
    board.SetSounding(false);
    ASSERT_GT(TickUntil(hub, [&] { return !buzzer->R2L_GetBoolean(0, 0); }), 0);

    // Leaving its claw, the buzzer stops it there.
    board.ClearMessages();
    Unplug(buzzer);
    EXPECT_EQ(buzzer->GetHub(), nullptr);
    EXPECT_TRUE(Sent("234303010000"));
}

TEST_F(GbxModulesTest, BoardDataGiveTheSensorValues)
{
    ASSERT_GT(Connect(hub, board), 0);
    enum Kind { Float, Int, Bool };
    struct Expect {
        int output;
        Kind kind;
        double value;
    };
    const struct {
        short type;
        const char* data;
        std::vector<Expect> outputs;
    } cases[] = {
        // Acceleration: (v - 128) / 128 up to 128, (v - 128) / 127 above.
        {CInstGbxAccel::kTypeId, "0080FF", {{1, Float, -1.0}, {2, Float, 0.0}, {3, Float, 1.0}}},
        {CInstGbxAccel::kTypeId, "81407F", {{1, Float, 1.0 / 127}, {2, Float, -0.5}, {3, Float, -1.0 / 128}}},
        // Rotation: raw XOR 0x8000, less 65535 above 32767.
        {CInstGbxGyro::kTypeId, "8000FFFF0000", {{1, Int, 0}, {2, Int, 32767}, {3, Int, -32767}}},
        {CInstGbxGyro::kTypeId, "7FFF80018001", {{1, Int, 0}, {2, Int, 1}, {3, Int, 1}}},
        // Proximity: log10(raw + 1) * 0.2.
        {CInstGbxProximity::kTypeId, "03E70000", {{1, Float, 0.6}}},
        {CInstGbxProximity::kTypeId, "00090000", {{1, Float, 0.2}}},
        // Capacitive touch: bits 0 and 1, then a byte.
        {CInstGbxCapSense::kTypeId, "0209", {{0, Bool, 0}, {1, Bool, 0}, {2, Bool, 1}, {3, Int, 9}}},
        {CInstGbxSpeakup::kTypeId, "1234", {{1, Int, 0x1234}, {2, Int, -1}}},
        {CInstGbxTempIR::kTypeId, "0A2B1C3D", {{1, Float, 72.29}, {2, Float, 26.03}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.data);
        board.SetModuleData(1, c.data);
        CInstGbxBase* module = OnClaw(c.type, 1);
        ASSERT_EQ(module->GetHub(), hub);
        const auto matches = [&] {
            for (const Expect& e : c.outputs) {
                const auto out = static_cast<short>(e.output);
                const double got = e.kind == Float ? module->R2L_GetFloat(0, out)
                                   : e.kind == Int ? module->R2L_GetInt(0, out)
                                                   : module->R2L_GetBoolean(0, out);
                if (std::abs(got - e.value) > 1e-5)
                    return false;
            }
            return true;
        };
        EXPECT_GT(TickUntil(hub, matches, 1000), 0);
        Unplug(module);
        EXPECT_FALSE(hub->IsClawUsed(1));
    }
}

TEST_F(GbxModulesTest, RfidAndSpeakupDeliverEveryRecord)
{
    auto* rfid = OnClaw(CInstGbxRFID::kTypeId, 3);
    auto* speakup = OnClaw(CInstGbxSpeakup::kTypeId, 1);
    EXPECT_EQ(speakup->R2L_GetInt(0, 1), -1);
    CSink* tags = Sink(rfid, 1);
    ASSERT_GT(Connect(hub, board), 0);
    board.SetModuleData(3, "DEADBEEF");
    board.SetModuleData(1, "0102");
    ASSERT_GT(TickUntil(hub, [&] { return rfid->R2L_GetString(0, 1) == "DEADBEEF"; }), 0);
    ASSERT_GT(TickUntil(hub, [&] { return speakup->R2L_GetInt(0, 1) == 0x0102; }), 0);
    // The speak-up port fires on every parsed report, equal data or not.
    CSink* values = Sink(speakup, 1);
    values->triggers.clear();
    for (int i = 0; i < 3; ++i)
        hub->OnReceived(CString("2343010901") + CString(i == 1 ? "02" : "03"));
    EXPECT_EQ(values->triggers.size(), 3u);
    EXPECT_EQ(speakup->R2L_GetInt(0, 1), 0x0103);
    // After a detach the values are reset.
    tags->triggers.clear();
    Unplug(rfid);
    EXPECT_EQ(rfid->R2L_GetString(0, 1), "");
    EXPECT_FALSE(tags->triggers.empty());
}

TEST_F(GbxModulesTest, SensorsReserveTheirClawPair)
{
    ASSERT_GT(Connect(hub, board), 0);
    const short accel = CInstGbxAccel::kTypeId, gyro = CInstGbxGyro::kTypeId, prox = CInstGbxProximity::kTypeId,
                cap = CInstGbxCapSense::kTypeId, temp = CInstGbxTempIR::kTypeId, relay = CInstGbxRelay::kTypeId,
                io = CInstGbxDigitalIO::kTypeId, seg = CInstGbx7SegLED::kTypeId;
    const struct {
        short first;
        int firstClaw;
        short second;
        int secondClaw;
        bool secondAttaches;
    } cases[] = {
        {accel, 1, gyro, 2, true},  {gyro, 2, accel, 1, true}, {accel, 1, accel, 2, true}, {prox, 1, accel, 2, false},
        {prox, 1, cap, 2, false},   {prox, 1, gyro, 2, false}, {prox, 1, prox, 2, false},  {prox, 1, temp, 2, false},
        {accel, 2, prox, 1, false}, {gyro, 2, temp, 1, false}, {cap, 4, accel, 3, false},  {prox, 1, relay, 2, true},
        {prox, 1, io, 2, true},     {prox, 1, seg, 2, true},   {prox, 1, prox, 3, true},   {relay, 1, prox, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " on " << c.firstClaw << ", " << c.second << " on "
                                        << c.secondClaw);
        CInstGbxBase* first = OnClaw(c.first, c.firstClaw);
        CInstGbxBase* second = OnClaw(c.second, c.secondClaw);
        EXPECT_EQ(first->GetHub(), hub);
        EXPECT_EQ(second->GetHub() == hub, c.secondAttaches);
        EXPECT_EQ(second->IsRefused(), !c.secondAttaches);
        EXPECT_EQ(second->R2L_GetBoolean(0, 0), c.secondAttaches);
        const float bottom = second->GetSymbol()->GetHeight();
        EXPECT_EQ(second->HitTestItem(PointF(1, bottom - 1)) != nullptr, !c.secondAttaches);
        if (!c.secondAttaches) {
            EXPECT_NE(ClickMessage(second).find("pair"), std::string::npos);
        }
        Unplug(second);
        EXPECT_FALSE(second->IsRefused());
        Unplug(first);
        for (int claw = 1; claw <= 4; ++claw)
            EXPECT_FALSE(hub->IsClawUsed(claw));
    }

    // Attaching again to the same claw frees it first.
    CInstGbxBase* proximity = OnClaw(prox, 1);
    proximity->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(proximity->GetHub(), hub);
    EXPECT_TRUE(hub->IsClawUsed(1));
}

TEST_F(GbxModulesTest, OneBuzzerPerBoard)
{
    ASSERT_GT(Connect(hub, board), 0);
    CInstGbxBase* first = OnClaw(CInstGbxBuzzer::kTypeId, 3);
    CInstGbxBase* second = OnClaw(CInstGbxBuzzer::kTypeId, 4);
    EXPECT_EQ(first->GetHub(), hub);
    EXPECT_TRUE(second->IsRefused());
    EXPECT_NE(ClickMessage(second).find("Another buzzer"), std::string::npos);
    // Re-attaching keeps the claim; once the first leaves, the second gets it.
    first->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(first->GetHub(), hub);
    Unplug(first);
    second->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(second->GetHub(), hub);
    EXPECT_FALSE(hub->ClaimExclusive(1));
}

TEST_F(GbxModulesTest, ARevisionZeroBoardTakesTheBuzzerOnClaws3And4Only)
{
    FakeGrisboxFirmware old(FirmwareVersion{1, 0, 4, 0});
    links.clear();
    fake.reset();
    AddBoard(old);
    ASSERT_GT(Connect(hub, old), 0);
    ASSERT_EQ(hub->GetRevision(), 0);
    const struct {
        int claw;
        bool attaches;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claw);
        CInstGbxBase* buzzer = OnClaw(CInstGbxBuzzer::kTypeId, c.claw);
        EXPECT_EQ(buzzer->GetHub() == hub, c.attaches);
        if (!c.attaches) {
            EXPECT_NE(ClickMessage(buzzer).find("claw 3 or 4"), std::string::npos);
        }
        Unplug(buzzer);
        EXPECT_TRUE(hub->ClaimExclusive(1)); // the claim was given back
        EXPECT_TRUE(hub->ReleaseExclusive(1));
    }
}

TEST_F(GbxModulesTest, TheInternalModuleLinksToTheStatusOutput)
{
    auto* segway = Module(CInstGbxSegway::kTypeId, hub, gStatus);
    CSource* fraction = Into(segway, 8, ctFloat);
    CSource* byte = Number(segway, 10, 7);
    fraction->f = 0.5f;
    ASSERT_GT(Connect(hub, board), 0);
    ASSERT_EQ(segway->GetHub(), hub);
    EXPECT_EQ(segway->GetClawIndex(), 4);
    EXPECT_TRUE(Sent("2358050C"));

    // Inputs 8 and 10 go out on a trigger of 11 to 13: 500 XOR 0x8000 is
    // 0x81F4; stored values are clamped (in 8 to 0 ... 1, in 10 to 0 ... 255).
    segway->L2R_TriggerId(Id(), 8);
    segway->L2R_TriggerId(Id(), 10);
    segway->L2R_TriggerId(Id(), 11);
    EXPECT_TRUE(Sent("2343050C81F407"));
    fraction->f = 2.0f;
    byte->i = 300;
    segway->L2R_TriggerId(Id(), 8);
    segway->L2R_TriggerId(Id(), 10);
    segway->L2R_TriggerId(Id(), 13);
    EXPECT_TRUE(Sent("2343050C83E8FF")); // 1000 XOR 0x8000, 255

    // Port 5 data: r XOR 0x8000, less 65535 from 32768, times 0.001.
    const struct {
        const char* data;
        float value;
    } reads[] = {{"83E8", 1.0f}, {"7C18", -0.999f}, {"8000", 0.0f}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.data);
        board.SetModuleData(5, r.data);
        EXPECT_GT(TickUntil(hub, [&] { return std::abs(segway->R2L_GetFloat(0, 1) - r.value) < 1e-6f; }), 0);
    }
}

} // namespace
