// Whole translations: declarations written out as statements, the
// compatibility directive, failures, and the reset between translations.
// Every text that translates is assembled too.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DebugOutput.h"
#include "tests/dspcode/DspTestUtil.h"

namespace {

using dsptest::Assembles;
using dsptest::Translate;

// A source and the exact text expected for it. An empty text stands for a source without
// declarations as well as for one that fails to parse.
struct TextCase {
    const char* source;
    const char* text;
};

TEST(DspTranslate, DeclarationsBecomeStatements)
{
    // An array size is read and written anew in decimal, so 0x10 becomes 16, while an initialiser
    // is copied character by character, with its comments. The blank before "=" is not part of it,
    // hence "y= 2".
    const TextCase cases[] = {
        {"", ""},
        {"/* nothing */ // at all", ""},
        {"streamin a, b; streamout c;", "streamin a, b;\r\nstreamout c;\r\n"},
        // Five names to a statement, and only neighbours share one.
        {"float a,b,c,d,e,f;", "float a, b, c, d, e;\r\nfloat f;\r\n"},
        {"streamin a; float b; streamin c;", "streamin a;\r\nfloat b;\r\nstreamin c;\r\n"},
        {"float a[4], s;", "float a[4], s;\r\n"},
        {"float a[0x10];", "float a[16];\r\n"},
        // Initialisers as written, from the "=" on.
        {"float x, y = 2, z[4] = rand(-1, 1);", "float x, y= 2, z[4]= rand(-1, 1);\r\n"},
        {"bool b = /* on */ true, c={true,false,true,false};", "bool b= /* on */ true, c={true,false,true,false};\r\n"},
        {"int n = 0xFFFFFFFF, m = {1, -2, 3, -4}; double d = 0x400921FB54442D18;",
         "int n= 0xFFFFFFFF, m= {1, -2, 3, -4};\r\ndouble d= 0x400921FB54442D18;\r\n"},
        {"polyintin p; streamboolout q; memin m[8]; floatarrayin f[2], g[3];",
         "polyintin p;\r\nstreamboolout q;\r\nmemin m[8];\r\nfloatarrayin f[2], g[3];\r\n"},
    };
    for (const TextCase& c : cases) {
        const std::string text = Translate(c.source);
        EXPECT_EQ(text, c.text) << c.source;
        // The text is assembled even when it is empty, so an empty translation has to be
        // acceptable to the assembler too.
        EXPECT_TRUE(Assembles(text)) << text;
    }
}

TEST(DspTranslate, PortKeywordsGiveTheirConnectorTypes)
{
    // Connector type ids: 39 Stream, 5 Poly, 6 Mono, 45/46/47 the double
    // streams, 44 StreamBoolean, 25 PolyBoolean, 35 Mem, 23 FloatArray.
    const std::string text =
        Translate("streamin a; polyin b; monoin c; streamdoublein d; polydoublein e; monodoublein f;"
                  "streamboolin g; polyboolin h; polyintin i; memin j[2]; floatarrayin k[2];"
                  "streamout l; polyout m; monoout n; streamdoubleout o; polydoubleout p; monodoubleout q;"
                  "streamboolout r; polyboolout s; polyintout t;");
    // The translator writes text alone; the connector types come from assembling it, so this
    // checks that each port keyword reaches the assembler in a form it knows.
    const auto code = CAsmCompiler::Compile(CString(text), CAsmCode::kTargetX86);
    ASSERT_FALSE(code->IsCompileFailed()) << text;
    // Listed in the order of declaration. polyintin shares type 5 with polyin, and polyintout
    // shares it with polyout.
    const int inputTypes[] = {39, 5, 6, 45, 46, 47, 44, 25, 5, 35, 23};
    const int outputTypes[] = {39, 5, 6, 45, 46, 47, 44, 25, 5};
    // The sizes are asserted first because the loops below index both lists together.
    ASSERT_EQ(code->GetInputs().size(), std::size(inputTypes));
    ASSERT_EQ(code->GetOutputs().size(), std::size(outputTypes));
    for (std::size_t i = 0; i < std::size(inputTypes); ++i)
        EXPECT_EQ(code->GetInputs()[i].type, inputTypes[i]) << code->GetInputs()[i].name.GetString();
    for (std::size_t i = 0; i < std::size(outputTypes); ++i)
        EXPECT_EQ(code->GetOutputs()[i].type, outputTypes[i]) << code->GetOutputs()[i].name.GetString();
}

TEST(DspTranslate, CompatibilityDirectiveLeadsTheText)
{
    // The remark behind the directive is not copied. The directive has to come first: after "float
    // x;" the parse fails, and as no directive stood before that point the text is empty.
    const TextCase cases[] = {
        {"# COMPATIBILITY_3_0_8 // remove this line and check for errors\r\n", "# COMPATIBILITY_3_0_8\r\n"},
        // The wave and predefined names are free in compatibility mode.
        {"# COMPATIBILITY_3_0_8\r\nfloat sine, _PI;", "# COMPATIBILITY_3_0_8\r\nfloat sine, _PI;\r\n"},
        {"float x;\r\n# COMPATIBILITY_3_0_8\r\n", ""},
        // A failed parse keeps the directives before the point where it stopped.
        {"# COMPATIBILITY_3_0_8\r\nfloat x; x = ;", "# COMPATIBILITY_3_0_8\r\n"},
        {"float x; x = ;", ""},
    };
    for (const TextCase& c : cases) {
        const std::string text = Translate(c.source);
        EXPECT_EQ(text, c.text) << c.source;
        EXPECT_TRUE(Assembles(text)) << text;
    }
}

// The stop offset is the start of the first statement that did not match, with white space
// skipped, and not the character that broke it. In "float x; x = ;" it is 9, the x, although the
// missing operand is at 13. When the whole text matches it is -1.
TEST(DspTranslate, AFailedParseTellsWhereItStopped)
{
    const struct {
        const char* source;
        int stop;
    } cases[] = {
        {"float x; x = 1;", -1},
        {"float x; x = ;", 9},
        {"float x;\r\n  x = 1;\r\n  y = 2;", 22},
        // A declaration after a statement ends the program there.
        {"float x; x = 1; float y;", 16},
        {"float x; hop(3) { x = 1; }", 9},
    };
    for (const auto& c : cases) {
        Translate(c.source);
        EXPECT_EQ(CDspTranslator::GetStopOffset(), c.stop) << c.source;
        // A text that does not parse is no internal error, so the message stays empty and the
        // offset alone tells of the failure.
        EXPECT_EQ(CDspTranslator::GetErrorText(), "") << c.source;
    }
}

TEST(DspTranslate, PredefinedNamesAreReadUndeclared)
{
    dsptest::DspRun run("streamout y; y = _PI;");
    // The value goes through xmm0 because movaps cannot copy from memory to memory.
    EXPECT_EQ(run.Text(), "streamout y;\r\n\r\n// Assignment to 'y'\r\nmovaps xmm0,_PI;\r\nmovaps y,xmm0;\r\n");
    // The assembler's _PI is pi rounded to float.
    EXPECT_EQ(run.Words("y"), (std::array<DWORD, 4>{0x40490FDB, 0x40490FDB, 0x40490FDB, 0x40490FDB}));
}

TEST(DspTranslate, NothingCarriesOverToTheNextTranslation)
{
    // The product i * i needs a temporary, and temporaries are numbered by what is still on the
    // translator's stack. An item left over from an earlier translation would turn __i_st1 into
    // __i_st2, which the last two checks would show.
    const char* source = "streamin a; streamout y; int i; y = a * 2 + 1; i = i * i;";
    const std::string first = Translate(source);
    // A translation that fails in the middle of an expression leaves
    // items, registers, declarations and open blocks behind.
    EXPECT_EQ(Translate("float a, y; int i; loop(3) { hop(4) { y = a * 4 + (i * i) + -a + ; } }"), "");
    EXPECT_EQ(Translate(source), first);
    EXPECT_NE(first.find("__i_st1"), std::string::npos) << first;
    EXPECT_EQ(first.find("__i_st2"), std::string::npos) << first;
}

// Internal errors are the counterpart of failed parses: a message is kept and also sent to the
// debug output, while the stop offset is -1 because the grammar did not stop anywhere. The
// returned text is cut down to the directives.
TEST(DspTranslate, InternalErrorsEndTheTranslationQuietly)
{
    // Empties the output first, so that the last line read below was written by this test.
    qm::ClearDebugOutput();
    // An array of a billion elements takes 16 GB in every sound process:
    // it is refused where it is declared.
    EXPECT_EQ(Translate("# COMPATIBILITY_3_0_8\r\nstreamin a; float b[1000000000]; b[999999999] = a;"),
              "# COMPATIBILITY_3_0_8\r\n");
    EXPECT_EQ(CDspTranslator::GetErrorText(), "Array \"b\" is larger than the 1 GiB a code's variables may take");
    EXPECT_EQ(CDspTranslator::GetStopOffset(), -1);
    const std::vector<std::string> output = qm::GetDebugOutput();
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), "DSP Code Error: Array \"b\" is larger than the 1 GiB a code's variables may take\r\n");
    // At the bound it translates: 67,108,864 elements of four lanes of 4
    // bytes are 1 GiB; one more is refused.
    EXPECT_FALSE(Translate("streamin a; streamout y; float c[67108864]; y = a + c[1];").empty());
    EXPECT_EQ(Translate("streamin a; streamout y; float c[67108865]; y = a + c[1];"), "");
    // Doubles take 8 bytes in each of the four lanes, so the bound is reached at half as many
    // elements: 33,554,432 times 32 bytes are 1 GiB, and this array has one more.
    EXPECT_EQ(Translate("streamin a; streamout y; double d[33554433]; y = a;"), "");
    EXPECT_EQ(CDspTranslator::GetErrorText(), "Array \"d\" is larger than the 1 GiB a code's variables may take");

    // A translation that succeeds clears the message of the one before.
    EXPECT_EQ(Translate("streamin a; streamout y; y = a;").empty(), false);
    EXPECT_EQ(CDspTranslator::GetErrorText(), "");
}

