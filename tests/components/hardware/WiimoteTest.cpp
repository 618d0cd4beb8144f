// The Wii remote components over a fake remote device: connecting (LEDs,
// numbers, the remote list), buttons and motion on the ticks, the change
// callback's report types, a lost connection, and the IR and nunchuk
// components that follow the remote number.

#include "HardwareFixture.h"
#include "components/hardware/wiimote/InstWiiNunchuck.h"
#include "components/hardware/wiimote/InstWiimote.h"
#include "components/hardware/wiimote/InstWiimoteIR.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qmtest;

// What the fake remote was told and what it reports; the test plays the
// reader thread by setting the state and the changed flags.
struct FakeRemote {
    // Connect answers with paired, so paired has to be set before the connect trigger. Setting
    // lost leaves connected as it was.
    bool paired = true, connected = false, lost = false;
    std::vector<int> leds;        // every LED setting
    std::vector<bool> rumble;     // every rumble setting
    std::vector<int> reportTypes; // every report type asked for
    int extensionInits = 0;
    WiimoteState state;
    // Refresh hands this out once and resets it to 0, so it has to be set again for each tick that
    // should see a change.
    DWORD changed = 0;
    WiimoteChangeCallback callback;
    DWORD mask = 0;
};

// Keeps no state of its own: calls are recorded in the FakeRemote or answered from it, so a test
// can change the answers between ticks and read the calls afterwards.
class FakeWiimoteDevice : public IWiimoteDevice {
public:
    // r binds to the member shared, not to the moved-from parameter. This relies on shared being
    // declared before r, because members are initialised in declaration order.
    explicit FakeWiimoteDevice(std::shared_ptr<FakeRemote> remote) : shared(std::move(remote)), r(*shared) {}
    bool Connect() override { return r.connected = r.paired; }
    void Disconnect() override { r.connected = false; }
    bool IsConnected() override { return r.connected; }
    bool ConnectionLost() override { return r.lost; }
    void SetLeds(BYTE bits) override { r.leds.push_back(bits); }
    void SetRumble(bool on) override { r.rumble.push_back(on); }
    void SetReportType(int type, bool continuous) override
    {
        // Checked here so that a continuous report request fails whichever test causes it.
        EXPECT_FALSE(continuous);
        r.reportTypes.push_back(type);
    }
    bool ExtensionConnected() override { return r.state.extensionConnected; }
    void InitialiseExtension() override { ++r.extensionInits; }
    DWORD Refresh(WiimoteState& state) override
    {
        // The whole state is copied even when changed is 0; only the returned flags tell the
        // caller whether anything is new.
        state = r.state;
        return std::exchange(r.changed, 0);
    }
    void SetChangeCallback(WiimoteChangeCallback callback, DWORD mask) override
    {
        r.callback = std::move(callback);
        r.mask = mask;
    }

private:
    // Shared: the components (and their devices) outlive the test's list.
    std::shared_ptr<FakeRemote> shared;
    FakeRemote& r;
};

constexpr int wConnect = 0, wFirstLed = 1, wRumble = 5;
// Outputs 1 to 11 are the buttons, 12 to 16 the five motion floats, and 17 the remote's number.
constexpr int wConnected = 0, wA = 1, wHome = 9, wPitch = 12, wAccelZ = 16, wNumber = 17;

class WiimoteTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        // Each device the components ask for gets a fresh FakeRemote at the end of remotes, so
        // remotes.back() belongs to the component added last.
        UseWiimoteDevices([this] {
            remotes.push_back(std::make_shared<FakeRemote>());
            return std::make_unique<FakeWiimoteDevice>(remotes.back());
        });
    }
    // The factory captures this fixture, so it has to be gone before the fixture is destroyed.
    void TearDown() override { UseWiimoteDevices(nullptr); }

    // A remote component and its fake, connected unless the fake is not paired.
    CInstWiimote* Remote(bool paired = true)
    {
        auto* remote = Add<CInstWiimote>(CInstWiimote::kTypeId);
        // The device is made during Add, before the connect trigger, which leaves room to set
        // paired in between.
        fake = remotes.back().get();
        fake->paired = paired;
        remote->L2R_TriggerId(Id(), wConnect);
        return remote;
    }
    // A tick with this state and changed flags.
    void Tick(CInstWiimote* remote, DWORD changed = 0x2)
    {
        fake->changed = changed;
        remote->OnTick();
    }

    std::vector<std::shared_ptr<FakeRemote>> remotes;
    // Stays valid when remotes grows, since only the shared pointers move and not the FakeRemote
    // they own. It follows the last call of Remote(), not the last component added.
    FakeRemote* fake = nullptr;
};

