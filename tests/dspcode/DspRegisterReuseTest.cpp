// The registers of a translation reused between its statements: the bytes
// the assembler makes of the rewritten text, read back by objdump; the
// biquad's output over a block against numpy's float32 arithmetic in the
// same order; the cases in which a register must not stand for memory; and
// texts the rewrite must leave alone. Every run through DspRun also runs
// the text as written beside the rewritten one and compares all memory.

#include <array>
#include <bit>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dspcode/DspRegisterReuse.h"
#include "tests/asm/GnuBinutils.h"
#include "tests/dspcode/DspTestUtil.h"
#include "tests/support/PythonScript.h"

namespace {

using dsptest::DspRun;
using Lanes = std::array<float, 4>;

std::string Reused(const std::string& text)
{
    return ReuseHeldRegisters(CString(text)).Str();
}

// objdump's reading of the per-sample code the assembler makes of the
// rewritten translation, with every variable given an offset as the test
// runner gives it; "[name]" in the expected lines stands for the
// variable's 16 bytes.
class CompiledReuse {
public:
    explicit CompiledReuse(const std::string& source)
    {
        m_code = CAsmCompiler::Compile(CString(dsptest::AsRoutine(Reused(dsptest::Translate(source)))),
                                       CAsmCode::kTargetX86);
        // The runner gives the variables their offsets.
        const qmtest::CodeRunner runner(*m_code, m_data);
        std::vector<BYTE> bytes(m_code->GetStageSize(1));
        m_code->CopyStageCode(bytes.data(), 1);
        for (const auto& [at, text] : GnuDisassemble(bytes, false))
            m_decoded.push_back(text);
    }
    bool Assembled() const { return !m_code->IsCompileFailed(); }
    const std::vector<std::string>& Decoded() const { return m_decoded; }

    std::vector<std::string> Expand(const std::vector<std::string>& lines) const
    {
        std::vector<std::string> expanded;
        for (std::string line : lines) {
            for (std::size_t open; (open = line.find('[')) != std::string::npos;) {
                const std::size_t close = line.find(']', open);
                const std::string name = line.substr(open + 1, close - open - 1);
                const CVar* variable = m_code->FindVariable(name.c_str());
                char text[64];
                std::snprintf(text, sizeof text, "XMMWORD PTR {ebp+0x%lx}",
                              variable ? static_cast<unsigned long>(variable->GetDataOffset()) : 0ul);
                line.replace(open, close + 1 - open, text);
            }
            for (char& c : line)
                c = c == '{' ? '[' : c == '}' ? ']' : c;
            expanded.push_back(line);
        }
        return expanded;
    }

private:
    std::unique_ptr<CAsmCode> m_code;
    CSoundProcessData m_data;
    std::vector<std::string> m_decoded;
};

const char* const kBiquad = "streamin in; streamout out;\n"
                            "float b0 = 0.00391612666, b1 = 0.00783225332, b2 = 0.00391612666,"
                            " a1 = -1.81534108, a2 = 0.831005589;\n"
                            "float x1, x2, y1, y2, y;\n"
                            "y = b0*in + b1*x1 + b2*x2 - a1*y1 - a2*y2;\n"
                            "x2 = x1; x1 = in; y2 = y1; y1 = y; out = y;\n";

TEST(DspRegisterReuse, CompiledCodeKeepsEveryStoreAndReadsHeldValuesFromRegisters)
{
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils are not installed";
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::string> body; // between "push ebp; mov ebp,edx" and "pop ebp; ret"
    };
    const Case cases[] = {
        // y stays in xmm0 for y1 = y and out = y; each copy before takes a
        // register that holds nothing yet, so xmm0 survives them.
        {"the biquad", kBiquad, {"movaps xmm0,[b0]", "mulps xmm0,[in]",  "movaps xmm1,[b1]", "mulps xmm1,[x1]",
                                 "addps xmm0,xmm1",  "movaps xmm1,[b2]", "mulps xmm1,[x2]",  "addps xmm0,xmm1",
                                 "movaps xmm1,[a1]", "mulps xmm1,[y1]",  "subps xmm0,xmm1",  "movaps xmm1,[a2]",
                                 "mulps xmm1,[y2]",  "subps xmm0,xmm1",  "movaps [y],xmm0",  "movaps xmm1,[x1]",
                                 "movaps [x2],xmm1", "movaps xmm2,[in]", "movaps [x1],xmm2", "movaps xmm3,[y1]",
                                 "movaps [y2],xmm3", "movaps [y1],xmm0", "movaps [out],xmm0"}},
        // The load of y goes (xmm0 holds it); the product changes xmm0, so
        // the last statement loads y again.
        {"a value changed in its register",
         "float x = 3, y, z; y = x; x = y * 2; z = y;",
         {"movaps xmm0,[x]", "movaps [y],xmm0", "mulps xmm0,[_F_2]", "movaps [x],xmm0", "movaps xmm1,[y]",
          "movaps [z],xmm1"}},
        // A memory operand that a register holds is read from the register.
        {"an operand read from its register",
         "float x = 3, y, z; y = x; z = x * y;",
         {"movaps xmm0,[x]", "movaps [y],xmm0", "mulps xmm0,xmm0", "movaps [z],xmm0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CompiledReuse compiled(c.source);
        ASSERT_TRUE(compiled.Assembled());
        std::vector<std::string> expected = {"push ebp", "mov ebp,edx"};
        for (const std::string& line : compiled.Expand(c.body))
            expected.push_back(line);
        expected.push_back("pop ebp");
        expected.push_back("ret");
        EXPECT_EQ(compiled.Decoded(), expected);
    }
}

// Four lanes of noise per sample from a fixed sequence.
std::vector<Lanes> Noise(int samples)
{
    std::vector<Lanes> noise(static_cast<std::size_t>(samples));
    unsigned state = 12345;
    for (Lanes& lanes : noise)
        for (float& v : lanes) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        }
    return noise;
}

TEST(DspRegisterReuse, BiquadOverABlockGivesNumpysFloat32ResultsBitForBit)
{
    constexpr int kSamples = 256;
    const std::vector<Lanes> noise = Noise(kSamples);
    std::vector<double> input;
    for (const Lanes& lanes : noise)
        input.insert(input.end(), lanes.begin(), lanes.end());
    // Each operation rounded to float32, in the order the text gives.
    const std::vector<double> expected = qmtest::RunPython(R"(
import sys
import numpy as np
f = np.float32
x = np.array([float(v) for v in open(sys.argv[1]).read().split()], dtype=np.float32).reshape(-1, 4)
b0, b1, b2, a1, a2 = f('0.00391612666'), f('0.00783225332'), f('0.00391612666'), f('-1.81534108'), f('0.831005589')
x1 = np.zeros(4, np.float32); x2 = x1.copy(); y1 = x1.copy(); y2 = x1.copy()
with np.errstate(all='ignore'):
    for n in range(x.shape[0]):
        y = (((b0 * x[n] + b1 * x1) + b2 * x2) - a1 * y1) - a2 * y2
        x2 = x1; x1 = x[n]; y2 = y1; y1 = y
        print(' '.join('%.9g' % v for v in y))
)",
                                                           input);
    ASSERT_EQ(expected.size(), input.size());

