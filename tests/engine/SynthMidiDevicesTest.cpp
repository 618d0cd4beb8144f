// The engine's MIDI device tables over the loopback, and the computer
// keyboard: entries per run mode, claiming and giving up entries, device
// input reaching the owner of its entry, starting devices, and the notes
// of the two piano rows.

#include "sound/ExternalInput.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "sound/EngineListeners.h"
#include "engine/SynthMidiDevices.h"
#include "platform/Clock.h"
#include "platform/MidiLoopback.h"
#include "model/MidiMessage.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "sound/midi/InstMidiDeviceSelectors.h"
#include "sound/midi/MidiDevices.h"
#include "tests/support/ScopedRunMode.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// Records each message together with the global state seen during its delivery, which can't be
// read afterwards because it has been put back by then. The four vectors grow in step, so element
// i of each belongs to the same message.
class InputOwner : public IMidiInputListener {
public:
    // The owners are locals of a test, so they unregister before TearDown destroys the engine.
    explicit InputOwner(CSynth* synth) : IMidiInputListener(synth) { Register(); }
    ~InputOwner() override { Unregister(); }

    void OnMidiInput(const CMidiMessage& message) override
    {
        // Covers delivery from a thread other than the test's. Received takes the same lock and
        // returns a copy, so the caller can compare it without holding the lock.
        std::lock_guard<std::mutex> guard(lock);
        received.push_back(message);
        external.push_back(ExternalInputActive.load());
        deferred.push_back(DeferRedrawsFlag.load());
        navigator.push_back(CPreferences::Get().m_navigatorUpdates);
    }
    void OnMidiInputsChanged() override { ++changes; }
    // Keeps entry numbers, not device numbers: with the keyboard at entry 0, the loss of device 1
    // is recorded as 2.
    void OnDeviceLost(int entry) override { lost.push_back(entry); }

    std::vector<CMidiMessage> Received()
    {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }

    std::mutex lock;
    std::vector<CMidiMessage> received;
    std::vector<BYTE> external, deferred;
    std::vector<int> navigator;
    int changes = 0;
    std::vector<int> lost;
};

// The output side has no messages to record, just the number of table changes and the entries
// lost.
class OutputOwner : public IMidiOutputListener {
public:
    explicit OutputOwner(CSynth* synth) : IMidiOutputListener(synth) { Register(); }
    ~OutputOwner() override { Unregister(); }
    void OnMidiOutputsChanged() override { ++changes; }
    void OnDeviceLost(int entry) override { lost.push_back(entry); }
    int changes = 0;
    std::vector<int> lost;
};

// Keeps the key codes as they arrive, so a test can compare the number of key events with the
// number of notes made from them.
class KeyRecorder : public IKeyListener {
public:
    void OnKeyDown(UINT key, UINT, UINT) override { downs.push_back(key); }
    void OnKeyUp(UINT key, UINT, UINT) override { ups.push_back(key); }
    std::vector<UINT> downs, ups;
};

// An engine over a loopback of ports devices, in a run mode.
class SynthMidiDevices : public ::testing::Test {
protected:
    void Make(int ports, int runMode)
    {
        // Without this reset, the new scope would be built while the old one still lives, and the
        // old one's destructor would run last.
        runModeScope.reset();
        runModeScope = std::make_unique<qmtest::ScopedRunMode>(runMode);
        UseMidiLoopback(ports);
        // Comes after the change of ports and before the engine is built, so that a device count
        // kept from an earlier test isn't used for this one.
        ForgetMidiDeviceCounts();
        synth = std::make_unique<CSynth>(nullptr, clock);
    }
    // The engine goes first, then the devices are closed, and only then does the system's MIDI
    // replace the loopback. The two preferences live in a shared object and would carry over into
    // later tests if they weren't put back. The run mode scope is released later still, with the
    // fixture itself.
    void TearDown() override
    {
        synth.reset();
        CloseAllMidiInDevices();
        CloseAllMidiOutDevices();
        UseSystemMidi();
        ForgetMidiDeviceCounts();
        CPreferences::Get().m_navigatorUpdates = navigatorWas;
        CPreferences::Get().m_pcKeyboardMidiChannel = channelWas;
    }
    CSynthMidiDevices& Devices() { return synth->GetMidiDevices(); }

