#pragma once

// The command line of qmhost:
//
//   qmhost info PLUGIN [PRESETS]
//   qmhost render PLUGIN --out OUT.wav [--in IN.wav] [--midi FILE.mid]
//                 [--block N] [--rate R] [--tempo T]
//                 [--transport playing|stopped] [--signature N/D] [--start SAMPLE]
//                 [--locate SAMPLE=POSITION]... [--play-at SAMPLE]...
//                 [--stop-at SAMPLE]... [--seconds S] [PRESETS]
//   qmhost edit PLUGIN [--seconds S] [--screenshot OUT.png] [--click X,Y]
//               [--cycles N] [--until FILE]
// PRESETS: [--load FILE] [--program N] [--set INDEX=VALUE[@SAMPLE]]...
//          [--save FILE]

#include "tools/qmhost/HostCallback.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A parameter value the host sets: before the plug-in runs, or (render)
// before the block that holds the sample.
struct CParameterSet {
    int index = 0;
    float value = 0.0f;
    std::optional<std::int64_t> sample;
};

struct CHostOptions {
    enum class Command { Help, Info, Render, Edit };

    Command command = Command::Help;
    std::string plugin;
    std::string inPath;      // empty: no audio input
    std::string midiPath;    // empty: no MIDI input
    std::string midiOutPath; // empty: the MIDI the plug-in sends is not kept
    std::string outPath;
    int blockSize = 512;
    std::optional<double> sampleRate; // unset: the input file's, else 44100
    double tempo = 120.0;
    bool playing = true;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    std::int64_t startPosition = 0; // samples
    // render: locations, starts and stops, in sample order (changes of one
    // sample in the order given).
    std::vector<CTransportChange> transportChanges;
    std::optional<double> seconds;            // unset: the input file's length (edit: 1 s)
    bool realtime = false;                    // render: blocks paced to the wall clock
    std::string screenshotPath;               // edit: empty for none
    std::optional<std::pair<int, int>> click; // edit: a left click at this point of the editor
    int cycles = 1;                           // edit: times the editor is opened and closed
    std::string untilPath;                    // edit: a run also ends once this file exists; empty for none
    std::string recordPath;                   // edit: the output while the editor is open; empty for none
    // info and render: a preset file loaded, a program selected and
    // parameters set, in that order, before the plug-in prints or runs; the
    // presets saved at the end.
    std::string loadPath;
    std::optional<int> program;
    std::vector<CParameterSet> sets;
    std::string savePath;
};

class CCommandLine {
public:
    // Throws CUsageError with a text that names the offending argument.
    static CHostOptions Parse(const std::vector<std::string>& args);
    static const char* Usage();
};
