// The DSP code grammar over an action class that records its actions: which
// texts it accepts, and in which order the actions of a statement fire.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTraceActions.h"

namespace {

using Trace = std::vector<std::string>;

// A text and whether the grammar must accept it as a whole; one that is valid only up to some
// point counts as rejected.
struct AcceptCase {
    const char* text;
    bool parses;
};

// Scalars that statements read and assign.
const std::string kScalars = "float a, b, c, d, e, n, x, y; ";

// Many texts come in close pairs, accepted and rejected, that mark the edge of a rule.
// Declarations must precede the first statement, a name may be declared once, whether as scalar or
// array, and register names such as eax are refused while eaxy is free. The compatibility line
// lifts the refusal of sine and _PI, may be repeated, and is refused after a declaration.
TEST(DspGrammer, AcceptsDeclarations)
{
    // Decimal int literals must fit 32 signed bits, so -2147483648 passes and 2147483648 does not,
    // while hexadecimal may fill the 32 bits, as 0xFFFFFFFF does. A braced list needs exactly four
    // values. An array size must be positive; memin requires one and streamin refuses it. A bool
    // array can start from one value but not from rand.
    const AcceptCase cases[] = {
        {"", true},
        {" \t\r\n// only a comment\r\n/* and a block */ ", true},
        {"int n = 1.5;", false},
        {"int n = 2147483648;", false},
        {"int n = -2147483649;", false},
        {"int n = 0xFFFFFFFF;", true},
        {"int n = -7;", true},
        {"int n = -2147483648;", true},
        {"int n = 0x123456789;", false},
        {"float v = {1, 2, 3};", false},
        {"float v = {1, 2, 3, 4};", true},
        {"float v = {1, 2, 3, 4, 5};", false},
        {"double v = {0x400921FB54442D18, 1, -2.5e-3, .5};", true},
        {"bool b = 1;", false},
        {"bool b = true;", true},
        {"bool b = {true, false, false, true};", true},
        {"float a[0];", false},
        {"float a[0x10];", true},
        {"float a[+3];", true},
        {"float a[-3];", false},
        {"float a[2147483648];", false},
        {"float a; int a;", false},
        {"float a; float a[2];", false},
        {"float a[2]; float a;", false},
        {"float eax;", false},
        {"float rsi;", false},
        {"float eaxy;", true},
        {"float sine;", false},
        {"# COMPATIBILITY_3_0_8\r\nfloat sine;", true},
        {"float _PI;", false},
        {"float _IS_POLY_PROCESS;", false},
        {"# COMPATIBILITY_3_0_8 // remove this line and check for errors\r\nfloat _PI;", true},
        {"# COMPATIBILITY_3_0_8 # /* twice */ COMPATIBILITY_3_0_8", true},
        {"float x;\r\n# COMPATIBILITY_3_0_8\r\n", false},
        {"floatx y;", false},
        {"float/*c*/x;", true},
        {"Float x;", false},
        {"float loop, hop, stage, abs, float;", true},
        {"float x; x = 1; float y;", false},
        {"float x; // no line end", true},
        {"float x; /* no end", false},
        {"float x", false},
        {"float x = rand(1);", false},
        {"float x[2] = rand(), y[2] = rand(-1), z[2] = rand(-1, 1);", true},
        {"int k[2] = rand(-5, 5);", true},
        {"bool k[2] = rand();", false},
        {"bool k[2] = false;", true},
        {"memin m[8], f[0x2];", true},
        {"memin m;", false},
        {"floatarrayin f[4];", true},
        {"streamin a[2];", false},
        {"streamin a, b; streamout c; polyintin p; streamboolout q; monodoublein r;", true},
    };
    for (const AcceptCase& c : cases)
        EXPECT_EQ(DspTraceActions::Parse(c.text), c.parses) << c.text;
}

// A hop takes a power of two: 2, 4, 16 and 8192 pass, while 3, 160 and 16384 fail. Stage 3 passes
// and stage 4 fails; a stage may contain hops, but a hop may not contain a stage. Channels run
// from 0 to 3, and a set in braces comes before a single channel, so y{1,3}(0) is accepted and
// y(0){1} is not.
TEST(DspGrammer, AcceptsStatementsAndExpressions)
{
    // Spacing decides several cases. A minus right before a digit forms a literal, so -5 passes
    // and - 5 fails, yet - a passes because there the minus is an operator. Expression operators
    // must be unbroken, as a > > 2 and a < = b show, while + = still counts as an assignment
    // operator.
    const AcceptCase cases[] = {
        {"y = -5;", true},
        {"y = - 5;", false},
        {"y = - a;", true},
        {"y = -(5);", true},
        {"y = + 5;", false},
        {"y = +a;", true},
        {"y = a >> 2;", true},
        {"y = a >>> 2;", true},
        {"y = a > > 2;", false},
        {"y = a < = b;", false},
        {"y = a != b;", true},
        {"y = !a;", true},
        {"y = ~ /* c */ a;", true},
        {"x = = 1;", false},
        {"x + = 1;", true},
        {"x += 1; x -= 1; x *= 1; x /= 1; x &= 1; x |= 1; x ~= 1; x %= 1; x ^= 1;", true},
        {"x <<= 1;", false},
        {"y = c ? a;", false},
        {"y = c ? a : b ? d : e;", true},
        {"hop(3) {}", false},
        {"hop(160) {}", false},
        {"hop(16384) {}", false},
        {"hop(16) {}", true},
        {"hop(8192) { y = a; hop(2) { loop(3) {} } }", true},
        {"stage(4) {}", false},
        {"stage(0x2) {}", true},
        {"stage(0) { hop(4) { y = a; } } stage(3) {}", true},
        {"hop(4) { stage(2) {} }", false},
        {"loop(40000) {}", true},
        {"loop(0) {}", true},
        {"loop(n) {}", true},
        {"loop(4*n) {}", true},
        {"loop(0x8000) {}", true},
        {"hop(2) { y = a; }}", false},
        {"hop(2) { y = a;", false},
        {"y = a(4);", false},
        {"y = a(1);", true},
        {"y = a{0,2}(1);", true},
        {"y = a{0,4};", false},
        {"y{1,3}(0) = a;", true},
        {"y(0){1} = a;", false},
        {"y = max(a);", false},
        {"y = max(a, b) + min(c, d);", true},
        {"y = sin1(a, b);", false},
        {"y = pow(a, 2) + sqrt(b) + log10(c) + rndint(d) + round(e);", true},
        {"y = 1e;", false},
        {"y = 1.5e3 + 2E-2;", true},
        {"y = .5;", true},
        {"y = 3.;", true},
        {"y = 0x12345678;", true},
        {"y = 0x400921FB54442D18;", true},
        {"y = 0x3FE62E42FEFA39EF;", false},
        {"y = true;", false},
        {"y = a", false},
        {"y = z;", false},
        {"y = a +;", false},
        {"y = (a + b;", false},
        {"y = _PI;", true},
        {"y = ab;", false},
        {"y = a b;", false},
        {"float t[4]; y = t[1];", true},
        {"float t[4]; y = t;", false},
        {"float t[4]; t[a] = 1;", true},
        {"float t[4]; t[a]{1}(2) += t[b](3);", true},
        {"float t[4]; t = 1;", false},
    };
    // The scalars are declared in front because a statement may use only declared names, as the
    // rejected y = z shows. Cases that add an array still parse, since its declaration precedes
    // their first statement.
    for (const AcceptCase& c : cases)
        EXPECT_EQ(DspTraceActions::Parse(kScalars + c.text), c.parses) << c.text;
    // This text cannot go in the table, because the compatibility line has to come ahead of the
    // scalars. Under it _PI must be declared like an ordinary name, whereas the table accepts y =
    // _PI without a declaration.
    EXPECT_FALSE(DspTraceActions::Parse("# COMPATIBILITY_3_0_8\r\nfloat y; y = _PI;"));
    // abs is read as the variable unless an argument list follows. The text stands alone because
    // kScalars already declares y, and a second declaration would be refused.
    EXPECT_TRUE(DspTraceActions::Parse("float abs, y; y = abs; y = abs(abs);"));
}

// TypeKeyword runs once per declaration and NextDeclarator after each declarator, the last
// included. An action class must therefore remember the type across names, and knows a variable's
// size and initial value by the time NextDeclarator runs.
TEST(DspGrammer, DeclarationActionsRunPerDeclarator)
{
    // Parse starts the static trace anew, so a trace must be read before the next call. The
    // assertion keeps a failed parse from being compared by its partial trace.
    ASSERT_TRUE(DspTraceActions::Parse("float x, y = 2, z[4] = rand(-1, 1);"));
    // The initialiser arrives as raw text with its equals sign, left for the action to interpret.
    EXPECT_EQ(DspTraceActions::trace, (Trace{"TypeKeyword(float)", "DeclaredName(x)", "NextDeclarator",
                                             "DeclaredName(y)", "Initialiser(= 2)", "NextDeclarator", "DeclaredName(z)",
                                             "ArraySize(4)", "Initialiser(= rand(-1, 1))", "NextDeclarator"}));
    ASSERT_TRUE(DspTraceActions::Parse("# /* c */ COMPATIBILITY_3_0_8 memin m[0x8];"));
    // The comment inside the compatibility line and the hexadecimal size also come through as
    // written.
    EXPECT_EQ(DspTraceActions::trace, (Trace{"Compatibility(# /* c */ COMPATIBILITY_3_0_8)", "TypeKeyword(memin)",
                                             "DeclaredName(m)", "ArraySize(0x8)", "NextDeclarator"}));
}

// Operands are reported before their operator, and the target before the right-hand side, so an
// action class can work with a stack: an operator takes the operands pushed last. Channel
// selectors come between a name and its ScalarRead, so they are known when the read happens.
TEST(DspGrammer, StatementActionsFireInPostfixOrder)
{
    struct TraceCase {
        const char* text;
        // Holds the actions of the statements alone; those for kScalars are not expected here.
        Trace trace;
    };
    // From tightest to loosest the lists show prefix operators, ^, then * / %, then the
    // comparisons and &, then + and -, the shifts, and the conditional. In C, a + b < c would add
    // first. Equal levels group to the left, as does the conditional: c ? a : b ? d : e is (c ? a
    // : b) ? d : e. A loop count of 0x10 goes through LoopCount, but 40000 is read as an
    // expression and ends in LoopTerm.
    const TraceCase cases[] = {
        {"x{0,1} += a * b;",
         {"TargetName(x)", "TargetChannelSet(0)", "TargetChannelSet(1)", "AssignmentOperator(+=)", "ScalarName(a)",
          "ScalarRead", "ScalarName(b)", "ScalarRead", "Multiply", "Assignment"}},
        // a + (b < (c * (d ^ 2)))
        {"y = a + b < c * d ^ 2;",
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "ScalarName(b)", "ScalarRead",
          "ScalarName(c)", "ScalarRead", "ScalarName(d)", "ScalarRead", "FloatLiteral(2)", "Pow", "Multiply", "Less",
          "Add", "Assignment"}},
        {"y = a <= b;",
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "ScalarName(b)", "ScalarRead",
          "LessEqual", "Assignment"}},
        {"y = a << b + c >>> d;",
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "ScalarName(b)", "ScalarRead",
          "ScalarName(c)", "ScalarRead", "Add", "ShiftLeft", "ScalarName(d)", "ScalarRead", "ArithmeticShiftRight",
          "Assignment"}},
        {"y = a & b == c - d - e;",
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "ScalarName(b)", "ScalarRead", "And",
          "ScalarName(c)", "ScalarRead", "Equal", "ScalarName(d)", "ScalarRead", "Subtract", "ScalarName(e)",
          "ScalarRead", "Subtract", "Assignment"}},
        {"y = -x ^ 2 % -2 ^ 2;",
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(x)", "ScalarRead", "Negate", "FloatLiteral(2)", "Pow",
          "FloatLiteral(-2)", "FloatLiteral(2)", "Pow", "Modulo", "Assignment"}},
        {"y = !a | ~b ~ c;",
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "Not", "ScalarName(b)", "ScalarRead",
          "Not", "Or", "ScalarName(c)", "ScalarRead", "Xor", "Assignment"}},
        {"y = c ? a : b ? d : e;",
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(c)", "ScalarRead", "ScalarName(a)", "ScalarRead",
          "ScalarName(b)", "ScalarRead", "Conditional", "ScalarName(d)", "ScalarRead", "ScalarName(e)", "ScalarRead",
          "Conditional", "Assignment"}},
        {"y(2) = a{0,2}(1) / 0x400921FB54442D18;",
         {"TargetName(y)", "TargetChannel(2)", "AssignmentOperator(=)", "ScalarName(a)", "ChannelSet(0)",
          "ChannelSet(2)", "Channel(1)", "ScalarRead", "DoubleLiteral(0x400921FB54442D18)", "Divide", "Assignment"}},
        {"y = round(a) + rndint(pow(b, 2));",
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "RndInt", "ScalarName(b)",
          "ScalarRead", "FloatLiteral(2)", "Pow", "RndInt", "Add", "Assignment"}},
        {"x + = 1;", {"TargetName(x)", "AssignmentOperator(+ =)", "FloatLiteral(1)", "Assignment"}},
        // The literal branch of the count runs before it fails at "*".
        {"loop(4*n) { y = a; }",
         {"LoopCount(4)", "FloatLiteral(4)", "ScalarName(n)", "ScalarRead", "Multiply", "LoopTerm", "LoopBegin",
          "TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "Assignment", "LoopEnd"}},
        {"loop(0x10) {} loop(40000) {}",
         {"LoopCount(0x10)", "LoopBegin", "LoopEnd", "FloatLiteral(40000)", "LoopTerm", "LoopBegin", "LoopEnd"}},
        {"stage(0x2) { hop(16) {} }", {"StageBegin(0x2)", "HopBegin(16)", "HopEnd", "StageEnd"}},
    };
    for (const TraceCase& c : cases) {
        ASSERT_TRUE(DspTraceActions::Parse(kScalars + c.text)) << c.text;
        EXPECT_EQ(DspTraceActions::StatementTrace(), c.trace) << c.text;
    }
}

