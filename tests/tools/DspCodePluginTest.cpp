// Plug-ins whose only processing is a DSP code component, written by
// qmexample, exported by qmexport and rendered by qmhost: the half of the
// input sample by sample, and a biquad low-pass against scipy's filter of
// the same input with the same coefficients.

#include "MonoSamples.h"
#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DspCodePlugin : public ::testing::Test {
protected:
    ShellResult Shell(const std::string& command) { return RunShell(command, folder); }
    // The plug-in of a DSP code text, rendered over the input file.
    std::string Render(const std::string& code, const std::string& input)
    {
        const std::string source = folder / "code.dsp", schematic = folder / "code.qms", plugin = folder / "code.so",
                          output = folder / "out.wav";
        std::ofstream(source) << code;
        EXPECT_EQ(Shell(std::string(QMEXAMPLE) + " --dspcode " + source + " " + schematic).status, 0);
        EXPECT_EQ(Shell(std::string(QMEXPORT) + " " + schematic + " " + plugin).status, 0);
        const ShellResult r =
            Shell(std::string(QMHOST) + " render " + plugin + " --in " + input + " --out " + output + " --block 100");
        EXPECT_EQ(r.status, 0) << r.err;
        errors = r.err;
        return output;
    }
    std::string errors; // what the last render wrote on stderr
    TempFolder folder;
};

TEST_F(DspCodePlugin, HalfOfTheInput)
{
    const std::string in = folder / "in.wav";
    ASSERT_EQ(Shell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + in + " synth 0.25 sine 440 vol 0.45").status, 0);
    const std::vector<float> input = MonoSamples(in);
    const std::vector<float> output = MonoSamples(Render("streamin in; streamout out; out = in*0.5;", in));
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(SamplesNotScaled(input, output, 0.5f), 0);
    EXPECT_NE(Shell("sox " + folder / "out.wav" + " -n stat").err.find("Maximum amplitude:     0.225"),
              std::string::npos);
}

// Code whose output is NaN: the plug-in says so once on stderr, and hands
// the line to qmhost, which prints it once, however many blocks follow.
TEST_F(DspCodePlugin, NanSamplesAreReportedOnceByThePluginAndByQmhost)
{
    const std::string in = folder / "in.wav";
    ASSERT_EQ(Shell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + in + " synth 0.25 sine 440 vol 0.45").status, 0);
    const std::vector<float> output = MonoSamples(Render("streamin in; streamout out; out = sqrt(in * 0 - 2);", in));
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(std::isnan(output.back()));
    const std::string report = "The code of DSP Code makes NaN samples\n";
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("qmhost: the plug-in's generated code went wrong: " + report), 1u) << errors;
    EXPECT_EQ(count(report), 2u) << errors; // the plug-in's own line and qmhost's
}

// A low-pass at 1 kHz (Q 0.7071) for 48 kHz from the cookbook formulas,
// direct form I, coefficients already divided by a0.
constexpr const char* kCoefficients[] = {"0.00391612666", "0.00783225332", "0.00391612666", "-1.81534108",
                                         "0.831005589"};

TEST_F(DspCodePlugin, BiquadMatchesScipysFilter)
{
    const std::string biquad = std::string("streamin in; streamout out;\n") + "float b0 = " + kCoefficients[0]
                               + ", b1 = " + kCoefficients[1] + ", b2 = " + kCoefficients[2]
                               + ", a1 = " + kCoefficients[3] + ", a2 = " + kCoefficients[4]
                               + ";\n"
                                 "float x1, x2, y1, y2, y;\n"
                                 "y = b0*in + b1*x1 + b2*x2 - a1*y1 - a2*y2;\n"
                                 "x2 = x1; x1 = in; y2 = y1; y1 = y; out = y;\n";
    const std::string in = folder / "noise.wav";
    ASSERT_EQ(Shell("sox -R -n -r 48000 -c 1 -b 32 -e floating-point " + in + " synth 0.5 whitenoise vol 0.5").status,
              0);
    const std::string out = Render(biquad, in);
    // scipy filters the same samples in double precision with the
    // coefficients as the float literals give them; it prints the largest
    // difference and the largest output.
    const std::string script = folder / "compare.py";
    std::ofstream(script) << "import sys, warnings\n"
                             "import numpy as np\n"
                             "from scipy.io import wavfile\n"
                             "from scipy.signal import lfilter\n"
                             "warnings.simplefilter('ignore')\n"
                             "_, x = wavfile.read(sys.argv[1])\n"
                             "_, y = wavfile.read(sys.argv[2])\n"
                             "c = [float(np.float32(v)) for v in sys.argv[3:8]]\n"
                             "ref = lfilter(c[0:3], [1.0, c[3], c[4]], x.astype(np.float64))\n"
                             "print(len(x) == len(y), float(np.max(np.abs(ref - y))), float(np.max(np.abs(ref))))\n";
    std::string command = "/usr/bin/python3 " + script + " " + in + " " + out;
    for (const char* c : kCoefficients)
        command += std::string(" ") + c;
    const ShellResult r = Shell(command);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream fields(r.out);
    std::string sameLength;
    double difference = 1, peak = 0;
    fields >> sameLength >> difference >> peak;
    EXPECT_EQ(sameLength, "True");
    // Float arithmetic in the plug-in against double in scipy.
    EXPECT_LT(difference, 1e-5) << r.out;
    EXPECT_GT(peak, 0.05) << r.out;
}

} // namespace
