/*
 * Feeds texts to the expression compiler and checks the numbers, variables and program sizes that
 * come out. Most tests run a table of text and expected value through ExpectValue, which parses,
 * evaluates and compares. The others keep an Expression alive to look at its variables, at the
 * size of its program or at what a failed Parse leaves behind. Evaluate runs what the last Parse
 * stored and may shorten it on the way, so a check of the size means something different before
 * and after the first evaluation.
 */
#include "components/data/evaluation/MathEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using MathEvaluator::Expression;

struct Case {
    const char* text;
    double expected;
};

// Builds a new Expression for the case, so no variable or folded program carries over from one row
// to the next. NaN and infinity need their own branches: NaN is unequal even to itself, and the
// difference of two equal infinities is NaN, which EXPECT_NEAR can't accept. For finite values the
// tolerance grows with the size of the expected value, so 1024 allows about 1e-9, while values up
// to 1 allow 1e-12.
void ExpectValue(const Case& c, bool createVariables = true)
{
    Expression expression(createVariables);
    ASSERT_TRUE(expression.Parse(c.text)) << c.text;
    // No case expects this start value, so an Evaluate that reports success without writing a
    // result fails the comparison.
    double result = -12345.0;
    ASSERT_TRUE(expression.Evaluate(result, false)) << c.text;
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(result)) << c.text;
    else if (std::isinf(c.expected))
        EXPECT_EQ(result, c.expected) << c.text;
    else
        EXPECT_NEAR(result, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.text;
}

TEST(MathEvaluator, PrecedenceAndAssociativity)
{
    // Powers group from the left, so 2^3^2 is 8^2 = 64 and not 2^9 = 512. A sign binds tighter
    // than the power, which makes -2^2 equal to (-2)^2 = 4. The remainder of -7%3 is -1, not 2.
    // Division by zero and the root of a negative number are values, infinity and NaN, and not
    // failures of Evaluate.
    const Case cases[] = {
        {"2+3*4", 14},  {"2^3^2", 64}, {"-2^2", 4},   {"2^-1", 0.5},     {"7%3", 1},
        {"-7%3", -1},   {"10-4-3", 3}, {"64/4/2", 8}, {"(2+3)*4", 20},   {"2*(3+4)^2", 98},
        {" 1 + 2 ", 3}, {"--3", 3},    {"+-+3", -3},  {"1/0", HUGE_VAL}, {"sqrt(-1)", NAN},
    };
    for (const Case& c : cases)
        ExpectValue(c);
}

TEST(MathEvaluator, FunctionsAndNames)
{
    const double pi = 3.141592653589793;
    // Names match in either case, as SIN(PI/2) shows. The two-argument log takes the base first:
    // log(2, 8) is 3 because 2^3 = 8. A NaN as first argument passes through max and min, but sign
    // turns it into 0. Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    const Case cases[] = {
        {"SIN(PI/2)", 1},         {"log(2, 8)", 3},     {"log2(8)", 3},
        {"atan2(1, 0)", pi / 2},  {"max(1, 2)", 2},     {"min(3,2)", 2},
        {"pow(2,10)", 1024},      {"abs(-3)", 3},       {"sign(-0.5)", -1},
        {"sign(0)", 0},           {"sign(0/0)", 0},     {"trunc(-2.7)", -2},
        {"int(2.7)", 2},          {"ceil(1.2)", 2},     {"floor(-1.2)", -2},
        {"round(2.5)", 3},        {"round(-2.5)", -3},  {"exp(0)", 1},
        {"log10(1000)", 3},       {"ln(e)", 1},         {"rad(180)", pi},
        {"deg(pi)", 180},         {"cos(0)", 1},        {"tan(0)", 0},
        {"cosh(0)", 1},           {"asin(1)", pi / 2},  {"acos(1)", 0},
        {"atan(1)", pi / 4},      {"hypot(3,4)", 5},    {"tanh(0)+sinh(0)", 0},
        {"e", 2.718281828459045}, {"max(0/0, 1)", NAN}, {"min(0/0, 1)", NAN},
    };
    for (const Case& c : cases)
        ExpectValue(c);
}

