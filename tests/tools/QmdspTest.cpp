// qmdsp as a user runs it: the assembly text a DSP code file becomes, the
// stage bytes of that text as qmasm prints them, and the reports of texts
// that do not translate.

#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class Qmdsp : public ::testing::Test {
protected:
    ShellResult Shell(const std::string& command) { return RunShell(command, folder); }
    std::string Write(const std::string& text)
    {
        // Each call reuses this one name, so a second Write replaces the first text. The temporary
        // stream closes at the end of its statement, which puts the text on disk before a command
        // reads it.
        const std::string path = folder / "code.dsp";
        std::ofstream(path) << text;
        return path;
    }
    TempFolder folder;
};

TEST_F(Qmdsp, PrintsTheAssemblyText)
{
    const std::string file = Write("streamin x; streamout y; y = x > 0 ? x : 0;");
    const ShellResult r = Shell(std::string(QMDSP) + " " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    // The comparison leaves a mask of all ones or all zeros per lane in xmm0. The conditional
    // needs no jump: it ands x with the mask, ands 0 with the inverted mask, and ors the two.
    EXPECT_EQ(r.out, "streamin x;\nstreamout y;\nfloat _F_0=0, _F_0XFFFFFFFF=0xffffffff;\n"
                     "\n// Comparison\nmovaps xmm0,x;\ncmpps xmm0,_F_0,6;\n"
                     "\n// Conditional\nmovaps xmm1,_F_0XFFFFFFFF;\nxorps xmm1,xmm0;\nandps xmm1,_F_0;\n"
                     "andps xmm0,x;\norps xmm0,xmm1;\n"
                     "\n// Assignment to 'y'\nmovaps y,xmm0;\n");
    // Without a file argument the text comes from standard input.
    EXPECT_EQ(Shell("echo 'float y; y = 1;' | " + std::string(QMDSP)).out,
              "float y, _F_1=1;\n\n// Assignment to 'y'\nmovaps xmm0,_F_1;\nmovaps y,xmm0;\n");
}

TEST_F(Qmdsp, AssemblesLikeQmasm)
{
    const std::string file = Write("streamin a; streamout y; float s; hop(4) { s = s + a; } y = abs(s) ^ 2;");
    const ShellResult assembled = Shell(std::string(QMDSP) + " --assemble " + file);
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    // A pipeline's status is that of its last command, here qmasm; a failure of qmdsp alone shows
    // only in the comparison of the outputs.
    const ShellResult piped = Shell(std::string(QMDSP) + " " + file + " | " + QMASM);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(assembled.out, piped.out);
    EXPECT_EQ(assembled.out.compare(0, 8, "stage0:\n"), 0) << assembled.out;
    EXPECT_NE(assembled.out.find("stage1: "), std::string::npos) << assembled.out;
}

TEST_F(Qmdsp, ReportsWhereATextStops)
{
    const ShellResult stop = Shell(std::string(QMDSP) + " " + Write("float x;\n  x = 1;\n  y = 2;\n"));
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.out, "");
    EXPECT_NE(stop.err.find("code.dsp:3:3: does not parse from here: y = 2;"), std::string::npos) << stop.err;

    // The index is the last valid one, so only the size can be refused: even at 4 bytes each, the
    // elements take 4,000,000,000 bytes against 1,073,741,824.
    const ShellResult internal = Shell(std::string(QMDSP) + " " + Write("float a[1000000000], x; a[999999999] = x;"));
    EXPECT_EQ(internal.status, 1);
    EXPECT_NE(internal.err.find("translation failed: Array \"a\" is larger than the 1 GiB a code's variables may take"),
              std::string::npos)
        << internal.err;

    // No x.dsp is written here, so status 2 instead of 1 means the bad option is reported ahead of
    // the absent file.
    EXPECT_EQ(Shell(std::string(QMDSP) + " --target 3 x.dsp").status, 2);
    EXPECT_EQ(Shell(std::string(QMDSP) + " " + (folder / "missing.dsp")).status, 1);
}

} // namespace
