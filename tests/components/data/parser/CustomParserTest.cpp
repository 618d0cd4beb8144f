// The run-time parser built from rule components: the grammar the links
// make, the values its actions hand out, when rules are fetched, and the
// bounds that end empty repetitions, left recursion, deep nesting and
// exponential backtracking.

#include "../../../model/WirelessFixture.h"
#include "../adaptive/AdaptiveFixture.h"
#include "components/data/parser/InstCustomParser.h"
#include "components/data/parser/InstRules.h"
#include "platform/DebugOutput.h"

#include <string>
#include <thread>
#include <vector>

namespace {

using qmtest::AdaptiveFixture;
using qmtest::CSink;
using qmtest::CSource;

// The parser under test reads its text from a source on input 0 and reports to three sinks. A test
// links its rules, calls Top once the grammar is in place, then calls Parse for each text.
// Components are added through the fixture and used here by plain pointer.
class CustomParserTest : public AdaptiveFixture {
protected:
    CustomParserTest()
    {
        parser = Add<CInstCustomParser>(CInstCustomParser::kTypeId);
        text = Source(ctString, "text");
        Link(text, 0, parser, 0);
        // Output k lands at index k - 1, which FiredCounts relies on. Output 0 gets no sink
        // because it carries the link to the top rule.
        for (int output = 1; output < 4; ++output)
            outputs.push_back(Sink(parser, output));
    }
    template <class T>
    T* Rule()
    {
        return Add<T>(T::kTypeId);
    }
    // A String or Range rule with its own text source.
    template <class T>
    T* TextRule(const char* value)
    {
        T* rule = Rule<T>();
        CSource* source = Source(ctString, "rule text");
        source->s = value;
        // The rule's text comes in at input 1; input 0 stays free for the link from the rule or
        // parser before it.
        Link(source, 0, rule, 1);
        return rule;
    }
    void Chain(CInst* from, int output, CInst* to) { Link(from, output, to, 0); }
    // Rules are fetched in Initialise, so the link to the top rule has to exist first. An earlier
    // top rule stays linked, which is why tests that swap grammars unlink output 0 before calling
    // this again.
    void Top(CInst* rule)
    {
        Chain(parser, 0, rule);
        parser->Initialise();
    }
    // Runs one parse synchronously: the trigger on input 0 does the work and the result is read
    // from output 1 straight afterwards. Only the sinks in outputs are cleared, so a sink that a
    // test puts on a rule keeps counting from one parse to the next.
    bool Parse(const std::string& value)
    {
        text->s = CString(value);
        for (CSink* sink : outputs)
            sink->triggers.clear();
        parser->L2R_TriggerId(Id(), 0);
        return parser->R2L_GetBoolean(Id(), 1);
    }
    // Returns the trigger counts of the latest Parse in the order of outputs 1, 2 and 3, so {1, 0,
    // 0} means that output 1 alone fired, once.
    std::vector<std::size_t> FiredCounts()
    {
        std::vector<std::size_t> counts;
        for (CSink* sink : outputs)
            counts.push_back(sink->triggers.size());
        return counts;
    }

