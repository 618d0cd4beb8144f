// Whole DSP programs through translation, assembly and execution: each
// runs sample after sample on given input lanes, and its output lanes are
// compared with the values the mathematics gives.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm/CrashRecord.h"
#include "tests/support/Valgrind.h"
#include "tests/dspcode/DspTestUtil.h"

namespace {

using Lanes = std::array<float, 4>;

struct Program {
    const char* name;
    const char* source; // reads "in", writes "out"
    std::vector<Lanes> inputs;
    std::vector<Lanes> outputs; // after each sample
    float tolerance;            // relative, absolute below 1
};

float OnePole(int samples)
{
    // s[n] = s[n-1] + 0.25 (1 - s[n-1]) from 0: 1 - 0.75^n.
    return 1 - static_cast<float>(std::pow(0.75, samples));
}

TEST(DspPrograms, ProgramsComputeTheirMathematics)
{
    const Lanes ones = {1, 1, 1, 1};
    const Program programs[] = {
        {"rectifier", "streamin in; streamout out; out = in > 0 ? in : 0;", {{-1, 2, 0, 0.5f}}, {{0, 2, 0, 0.5f}}, 0},
        {"a*2+1", "streamin in; streamout out; out = in * 2 + 1;", {{0, 1, -1, 0.5f}}, {{1, 3, -1, 2}}, 0},
        {"floor and ceil",
         "streamin in; streamout out; out = float(floor(in)) * 10 + float(ceil(in));",
         {{-2.5f, 2.5f, -2, 0.25f}},
         {{-30 - 2, 20 + 3, -20 - 2, 0 + 1}},
         0},
        {"sine", "streamin in; streamout out; out = sin1(in);", {{0.25f, 0.5f, 0.75f, 0}}, {{1, 0, -1, 0}}, 1e-7f},
        {"int division",
         "streamin in; streamout out; int i = {7, -7, 100, -1}, j = {2, 2, -3, 1}; out = float(i / j) + in;",
         {{0, 0, 0, 0}},
         {{3, -3, -33, -1}},
         0},
        {"power",
         "streamin in; streamout out; out = pow(in, 2) + in ^ 0.5;",
         {{4, 9, 0.25f, 1}},
         {{18, 84, 0.5625f, 2}},
         1e-6f},
        {"one-pole",
         "streamin in; streamout out; float s; s = s + 0.25 * (in - s); out = s;",
         {ones, ones, ones, ones, ones},
         {Lanes{0.25f, 0.25f, 0.25f, 0.25f}, Lanes{OnePole(2), OnePole(2), OnePole(2), OnePole(2)},
          Lanes{OnePole(3), OnePole(3), OnePole(3), OnePole(3)}, Lanes{OnePole(4), OnePole(4), OnePole(4), OnePole(4)},
          Lanes{OnePole(5), OnePole(5), OnePole(5), OnePole(5)}},
         1e-6f},
        {"accumulator with a hop",
         "streamin in; streamout out; float s; hop(2) { s = s + in; } out = s;",
         {ones, ones, ones, ones},
         {ones, ones, Lanes{2, 2, 2, 2}, Lanes{2, 2, 2, 2}},
         0},
        {"clamped table",
         "streamin in; streamout out; float t[3]; t[0] = 10; t[1] = 20; t[2] = 30; out = t[in * 2];",
         {{0, 0.5f, 1, -1}},
         {{10, 20, 30, 10}},
         0},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        dsptest::DspRun run(p.source, false);
        for (std::size_t n = 0; n < p.inputs.size(); ++n) {
            run.Set("in", p.inputs[n]);
            ASSERT_TRUE(run.Run(static_cast<int>(n)));
            const Lanes out = run.Floats("out");
            for (int lane = 0; lane < 4; ++lane) {
                const float expected = p.outputs[n][static_cast<std::size_t>(lane)];
                EXPECT_NEAR(out[static_cast<std::size_t>(lane)], expected,
                            p.tolerance * std::max(1.0f, std::fabs(expected)))
                    << "sample " << n << " lane " << lane;
            }
        }
    }
}

} // namespace

namespace {

// An int division by zero faults in the processor; the guard around the
// call of generated code catches it and records the crash, after which no
// generated code is called.
TEST(DspPrograms, AnIntDivisionByZeroIsCaughtByTheGuard)
{
    dsptest::DspRun run("int i = 1, j = {1, 1, 0, 1}, k; k = i / j;", false);
    {
        ScopedDeliberateFaults fault;
        EXPECT_FALSE(run.Run(0));
    }
    EXPECT_TRUE(IsGeneratedCodeCrashRecorded());
    ClearGeneratedCodeCrashRecord();
    dsptest::DspRun fine("int i = 1, j = {1, 1, 2, 1}, k; k = i / j;", false);
    EXPECT_TRUE(fine.Run(0));
}

} // namespace