// Operators of every level mixed with prefix operators, parentheses and
// calls: the actions come in the order of the tree that the levels and
// their left associativity give, and every operator tried on the way shows
// as a slot, also one whose right operand then fails ("<" before "<=").
// A text that fails keeps what ran before its failure.
TEST(DspGrammer, OperatorsOfMixedLevelsGiveTheTreeOfTheirPrecedence)
{
    // Unlike TraceCase this also covers texts that fail, so the expected outcome is stored too.
    struct OrderCase {
        const char* text;
        bool parses;
        // An operator's action appears only after its last operand has been read, so y = a + ;
        // leaves no Add.
        Trace trace;
        // Includes attempts later given up: >>> passes through > and >> first, and the minus of -2
        // shows although the value arrives as a literal with no Negate.
        Trace slots;
    };
    const OrderCase cases[] = {
        // (a <= b) >>> c
        {"y = a <= b >>> c;",
         true,
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "ScalarName(b)", "ScalarRead",
          "LessEqual", "ScalarName(c)", "ScalarRead", "ArithmeticShiftRight", "Assignment"},
         {"TokenSlot(=)", "TokenSlot(<)", "TokenSlot(<=)", "TokenSlot(>)", "TokenSlot(>>)", "TokenSlot(>>>)",
          "TokenSlot(;)"}},
        // ((-(a - b)) * max(c, (d ^ 2) ^ e) / -2) % n
        {"y = -(a - b) * max(c, d ^ 2 ^ e) / -2 % n;",
         true,
         {"TargetName(y)",
          "AssignmentOperator(=)",
          "ScalarName(a)",
          "ScalarRead",
          "ScalarName(b)",
          "ScalarRead",
          "Subtract",
          "Negate",
          "ScalarName(c)",
          "ScalarRead",
          "ScalarName(d)",
          "ScalarRead",
          "FloatLiteral(2)",
          "Pow",
          "ScalarName(e)",
          "ScalarRead",
          "Pow",
          "Max",
          "Multiply",
          "FloatLiteral(-2)",
          "Divide",
          "ScalarName(n)",
          "ScalarRead",
          "Modulo",
          "Assignment"},
         {"TokenSlot(=)", "TokenSlot(-)", "TokenSlot(()", "TokenSlot(-)", "TokenSlot())", "TokenSlot(*)",
          "FunctionNameSlot(max)", "TokenSlot(()", "TokenSlot(,)", "TokenSlot(^)", "TokenSlot(^)", "TokenSlot())",
          "TokenSlot(/)", "TokenSlot(-)", "TokenSlot(%)", "TokenSlot(;)"}},
        // ((a < b) ? (c << 1) : (d + e)) ? a : b
        {"y = a < b ? c << 1 : d + e ? a : b;",
         true,
         {"TargetName(y)", "AssignmentOperator(=)",
          "ScalarName(a)", "ScalarRead",
          "ScalarName(b)", "ScalarRead",
          "Less",          "ScalarName(c)",
          "ScalarRead",    "FloatLiteral(1)",
          "ShiftLeft",     "ScalarName(d)",
          "ScalarRead",    "ScalarName(e)",
          "ScalarRead",    "Add",
          "Conditional",   "ScalarName(a)",
          "ScalarRead",    "ScalarName(b)",
          "ScalarRead",    "Conditional",
          "Assignment"},
         {"TokenSlot(=)", "TokenSlot(<)", "TokenSlot(?)", "TokenSlot(<)", "TokenSlot(<<)", "TokenSlot(:)",
          "TokenSlot(+)", "TokenSlot(?)", "TokenSlot(:)", "TokenSlot(;)"}},
        // ((!a) == (~b)) & ((-c) ^ 2)
        {"y = !a == ~b & -c ^ 2;",
         true,
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "Not", "ScalarName(b)", "ScalarRead",
          "Not", "Equal", "ScalarName(c)", "ScalarRead", "Negate", "FloatLiteral(2)", "Pow", "And", "Assignment"},
         {"TokenSlot(=)", "TokenSlot(!)", "TokenSlot(==)", "TokenSlot(~)", "TokenSlot(&)", "TokenSlot(-)",
          "TokenSlot(^)", "TokenSlot(;)"}},
        // a - ((b * c) / d) + e, then a shift whose operand is a sum
        {"y = a - b * c / d + e; y = a >> b - c;",
         true,
         {"TargetName(y)",
          "AssignmentOperator(=)",
          "ScalarName(a)",
          "ScalarRead",
          "ScalarName(b)",
          "ScalarRead",
          "ScalarName(c)",
          "ScalarRead",
          "Multiply",
          "ScalarName(d)",
          "ScalarRead",
          "Divide",
          "Subtract",
          "ScalarName(e)",
          "ScalarRead",
          "Add",
          "Assignment",
          "TargetName(y)",
          "AssignmentOperator(=)",
          "ScalarName(a)",
          "ScalarRead",
          "ScalarName(b)",
          "ScalarRead",
          "ScalarName(c)",
          "ScalarRead",
          "Subtract",
          "ShiftRight",
          "Assignment"},
         {"TokenSlot(=)", "TokenSlot(-)", "TokenSlot(*)", "TokenSlot(/)", "TokenSlot(+)", "TokenSlot(;)",
          "TokenSlot(=)", "TokenSlot(>)", "TokenSlot(>>)", "TokenSlot(-)", "TokenSlot(;)"}},
        {"y = a + ;",
         false,
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead"},
         {"TokenSlot(=)", "TokenSlot(+)"}},
        {"y = a ? b ;",
         false,
         {"TargetName(y)", "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "ScalarName(b)", "ScalarRead"},
         {"TokenSlot(=)", "TokenSlot(?)"}},
    };
    // Parses the declarations alone to learn how many slots they record. The case texts open with
    // the same kScalars, so that many slots lead each later recording and can be skipped.
    ASSERT_TRUE(DspTraceActions::Parse(kScalars));
    const std::size_t declarationSlots = DspTraceActions::slots.size();
    for (const OrderCase& c : cases) {
        // Not an assertion, since some texts are meant to fail and their partial traces are still
        // checked.
        EXPECT_EQ(DspTraceActions::Parse(kScalars + c.text), c.parses) << c.text;
        EXPECT_EQ(DspTraceActions::StatementTrace(), c.trace) << c.text;
        // slots covers the whole text, declarations included, so their part is cut off here. The
        // range is valid only if the parse got through the declarations, as it does for these
        // cases.
        const Trace slots(DspTraceActions::slots.begin() + static_cast<std::ptrdiff_t>(declarationSlots),
                          DspTraceActions::slots.end());
        EXPECT_EQ(slots, c.slots) << c.text;
    }
}