    CInstCustomParser* parser = nullptr;
    CSource* text = nullptr;
    std::vector<CSink*> outputs; // outputs 1, 2, 3
};

TEST_F(CustomParserTest, IntCommaIntFiresBothNumbers)
{
    auto* first = Rule<CInstRuleInt>();
    auto* comma = TextRule<CInstRuleString>(",");
    auto* second = Rule<CInstRuleInt>();
    // Output 0 of a plain rule leads to what must follow it, so these two links spell the sequence
    // number, comma, number.
    Chain(first, 0, comma);
    Chain(comma, 0, second);
    CSink* firstValue = Sink(first, 1);
    CSink* secondValue = Sink(second, 1);
    Top(first);

    EXPECT_TRUE(Parse("12, 34"));
    EXPECT_EQ(FiredCounts(), (std::vector<std::size_t>{1, 1, 1}));
    // This sink is not cleared by Parse, so the count of one holds only while a single parse has
    // run.
    EXPECT_EQ(firstValue->triggers.size(), 1u);
    EXPECT_EQ(secondValue->triggers.size(), 1u);
    EXPECT_EQ(first->R2L_GetInt(Id(), 1), 12);
    EXPECT_EQ(second->R2L_GetInt(Id(), 1), 34);

    EXPECT_FALSE(Parse("12, 34 ")); // trailing white space is not skipped
    // White space is skipped before each token, including before the comma, and a sign belongs to
    // the number.
    EXPECT_TRUE(Parse("  -7 ,+8"));
    EXPECT_EQ(first->R2L_GetInt(Id(), 1), -7);
    EXPECT_EQ(second->R2L_GetInt(Id(), 1), 8);
    // The first number takes just the 1; the comma rule then meets the 2 and the parse fails.
    EXPECT_FALSE(Parse("1 2, 3"));
    EXPECT_FALSE(Parse("12 ; 34"));

    // A number fires when it matches, though the parse fails later.
    EXPECT_EQ(first->R2L_GetInt(Id(), 1), 12);
    // Numbers beyond 32 bits do not match; the values delivered stay.
    EXPECT_FALSE(Parse("99999999999999999999, 1"));
    // About a million digits: the range check has to hold for a number of any length, not just for
    // one slightly too large.
    EXPECT_FALSE(Parse(std::string(1 << 20, '9') + ", 1"));
    EXPECT_EQ(first->R2L_GetInt(Id(), 1), 12);
}

TEST_F(CustomParserTest, PrimitivesAndCompositesMatchAsTheirRulesSay)
{
    struct Case {
        const char* text;
        bool matches;
    };
    // Tries each text on the grammar last handed to Top, and names the grammar and the text when a
    // result differs.
    const auto check = [&](const char* what, std::initializer_list<Case> cases) {
        for (const Case& c : cases)
            EXPECT_EQ(Parse(c.text), c.matches) << what << ": '" << c.text << "'";
    };

    auto* plus = Rule<CInstRulePlus>();
    auto* alnum = Rule<CInstRuleAlnum>();
    // For a plus, output 0 leads to the rule it repeats, not to a rule that follows it.
    Chain(plus, 0, alnum);
    Top(plus);
    // Skipping happens before every character, so "ab cd" is four matches in a row. In "ab " the
    // last attempt finds no character after the space, and the space is left over, which fails the
    // parse.
    check("plus over alnum", {{"ab cd", true}, {"a1", true}, {"", false}, {"a-b", false}, {"ab ", false}});
}

TEST_F(CustomParserTest, RangeOptionalOrAndReal)
{
    // The two characters are the ends of the range, both included. The rule takes exactly one
    // character, so "ab" leaves a b over.
    auto* range = TextRule<CInstRuleRange>("az");
    Top(range);
    EXPECT_TRUE(Parse("q"));
    EXPECT_TRUE(Parse(" z"));
    EXPECT_FALSE(Parse("Q"));
    EXPECT_FALSE(Parse("ab"));

    // A one-character text keeps a fresh range's rule: it matches nothing.
    auto* fresh = TextRule<CInstRuleRange>("a");
    // Without this the old top rule would still be linked to output 0 beside the new one.
    Unlink(parser->GetOutput(0)->GetLinks()[0]);
    Top(fresh);
    EXPECT_FALSE(Parse("a"));
    EXPECT_FALSE(Parse(""));
    // A reversed range holds no character.
    auto* reversed = TextRule<CInstRuleRange>("za");
    Unlink(parser->GetOutput(0)->GetLinks()[0]);
    Top(reversed);
    EXPECT_FALSE(Parse("m"));

    auto* optional = Rule<CInstRuleOptional>();
    Chain(optional, 0, TextRule<CInstRuleString>("x"));
    Unlink(parser->GetOutput(0)->GetLinks()[0]);
    Top(optional);
    EXPECT_TRUE(Parse("x"));
    EXPECT_TRUE(Parse(""));
    EXPECT_FALSE(Parse("xx"));
    EXPECT_TRUE(Parse(" "));   // leading white space is skipped
    EXPECT_FALSE(Parse("x ")); // trailing white space is not

    // An Or with only output 1 linked behaves like that rule.
    auto* either = Rule<CInstRuleOr>();
    auto* real = Rule<CInstRuleReal>();
    Link(either, 1, real, 0);
    CSink* realValue = Sink(real, 1);
    Unlink(parser->GetOutput(0)->GetLinks()[0]);
    Top(either);
    EXPECT_TRUE(Parse("2.5e1"));
    EXPECT_FLOAT_EQ(real->R2L_GetFloat(Id(), 1), 25.0f);
    // Checked before the next parse, since this sink adds up triggers over all parses.
    EXPECT_EQ(realValue->triggers.size(), 1u);
    EXPECT_TRUE(Parse("-0.125"));
    EXPECT_FLOAT_EQ(real->R2L_GetFloat(Id(), 1), -0.125f);
    EXPECT_FALSE(Parse("x"));
}

TEST_F(CustomParserTest, ActionHandsOutTheTrimmedTextWithATrigger)
{
    auto* action = Rule<CInstRuleAction>();
    auto* plus = Rule<CInstRulePlus>();
    // An action has three outputs in use here: 1 leads to the rule whose matched text is captured,
    // 0 to what follows it, and 2 hands the text out.
    Link(action, 1, plus, 0);
    Chain(plus, 0, Rule<CInstRuleAlpha>());
    auto* bang = TextRule<CInstRuleString>("!");
    Link(action, 0, bang, 0);
    CSink* taken = Sink(action, 2);
    Top(action);

    // The captured text loses the white space at both ends but keeps the space inside it, giving
    // "ab cd".
    EXPECT_TRUE(Parse("  ab cd !"));
    EXPECT_EQ(action->R2L_GetString(Id(), 2), "ab cd");
    EXPECT_EQ(taken->triggers.size(), 1u);
    EXPECT_FALSE(Parse("ab1!"));
    EXPECT_EQ(action->R2L_GetString(Id(), 2), "ab"); // fired before the parse failed
}

TEST_F(CustomParserTest, WithoutARuleOnlyTheResultFires)
{
    // Unlinked output 0.
    parser->Initialise();
    EXPECT_FALSE(Parse(""));
    // Even with no rule to try, the parse reports its failure on output 1, while outputs 2 and 3
    // stay silent.
    EXPECT_EQ(FiredCounts(), (std::vector<std::size_t>{1, 0, 0}));

    // Linked, but no engine: nothing is fetched.
    auto* loose = std::make_unique<CInstCustomParser>(CInstCustomParser::kTypeId, nullptr, nullptr, 0, 0).release();
    // Takes ownership back at once, so the component is freed when the test ends while loose
    // remains usable as a plain pointer.
    std::unique_ptr<CInstCustomParser> owned(loose);
    loose->Initialise();
    loose->L2R_TriggerId(Id(), 0);
    EXPECT_FALSE(loose->R2L_GetBoolean(Id(), 1));
    // The rest asks the linked parser about ports that carry no such value: both answers must be
    // false.
    EXPECT_FALSE(parser->IsInputActive(0));
    EXPECT_FALSE(parser->R2L_GetBoolean(Id(), 2));
}

TEST_F(CustomParserTest, RuleLinksRunThroughWirelessLinks)
{
    // The receiver and the rule sit in a module below the transmitter.
    auto* module = static_cast<CInstCustom*>(root->GetContents().AddComponent(
        std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, root.get(), 0, 0)));
    CInstWirelessOut* transmitter = qmtest::AddTransmitter(&engine, root.get(), "grammar", ctRule);
    CInstWirelessIn* receiver = qmtest::AddReceiver(&engine, module, "grammar", ctRule);
    // The static_cast checks nothing, so the type number given here must be the one that creates a
    // CInstRuleInt.
    auto* number =
        static_cast<CInstRuleInt*>(module->GetContents().AddComponent(module->CreateComponent(245, &engine, 0, 0)));
    ASSERT_NE(module->CreateLink(receiver, number, 0, 0), nullptr);
    Chain(parser, 0, transmitter);
    // The transmitter has to find its receiver before the parser refreshes; the rule can be
    // reached only through that pairing.
    transmitter->FindReceivers();
    ASSERT_EQ(qmtest::ReceiversOf(transmitter).size(), 1u);
    parser->Refresh();
    EXPECT_TRUE(Parse("42"));
    EXPECT_EQ(number->R2L_GetInt(Id(), 1), 42);
    EXPECT_FALSE(Parse("x"));
}

