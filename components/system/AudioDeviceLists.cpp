/*
 * Fills the shared lists of audio devices and channels according to the components the synth
 * holds. The refresh functions all write into the one object that GetAudioDeviceLists returns. The
 * device lists are rebuilt only when a kind of component has appeared or gone since the last
 * build, while the channel lists are rebuilt on each call because they follow the selected
 * devices.
 */
#include "components/system/AudioDeviceLists.h"

#include "engine/Synth.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/DirectSoundHost.h"
#include "sound/devices/InstStreamAsio.h"
#include "sound/devices/InstStreamDirectSound.h"

#include <algorithm>
#include <functional>

namespace {

// A stream device's two channels, if the id is one of the listed devices'.
bool AddStereoChannels(const std::vector<CString>& names, const std::vector<int>& ids, int id,
                       std::vector<CString>& channels)
{
    if (id < 0)
        return false;
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return false;
    // Names and ids run in parallel: with ids 3 and 7, id 7 is at position 1 and takes names[1].
    const CString& name = names[static_cast<std::size_t>(found - ids.begin())];
    CString left, right;
    left.Format("%s - Left", static_cast<const char*>(name));
    right.Format("%s - Right", static_cast<const char*>(name));
    channels.push_back(left);
    channels.push_back(right);
    return true;
}

void AddDriverChannels(int count, const std::function<CString(int)>& name, std::vector<CString>& channels)
{
    for (int channel = 0; channel < count; ++channel)
        channels.push_back(name(channel));
}

} // namespace

AudioDeviceLists& GetAudioDeviceLists()
{
    // Made on the first call and kept until the program ends, so the reference stays valid and all
    // callers see the same lists.
    static AudioDeviceLists lists;
    return lists;
}

void RefreshCombinedDeviceList(CSynth& synth)
{
    AudioDeviceLists& lists = GetAudioDeviceLists();
    const bool streamOutput = synth.GetDirectSoundOutput() != nullptr;
    const bool driver = synth.GetAsioInput() != nullptr || synth.GetAsioOutput() != nullptr;
    // Only the presence of the components is compared, so the devices are not asked for again
    // while that stays the same.
    if (streamOutput == lists.builtWithStreamOutput && driver == lists.builtWithDriver)
        return;
    lists.builtWithStreamOutput = streamOutput;
    lists.builtWithDriver = driver;
    lists.combined.clear();
    lists.streamDeviceCount = 0;
    if (streamOutput) {
        std::vector<int> ids;
        DirectSoundGetOutputDevices(lists.combined, ids);
        // Counted before the drivers are appended, so it marks where they begin: with 3 stream
        // devices and 2 drivers, entries 0 to 2 are stream devices and 3 and 4 are drivers.
        lists.streamDeviceCount = static_cast<int>(lists.combined.size());
    }
    if (driver) {
        std::vector<CString> drivers;
        AsioGetDriverNames(drivers);
        lists.combined.insert(lists.combined.end(), drivers.begin(), drivers.end());
    }
}

void RefreshChannelLists(CSynth& synth)
{
    AudioDeviceLists& lists = GetAudioDeviceLists();
    lists.inputChannels.clear();
    lists.outputChannels.clear();
    bool streamChosen = false;
    std::vector<CString> names;
    std::vector<int> ids;
    if (CInstStreamDirectSoundOut* output = synth.GetDirectSoundOutput()) {
        DirectSoundGetOutputDevices(names, ids);
        streamChosen |= AddStereoChannels(names, ids, output->GetSelectedDeviceId(), lists.outputChannels);
    }
    if (CInstStreamDirectSoundIn* input = synth.GetDirectSoundInput()) {
        // The vectors may still hold the output devices, whose ids must not be matched against the
        // input's selection.
        names.clear();
        ids.clear();
        DirectSoundGetInputDevices(names, ids);
        streamChosen |= AddStereoChannels(names, ids, input->GetSelectedDeviceId(), lists.inputChannels);
    }
    // A stream device found on either side rules out the driver on both, so a chosen stream output
    // leaves the input list without driver channels.
    if (streamChosen)
        return;
    // Output and input are tested separately, so a driver chosen on one side only fills that
    // side's list.
    if (CInstStreamAsioOut* output = synth.GetAsioOutput(); output && output->HasDriverChosen())
        AddDriverChannels(AsioGetOutputCount(), AsioGetOutputName, lists.outputChannels);
    if (CInstStreamAsioIn* input = synth.GetAsioInput(); input && input->HasDriverChosen())
        AddDriverChannels(AsioGetInputCount(), AsioGetInputName, lists.inputChannels);
}

void RefreshStreamInputList(CSynth& synth)
{
    AudioDeviceLists& lists = GetAudioDeviceLists();
    const bool streamInput = synth.GetDirectSoundInput() != nullptr;
    if (streamInput == lists.builtWithStreamInput)
        return;
    lists.builtWithStreamInput = streamInput;
    // Cleared before the test, so the list ends up empty once the input component is gone.
    lists.streamInputs.clear();
    if (streamInput) {
        std::vector<int> ids;
        DirectSoundGetInputDevices(lists.streamInputs, ids);
    }
}
