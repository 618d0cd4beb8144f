// The host's GUI side and its audio thread at once. Hosts make their
// start-up calls (open, sample rate, block size, switching on and off,
// capabilities, names, pins) from their GUI thread while their audio
// thread may already run events and blocks; here one thread makes those
// calls round after round while another renders, and every block must
// carry the example schematic's sound, half the input, exactly. Hosts also
// automate parameters from a thread of their own beside the audio thread:
// a parameter that is the plug-in's output level must reach the output
// whole and a block at a time.

#include "PluginFixture.h"

#include "engine/Vst2Synth.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetManager.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllOut.h"
#include "tests/support/ScopedRunMode.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int kRounds = 500;
constexpr VstInt32 kFrames = 64;

// The host's answers. Its time record is the audio thread's alone once the
// threads run; everything else it answers is constant.
struct ThreadedHost {
    static VstTimeInfo& Time()
    {
        static VstTimeInfo time{};
        return time;
    }
    static VstIntPtr Callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
    {
        switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(&Time());
        case audioMasterGetProductString:
        case audioMasterGetVendorString: std::strcpy(static_cast<char*>(ptr), "Threaded Host"); return 1;
        default: return 0;
        }
    }
};

class Vst2SynthThreads : public PluginFileTest {
protected:
    // An instance of the plug-in file made last, opened, given a rate and
    // a block size and switched on, as hosts do before their audio thread
    // starts; null when it did not load.
    static AEffect* SwitchedOnInstance()
    {
        ThreadedHost::Time() = VstTimeInfo{};
        ThreadedHost::Time().sampleRate = 44100.0;
        ThreadedHost::Time().tempo = 120.0;
        ThreadedHost::Time().flags = kVstTempoValid;
        AEffect* effect = CreatePluginInstance(&ThreadedHost::Callback);
        if (effect == nullptr)
            return nullptr;
        Dispatch(effect, effOpen);
        Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(effect, effSetBlockSize, 0, kFrames);
        Dispatch(effect, effMainsChanged, 0, 1);
        return effect;
    }
};

TEST_F(Vst2SynthThreads, StartUpCallsOfTheGuiSideMayOverlapTheAudioThread)
{
    MakePluginFile(ExampleStreamOf(ExampleHeader()));
    AEffect* effect = SwitchedOnInstance();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->numInputs, 1);
    ASSERT_EQ(effect->numOutputs, 1);

    std::atomic<bool> guiDone{false};
    std::thread gui([&] {
        char text[256] = {};
        VstPinProperties pin{};
        char canDoTexts[][32] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "receiveVstTimeInfo"};
        for (int round = 0; round < kRounds; ++round) {
            Dispatch(effect, effMainsChanged, 0, 0);
            Dispatch(effect, effSetSampleRate, 0, 0, nullptr, round % 2 == 0 ? 48000.0f : 44100.0f);
            Dispatch(effect, effSetBlockSize, 0, kFrames);
            Dispatch(effect, effMainsChanged, 0, 1);
            for (char* canDo : canDoTexts)
                Dispatch(effect, effCanDo, 0, 0, canDo);
            for (VstInt32 opcode : {effGetEffectName, effGetParamName, effGetParamDisplay, effGetProgramName})
                Dispatch(effect, opcode, 0, 0, text);
            Dispatch(effect, effGetInputProperties, 0, 0, &pin);
            Dispatch(effect, effGetOutputProperties, 0, 0, &pin);
        }
        guiDone = true;
    });

    // This thread is the host's audio thread: the time record changes its
    // rate and transport, a note comes halfway through each block.
    std::vector<float> in(kFrames), out(kFrames);
    float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    int blocks = 0;
    int wrongBlocks = 0;
    while (!guiDone || blocks < kRounds) {
        VstTimeInfo& time = ThreadedHost::Time();
        time.sampleRate = blocks % 3 == 0 ? 48000.0 : 44100.0;
        time.flags = kVstTempoValid | (blocks % 5 == 0 ? kVstTransportChanged : 0)
                     | (blocks % 10 == 0 ? kVstTransportPlaying : 0);
        VstEventBlock events;
        events.Add(VstEventBlock::MakeMidiEvent(kFrames / 2, 0x90, 60, 100));
        Dispatch(effect, effProcessEvents, 0, 0, events.Events());
        for (VstInt32 k = 0; k < kFrames; ++k)
            in[static_cast<std::size_t>(k)] = static_cast<float>((blocks * kFrames + k) % 997) / 1024.0f;
        std::fill(out.begin(), out.end(), -1.0f);
        effect->processReplacing(effect, inputs, outputs, kFrames);
        for (VstInt32 k = 0; k < kFrames; ++k)
            if (out[static_cast<std::size_t>(k)] != in[static_cast<std::size_t>(k)] * 0.5f) {
                ++wrongBlocks;
                break;
            }
        ++blocks;
    }
    gui.join();
    EXPECT_EQ(wrongBlocks, 0) << "of " << blocks << " blocks";

    // What the last calls on each side set holds once both have stopped.
    ThreadedHost::Time().sampleRate = 44100.0;
    effect->processReplacing(effect, inputs, outputs, kFrames);
    EXPECT_EQ(static_cast<CVst2Synth*>(effect->object)->GetEngine()->GetSampleRate(), 44100.0f);
    Dispatch(effect, effClose);
}