// Words such as stage and abs are not reserved; what follows them decides how they are read.
TEST(DspGrammer, NamesThatAreKeywordsStayNames)
{
    // The stage block is tried first and runs its first action before the
    // assignment is read.
    ASSERT_TRUE(DspTraceActions::Parse("float stage, abs, y; stage(2) = abs;"));
    // StageBegin(2) stays in the trace although the text turns out to assign channel 2 of a
    // variable called stage: actions are not taken back when the grammar turns to another branch.
    // An action class therefore cannot take StageBegin as proof that a stage follows, and must
    // tolerate one without a StageEnd.
    EXPECT_EQ(DspTraceActions::StatementTrace(),
              (Trace{"StageBegin(2)", "TargetName(stage)", "TargetChannel(2)", "AssignmentOperator(=)",
                     "ScalarName(abs)", "ScalarRead", "Assignment"}));
    ASSERT_TRUE(DspTraceActions::Parse("float t[8], a, y; y = t[a]{1}; t[1] = a;"));
    // An array read opens with ArrayName and closes with ArrayRead, the index expression and
    // channels lying between. An array write opens with TargetName, just as a scalar does; its
    // index is reported before the value, and ArrayAssignment replaces Assignment at the end.
    EXPECT_EQ(DspTraceActions::StatementTrace(),
              (Trace{"TargetName(y)", "AssignmentOperator(=)", "ArrayName(t)", "ScalarName(a)", "ScalarRead",
                     "ChannelSet(1)", "ArrayRead", "Assignment", "TargetName(t)", "FloatLiteral(1)",
                     "AssignmentOperator(=)", "ScalarName(a)", "ScalarRead", "ArrayAssignment"}));
}