TEST(DspTranslate, LongTextsTranslateWhole)
{
    std::string source = "float a = {1, 2, 3, 4}, b = 10, y;";
    const int statements = 3000;
    for (int i = 0; i < statements; ++i)
        source += "\r\ny = a + b; // statement " + std::to_string(i);
    // Guards the test itself: with fewer or shorter statements it would fail here instead of
    // quietly checking a short text.
    ASSERT_GT(source.size(), 70000u);
    dsptest::DspRun run(source);
    std::size_t stores = 0;
    // Counts the stores to y. The final value alone could not show a lost statement, because all
    // of them compute the same sum.
    for (std::size_t at = run.Text().find("movaps y,xmm0;"); at != std::string::npos;
         at = run.Text().find("movaps y,xmm0;", at + 1))
        ++stores;
    EXPECT_EQ(stores, static_cast<std::size_t>(statements));
    EXPECT_EQ(run.Floats("y"), (std::array<float, 4>{11, 12, 13, 14}));
}

// The translator's state is static and so shared by both threads. If two translations overlapped,
// they would mix their stacks, names and code, and a result would differ from the one worked out
// beforehand on a single thread.
TEST(DspTranslate, TranslationsFromTwoThreadsWaitForEachOther)
{
    const std::string sources[2] = {"float a = 2, y; int i, k; y = a * 3 + a % 2; k = i * i;",
                                    "double d, e; float x; e = d + x{0,1}(2) / 7;"};
    const std::string expected[2] = {Translate(sources[0]), Translate(sources[1])};
    // Each thread writes its own element, so the counters need no lock, and they are read after
    // both joins.
    int mismatches[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // t is captured by value because the loop changes it while the threads run. The captured
        // references stay valid, as the threads are joined before the test returns.
        threads.emplace_back([&, t] {
            for (int n = 0; n < 200; ++n)
                mismatches[t] += Translate(sources[t]) != expected[t];
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

} // namespace
