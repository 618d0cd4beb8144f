#pragma once

// The audio device lists that the device selection components show, one
// set for the whole process (every instance and every engine shares it; no
// lock, all of it runs on the GUI thread):
// - the combined list: the stereo stream's output devices, then the
//   multichannel drivers, rebuilt only when the kinds of selector
//   components in the engine change;
// - the channel lists of the chosen device or driver;
// - the stereo stream's input devices, rebuilt likewise.
// An index into the combined list below the stream device count chooses a
// stream device, one at or above it the driver at index minus that count.

#include "platform/CString.h"

#include <vector>

class CSynth;

struct AudioDeviceLists {
    std::vector<CString> combined;
    int streamDeviceCount = 0;
    bool builtWithStreamOutput = false;
    bool builtWithDriver = false;

    std::vector<CString> inputChannels;
    std::vector<CString> outputChannels;

    std::vector<CString> streamInputs;
    bool builtWithStreamInput = false;
};

AudioDeviceLists& GetAudioDeviceLists();

// The combined list for the selectors the engine has; unchanged while they
// are the same kinds as at the last build.
void RefreshCombinedDeviceList(CSynth& synth);
// The chosen stream device's "name - Left" and "name - Right", or else the
// chosen driver's channel names.
void RefreshChannelLists(CSynth& synth);
void RefreshStreamInputList(CSynth& synth);