    DspRun run(kBiquad, false);
    ASSERT_NE(Reused(run.Text()), run.Text()) << "the biquad's text gave nothing to reuse";
    for (int n = 0; n < kSamples; ++n) {
        run.Set("in", noise[static_cast<std::size_t>(n)]);
        ASSERT_TRUE(run.Run(n));
        const Lanes out = run.Floats("out");
        for (std::size_t lane = 0; lane < 4; ++lane)
            ASSERT_EQ(std::bit_cast<DWORD>(out[lane]),
                      std::bit_cast<DWORD>(static_cast<float>(expected[4 * static_cast<std::size_t>(n) + lane])))
                << "sample " << n << " lane " << lane;
    }
}

// Where a register must not stand for the memory it was loaded from or
// stored to: each case reads z after something changed what a register
// held, and z must be what the statements mean.
TEST(DspRegisterReuse, RegistersDoNotStandForMemoryThatMayHaveChanged)
{
    struct Case {
        const char* what;
        const char* source;
        int sample; // the sample counter of the run
        Lanes z;
    };
    const Case cases[] = {
        // The hop's statements run on even counters only: after its label
        // y is w or still x, whichever way the code came.
        {"a label between (hop skipped)", "float x = 1, w = 2, y, z; y = x; hop(2) { y = w; } z = y;", 1, {1, 1, 1, 1}},
        {"a label between (hop run)", "float x = 1, w = 2, y, z; y = x; hop(2) { y = w; } z = y;", 2, {2, 2, 2, 2}},
        // y is stored again from another register.
        {"a store from another register", "float x = 1, w = 2, y, z; y = x; y = w; z = y;", 0, {2, 2, 2, 2}},
        // The element read first is written through a computed index.
        {"an array write to the same storage",
         "float a[4], x = 5, i = 1, t, z; t = a[1]; a[i] = x; z = a[1];",
         0,
         {5, 5, 5, 5}},
        // y is loaded where x was stored, then doubled in that register.
        {"a self-assignment chain", "float x = 3, y, z; y = x; x = y * 2; z = y; y = y;", 0, {3, 3, 3, 3}},
        {"a value doubled in place", "float x = 3, z; x = x; x = x * 2; z = x;", 0, {6, 6, 6, 6}},
        // One lane of y is written through a general register.
        {"a selective store", "float x = 1, w = 2, y, z; y = x; y{1} = w; z = y;", 0, {1, 2, 1, 1}},
        {"a conditional store", "float x = 1, w = 2, y, z; y = x; y{0,3} = x > 0 ? w : x; z = y;", 0, {2, 1, 1, 2}},
        // The sine's lanes are stored by the x87 unit.
        {"a store by the x87 unit", "float x = 0, y, z; y = x + 1; y{2} = sin1(x); z = y;", 0, {1, 1, 0, 1}},
        // Each pass of the loop adds to what the last pass stored.
        {"a loop's label", "float y = 1, z; z = y; loop(3) { y = y + z; } z = y;", 0, {4, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DspRun run(c.source, false);
        ASSERT_TRUE(run.Run(c.sample));
        EXPECT_EQ(run.Floats("z"), c.z);
    }
}

// Programs with every kind of statement, run sample after sample on
// changing inputs: DspRun compares all memory of the text as written and
// as rewritten after every sample.
TEST(DspRegisterReuse, ProgramsOfEveryKindLeaveTheSameMemoryAsWritten)
{
    const char* const programs[] = {
        "streamin in; streamout out; float b, c[8], s; int i, j;\n"
        "s = in * 2 + b / 3 - c[1]; b = s > 0 ? s : -s; c[i] = sin1(in * 0.25); i = i * j + floor(s);\n"
        "out = max(abs(s), sqrt(b)) ^ 2; hop(4) { s = s + 1; } out{0,2} = ln(abs(b) + 1); loop(2) { j = j + 1; }\n"
        "c[in * 4] += s; out = out + c[in * 8](1) + c[2]{0,1};\n",
        "streamin in; streamout out; double d, e = 0.5; float f, g; bool m; int k = 3;\n"
        "d = in * e; e = d + e; f = float(d); g = f * f; m = g > 0.01; out = m ? f : g;\n"
        "k = k + int(in * 10); f(2) = in; g = f + float(k); d = exp(d) + pow(d, e); out = out + float(d) + g;\n",
        "streamin in; streamout out; float s1, s2, t, u = 2;\n"
        "out = 0.2 * in + s1; s1 = 0.3 * in - 0.1 * out + s2; s2 = 0.4 * in - 0.2 * out;\n"
        "t = out; u = u * t; t = u - t; stage(0) { u = 2; } out = t + u + s1;\n",
    };
    const std::vector<Lanes> noise = Noise(40);
    for (const char* source : programs) {
        SCOPED_TRACE(source);
        DspRun run(source, false);
        ASSERT_NE(Reused(run.Text()), run.Text()) << "nothing was reused";
        for (int n = 0; n < static_cast<int>(noise.size()); ++n) {
            run.Set("in", noise[static_cast<std::size_t>(n)]);
            ASSERT_TRUE(run.Run(n));
        }
    }
}

TEST(DspRegisterReuse, TextsItCannotProveAreLeftAsTheyAre)
{
    const char* const texts[] = {
        // A register read before the code writes it.
        "float y;\r\nmovaps y,xmm0;\r\nmovaps xmm0,y;\r\nmovaps y,xmm0;\r\n",
        // A value that crosses a stage directive.
        "float x, y;\r\nmovaps xmm0,x;\r\nstage0;\r\nmovaps y,xmm0;\r\nmovaps xmm1,y;\r\n",
        // Target sections decide which instructions become code at all.
        "float x, y;\r\nx86_64;\r\nmovaps xmm0,x;\r\nmovaps y,xmm0;\r\nx86;\r\nmovaps xmm0,y;\r\n",
        // A register number beyond the eight leaves the whole text alone.
        "float x, y;\r\nmovaps xmm0,x;\r\nmovaps y,xmm0;\r\nmovaps xmm999,y;\r\nmovaps xmm1,y;\r\n",
        // An instruction the rewrite does not know may write anything.
        "float x, y;\r\nmovaps xmm0,x;\r\nmovaps y,xmm0;\r\nmovss y,xmm1;\r\nmovaps xmm0,y;\r\n",
    };
    for (const char* text : texts)
        EXPECT_EQ(Reused(text), text);

    // What is not code (declarations, comments, labels, blank lines) stays,
    // line for line.
    const std::string text = dsptest::Translate(kBiquad);
    const std::string reused = Reused(text);
    std::istringstream lines(text);
    std::size_t at = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(',') != std::string::npos && line.find("//") == std::string::npos
            && line.compare(0, 5, "float") != 0)
            continue;
        at = reused.find(line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }
}

} // namespace