    // Read while the fixture is constructed, before a test body can change either preference.
    int navigatorWas = CPreferences::Get().m_navigatorUpdates;
    int channelWas = CPreferences::Get().m_pcKeyboardMidiChannel;
    std::unique_ptr<qmtest::ScopedRunMode> runModeScope;
    CManualClock clock{0};
    std::unique_ptr<CSynth> synth;
};

// In run mode 0 the keyboard takes entry 0, so device n sits at entry n + 1, while outputs have no
// such shift. With 3 ports the input entries in use are 0 to 3, which leaves 97 of the 101 empty.
// An entry that is empty or out of range doesn't count as free.
TEST_F(SynthMidiDevices, TablesOutsideThePluginStartWithTheKeyboard)
{
    Make(3, 0);
    StringArray names;
    Devices().GetMidiInputNames(names);
    EXPECT_EQ(names, (StringArray{"PC Keyboard", "Loopback 1", "Loopback 2", "Loopback 3"}));
    Devices().GetMidiOutputNames(names);
    EXPECT_EQ(names, (StringArray{"Loopback 1", "Loopback 2", "Loopback 3"}));
    EXPECT_TRUE(Devices().IsMidiInputFree(0));
    EXPECT_TRUE(Devices().IsMidiInputFree(3));
    EXPECT_FALSE(Devices().IsMidiInputFree(4)); // one of the 97 empty entries
    EXPECT_FALSE(Devices().IsMidiInputFree(-1));
    EXPECT_FALSE(Devices().IsMidiOutputFree(3));
    // The keyboard has no device behind it, hence -1.
    EXPECT_EQ(Devices().InputDeviceOfEntry(0), -1);
    EXPECT_EQ(Devices().InputDeviceOfEntry(3), 2);
    EXPECT_EQ(Devices().InputEntryOfDevice(2), 3);
}

// In run mode 2 entry and device numbers are the same, so the last entry, 100, is device 100. Of
// the 150 ports, the 49 that don't fit the table are left out.
TEST_F(SynthMidiDevices, ThePluginHasNoKeyboardAndAtMost101Entries)
{
    Make(150, 2);
    EXPECT_EQ(Devices().GetMidiInputCount(), 101);
    EXPECT_EQ(Devices().GetMidiOutputCount(), 101);
    StringArray names;
    Devices().GetMidiInputNames(names);
    ASSERT_EQ(names.size(), 101u);
    EXPECT_EQ(names.front(), "Loopback 1");
    EXPECT_EQ(names.back(), "Loopback 101");
    EXPECT_EQ(Devices().InputDeviceOfEntry(100), 100);
    EXPECT_FALSE(Devices().HasPcKeyboardOwner());
}