TEST(DspGrammer, ColouringSlotsSeeTheirTexts)
{
    ASSERT_TRUE(DspTraceActions::Parse("streamin a; float v = {1,2,3,4}, r[2] = rand(); hop(4) { v = abs(a); }"));
    // Keywords, function names and punctuation have slots of different kinds, while variable
    // names, the array size and the hop length leave none. The braces and commas of the initial
    // list come first and InitialValueSlot then covers the whole of {1,2,3,4}, so the wider span
    // is reported after the parts inside it.
    EXPECT_EQ(DspTraceActions::slots, (Trace{"PortKeywordSlot(streamin)",
                                             "TokenSlot(;)",
                                             "TypeKeywordSlot(float)",
                                             "TokenSlot(=)",
                                             "TokenSlot({)",
                                             "TokenSlot(,)",
                                             "TokenSlot(,)",
                                             "TokenSlot(,)",
                                             "TokenSlot(})",
                                             "InitialValueSlot({1,2,3,4})",
                                             "TokenSlot(,)",
                                             "TokenSlot([)",
                                             "TokenSlot(])",
                                             "TokenSlot(=)",
                                             "RandKeywordSlot(rand)",
                                             "TokenSlot(()",
                                             "TokenSlot())",
                                             "TokenSlot(;)",
                                             "BlockKeywordSlot(hop)",
                                             "TokenSlot(()",
                                             "TokenSlot())",
                                             "TokenSlot({)",
                                             "TokenSlot(=)",
                                             "FunctionNameSlot(abs)",
                                             "TokenSlot(()",
                                             "TokenSlot())",
                                             "TokenSlot(;)",
                                             "TokenSlot(})"}));
}

} // namespace
