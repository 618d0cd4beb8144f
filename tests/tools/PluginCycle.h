#pragma once

// One life of a plug-in instance as a host lives it: load the library, make
// the effect, open it, set rate and block size, switch it on, hand it a note
// held into the second block, render three blocks, switch it off, close it
// and unload the library.

#include "tools/qmhost/PluginLoader.h"

#include <string>
#include <vector>

inline void RunPluginCycle(const std::string& plugin, audioMasterCallback host)
{
    CPluginLoader loader(plugin, host);
    AEffect* effect = loader.Effect();
    loader.Dispatch(effOpen);
    loader.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    loader.Dispatch(effSetBlockSize, 0, 64);
    loader.Dispatch(effMainsChanged, 0, 1);
    VstEvents events{};
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    note.deltaFrames = 70; // held into the second block
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    loader.Dispatch(effProcessEvents, 0, 0, &events);
    std::vector<std::vector<float>> inputBuffers(static_cast<std::size_t>(effect->numInputs),
                                                 std::vector<float>(64, 0.25f));
    std::vector<std::vector<float>> outputBuffers(static_cast<std::size_t>(effect->numOutputs), std::vector<float>(64));
    std::vector<float*> inputs, outputs;
    for (auto& buffer : inputBuffers)
        inputs.push_back(buffer.data());
    for (auto& buffer : outputBuffers)
        outputs.push_back(buffer.data());
    for (int block = 0; block < 3; ++block)
        effect->processReplacing(effect, inputs.data(), outputs.data(), 64);
    loader.Dispatch(effMainsChanged, 0, 0);
    loader.Close();
}