// Takes one entry through claim, delivery and release. A successful claim notifies the other owner
// as well; a repeated claim by the holder returns true without a further notice, and a refused one
// notifies nobody.
TEST_F(SynthMidiDevices, AnOwnerHearsTheDeviceOfItsEntry)
{
    Make(3, 0);
    InputOwner owner(synth.get()), other(synth.get());
    // A known starting value: the 2 seen during delivery and the 0 afterwards show that the
    // setting is changed for the call and then put back.
    CPreferences::Get().m_navigatorUpdates = 0;
    ASSERT_TRUE(Devices().AttachMidiInput(2, &owner)); // device 1
    EXPECT_EQ(owner.changes, 1);
    EXPECT_EQ(other.changes, 1);
    EXPECT_TRUE(Devices().AttachMidiInput(2, &owner)); // the same owner again
    EXPECT_FALSE(Devices().AttachMidiInput(2, &other));
    // Refused for a different reason than the line above: with 3 ports the entries in use end at
    // 3, so there is nothing to claim at 5.
    EXPECT_FALSE(Devices().AttachMidiInput(5, &other));
    EXPECT_FALSE(Devices().IsMidiInputFree(2));
    EXPECT_EQ(owner.changes, 1);

    // 0x92 is a note-on for the third MIDI channel. The message keeps the status without its
    // channel and counts channels from 1, so it arrives as 0x90 on channel 3.
    ASSERT_TRUE(InjectMidiLoopbackBytes(1, {0x92, 60, 100}));
    ASSERT_TRUE(InjectMidiLoopbackBytes(0, {0x90, 61, 100})); // nobody owns its entry
    // Has to come before the expectations on received messages, since injected bytes may still be
    // on their way until then.
    FlushMidiLoopback();
    EXPECT_EQ(owner.Received(), std::vector<CMidiMessage>{CMidiMessage(0x90, 3, 60, 100)});
    EXPECT_EQ(owner.external, std::vector<BYTE>{1});
    EXPECT_EQ(owner.deferred, std::vector<BYTE>{1});
    EXPECT_EQ(owner.navigator, std::vector<int>{2}); // no navigator refreshes meanwhile
    EXPECT_EQ(CPreferences::Get().m_navigatorUpdates, 0);
    EXPECT_EQ(ExternalInputActive.load(), 0);
    EXPECT_TRUE(other.Received().empty());

    // Given up, the device stays open but nobody hears it.
    EXPECT_FALSE(Devices().DetachMidiInput(2, &other));
    // The refused call above left the holder in place, so this one still succeeds. It alone raises
    // the other owner's count from 1 to 2.
    EXPECT_TRUE(Devices().DetachMidiInput(2, &owner));
    EXPECT_EQ(other.changes, 2);
    ASSERT_TRUE(InjectMidiLoopbackBytes(1, {0x92, 62, 100}));
    FlushMidiLoopback();
    EXPECT_EQ(owner.Received().size(), 1u);
}

// 0xB0 with controller 120 is All Sound Off. The flag is cleared first, so that it is the device's
// message that sets it; the engine's own AllSoundOff then finds it set and returns false. The
// owner receives the message all the same.
TEST_F(SynthMidiDevices, AllSoundOffFromADeviceComesFirst)
{
    Make(1, 2);
    InputOwner owner(synth.get());
    ASSERT_TRUE(Devices().AttachMidiInput(0, &owner));
    synth->ClearRunStateFlag();
    ASSERT_TRUE(InjectMidiLoopbackBytes(0, {0xB0, 120, 0}));
    FlushMidiLoopback();
    EXPECT_EQ(owner.Received().size(), 1u);
    EXPECT_FALSE(synth->AllSoundOff()); // already latched by the device's message
}

// Each claim is announced on its own, so two claims make 2 changes. Giving up by owner clears both
// entries with a single notice, which makes 3 and not 4. A second call finds nothing held and
// returns false.
TEST_F(SynthMidiDevices, OneOwnerMayHoldSeveralEntriesAndGiveThemAllUp)
{
    Make(3, 2);
    InputOwner owner(synth.get());
    OutputOwner outputs(synth.get());
    ASSERT_TRUE(Devices().AttachMidiInput(0, &owner));
    ASSERT_TRUE(Devices().AttachMidiInput(2, &owner));
    ASSERT_TRUE(Devices().AttachMidiOutput(1, &outputs));
    ASSERT_TRUE(Devices().AttachMidiOutput(2, &outputs));
    EXPECT_EQ(owner.changes, 2);
    EXPECT_EQ(outputs.changes, 2);
    EXPECT_TRUE(Devices().DetachMidiInputOwner(&owner));
    EXPECT_EQ(owner.changes, 3); // told once
    EXPECT_FALSE(Devices().DetachMidiInputOwner(&owner));
    EXPECT_TRUE(Devices().IsMidiInputFree(0));
    EXPECT_TRUE(Devices().IsMidiInputFree(2));
    EXPECT_TRUE(Devices().DetachMidiOutputOwner(&outputs));
    EXPECT_EQ(outputs.changes, 3);
}