TEST_F(WiimoteTest, PinsFollowTheSymbolsAndTheRecordsRoundTrip)
{
    const int B = ctBoolean, F = ctFloat;
    // Six inputs (connect, four LEDs, rumble) and then the first output, connected. The two
    // inserts below add the 11 buttons, the five motion floats and the number.
    std::vector<int> remote = {ctTrigger, B, B, B, B, B, B};
    remote.insert(remote.end(), 11, B);
    remote.insert(remote.end(), {F, F, F, F, F, ctInt});
    ExpectPinsAndRecord(CInstWiimote::kTypeId, remote);
    // One number input, then 13 outputs: a boolean, and for each of the four dots a visible flag
    // with its X and Y.
    ExpectPinsAndRecord(CInstWiimoteIR::kTypeId, {ctInt, B, B, F, F, B, F, F, B, F, F, B, F, F});
    ExpectPinsAndRecord(CInstWiiNunchuck::kTypeId, {ctInt, B, B, B, F, F, F, F, F, F, F});
}

TEST_F(WiimoteTest, AConnectLightsAllFourLedsAndNumbersTheRemote)
{
    CInstWiimote* first = Remote();
    EXPECT_TRUE(first->R2L_GetBoolean(Id(), wConnected));
    EXPECT_EQ(first->R2L_GetInt(Id(), wNumber), 1);
    // With no LED input linked, the connect sets the LEDs once and sends no second pattern.
    EXPECT_EQ(fake->leds, std::vector<int>{0x0F});
    // Bit 0 and bits 9 to 26. Bits 1 to 8 are left out, among them the 0x2 that Tick passes by
    // default.
    EXPECT_EQ(fake->mask, DWORD{0x07FFFE01});
    EXPECT_EQ(fake->extensionInits, 0);

    // A second remote with LEDs 1 and 3 and rumble linked, and a nunchuk in.
    auto* second = Add<CInstWiimote>(CInstWiimote::kTypeId);
    // fake still points at the first remote, so the second one needs its own pointer.
    FakeRemote* other = remotes.back().get();
    // Set before the connect, which is when the extension is expected to be initialised, once.
    other->state.extensionConnected = true;
    for (int led = 0; led < 4; ++led)
        Flag(second, wFirstLed + led, led == 0 || led == 2);
    Flag(second, wRumble, true);
    CSink* connected = Sink(second, wConnected);
    other->leds.clear(); // the links' own re-reads, before the remote is there
    other->rumble.clear();
    second->L2R_TriggerId(Id(), wConnect);
    EXPECT_EQ(second->R2L_GetInt(Id(), wNumber), 2);
    // First all four LEDs, then the linked pattern: inputs 0 and 2 of the four are on, giving 0x01
    // + 0x04 = 0x05.
    EXPECT_EQ(other->leds, (std::vector<int>{0x0F, 0x05}));
    EXPECT_EQ(other->rumble, std::vector<bool>{true});
    EXPECT_EQ(other->extensionInits, 1);
    EXPECT_EQ(connected->triggers.size(), 1u);
    // Connecting again while connected does nothing.
    second->L2R_TriggerId(Id(), wConnect);
    EXPECT_EQ(other->leds.size(), 2u);
    EXPECT_EQ(WiimoteList().size(), 2u);

    // A remote leaving the schematic lets go and leaves the list.
    CSink* number = Sink(first, wNumber);
    first->DetachLinks();
    EXPECT_EQ(first->R2L_GetInt(Id(), wNumber), 0);
    EXPECT_EQ(number->triggers.size(), 1u);
    EXPECT_FALSE(remotes[0]->connected);
    // The remote left over reported number 2 above, yet it is now the one found under number 1.
    EXPECT_EQ(WiimoteList(), std::vector<CWiimote*>{FindWiimote(1)});
    EXPECT_EQ(WiimoteList().size(), 1u);
}

