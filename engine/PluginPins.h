#pragma once

// The pins a host sees of the plug-in that a module exports as: each Mono
// or Stream connector of the module is an audio pin, each Midi connector a
// MIDI pin, and a VST MIDI input component inside makes the plug-in take
// the host's MIDI. A plug-in without any gets nothing from its host and
// gives it nothing, so the export warns before it writes one.

class CInstCustom;

struct PluginPins {
    int audioInputs = 0;
    int audioOutputs = 0;
    int midi = 0; // MIDI connectors either way, and the VST MIDI input

    bool Any() const { return audioInputs + audioOutputs + midi > 0; }
};

PluginPins CountPluginPins(CInstCustom& module);

// What the user is told of a module whose plug-in would have no pins, and
// what to do about it.
extern const char* const kNoPluginPinsText;