// What goes out on a loopback port comes back in on the same port, so the input owner of entry 1
// can check what was sent there. With two ports in run mode 2 the entries are 0 and 1, and sends
// to 2 and -1 return false.
TEST_F(SynthMidiDevices, SendingToAnOutputEntry)
{
    Make(2, 2);
    InputOwner listener(synth.get());
    OutputOwner owner(synth.get());
    ASSERT_TRUE(Devices().AttachMidiInput(1, &listener));
    ASSERT_TRUE(Devices().AttachMidiOutput(1, &owner));
    EXPECT_TRUE(Devices().SendToMidiOutput(1, CMidiMessage(0x90, 1, 64, 90)));
    EXPECT_FALSE(Devices().SendToMidiOutput(2, CMidiMessage(0x90, 1, 64, 90)));
    EXPECT_FALSE(Devices().SendToMidiOutput(-1, CMidiMessage(0x90, 1, 64, 90)));
    FlushMidiLoopback();
    EXPECT_EQ(listener.Received(), std::vector<CMidiMessage>{CMidiMessage(0x90, 1, 64, 90)});
}

// Starting the devices opens the device of each claimed entry: outside the
// plug-in, entry 2 is device 1 there as well; an owner whose device cannot
// be opened gives its entry up.
TEST_F(SynthMidiDevices, StartingOpensTheDeviceOfEachEntry)
{
    Make(3, 0);
    InputOwner owner(synth.get());
    InputOwner keyboard(synth.get());
    ASSERT_TRUE(Devices().AttachMidiInput(2, &owner));
    ASSERT_TRUE(Devices().AttachMidiInput(0, &keyboard));
    // Claiming an entry opens its device too, so the devices are closed here: whatever is heard
    // afterwards is due to StartMidiDevices.
    CloseAllMidiInDevices();
    Devices().StartMidiDevices();
    EXPECT_TRUE(owner.lost.empty());
    EXPECT_TRUE(keyboard.lost.empty()); // the keyboard opens nothing
    ASSERT_TRUE(InjectMidiLoopbackBytes(1, {0x90, 60, 1}));
    // Device 2 belongs to entry 3, which nobody claimed. If the entry number were used as the
    // device number, note 61 would be heard in place of 60.
    ASSERT_TRUE(InjectMidiLoopbackBytes(2, {0x90, 61, 1}));
    FlushMidiLoopback();
    EXPECT_EQ(owner.Received(), std::vector<CMidiMessage>{CMidiMessage(0x90, 1, 60, 1)});

    CloseAllMidiInDevices();
    UseMidiLoopback(1); // device 1 is gone
    // The device count has to be forgotten again after the ports change, as in Make.
    ForgetMidiDeviceCounts();
    Devices().StartMidiDevices();
    EXPECT_EQ(owner.lost, std::vector<int>{2});
}

// ---- Computer keyboard --------------------------------------------------------------------

TEST_F(SynthMidiDevices, HoldingAKeyPlaysOneNoteWhateverTheRepeat)
{
    // No ports are needed: in run mode 0 the keyboard has entry 0 regardless.
    Make(0, 0);
    InputOwner owner(synth.get());
    KeyRecorder keys;
    Devices().AddKeyDownListener(&keys);
    Devices().AddKeyUpListener(&keys);
    CPreferences::Get().m_pcKeyboardMidiChannel = 3;
    ASSERT_TRUE(Devices().AttachMidiInput(0, &owner));
    EXPECT_TRUE(Devices().HasPcKeyboardOwner());
    // Five key-downs for one press, as auto-repeat sends them. A held key isn't played again until
    // it is released, so five downs and two ups make one note-on and one note-off, both for note
    // 60 on channel 3 from the preference.
    for (int repeat = 0; repeat < 5; ++repeat)
        Devices().PcKeyDown('Q', 1, 0);
    Devices().PcKeyUp('Q', 1, 0);
    Devices().PcKeyUp('Q', 1, 0); // up again: nothing
    EXPECT_EQ(owner.Received(),
              (std::vector<CMidiMessage>{CMidiMessage(0x90, 3, 60, 127), CMidiMessage(0x80, 3, 60, 127)}));
    EXPECT_EQ(keys.downs.size(), 5u); // the listeners hear every one
    EXPECT_EQ(keys.ups.size(), 2u);
    // The recorder is a local and the engine outlives it, so it must come off both lists before
    // the test ends.
    Devices().RemoveKeyDownListener(&keys);
    Devices().RemoveKeyUpListener(&keys);
}