TEST_F(CustomParserTest, RuleTextsAreTakenAtRefresh)
{
    auto* literal = Rule<CInstRuleString>();
    CSource* source = Source(ctString, "rule text");
    source->s = "on";
    Link(source, 0, literal, 1);
    Top(literal);
    EXPECT_TRUE(Parse("on"));
    // Changing the source alone has no effect on the grammar: the parser goes on matching "on"
    // until Refresh reads the rule text again.
    source->s = "off";
    EXPECT_TRUE(Parse("on"));
    EXPECT_FALSE(Parse("off"));
    parser->Refresh();
    EXPECT_TRUE(Parse("off"));
    EXPECT_FALSE(Parse("on"));
}

TEST_F(CustomParserTest, RemovedRulesAndLinksAreNotUsed)
{
    auto* sequence = Rule<CInstRuleSequence>();
    auto* a = TextRule<CInstRuleString>("a");
    auto* b = TextRule<CInstRuleString>("b");
    // A sequence matches its operands in output order, so a on output 0 comes before b on output
    // 1.
    Link(sequence, 0, a, 0);
    CLink* second = Link(sequence, 1, b, 0);
    Top(sequence);
    EXPECT_TRUE(Parse("ab"));

    // The sequence now holds a copy of a's rule.
    Unlink(second);
    // No Refresh is called here, unlike after a changed rule text: a removed link must take effect
    // on the next parse by itself.
    EXPECT_TRUE(Parse("a"));
    EXPECT_FALSE(Parse("ab"));

    // Deleting the top component leaves no rule.
    Unlink(parser->GetOutput(0)->GetLinks()[0]);
    Unlink(sequence->GetOutput(0)->GetLinks()[0]);
    root->GetContents().RemoveComponent(sequence);
    // The parser's output 0 has no link left, so this parse ends like one that never had a rule.
    EXPECT_FALSE(Parse("a"));
    EXPECT_EQ(FiredCounts(), (std::vector<std::size_t>{1, 0, 0}));
}

