/*
 * Gives engine tests a CSynth whose outgoing calls can be compared as one ordered list of strings.
 * The plug-in, the output and both probes hold a reference to the same CallLog and append a short
 * tag, with an index or id after a colon where it helps. The fixture owns that log, hands it to
 * its fakes and builds the engine on a clock that starts at 1000. Calls with empty bodies, such as
 * ResizeEditor and Process, leave no trace, so a test can't check for them in the log.
 */
#pragma once

// An engine on a manual clock with a recording plug-in, output and
// listeners. Everything the engine calls lands in one log, in call order.

#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/MonoSoundProcess.h"
#include "sound/AudioOutputProcessing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

struct RecordingPlugin : IVstPlugin, SynthOwnerInterface {
    explicit RecordingPlugin(CallLog& l) : log(l) {}
    CallLog& log;
    void MuteOutput() override { log.push_back("mute"); }
    void UnmuteOutput() override { log.push_back("unmute"); }
    void UpdateDisplay() override { log.push_back("display"); }
    void ResizeEditor(int, int) override {}
    // Begin and end differ in the last character: index 4 gives "edit:4+" and then "edit:4-", so a
    // test can check that they pair up.
    void BeginEndParameterEdit(int index, bool begin) override
    {
        log.push_back("edit:" + std::to_string(index) + (begin ? "+" : "-"));
    }
    // The value is dropped, so the log shows which parameter was automated but not to what.
    void SetParameterAutomated(int index, float) override { log.push_back("automate:" + std::to_string(index)); }
    void SendMidi(const CMidiMessage&) override { log.push_back("midi"); }
    void SetInitialDelay(int samples) override { log.push_back("delay:" + std::to_string(samples)); }
    void OnModifiedChanged(bool modified) override { log.push_back(modified ? "modified" : "saved"); }
};

// Reports itself compiled from the start and has no component or sound process to give. Compile,
// BindProcess and RunInitCode are what it records.
struct RecordingOutput : IAudioOutputProcessing {
    explicit RecordingOutput(CallLog& l) : log(l) {}
    CallLog& log;
    CInst* GetComponent() override { return nullptr; }
    void CopyOutputs(int, int) override {}
    CMonoSoundProcess* GetSoundProcess() override { return nullptr; }
    bool IsCompiled() override { return true; }
    void Compile() override { log.push_back("compile"); }
    void BindProcess(int id) override { log.push_back("bind:" + std::to_string(id)); }
    int GetSampleIndex() override { return 0; }
    void RunInitCode() override { log.push_back("init"); }
    void Process(int, int, int) override {}
};

// The name tells several probes on one engine apart, and so shows the order in which they are
// called.
struct PreCompileProbe : IPreCompileListener {
    PreCompileProbe(CSynth* synth, CallLog& l, std::string n) : IPreCompileListener(synth), log(l), name(std::move(n))
    {}
    CallLog& log;
    std::string name;
    void OnPreCompile() override { log.push_back("precompile:" + name); }
};

struct SampleRateProbe : ISampleRateListener {
    SampleRateProbe(CSynth* synth, CallLog& l) : ISampleRateListener(synth), log(l) {}
    CallLog& log;
    void OnSampleRateChanged() override { log.push_back("rate"); }
};

// Members are built in the order they are declared and destroyed in reverse. The log must stay
// first and the engine last: the fakes bind to the log, and the engine takes the plug-in and the
// clock in its constructor and is gone before either of them.
class SynthTest : public ::testing::Test {
protected:
    CallLog log;
    RecordingPlugin plugin{log};
    RecordingOutput output{log};
    CManualClock clock{1000};
    CSynth synth{&plugin, clock};

    // The constructor doesn't do this, so a test that needs the plug-in interface and the output
    // set has to call it first.
    void Attach()
    {
        synth.SetPluginInterface(&plugin);
        synth.SetVstOutput(&output);
    }
};
