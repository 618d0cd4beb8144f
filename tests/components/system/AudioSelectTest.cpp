// The audio device selection components over real devices: an ALSA null
// device (named by an ALSA configuration of the test's own) as the stereo
// stream's output and a JACK server of the test's own (dummy back end) as
// the multichannel driver, chosen by their index in the combined list.

#include "../../support/ScopedJackServer.h"
#include "../../support/ScopedRunMode.h"
#include "../../support/ScopedXdgFolders.h"
#include "../data/adaptive/AdaptiveFixture.h"
#include "components/system/AudioDeviceLists.h"
#include "components/system/InstAudioDevices.h"
#include "engine/Synth.h"
#include "platform/JackAsioDriver.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/AudioDriverEngine.h"
#include "sound/devices/DirectSoundHost.h"
#include "sound/devices/InstStreamAsio.h"
#include "sound/devices/InstStreamDirectSound.h"

#include <algorithm>
#include <fstream>

namespace {

using namespace qmtest;

// Runs the audio selection components against a real device list and checks that one index picks
// either a stream device or a driver. An index source feeds the select component, and a trigger
// makes it read the index and pass the choice to the stream output or the driver output. The
// effect is then read in several places: the two outputs' selected indexes, the global driver
// state, the channel names and the panel's flag. The combined list puts stream devices first, so a
// driver's own index is its place in the list less the number of stream devices.
class AudioSelectTest : public ::testing::Test {
protected:
    AudioSelectTest() { EnsureFixtureSymbols(); }
    ~AudioSelectTest() override
    {
        // The destructor's body runs before the members are destroyed, so the components go while
        // the synth and the run mode still exist. The global engine pointer is cleared next,
        // before the synth it refers to is gone.
        root->GetContents().Clear();
        DirectSoundSetActiveEngine(nullptr);
    }

    // Gives null when the created component is not a T, which the test checks before it uses the
    // pointers.
    template <class T>
    T* Add(short typeId)
    {
        return dynamic_cast<T*>(root->GetContents().AddComponent(root->CreateComponent(typeId, &synth, 0, 0)));
    }
    static int IndexOf(const StringArray& list, const char* name)
    {
        const auto found = std::find(list.begin(), list.end(), CString(name));
        return found == list.end() ? -1 : static_cast<int>(found - list.begin());
    }

