// The exported synth example calls no allocator on the audio thread once it
// runs: a host of its own (hosts/AllocationCountingHost.cpp) counts every
// allocator call the plug-in makes inside its block and event calls after
// the first block (which sets up the thread's own storage) while it plays chords
// that change every quarter second for 10 s, with the sustain pedal held
// over some of the changes. The synth sounds all the while: the counting
// host's render is checked with numpy for sound in every chord.

#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const std::string kSchematic = std::string(QM_SOURCE_DIR) + "/examples/synth.qms";

TEST(AudioThreadAllocation, TheSynthPlayingChordsForTenSecondsCallsNoAllocatorOnTheAudioThread)
{
    TempFolder folder;
    const std::string plugin = folder / "synth.so";
    const std::string env = "HOME=" + folder / "home" + " XDG_CONFIG_HOME=" + folder / "config" + " ";
    const ShellResult exported = RunShell(env + QMEXPORT + " --synth " + kSchematic + " " + plugin, folder);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string samples = folder / "left.raw";
    const ShellResult played = RunShell(env + QM_ALLOCATION_COUNTING_HOST + " " + plugin + " 10 " + samples, folder);
    ASSERT_EQ(played.status, 0) << played.err;
    long calls = -1, blocks = 0;
    double peak = 0.0;
    std::istringstream(played.out) >> calls >> blocks >> peak;
    EXPECT_EQ(calls, 0) << "run with QM_ALLOCATION_TRACE=1 to see where they come from";
    EXPECT_EQ(blocks, (441000 + 511) / 512);
    EXPECT_GT(peak, 0.01);
    EXPECT_LT(peak, 4.0);
    // Every quarter second's chord sounds (its last 50 ms well above silence).
    const std::string script = folder / "check.py";
    std::ofstream(script) << "import sys\nimport numpy as np\n"
                             "x = np.fromfile(sys.argv[1], dtype='<f4')\n"
                             "q = 11025\n"
                             "rms = [np.sqrt(np.mean(x[i * q + q - 2205:i * q + q] ** 2)) for i in range(len(x) // q)]\n"
                             "print(len(rms), min(rms))\n"
                             "sys.exit(0 if len(rms) == 40 and min(rms) > 1e-3 else 1)\n";
    const ShellResult checked = RunShell("/usr/bin/python3 " + script + " " + samples, folder);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

} // namespace
