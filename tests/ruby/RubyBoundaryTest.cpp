// What Ruby code can raise at the host: an exception that reaches the
// host's turn itself, method names that are not plain ASCII, an object the
// code froze, and what the process's fork calls do. After each, the host
// serves the next post and a later component runs.

#include "RubyFixture.h"

#include <stdexcept>
#include <string>

namespace qmtest {
namespace {

using RubyBoundaryTest = RubyTest;

// Items whose bodies leave the item with no handler of their own between
// them and the host: the post fails, the host ends its turn as usual, and
// the next post runs.
TEST_F(RubyBoundaryTest, AnItemThatRaisesOrThrowsFailsItsPostAndTheHostServesTheNext)
{
    const struct {
        const char* what;
        void (*body)();
    } cases[] = {
        {"a raise", [] { RaiseInRuby("out of the item"); }},
        {"an exit", [] { ExitInRuby(3); }},
        {"a throw", [] { ThrowInRuby("nowhere"); }},
        {"a C++ exception", [] { throw std::runtime_error("out of the item"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool after = false;
        EXPECT_FALSE(CRubyHost::GetInstance()->Post(std::make_unique<CRubyTestItem>([&] {
            c.body();
            after = true;
        })));
        EXPECT_FALSE(after);
        EXPECT_EQ(EvalRuby("$!"), "nil") << "nothing is left pending";
        EXPECT_EQ(EvalRuby("6 * 7"), "42");
    }
}

// The same for an item of a component: its error is shown as one its code
// raised, and the component takes its next value.
TEST_F(RubyBoundaryTest, AComponentItemThatRaisesShowsTheErrorOnItsComponent)
{
    CInstRubyEdit* ruby = AddRuby("@runs = (@runs || 0) + 1");
    const std::string runs = EvalIn(ruby, "@runs");
    EXPECT_FALSE(CRubyHost::GetInstance()->Post(
        std::make_unique<CRubyTestItem>([] { RaiseInRuby("past the component's handling"); }, ruby)));
    EXPECT_EQ(ruby->GetErrorText(), "past the component's handling");
    EXPECT_FALSE(ruby->IsOff());
    SetCode(ruby, "@runs = (@runs || 0) + 1");
    EXPECT_EQ(EvalIn(ruby, "@runs"), std::to_string(std::stoi(runs) + 1));
    EXPECT_EQ(ruby->GetErrorText(), "");
}

// Method names in the code's own encoding that are not ASCII (0xFF is 'ÿ'
// in Windows-1252): running the code again takes out the methods of the
// last run, and a call by such a name reaches its method.
TEST_F(RubyBoundaryTest, MethodNamesBeyondAsciiAreRedefinedAndCalledByTheirName)
{
    const char* code = "def mouseL\xff\xff(c, x, y)\n @hit = [c, x, y]\nend\n"
                       "def \xe9v\xe9nement\n @called = true\nend";
    CInstRubyEdit* ruby = AddRuby(code);
    EXPECT_EQ(ruby->GetErrorText(), "");
    for (int run = 0; run < 3; ++run)
        SetCode(ruby, code);
    EXPECT_EQ(ruby->GetErrorText(), "");
    EXPECT_EQ(EvalIn(ruby, "singleton_methods.count { |m| m.to_s.start_with?('mouseL') }"), "1");

    const CTypedValue arguments[] = {CTypedValue::Int(1), CTypedValue::Float(2.5f), CTypedValue::Float(3.0f)};
    ruby->CallMethodSync("mouseL\xff\xff", 3, arguments);
    EXPECT_EQ(EvalIn(ruby, "@hit"), "[1, 2.5, 3.0]");
    ruby->CallMethodSync("\xe9v\xe9nement", 0, nullptr);
    EXPECT_EQ(EvalIn(ruby, "@called"), "true");
    // A name no method has, and names Ruby code asks for by respond_to?.
    SetCode(ruby, "def respond_to?(*)\n true\nend");
    ruby->CallMethodSync("no\xffsuch", 0, nullptr);
    ruby->CallMethodSync("", 0, nullptr);
    EXPECT_EQ(AddRuby("6 * 7")->GetResultText(), "42") << "a later component runs";
}

// Names the interpreter refuses as symbols (0x81 and 0x90 are no
// characters of Windows-1252) and values whose reading runs Ruby code that
// raises: each call ends without an error on the component, its outputs
// read as far as they can be read, and the component takes its next call.
TEST_F(RubyBoundaryTest, RefusedNamesAndValuesThatRaiseWhenReadLeaveTheComponentWorking)
{
    CInstRubyEdit* ruby = AddRuby("def set(e)\n @runs = (@runs || 0) + 1\n @outs[0] = eval(e)\nend");
    const char* names[] = {"bad\x81name", "\x90", "no\xffsuch", ""};
    for (const char* name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_FALSE(ruby->CallMethodSync(name, 0, nullptr).HasValue());
        EXPECT_EQ(ruby->GetErrorText(), "");
    }

    const struct {
        const char* value;
        std::string text; // as the output's String pull reads it
    } cases[] = {
        {"o = Object.new; def o.to_s = raise('no text'); o", ""},
        {"o = Object.new; def o.to_s = 5; o", ""},
        {"a = [1]; a << a; a", "[1, [...]]"},
        // Reading an Integer past the range of a Float warns, and the
        // warning is Ruby code too.
        {"$VERBOSE = true; def Warning.warn(*) = raise('no warning'); 10**400", "1" + std::string(400, '0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string runs = EvalIn(ruby, "@runs.to_i");
        CTypedValue expression = CTypedValue::String(c.value);
        ruby->CallMethodSync("set", 1, &expression);
        EXPECT_EQ(ruby->GetErrorText(), "");
        EXPECT_EQ(ruby->R2L_GetString(1, 0), c.text);
        EXPECT_EQ(EvalIn(ruby, "@runs"), std::to_string(std::stoi(runs) + 1));
    }
    EvalRuby("$VERBOSE = false; Warning.singleton_class.remove_method(:warn)");
    EXPECT_EQ(AddRuby("6 * 7")->GetResultText(), "42") << "a later component runs";
}

// Code that freezes its object makes the next run's redefinition raise:
// the error is the component's, and other components go on.
TEST_F(RubyBoundaryTest, CodeThatFreezesItsObjectGetsTheErrorOnTheNextRun)
{
    CInstRubyEdit* ruby = AddRuby("def tick\nend\nfreeze\n1");
    SetCode(ruby, "def tick\nend\nfreeze\n1");
    EXPECT_NE(ruby->GetErrorText().Find("frozen"), -1) << ruby->GetErrorText().GetString();
    EXPECT_EQ(AddRuby("6 * 7")->GetResultText(), "42") << "a later component runs";
}

// Ruby code runs inside the host process: the calls that would fork it
// raise, in a block or without one.
TEST_F(RubyBoundaryTest, TheCallsThatForkRaiseInsteadOfForkingTheHost)
{
    const EvalCase cases[] = {
        {"fork", "raised: fork is not available: Ruby code runs inside the host process"},
        {"fork { exit! }", "raised: fork is not available: Ruby code runs inside the host process"},
        {"Kernel.fork", "raised: fork is not available: Ruby code runs inside the host process"},
        {"Process.fork { }", "raised: fork is not available: Ruby code runs inside the host process"},
        {"Process.daemon", "raised: fork is not available: Ruby code runs inside the host process"},
    };
    ExpectAll(cases);
    CInstRubyEdit* ruby = AddRuby("fork");
    EXPECT_EQ(ruby->GetErrorText(), "Line 1: fork is not available: Ruby code runs inside the host process");
    // A program still runs, in a process of its own. From a component's
    // code: the interpreter hears of the program's end by the child-exit
    // signal, whose handler is in place while a component runs Ruby code.
    EXPECT_EQ(AddRuby("`echo spawned`")->GetResultText(), "spawned\n");
}

} // namespace
} // namespace qmtest