TEST(MathEvaluator, LiteralsAndSuffixes)
{
    // A suffix scales the literal, and a blank may stand before it: 3 m is 0.003. E is an exponent
    // when digits follow and a suffix otherwise, so 2E3 is 2000 but 2E is 2e18. Hexadecimal digits
    // beyond 64 bits leave the value at 2^64 - 1, and 0b-1 gives the same number because -1 wraps
    // in unsigned arithmetic. A prefix without digits, 0x, counts as 0.
    const Case cases[] = {
        {"$FF", 255},
        {"0xff", 255},
        {"0b101", 5},
        {"0o17", 15},
        {"0x10+1", 17},
        {"0x", 0},
        {"1.5k", 1500},
        {"3 m", 0.003},
        {"2E3", 2000},
        {"2k+1", 2001},
        {"2E", 2e18},
        {"1.5e-3", 0.0015},
        {".5", 0.5},
        {"5.", 5},
        {"4\xB5", 4e-6},
        {"1M*2", 2e6},
        {"1n", 1e-9},
        {"1a", 1e-18},
        {"0xFFFFFFFFFFFFFFFFFF", 18446744073709551615.0},
        {"1e999", HUGE_VAL},
        {"1e-999", 0},
        {"0b-1", 18446744073709551615.0},
    };
    for (const Case& c : cases)
        ExpectValue(c);
}

TEST(MathEvaluator, CompilationFailures)
{
    // Blanks matter: 0x10+1 and 2k+1 compile in the table above, but a blank after such a literal
    // is an error, and a tab doesn't count as a blank. The prefix must be in lower case, so 0X10
    // fails. An unknown name before a parenthesis is refused even though variables may be created,
    // and so is a wrong number of arguments, as in pow(2).
    const char* const failures[] = {
        "0x10 + 1", "2k + 1", "max(1,2,3)", "pow(2)", "nosuch(1)", "1\t+2", "1+", "1 2", "max(1,2",
        "(1",       "1)",     "",           "*",      ".",         "0X10",  "2^", "a@b", "max(1 ,2)x",
    };
    for (const char* text : failures) {
        Expression expression(true);
        EXPECT_FALSE(expression.Parse(text)) << text;
    }
}

TEST(MathEvaluator, FailedCompilationKeepsTheItemsBeforeTheError)
{
    // Parse reports the error but leaves the items it had already stored, and Evaluate still runs
    // them: "1+" gives the 1 in front of the operator that lacks its right side.
    const Case cases[] = {{"1+", 1}, {"1 2", 1}, {"max(1,2", 2}};
    for (const Case& c : cases) {
        Expression expression(true);
        EXPECT_FALSE(expression.Parse(c.text));
        double result = 0;
        ASSERT_TRUE(expression.Evaluate(result, false)) << c.text;
        EXPECT_EQ(result, c.expected) << c.text;
    }
    // Nothing comes before the error here, so there is no item to run. Evaluate must then return
    // false and leave the caller's variable as it was, which the 7 shows.
    Expression empty(true);
    EXPECT_FALSE(empty.Parse("*"));
    double untouched = 7;
    EXPECT_FALSE(empty.Evaluate(untouched, false));
    EXPECT_EQ(untouched, 7);
}

TEST(MathEvaluator, VariablesAreCreatedOrRefused)
{
    Expression expression(true);
    ASSERT_TRUE(expression.Parse("a*b + C"));
    ASSERT_EQ(expression.Variables().size(), 3u);
    std::string names;
    for (const auto& [name, value] : expression.Variables())
        names += name + "=" + std::to_string(static_cast<int>(value)) + " ";
    // The C of the text is listed as c, and the new variables start at 0. Comparing one joined
    // string also fixes the order in which they are listed.
    EXPECT_EQ(names, "a=0 b=0 c=0 ");
    *expression.FindVariable("A") = 2;
    *expression.FindVariable("b") = 3;
    *expression.FindVariable("c") = 4;
    double result = 0;
    ASSERT_TRUE(expression.Evaluate(result, false));
    EXPECT_EQ(result, 10);
    // Variables are read through their stored address on every evaluation.
    *expression.FindVariable("c") = 5;
    ASSERT_TRUE(expression.Evaluate(result, false));
    EXPECT_EQ(result, 11);

    // Constants win over variables; a function name alone is a variable.
    Expression names2(true);
    ASSERT_TRUE(names2.Parse("pi + sin"));
    EXPECT_EQ(names2.Variables().size(), 1u);
    EXPECT_NE(names2.FindVariable("sin"), nullptr);
    EXPECT_EQ(names2.FindVariable("pi"), nullptr);

    // With creation refused, an unknown name makes Parse fail, while the constant pi still
    // compiles. A variable has to be added before the Parse that uses it, and the X added here is
    // found as x.
    Expression strict(false);
    EXPECT_FALSE(strict.Parse("x+1"));
    EXPECT_TRUE(strict.Parse("pi+1"));
    strict.AddVariable("X", 2);
    ASSERT_TRUE(strict.Parse("x+1"));
    ASSERT_TRUE(strict.Evaluate(result, false));
    EXPECT_EQ(result, 3);
}

