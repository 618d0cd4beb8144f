// Wave memory in an exported plug-in rendered by qmhost: the after-load
// component has a memory component create a block of four mono frames
// (16 bytes: sixteen links of a true comparison into its size), a wave
// writer writes each input sample into frame 0 and passes it on as the
// position of a wave reader, whose output the plug-in plays. So a sample
// that rounds (ties to even) to frame 0 comes back as itself, one that
// rounds to frame 1 as the 0 there; libsndfile reads both files.

#include "MonoSamples.h"
#include "TestPlugins.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr short kAfterLoad = 258;
constexpr short kMemCreate = 344;
constexpr short kEqual = 1048;
constexpr short kWaveWriteMono = 355;
constexpr short kWaveRead = 451;

void WriteWavePlugin(const std::string& plugin)
{
    CSynth engine;
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    module.SetLabel("Wave");
    auto add = [&](short id, int x, int y) {
        CInst* component = module.GetContents().AddComponent(module.CreateComponent(id, &engine, x, y));
        EXPECT_NE(component, nullptr) << id;
        return component;
    };
    auto* in = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2, 10));
    auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 90, 10));
    in->SetLabel("In");
    out->SetLabel("Out");
    in->SetOutputType(0, ctMono);
    out->SetInputType(0, ctMono);
    CInst* truth = add(kEqual, 2, 40);
    truth->SetInputType(0, ctInt);
    CInst* memory = add(kMemCreate, 20, 40);
    for (int k = 0; k < 16; ++k)
        module.CreateLink(truth, memory, 0, 0);
    module.CreateLink(add(kAfterLoad, 10, 50), memory, 0, 1);
    CInst* writer = add(kWaveWriteMono, 40, 10);
    CInst* reader = add(kWaveRead, 60, 10);
    module.CreateLink(memory, writer, 0, 0);
    module.CreateLink(memory, reader, 0, 0);
    module.CreateLink(in, writer, 0, 2);
    module.CreateLink(writer, reader, 0, 1);
    module.CreateLink(reader, out, 0, 0);
    WriteTestPlugin(QM_TEST_VOICES_RUNTIME, TestPluginHeader("qmwv", "Quillmere Wave"), module, plugin);
}

TEST(WaveStreamPlugin, WrittenFramesAreReadBackAtTheRoundedClampedPosition)
{
    TempFolder folder;
    const std::string plugin = folder / "wave.so", in = folder / "in.wav", out = folder / "out.wav";
    WriteWavePlugin(plugin);
    ASSERT_EQ(
        RunShell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + in + " synth 0.05 sine 300 vol 0.6", folder).status,
        0);
    const ShellResult r =
        RunShell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --out " + out + " --block 128", folder);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> input = MonoSamples(in), output = MonoSamples(out);
    ASSERT_EQ(output.size(), input.size());
    int wrong = 0, atOne = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const double frame = std::nearbyint(std::clamp(static_cast<double>(input[i]), 0.0, 3.0));
        const float expected = frame == 0.0 ? input[i] : 0.0f;
        atOne += frame == 1.0;
        if (output[i] != expected && ++wrong <= 3)
            ADD_FAILURE() << "sample " << i << ": " << output[i] << " for " << input[i];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(atOne, 0) << "the input reaches frame 1";
}

} // namespace
