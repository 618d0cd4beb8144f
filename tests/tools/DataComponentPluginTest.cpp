// Plug-ins whose stream code reads a factor that data components compute
// (maths, comparison, Boolean logic, character and area conversions, a
// counter of the after-load component's triggers), or whose streams a
// selector chooses or a modulation matrix mixes, written by qmexample,
// exported by qmexport and rendered by qmhost: the data components work in
// the run mode of an exported plug-in, and their values reach the stream
// code through its value slots.

#include "MonoSamples.h"
#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DataComponentPlugin : public ::testing::Test {
protected:
    ShellResult Shell(const std::string& command) { return RunShell(command, folder); }
    std::string Render(const std::string& kind, const std::string& input)
    {
        const std::string schematic = folder / (kind + ".qms"), plugin = folder / (kind + ".so"),
                          output = folder / (kind + ".wav");
        EXPECT_EQ(Shell(std::string(QMEXAMPLE) + " --kind " + kind + " " + schematic).status, 0);
        EXPECT_EQ(Shell(std::string(QMEXPORT) + " " + schematic + " " + plugin).status, 0);
        const ShellResult r =
            Shell(std::string(QMHOST) + " render " + plugin + " --in " + input + " --out " + output + " --block 64");
        EXPECT_EQ(r.status, 0) << r.err;
        return output;
    }
    TempFolder folder;
};

TEST_F(DataComponentPlugin, FactorsComputedByDataComponents)
{
    const std::string in = folder / "in.wav";
    ASSERT_EQ(Shell("sox -n -r 44100 -c 1 -b 32 -e floating-point " + in + " synth 0.1 sine 300 vol 0.6").status, 0);
    const std::vector<float> input = MonoSamples(in);
    ASSERT_FALSE(input.empty());
    // (kind, the factor its data components compute)
    const struct {
        const char* kind;
        float factor;
    } cases[] = {{"maths", 0.5f},
                 {"logic", 1.0f},
                 {"convert", 1.0f},
                 // The after-load component fires exactly once as the plug-in
                 // starts, before the first block: the counter it drives reads
                 // 1 from the first sample on (0 if it never fired, 2 if twice).
                 {"afterload", 1.0f},
                 // A stream selector whose index selects the halved branch.
                 {"select", 0.5f},
                 // A modulation matrix routing the input and its half to one output.
                 {"matrix", 1.5f}};
    for (const auto& c : cases) {
        const std::vector<float> output = MonoSamples(Render(c.kind, in));
        ASSERT_EQ(output.size(), input.size()) << c.kind;
        int wrong = 0;
        for (std::size_t i = 0; i < input.size(); ++i)
            if (output[i] != input[i] * c.factor && ++wrong <= 3)
                ADD_FAILURE() << c.kind << " sample " << i << ": " << output[i] << " for " << input[i];
        EXPECT_EQ(wrong, 0) << c.kind;
    }
}

// Two stream transmitters on one channel mixed by their receiver, and a
// bus carrying two stream items to a bus end whose outputs are summed:
// each plug-in plays the input plus its square, sample by sample.
TEST_F(DataComponentPlugin, StreamsMixedOverAWirelessChannelAndCarriedByABus)
{
    const std::string in = folder / "in.wav";
    ASSERT_EQ(Shell("sox -n -r 44100 -c 1 -b 32 -e floating-point " + in + " synth 0.1 sine 300 vol 0.6").status, 0);
    const std::vector<float> input = MonoSamples(in);
    ASSERT_FALSE(input.empty());
    for (const char* kind : {"wireless", "bus"}) {
        const std::vector<float> output = MonoSamples(Render(kind, in));
        ASSERT_EQ(output.size(), input.size()) << kind;
        int wrong = 0;
        for (std::size_t i = 0; i < input.size(); ++i) {
            const float square = input[i] * input[i];
            if (output[i] != input[i] + square && ++wrong <= 3)
                ADD_FAILURE() << kind << " sample " << i << ": " << output[i] << " for " << input[i];
        }
        EXPECT_EQ(wrong, 0) << kind;
    }
}

} // namespace