TEST_F(CustomParserTest, EmptyRepetitionsAndLeftRecursionEnd)
{
    // A star over an optional: the operand matches nothing forever.
    auto* star = Rule<CInstRuleStar>();
    auto* optional = Rule<CInstRuleOptional>();
    Chain(star, 0, optional);
    Chain(optional, 0, TextRule<CInstRuleString>("x"));
    Top(star);
    // After the third x the optional still matches, but with nothing consumed. The star must stop
    // there instead of repeating it without end.
    EXPECT_TRUE(Parse("xxx"));
    EXPECT_TRUE(Parse(""));
    EXPECT_FALSE(Parse("xy"));

    // A plus over an empty literal.
    auto* plus = Rule<CInstRulePlus>();
    Chain(plus, 0, TextRule<CInstRuleString>(""));
    Unlink(parser->GetOutput(0)->GetLinks()[0]);
    Top(plus);
    EXPECT_TRUE(Parse(""));

    // A = A "x" | "y": the recursion that consumes nothing does not match.
    auto* either = Rule<CInstRuleOr>();
    auto* sequence = Rule<CInstRuleSequence>();
    Link(either, 0, sequence, 0);
    Link(sequence, 0, either, 0);
    Link(sequence, 1, TextRule<CInstRuleString>("x"), 0);
    Link(either, 1, TextRule<CInstRuleString>("y"), 0);
    Unlink(parser->GetOutput(0)->GetLinks()[0]);
    Top(either);
    EXPECT_TRUE(Parse("y"));
    // At the start of the text the sequence calls for A again at the same place, which does not
    // match, so only "y" is left. It takes the y and the x remains, although the grammar as
    // written would allow "yx".
    EXPECT_FALSE(Parse("yx"));
    // Cutting off such a recursion is an ordinary mismatch and sets no error.
    EXPECT_TRUE(parser->GetLastError().empty());
}