TEST_F(WiimoteTest, NoPairedRemoteAndNoBackEndLeaveItUnconnected)
{
    CInstWiimote* remote = Remote(false);
    EXPECT_FALSE(remote->R2L_GetBoolean(Id(), wConnected));
    EXPECT_EQ(remote->R2L_GetInt(Id(), wNumber), 0);
    EXPECT_TRUE(fake->leds.empty());
    // Taken away before the next Add, so that component gets no device, and both its connect and
    // its tick have to cope with that.
    UseWiimoteDevices(nullptr);
    auto* bare = Add<CInstWiimote>(CInstWiimote::kTypeId);
    bare->L2R_TriggerId(Id(), wConnect);
    bare->OnTick();
    EXPECT_FALSE(bare->R2L_GetBoolean(Id(), wConnected));
    EXPECT_TRUE(WiimoteList().empty());
}

TEST_F(WiimoteTest, EachButtonFiresItsOutputWhenItChanges)
{
    CInstWiimote* remote = Remote();
    // Pairs each output with its bit in state.buttons. The bits don't follow the order of the
    // outputs, so a wrong mapping shows up as another output firing.
    const struct {
        int output;
        WORD bit;
    } buttons[] = {{1, 0x0800}, {2, 0x0400}, {3, 0x0008}, {4, 0x0004},  {5, 0x0001}, {6, 0x0002},
                   {7, 0x1000}, {8, 0x0010}, {9, 0x8000}, {10, 0x0200}, {11, 0x0100}};
    std::vector<CSink*> sinks;
    for (int out = 1; out <= 11; ++out)
        sinks.push_back(Sink(remote, out));
    for (const auto& button : buttons) {
        fake->state.buttons = button.bit;
        Tick(remote);
        Tick(remote); // held
        for (int out = 1; out <= 11; ++out) {
            EXPECT_EQ(remote->R2L_GetBoolean(Id(), static_cast<short>(out)), out == button.output) << button.bit;
            EXPECT_EQ(sinks[static_cast<std::size_t>(out - 1)]->triggers.size(), out == button.output ? 1u : 0u)
                << button.bit << " at " << out;
        }
        fake->state.buttons = 0;
        Tick(remote);
        // The press was the first trigger and the release is the second; the held tick in between
        // added none.
        EXPECT_EQ(sinks[static_cast<std::size_t>(button.output - 1)]->triggers.size(), 2u);
        // Cleared so that the counts for the next button start from 0.
        for (CSink* sink : sinks)
            sink->triggers.clear();
    }
    // A and home together.
    fake->state.buttons = 0x8800;
    // 0x8800 is 0x0800 and 0x8000, the bits of outputs 1 and 9 in the table.
    Tick(remote);
    EXPECT_TRUE(remote->R2L_GetBoolean(Id(), wA));
    EXPECT_TRUE(remote->R2L_GetBoolean(Id(), wHome));
}

TEST_F(WiimoteTest, MotionAndTheNumberGoOutOnEveryChangedRefresh)
{
    CInstWiimote* remote = Remote();
    CSink* pitch = Sink(remote, wPitch);
    CSink* z = Sink(remote, wAccelZ);
    CSink* number = Sink(remote, wNumber);
    fake->state.pitch = 12.5f;
    fake->state.roll = -30.0f;
    fake->state.accelX = 0.25f;
    fake->state.accelY = -0.5f;
    fake->state.accelZ = 1.0f;
    Tick(remote);
    Tick(remote);
    const float expected[] = {12.5f, -30.0f, 0.25f, -0.5f, 1.0f};
    for (int out = wPitch; out <= wAccelZ; ++out)
        EXPECT_EQ(remote->R2L_GetFloat(Id(), static_cast<short>(out)), expected[out - wPitch]) << out;
    // The second tick carried the same values and still fired: motion goes out on each changed
    // refresh, whereas a button needs a change of its own.
    EXPECT_EQ(pitch->triggers.size(), 2u);
    // Compares what the sinks recorded and not just how much, so pitch and acceleration Z must
    // have received the same triggers.
    EXPECT_EQ(pitch->triggers, z->triggers);
    EXPECT_EQ(number->triggers.size(), 2u);
    // A refresh that changed nothing publishes nothing.
    Tick(remote, 0);
    EXPECT_EQ(pitch->triggers.size(), 2u);
    EXPECT_EQ(number->triggers.size(), 2u);
}