// Z starts the lower row at 48 and Q the upper one at 60, an octave higher; the keys above each
// row give the sharps, so S is 49 and 2 is 61. There is no sharp between E and F, so 4, lying
// between 3 (63, D sharp) and 5 (66, F sharp), gives -1. PcKeyNote needs no engine, hence no Make.
TEST_F(SynthMidiDevices, TheTwoPianoRows)
{
    struct Key {
        UINT code;
        int note;
    };
    const Key keys[] = {{'Z', 48}, {'S', 49}, {'M', 59}, {'Q', 60}, {'2', 61}, {'3', 63}, {'5', 66},
                        {'7', 70}, {'I', 72}, {'4', -1}, {'L', -1}, {'O', -1}, {'1', -1}, {0x20, -1}};
    for (const Key& key : keys)
        EXPECT_EQ(CSynthMidiDevices::PcKeyNote(key.code), key.note) << static_cast<char>(key.code);
}

// Covers the two ways a key press ends without a message: entry 0 has no owner, or the key has no
// note.
TEST_F(SynthMidiDevices, TheKeyboardPlaysNothingWithoutOwnerOrNote)
{
    Make(1, 0);
    InputOwner owner(synth.get());
    Devices().PcKeyDown('Q', 1, 0); // no owner yet
    Devices().PcKeyUp('Q', 1, 0);
    ASSERT_TRUE(Devices().AttachMidiInput(0, &owner));
    Devices().PcKeyDown('4', 1, 0); // scan code 5: no note
    Devices().PcKeyUp('4', 1, 0);
    EXPECT_TRUE(owner.Received().empty());
    // The test has added no MIDI input selector that could take the keyboard. The refresh takes
    // entry 0 from its holder and reports it lost, although no device failed.
    Devices().RefreshPcKeyboardOwner();
    EXPECT_EQ(owner.lost, std::vector<int>{0});
}

// In run mode 2 entry 0 is device 0. Key presses must not reach its owner, and the refresh must
// not take the entry away as it does in run mode 0.
TEST_F(SynthMidiDevices, InThePluginEntry0IsADevice)
{
    Make(1, 2);
    InputOwner owner(synth.get());
    ASSERT_TRUE(Devices().AttachMidiInput(0, &owner));
    Devices().PcKeyDown('Q', 1, 0);
    Devices().PcKeyUp('Q', 1, 0);
    EXPECT_TRUE(owner.Received().empty());
    Devices().RefreshPcKeyboardOwner();
    EXPECT_TRUE(owner.lost.empty());
}

TEST_F(SynthMidiDevices, WithoutAnOwnerTheFirstMidiInputSelectorDepthFirstTakesTheKeyboard)
{
    Make(2, 0);
    CInstCustom* root = synth->GetRootModule();
    // A module holding a selector comes first in the root's contents, a
    // selector of the root's own after it.
    auto* module = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, synth.get(), 10, 10)));
    // Found first because the search goes down into the module before it moves on to the root's
    // next component. A search level by level would find the other selector.
    auto* inside = static_cast<CInstMidiInputSelector*>(module->GetContents().AddComponent(
        module->CreateComponent(CInstMidiInputSelector::kTypeId, synth.get(), 5, 5)));
    auto* outside = static_cast<CInstMidiInputSelector*>(root->GetContents().AddComponent(
        root->CreateComponent(CInstMidiInputSelector::kTypeId, synth.get(), 30, 10)));
    // Adding the selectors claims nothing by itself; the keyboard gets its owner from the refresh.
    ASSERT_FALSE(Devices().HasPcKeyboardOwner());
    Devices().RefreshPcKeyboardOwner();
    ASSERT_TRUE(Devices().HasPcKeyboardOwner());
    // Detaching succeeds only for the holder, so trying the wrong selector first and the right one
    // second shows who was given entry 0.
    EXPECT_FALSE(Devices().DetachMidiInput(0, outside)) << "the root's own selector is not the first";
    EXPECT_TRUE(Devices().DetachMidiInput(0, inside));
}

} // namespace