TEST_F(CustomParserTest, RightRecursionIsARecursiveGrammar)
{
    // L = alnum [L]: a cycle through an optional.
    auto* alnum = Rule<CInstRuleAlnum>();
    auto* more = Rule<CInstRuleOptional>();
    Chain(alnum, 0, more);
    // This link closes the cycle. The optional lets it end, so one or more characters match, with
    // white space allowed between them.
    Chain(more, 0, alnum);
    Top(alnum);
    EXPECT_TRUE(Parse("abc def"));
    EXPECT_FALSE(Parse(""));

    // Deeper than the nesting bound: an error, no crash.
    qm::ClearDebugOutput();
    // Each letter goes one level deeper into the cycle, so this text asks for about a million
    // levels.
    EXPECT_FALSE(Parse(std::string(1 << 20, 'a')));
    EXPECT_NE(parser->GetLastError().find("nest deeper"), std::string::npos);
    const std::vector<std::string> debug = qm::GetDebugOutput();
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(debug.empty());
    EXPECT_NE(debug.back().find("Custom Parser"), std::string::npos);
    // The next parse starts afresh.
    EXPECT_TRUE(Parse("ab"));
    EXPECT_TRUE(parser->GetLastError().empty());
}

TEST_F(CustomParserTest, NestedBracketsAreBoundedByTheNestingLimit)
{
    // N = "(" N ")" | "x"
    auto* either = Rule<CInstRuleOr>();
    auto* open = TextRule<CInstRuleString>("(");
    auto* inner = Rule<CInstRuleSequence>();
    Link(either, 0, open, 0);
    // The sequence follows the opening bracket: first N again, then the closing bracket. Every
    // bracket pair therefore nests the rules further.
    Chain(open, 0, inner);
    Link(inner, 0, either, 0);
    Link(inner, 1, TextRule<CInstRuleString>(")"), 0);
    Link(either, 1, TextRule<CInstRuleString>("x"), 0);
    Top(either);

    const std::string deep = std::string(100000, '(') + "x" + std::string(100000, ')');
    // 300 pairs must still parse without an error, while 100000 must end in one, so the limit has
    // to lie between them. Unbalanced texts are plain mismatches and leave the error empty.
    const struct {
        std::string text;
        bool matches;
        const char* error; // empty: none
    } cases[] = {
        {"x", true, ""},
        {"((x))", true, ""},
        {"( ( x ) )", true, ""},
        {"((x)", false, ""},
        {"(x))", false, ""},
        {")x(", false, ""},
        {std::string(300, '(') + "x" + std::string(300, ')'), true, ""},
        {deep, false, "nest deeper"},
        {std::string(1 << 20, '('), false, "nest deeper"},
    };
    // The texts run to a million characters, so failure messages show only the first 40.
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.text), c.matches) << c.text.substr(0, 40);
        if (*c.error) {
            EXPECT_NE(parser->GetLastError().find(c.error), std::string::npos) << c.text.substr(0, 40);
        } else {
            EXPECT_EQ(parser->GetLastError(), "") << c.text.substr(0, 40);
        }
    }
}