TEST_F(WiimoteTest, ALostConnectionClearsConnectedButKeepsTheNumber)
{
    CInstWiimote* remote = Remote();
    CSink* connected = Sink(remote, wConnected);
    CSink* a = Sink(remote, wA);
    fake->lost = true;
    // A button is pressed along with the loss to show that a tick on a lost connection publishes
    // no button.
    fake->state.buttons = 0x0800;
    Tick(remote);
    Tick(remote);
    EXPECT_FALSE(remote->R2L_GetBoolean(Id(), wConnected));
    // Two ticks saw the loss, but connected changed only on the first.
    EXPECT_EQ(connected->triggers.size(), 1u);
    EXPECT_TRUE(a->triggers.empty());
    // Unlike leaving the schematic, which sets the number to 0, a loss keeps the remote in the
    // list under its number.
    EXPECT_EQ(remote->R2L_GetInt(Id(), wNumber), 1);
    EXPECT_EQ(FindWiimote(1), WiimoteList().front());
}

TEST_F(WiimoteTest, TheChangeCallbackAsksForTheReportsOfWhatIsPlugged)
{
    Remote();
    ASSERT_TRUE(fake->callback);
    // Flags, the extension's state and type, and the report types asked for.
    const struct {
        DWORD flags;
        bool extension;
        int type;
        // In the order asked for; empty means that no request may be made. Flag 0x1, for instance,
        // gives 0x33 without an extension, 0x37 with type 2 and nothing with type 5.
        std::vector<int> reports;
        int inits;
    } cases[] = {
        {0x1, false, 0, {0x33}, 0},
        {0x1, true, 2, {0x37}, 0},
        {0x1, true, 5, {}, 0},
        {0x1 | 0x200000, false, 0, {0x33}, 0},
        {0x1000000, true, 2, {}, 1},
        {0x1000000, false, 0, {}, 0},
        {0x2000000 | 0x400000, true, 2, {}, 0},
        {0x4000, true, 2, {0x37}, 0},
        {0x80000 | 0x4000000, false, 0, {0x37}, 0},
        {0x200, true, 5, {}, 0},
        {0x4000000, false, 0, {0x33}, 0},
        {0x2, false, 0, {}, 0},
    };
    for (const auto& c : cases) {
        // Drops what the connect and the earlier cases recorded, so each case is judged alone.
        fake->reportTypes.clear();
        fake->extensionInits = 0;
        WiimoteState state;
        state.extensionConnected = c.extension;
        state.extensionType = c.type;
        // ExtensionConnected answers from fake->state, so it has to agree with the state passed to
        // the callback.
        fake->state = state;
        fake->callback(c.flags, state);
        EXPECT_EQ(fake->reportTypes, c.reports) << std::hex << c.flags;
        EXPECT_EQ(fake->extensionInits, c.inits) << std::hex << c.flags;
    }
}