// A schematic whose one output is host parameter 0 itself, set by the
// host's automation thread while its audio thread renders: each block
// carries one of the levels set, in every sample.
TEST_F(Vst2SynthThreads, ParameterSetsOfAnotherThreadReachTheOutputWholeAndABlockAtATime)
{
    constexpr int kSets = 20000;
    constexpr int kSteps = 1000; // the levels are k / 1024 for k from 1 to kSteps, 0 before the first set
    MakePluginFile(StreamOf(
        [] {
            CPluginHeader header = ExampleHeader();
            header.parameterCount = 1;
            header.presetManagerPath = {0};
            return header;
        }(),
        [](CSynth& engine, CInstCustom& module) {
            const qmtest::ScopedRunMode editor(0);
            auto add = [&](short typeId) {
                return module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, 10, 10));
            };
            CInst* manager = add(CInstPresetManager::kTypeId);
            CInst* level = add(CInstPresetFloat::kTypeId);
            auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId));
            out->SetInputType(0, ctMono);
            module.CreateLink(manager, level, 0, 0);
            module.CreateLink(level, out, 0, 0);
            static_cast<CInstPresetManager*>(manager)->L2R_TriggerId(engine.NewRunTimeId(), 0);
        }));
    AEffect* effect = SwitchedOnInstance();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->numParams, 1);
    ASSERT_EQ(effect->numOutputs, 1);

    // The host's automation thread: each set differs from the one before,
    // and reading back gives the value just set.
    std::atomic<bool> setsDone{false};
    int wrongReadBacks = 0;
    std::thread automation([&] {
        for (int i = 0; i < kSets; ++i) {
            const float level = static_cast<float>(i % kSteps + 1) / 1024.0f;
            effect->setParameter(effect, 0, level);
            if (effect->getParameter(effect, 0) != level)
                ++wrongReadBacks;
        }
        setsDone = true;
    });

    std::vector<float> out(kFrames);
    float* outputs[] = {out.data()};
    int blocks = 0;
    int wrongBlocks = 0;
    std::string firstWrong;
    const auto isLevel = [&](float sample) {
        const float steps = sample * 1024.0f;
        return steps >= 0.0f && steps <= static_cast<float>(kSteps)
               && steps == static_cast<float>(static_cast<int>(steps));
    };
    while (!setsDone || blocks < kRounds) {
        std::fill(out.begin(), out.end(), -1.0f);
        effect->processReplacing(effect, nullptr, outputs, kFrames);
        const bool whole = isLevel(out[0]) && std::all_of(out.begin(), out.end(), [&](float s) { return s == out[0]; });
        if (!whole && wrongBlocks++ == 0)
            firstWrong = "block " + std::to_string(blocks) + ": " + std::to_string(out[0]) + " ... "
                         + std::to_string(out[kFrames - 1]);
        ++blocks;
    }
    automation.join();
    EXPECT_EQ(wrongReadBacks, 0) << "of " << kSets << " sets";
    EXPECT_EQ(wrongBlocks, 0) << "of " << blocks << " blocks; the first: " << firstWrong;

    // Once the threads have stopped, a set reaches the next block whole.
    effect->setParameter(effect, 0, 0.5f);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.5f);
    effect->processReplacing(effect, nullptr, outputs, kFrames);
    EXPECT_EQ(out, std::vector<float>(kFrames, 0.5f));
    Dispatch(effect, effClose);
}

} // namespace