TEST_F(CustomParserTest, HostileTextsEndInBoundedSteps)
{
    // A = alnum A | alnum A never matches and tries every path: 2^n of them.
    auto* either = Rule<CInstRuleOr>();
    auto* left = Rule<CInstRuleAlnum>();
    auto* right = Rule<CInstRuleAlnum>();
    Link(either, 0, left, 0);
    Link(either, 1, right, 0);
    Chain(left, 0, either);
    Chain(right, 0, either);
    Top(either);
    // Every path fails at the end of the text, where no letter is left, so 60 letters would mean
    // 2^60 paths. The step limit must end the parse and say so.
    EXPECT_FALSE(Parse(std::string(60, 'a')));
    EXPECT_NE(parser->GetLastError().find("steps"), std::string::npos);

    // A megabyte of letters under a plus runs to its end.
    auto* plus = Rule<CInstRulePlus>();
    Chain(plus, 0, Rule<CInstRuleAlpha>());
    Unlink(parser->GetOutput(0)->GetLinks()[0]);
    Top(plus);
    // Repetition adds no nesting and tries no second path, so a long text alone must hit neither
    // limit.
    EXPECT_TRUE(Parse(std::string(1 << 20, 'q')));
    EXPECT_TRUE(parser->GetLastError().empty());
    std::string binary(4096, '\0');
    // The cast wraps at 256, so the block starts with a zero byte and runs through all byte values
    // 16 times.
    for (std::size_t k = 0; k < binary.size(); ++k)
        binary[k] = static_cast<char>(k);
    EXPECT_FALSE(Parse(binary));
}

TEST_F(CustomParserTest, ATriggerFromOwnActionIsIgnored)
{
    auto* number = Rule<CInstRuleInt>();
    Top(number);
    // The Int's trigger reaches the parser's own input.
    Link(number, 1, parser, 0);
    EXPECT_TRUE(Parse("5"));
    // The Int fires while the parse is still running. A second parse started by that trigger would
    // raise these counts above one.
    EXPECT_EQ(FiredCounts(), (std::vector<std::size_t>{1, 1, 1}));
}

TEST_F(CustomParserTest, ParsesOnTwoThreadsDoNotInterfere)
{
    // Everything one thread uses. The two grammars share no rule, source or parser.
    struct Grammar {
        CInstCustomParser* parser;
        CSource* text;
        CInstRuleInt* number;
        CInstRuleAction* word;
    };
    // Each: Int then an action over a plus of letters.
    const auto build = [&]() {
        Grammar g{};
        g.parser = Add<CInstCustomParser>(CInstCustomParser::kTypeId);
        g.text = Source(ctString, "text");
        g.text->log = nullptr; // the shared log is not for threads
        Link(g.text, 0, g.parser, 0);
        g.number = Rule<CInstRuleInt>();
        g.word = Rule<CInstRuleAction>();
        auto* plus = Rule<CInstRulePlus>();
        Link(g.parser, 0, g.number, 0);
        Link(g.number, 0, g.word, 0);
        Link(g.word, 1, plus, 0);
        Link(plus, 0, Rule<CInstRuleAlpha>(), 0);
        return g;
    };
    Grammar grammars[2] = {build(), build()};
    // Both grammars are built and initialised before the second thread starts, so the threads only
    // parse.
    for (Grammar& g : grammars)
        g.parser->Initialise();
    grammars[0].text->s = "111 alpha";
    grammars[1].text->s = "-2 beta";
    int failures[2] = {0, 0};
    const auto run = [&](int k) {
        for (int round = 0; round < 2000; ++round) {
            Grammar& g = grammars[k];
            g.parser->L2R_TriggerId(Id(), 0);
            const bool right = g.parser->R2L_GetBoolean(0, 1) && g.number->R2L_GetInt(0, 1) == (k ? -2 : 111)
                               && g.word->R2L_GetString(0, 2) == (k ? "beta" : "alpha");
            // Each thread writes only its own slot, and the slots are read after join, so no lock
            // is needed.
            failures[k] += right ? 0 : 1;
        }
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
}

} // namespace