TEST_F(WiimoteTest, IrDotsFollowTheRemoteNumber)
{
    CInstWiimote* remote = Remote();
    auto* ir = Add<CInstWiimoteIR>(CInstWiimoteIR::kTypeId);
    // Only the remote is ticked below. Its number output fires on a changed refresh, and this link
    // passes that on to the IR component.
    Link(remote, wNumber, ir, 0);
    EXPECT_TRUE(ir->R2L_GetBoolean(Id(), 0)); // the link selects it
    std::vector<CSink*> sinks;
    for (int out = 0; out <= 12; ++out)
        sinks.push_back(Sink(ir, out));
    auto fired = [&] {
        std::vector<int> outs;
        for (int out = 0; out <= 12; ++out) {
            if (!sinks[static_cast<std::size_t>(out)]->triggers.empty())
                outs.push_back(out);
            // Clearing while reading makes each call report only what fired since the one before.
            sinks[static_cast<std::size_t>(out)]->triggers.clear();
        }
        return outs;
    };

    // Dot n has outputs 1 + 3n to 3 + 3n, so dot 0 is on 1 to 3 and dot 2 on 7 to 9. Output 0
    // fires as well.
    fake->state.dots[0] = {true, 0.25f, 0.75f, 3.0f};
    fake->state.dots[2] = {true, 0.5f, 0.125f, 1.0f};
    Tick(remote);
    EXPECT_EQ(fired(), (std::vector<int>{0, 1, 2, 3, 7, 8, 9}));
    EXPECT_TRUE(ir->R2L_GetBoolean(Id(), 1));
    EXPECT_FALSE(ir->R2L_GetBoolean(Id(), 4));
    EXPECT_EQ(ir->R2L_GetFloat(Id(), 2), 0.25f);
    EXPECT_EQ(ir->R2L_GetFloat(Id(), 3), 0.75f);
    EXPECT_EQ(ir->R2L_GetFloat(Id(), 8), 0.5f);
    EXPECT_EQ(ir->R2L_GetFloat(Id(), 9), 0.125f);

    // Visible dots fire on every refresh; a dot that goes fires once more.
    Tick(remote);
    EXPECT_EQ(fired(), (std::vector<int>{0, 1, 2, 3, 7, 8, 9}));
    fake->state.dots[0].visible = false;
    Tick(remote);
    EXPECT_EQ(fired(), (std::vector<int>{0, 1, 2, 3, 7, 8, 9}));
    Tick(remote);
    EXPECT_EQ(fired(), (std::vector<int>{0, 7, 8, 9}));
    EXPECT_FALSE(ir->R2L_GetBoolean(Id(), 1));
}

TEST_F(WiimoteTest, TheNunchukReachesItsOutputsAndNoRemoteClearsThem)
{
    CInstWiimote* remote = Remote();
    auto* nunchuk = Add<CInstWiiNunchuck>(CInstWiiNunchuck::kTypeId);
    // The number comes from a plain source and not from the remote, so a tick doesn't reach the
    // nunchuk component; the test triggers it by hand.
    CSource* number = Number(nunchuk, 0, 1);
    CSink* c = Sink(nunchuk, 1);
    CSink* z = Sink(nunchuk, 2);
    CSink* joyX = Sink(nunchuk, 3);
    fake->state.extensionConnected = true;
    fake->state.nunchuk = {true, false, 0.5f, -0.25f, 0.1f, 0.2f, 0.9f, 10.0f, -20.0f};
    // Has to come before the triggers, so that the remote has refreshed its state by the time the
    // nunchuk component looks.
    Tick(remote);
    nunchuk->L2R_TriggerId(Id(), 0);
    nunchuk->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(nunchuk->R2L_GetBoolean(Id(), 0));
    EXPECT_TRUE(nunchuk->R2L_GetBoolean(Id(), 1));
    EXPECT_FALSE(nunchuk->R2L_GetBoolean(Id(), 2));
    // Of the two triggers only the first changed C. Z stayed false and didn't fire, while the
    // joystick fired both times.
    EXPECT_EQ(c->triggers.size(), 1u);
    EXPECT_TRUE(z->triggers.empty());
    EXPECT_EQ(joyX->triggers.size(), 2u);
    // Joystick X, Y, pitch, roll, acceleration X, Y, Z.
    const float expected[] = {0.5f, -0.25f, 10.0f, -20.0f, 0.1f, 0.2f, 0.9f};
    for (int out = 3; out <= 9; ++out)
        EXPECT_EQ(nunchuk->R2L_GetFloat(Id(), static_cast<short>(out)), expected[out - 3]) << out;

    // Remotes are numbered from 1, so 0 selects none.
    number->i = 0;
    nunchuk->L2R_TriggerId(Id(), 0);
    EXPECT_FALSE(nunchuk->R2L_GetBoolean(Id(), 0));
    EXPECT_FALSE(nunchuk->R2L_GetBoolean(Id(), 1));
    // C falls from true to false when the remote is deselected, and that change fires its second
    // trigger.
    EXPECT_EQ(c->triggers.size(), 2u);
    for (int out = 3; out <= 9; ++out)
        EXPECT_EQ(nunchuk->R2L_GetFloat(Id(), static_cast<short>(out)), 0.0f) << out;
}

} // namespace