    // Members are built in this order: the run mode is set before the synth is constructed and
    // restored after it is destroyed, and root can be taken from a finished synth.
    ScopedRunMode editor{0};
    CSynth synth;
    CInstCustom* root = synth.GetRootModule();
};

TEST_F(AudioSelectTest, ChoosesAStreamDeviceAndThenADriverByTheirIndexInTheCombinedList)
{
    ScopedXdgFolders folders;
    {
        std::ofstream config(folders.Path("asound.conf"));
        config << "pcm.qmnull {\n  type null\n}\n";
    }
    // ALSA reads the files of this colon-separated list in turn, so the system's configuration
    // stays in force and the test's device is added to it. The variable has to be set before the
    // device components below build their list.
    folders.Set("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + folders.Path("asound.conf"));
    ScopedJackServer server;
    // Without an answering server the JACK driver could not be started, so the test stops here
    // instead of failing later at a less telling check.
    ASSERT_TRUE(server.WaitUntilAnswering()) << "jackd (make.sh installs jackd2) did not start";
    ASSERT_TRUE(IsJackAvailable());
    DirectSoundSetActiveEngine(&synth);

    auto* devices = Add<CInstAudioDevices>(CInstAudioDevices::kTypeId);
    auto* channels = Add<CInstAudioInOuts>(CInstAudioInOuts::kTypeId);
    auto* select = Add<CInstAudioSelect>(CInstAudioSelect::kTypeId);
    auto* panel = Add<CInstASIOPanel>(CInstASIOPanel::kTypeId);
    ASSERT_TRUE(devices && channels && select && panel);
    auto* index = Add<CSource>(kSourceType);
    index->GetOutput(0)->SetType(ctInt);
    root->CreateLink(index, select, 0, 0);
    // The sink is linked before the device components are added; otherwise it would miss the
    // trigger their arrival causes.
    auto* devicesHeard = Add<CSink>(kSinkType);
    devicesHeard->GetInput(0)->SetType(ctTrigger);
    root->CreateLink(devices, devicesHeard, 0, 0);
    auto* panelHeard = Add<CSink>(kSinkType);
    panelHeard->GetInput(0)->SetType(ctTrigger);
    root->CreateLink(panel, panelHeard, 0, 0);

    // The device components join the engine: the list is rebuilt and fires.
    auto* streamOut = Add<CInstStreamDirectSoundOut>(CInstStreamDirectSoundOut::kTypeId);
    auto* driverOut = Add<CInstStreamAsioOut>(CInstStreamAsioOut::kTypeId);
    ASSERT_TRUE(streamOut && driverOut);
    EXPECT_FALSE(devicesHeard->triggers.empty());
    const int count = devices->R2L_GetInt(synth.NewRunTimeId(), 0);
    // Copied by value, so the positions found below refer to one fixed list.
    const StringArray list = *devices->R2L_GetStringArray(synth.NewRunTimeId(), 1);
    ASSERT_EQ(static_cast<int>(list.size()), count);
    // This count is the border in the combined list: indexes below it belong to stream devices,
    // and those from it on to drivers.
    const int streamCount = GetAudioDeviceLists().streamDeviceCount;
    EXPECT_EQ(streamCount, static_cast<int>(streamOut->GetOptions().size()));
    const int nullDevice = IndexOf(list, "qmnull");
    const int jack = IndexOf(list, kJackDriverName);
    ASSERT_GE(nullDevice, 0);
    ASSERT_LT(nullDevice, streamCount) << "stream devices come first";
    ASSERT_GE(jack, streamCount) << "drivers follow them";
    // With 3 stream devices, for example, entry 3 of the combined list is the driver component's
    // option 0.
    EXPECT_EQ(list[static_cast<std::size_t>(jack)],
              driverOut->GetOptions()[static_cast<std::size_t>(jack - streamCount)]);
    // Nothing is chosen yet: -1 stands for no device, and the panel reports false while no driver
    // runs.
    EXPECT_EQ(select->R2L_GetInt(synth.NewRunTimeId(), 0), -1);
    EXPECT_FALSE(panel->R2L_GetBoolean(synth.NewRunTimeId(), 0));

    // The ALSA device.
    index->i = nullDevice;
    // The select component pulls the index when it is triggered; writing the source's value alone
    // changes nothing.
    select->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(streamOut->GetSelectedIndex(), nullDevice);
    EXPECT_EQ(AudioDriverState.load(), adsDirectSound);
    EXPECT_EQ(select->R2L_GetInt(synth.NewRunTimeId(), 0), nullDevice);
    // A stereo stream has no channel names of its own to show here; the list is the device's name
    // with a side added.
    EXPECT_EQ(*channels->R2L_GetStringArray(synth.NewRunTimeId(), 1), (StringArray{"qmnull - Left", "qmnull - Right"}));
    // The same index again clears the choice.
    select->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(streamOut->GetSelectedIndex(), -1);
    EXPECT_EQ(AudioDriverState.load(), adsNone);

    // The JACK driver.
    const std::size_t panelFired = panelHeard->triggers.size();
    index->i = jack;
    select->L2R_TriggerId(synth.NewRunTimeId(), 0);
    // The driver output gets its own index, while the select component goes on answering with the
    // combined one.
    EXPECT_EQ(driverOut->GetSelectedIndex(), jack - streamCount);
    EXPECT_EQ(AudioDriverState.load(), adsAsio);
    EXPECT_EQ(select->R2L_GetInt(synth.NewRunTimeId(), 0), jack);
    EXPECT_TRUE(panel->R2L_GetBoolean(synth.NewRunTimeId(), 0));
    EXPECT_GT(panelHeard->triggers.size(), panelFired) << "the panel hears the driver start";
    // The expected names count from 1: out_1 up to out_ followed by kJackChannels.
    StringArray jackOutputs;
    for (int channel = 0; channel < kJackChannels; ++channel) {
        CString name;
        name.Format("out_%d", channel + 1);
        jackOutputs.push_back(name);
    }
    EXPECT_EQ(*channels->R2L_GetStringArray(synth.NewRunTimeId(), 1), jackOutputs);

    // A negative index clears every choice.
    index->i = -1;
    select->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(driverOut->GetSelectedIndex(), -1);
    EXPECT_EQ(streamOut->GetSelectedIndex(), -1);
    // The server and the folders are locals of this test and go before the fixture clears its
    // components, so the driver is let go of here, while its server still runs.
    EXPECT_EQ(AudioDriverState.load(), adsNone);
    EXPECT_EQ(select->R2L_GetInt(synth.NewRunTimeId(), 0), -1);
    EXPECT_FALSE(panel->R2L_GetBoolean(synth.NewRunTimeId(), 0));
}

} // namespace
