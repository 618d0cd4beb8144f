// qmhost: the project's own VST 2 host. Prints what a plug-in is, or renders
// it from audio and MIDI files into a WAV file. See CCommandLine::Usage.

#include "tools/qmhost/CommandLine.h"
#include "tools/qmhost/EditorHost.h"
#include "tools/qmhost/ExportedSchematic.h"
#include "tools/qmhost/HostCallback.h"
#include "tools/qmhost/HostError.h"
#include "tools/qmhost/MidiFile.h"
#include "tools/qmhost/PluginInfo.h"
#include "tools/qmhost/PluginLoader.h"
#include "tools/qmhost/PresetFiles.h"
#include "tools/qmhost/Renderer.h"
#include "tools/qmhost/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <thread>
#include <utility>

namespace {

// The preset options that come before the plug-in prints or runs: the file
// loaded, the program selected, the parameters without a sample set.
void ApplyPresets(AEffect& effect, const CHostOptions& options)
{
    if (!options.loadPath.empty())
        CPresetFiles::Load(effect, options.loadPath);
    if (options.program) {
        if (*options.program >= effect.numPrograms)
            throw CHostError("the plug-in has " + std::to_string(effect.numPrograms) + " programs, no program "
                             + std::to_string(*options.program));
        effect.dispatcher(&effect, effSetProgram, 0, *options.program, nullptr, 0.0f);
    }
    for (const CParameterSet& set : options.sets) {
        if (set.index >= effect.numParams)
            throw CHostError("the plug-in has " + std::to_string(effect.numParams) + " parameters, no parameter "
                             + std::to_string(set.index));
        if (!set.sample)
            effect.setParameter(&effect, set.index, set.value);
    }
}

void SavePresets(AEffect& effect, const CHostOptions& options)
{
    if (!options.savePath.empty())
        CPresetFiles::Save(effect, options.savePath);
}

// The sets with a sample, in sample order (sets of one sample in the order given).
std::vector<CParameterChange> TimedChanges(const CHostOptions& options)
{
    std::vector<CParameterChange> changes;
    for (const CParameterSet& set : options.sets)
        if (set.sample)
            changes.push_back({*set.sample, set.index, set.value});
    std::stable_sort(changes.begin(), changes.end(),
                     [](const CParameterChange& a, const CParameterChange& b) { return a.sample < b.sample; });
    return changes;
}

// Prints what the plug-in is; 1 when its schematic holds code that did not
// compile, which is told after the rest.
int Info(const CHostOptions& options)
{
    // Read before the plug-in loads, while qmhost runs no thread besides.
    const std::vector<std::string> errors = ExportedCodeErrors(options.plugin);
    CHostCallback host(44100.0, options.blockSize, CHostTransport{});
    CPluginLoader plugin(options.plugin, CHostCallback::Callback());
    ApplyPresets(*plugin.Effect(), options);
    CPluginInfo::Print(*plugin.Effect(), std::cout);
    SavePresets(*plugin.Effect(), options);
    plugin.Close();
    std::cout.flush();
    for (const std::string& error : errors)
        std::cerr << "qmhost: " << error << "\n";
    return errors.empty() ? 0 : 1;
}

// A line per event: the sample, then the three bytes, in decimal.
void WriteSentMidi(const std::string& path, const std::vector<CHostCallback::ReceivedMidi>& events)
{
    std::ofstream file(path);
    for (const CHostCallback::ReceivedMidi& e : events)
        file << e.sample << ' ' << int{e.bytes[0]} << ' ' << int{e.bytes[1]} << ' ' << int{e.bytes[2]} << '\n';
    if (!file)
        throw CHostError("cannot write " + path);
}

void Render(const CHostOptions& options)
{
    // Everything the command line names is checked before the plug-in loads.
    std::optional<CWavFile> input;
    if (!options.inPath.empty())
        input.emplace(CWavFile::OpenForReading(options.inPath));
    double rate = options.sampleRate.value_or(input ? input->SampleRate() : 44100.0);
    if (input && input->SampleRate() != rate)
        throw CHostError(options.inPath + " is at " + std::to_string(std::lround(input->SampleRate())) + " Hz, not the "
                         + std::to_string(std::lround(rate)) + " Hz asked for (qmhost does not resample)");
    std::vector<CMidiFileEvent> midi;
    if (!options.midiPath.empty())
        midi = CMidiFile::Read(options.midiPath);
    const std::int64_t frames = options.seconds ? CRenderer::SampleOf(*options.seconds, rate) : input->Frames();
    if (frames <= 0)
        throw CHostError("nothing to render: the length is 0 samples");
    CheckOutputFile(options.outPath);
    if (!options.midiOutPath.empty())
        CheckOutputFile(options.midiOutPath);
    if (const std::vector<std::string> errors = ExportedCodeErrors(options.plugin); !errors.empty())
        throw CHostError(errors.front());

    CHostTransport transport;
    transport.tempo = options.tempo;
    transport.playing = options.playing;
    transport.timeSigNumerator = options.timeSigNumerator;
    transport.timeSigDenominator = options.timeSigDenominator;
    transport.startPosition = static_cast<double>(options.startPosition);
    transport.changes = options.transportChanges;
    CHostCallback host(rate, options.blockSize, transport);
    CPluginLoader plugin(options.plugin, CHostCallback::Callback());
    AEffect& effect = *plugin.Effect();
    if (effect.numOutputs <= 0)
        throw CHostError(options.plugin + " has no audio outputs to render");

    ApplyPresets(effect, options);
    CWavFile output = CWavFile::CreateForWriting(options.outPath, effect.numOutputs, rate);
    CRenderer(effect, host)
        .Render(frames, input ? &*input : nullptr, midi, output, TimedChanges(options), options.realtime);
    output.Close();
    SavePresets(effect, options);
    plugin.Close();
    if (!options.midiOutPath.empty())
        WriteSentMidi(options.midiOutPath, host.ReceivedMidiEvents());
}

void Edit(const CHostOptions& options)
{
    CHostCallback host(44100.0, options.blockSize, CHostTransport{});
    CPluginLoader plugin(options.plugin, CHostCallback::Callback());
    if (!(plugin.Effect()->flags & effFlagsHasEditor))
        throw CHostError(options.plugin + " has no editor");
    ApplyPresets(*plugin.Effect(), options);
    CEditorHost editor(plugin);
    const double seconds = options.seconds.value_or(1.0);
    // The live output: an audio thread of its own renders while the editor
    // runs on this one, as in a host, so that what the editor plays (keys
    // into a synth, say) sounds in it.
    std::optional<CWavFile> live;
    std::thread recorder;
    std::exception_ptr recordFailed;
    if (!options.recordPath.empty()) {
        CheckOutputFile(options.recordPath);
        if (plugin.Effect()->numOutputs <= 0)
            throw CHostError(options.plugin + " has no audio outputs to record");
        live.emplace(CWavFile::CreateForWriting(options.recordPath, plugin.Effect()->numOutputs, 44100.0));
        const std::int64_t frames = CRenderer::SampleOf(seconds * options.cycles, 44100.0);
        // The editor opens once the plug-in is switched on and playing, so
        // that what the panel plays from its first moment is heard.
        std::promise<void> running;
        std::future<void> playing = running.get_future();
        recorder = std::thread([&, frames] {
            bool told = false;
            const auto tell = [&] {
                if (!std::exchange(told, true))
                    running.set_value();
            };
            try {
                CRenderer(*plugin.Effect(), host).Render(frames, nullptr, {}, *live, {}, true, tell);
            } catch (...) {
                recordFailed = std::current_exception();
            }
            tell();
        });
        playing.wait();
    }
    std::exception_ptr editFailed;
    try {
        for (int cycle = 1; cycle <= options.cycles; ++cycle) {
            const bool last = cycle == options.cycles;
            if (!editor.Run(seconds, options.click, last ? options.screenshotPath : std::string(), options.untilPath))
                break;
            const CEditorLeftovers left = editor.CountLeftovers();
            std::cout << "cycle " << cycle << ": child windows " << left.childWindows << ", X resources "
                      << left.resources << ", threads " << left.threads << "\n";
        }
    } catch (...) {
        editFailed = std::current_exception();
    }
    if (recorder.joinable())
        recorder.join();
    if (editFailed)
        std::rethrow_exception(editFailed);
    if (recordFailed)
        std::rethrow_exception(recordFailed);
    if (live)
        live->Close();
    // What the editor changed sounds in a render after it.
    if (!options.inPath.empty() && !options.outPath.empty()) {
        CWavFile input = CWavFile::OpenForReading(options.inPath);
        CWavFile output = CWavFile::CreateForWriting(options.outPath, plugin.Effect()->numOutputs, 44100.0);
        CRenderer(*plugin.Effect(), host).Render(input.Frames(), &input, {}, output);
        output.Close();
    }
    SavePresets(*plugin.Effect(), options);
    plugin.Close();
}

int Run(const std::vector<std::string>& arguments)
{
    const CHostOptions options = CCommandLine::Parse(arguments);
    switch (options.command) {
    case CHostOptions::Command::Help: std::cout << CCommandLine::Usage(); return 0;
    case CHostOptions::Command::Info: return Info(options);
    case CHostOptions::Command::Render: Render(options); return 0;
    case CHostOptions::Command::Edit: Edit(options); return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    return RunTool("qmhost", CCommandLine::Usage(), argc, argv, Run);
}