TEST(MathEvaluator, ConstantSubExpressionsFoldAtTheFirstEvaluation)
{
    Expression expression(true);
    ASSERT_TRUE(expression.Parse("2*pi"));
    // The three items are 2, pi and the multiplication. This has to be checked before Evaluate,
    // which replaces them with the single product.
    EXPECT_EQ(expression.GetProgramSize(), 3);
    double result = 0;
    ASSERT_TRUE(expression.Evaluate(result, false));
    EXPECT_DOUBLE_EQ(result, 2 * 3.141592653589793);
    ASSERT_EQ(expression.GetProgramSize(), 1);
    ASSERT_NE(expression.GetSingleConstant(), nullptr);
    EXPECT_DOUBLE_EQ(expression.GetSingleConstant()->GetValue(), 2 * 3.141592653589793);

    // Only the constant parts fold: x*(1+2)+max(4,sqrt(9)) keeps x, 3, *, 4, +.
    ASSERT_TRUE(expression.Parse("x*(1+2)+max(4,sqrt(9))"));
    *expression.FindVariable("x") = 2;
    // With x = 2 the sum is 2*3 + 4 = 10. The evaluation with x = 3 further down runs the
    // shortened program and gives 9 + 4 = 13, so folding must not have frozen x.
    ASSERT_TRUE(expression.Evaluate(result, false));
    EXPECT_EQ(result, 10);
    EXPECT_EQ(expression.GetProgramSize(), 5);
    *expression.FindVariable("x") = 3;
    ASSERT_TRUE(expression.Evaluate(result, false));
    EXPECT_EQ(result, 13);

    // A lone variable is never folded; with folding refused nothing changes.
    ASSERT_TRUE(expression.Parse("x"));
    ASSERT_TRUE(expression.Evaluate(result, false));
    EXPECT_EQ(expression.GetProgramSize(), 1);
    EXPECT_EQ(expression.GetSingleConstant(), nullptr);
    ASSERT_TRUE(expression.Parse("1+2"));
    // Passing true refuses the folding, so 1, 2 and + stay three items; with false the size would
    // drop to 1.
    ASSERT_TRUE(expression.Evaluate(result, true));
    EXPECT_EQ(expression.GetProgramSize(), 3);
    EXPECT_EQ(result, 3);
}

// Hostile texts end with an error or a value in a bounded number of steps.
TEST(MathEvaluator, HostileTextsFailWithoutExhaustingTheStack)
{
    // The four texts nest by different routes: closed parentheses, a run of signs, function calls
    // and parentheses that are never closed. A parser that calls itself for each level needs a
    // limit on all of these routes, or one of them uses up the stack.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    const std::string signs = std::string(100000, '-') + "1";
    const std::string calls = [] {
        std::string text;
        for (int k = 0; k < 100000; ++k)
            text += "sin(";
        return text + "1" + std::string(100000, ')');
    }();
    const std::string openOnly(1 << 20, '(');
    for (const std::string* text : {&deep, &signs, &calls, &openOnly}) {
        Expression expression(true);
        EXPECT_FALSE(expression.Parse(text->c_str()));
    }

    // Within the limit nesting works.
    const int depth = Expression::kMaxNesting - 1;
    Expression nested(true);
    ASSERT_TRUE(nested.Parse((std::string(depth, '(') + "1" + std::string(depth, ')')).c_str()));

    // A megabyte long sum compiles and evaluates; a huge literal is infinite.
    std::string longSum = "1";
    while (longSum.size() < (1u << 20))
        longSum += "+1";
    Expression sum(true);
    ASSERT_TRUE(sum.Parse(longSum.c_str()));
    double result = 0;
    ASSERT_TRUE(sum.Evaluate(result, false));
    // The text starts with one character and grows by two, so it ends at 2^20 + 1 = 1048577. Half
    // of that, rounded down, is 524288 times "+1", and the leading 1 makes the sum 524289.
    EXPECT_EQ(result, static_cast<double>(longSum.size() / 2 + 1));
    EXPECT_EQ(sum.GetProgramSize(), 1);

    Expression huge(true);
    ASSERT_TRUE(huge.Parse((std::string(5000, '9') + "*10").c_str()));
    ASSERT_TRUE(huge.Evaluate(result, false));
    EXPECT_EQ(result, HUGE_VAL);

    // A null text must be refused without being read. In the text after it the percent sign is the
    // remainder operator, which has no left operand there, so it fails like "*" does.
    Expression nullText(true);
    EXPECT_FALSE(nullText.Parse(nullptr));
    EXPECT_FALSE(nullText.Parse("%n%s%x"));
}

} // namespace
