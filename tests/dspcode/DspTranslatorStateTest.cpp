// The translator state on its own: register allocation and spilling, the
// names and initialisers of generated variables, operand texts and the
// instruction writer.

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/TextException.h"
#include "tests/dspcode/DspTestUtil.h"

namespace {

// The translator keeps its state in statics, so each test starts from a reset one and leaves a
// reset one behind for whatever test runs next in the process.
class DspTranslatorState : public ::testing::Test {
protected:
    void SetUp() override { CDspTranslator::ResetState(); }
    void TearDown() override { CDspTranslator::ResetState(); }

    static std::string Code() { return CDspTranslator::State().code.Text(); }
    static std::size_t DeclarationCount() { return CDspTranslator::State().declarations.Count(); }
    static const CDspDeclaration& Declaration(std::size_t i) { return CDspTranslator::State().declarations.At(i); }
    // Takes a register and puts an item for it on the stack. Both steps matter: allocating marks
    // the register as taken, but an item has to be on the stack for the allocator to spill it or
    // for RemoveItem to free it.
    static CDspStackItem PushRegister(DspValueType type)
    {
        const CDspStackItem item = CDspTranslator::AllocateRegister(type);
        CDspTranslator::PushItem(item);
        return item;
    }
};

TEST_F(DspTranslatorState, RegistersAreTakenLowestFirst)
{
    EXPECT_EQ(PushRegister(VT_FLOAT).GetName(0), "xmm0");
    EXPECT_EQ(PushRegister(VT_INT).GetName(0), "xmm1");
    EXPECT_EQ(PushRegister(VT_BOOL).GetName(0), "xmm2");
    // A double needs four lanes of 8 bytes and so two registers: lanes 0 and 1 are in the first,
    // lanes 2 and 3 in the second, which is why the second name is asked for with index 2.
    const CDspStackItem pair = PushRegister(VT_DOUBLE);
    EXPECT_EQ(pair.GetName(0), "xmm3");
    EXPECT_EQ(pair.GetName(2), "xmm4");
    // Removing an item frees its registers for the next request.
    CDspTranslator::RemoveItem(2);
    // Depths count from 0 at the top. Below the pair and the bool, depth 2 is the int in xmm1, so
    // xmm1 is now the lowest free register.
    EXPECT_EQ(PushRegister(VT_FLOAT).GetName(0), "xmm1");
    EXPECT_EQ(Code(), "");
}

TEST_F(DspTranslatorState, TheDeepestRegisterItemIsSpilled)
{
    for (int i = 0; i < 8; ++i)
        PushRegister(VT_FLOAT);
    // All eight registers are taken, so the item pushed first is stored in a temporary and its
    // register handed out. The item stays at its depth, 7, but now names the variable. The new
    // register is on no item until it is pushed.
    const CDspStackItem ninth = CDspTranslator::AllocateRegister(VT_FLOAT);
    EXPECT_EQ(Code(), "movaps __f_st1,xmm0;\r\n");
    EXPECT_EQ(ninth.GetName(0), "xmm0");
    const CDspStackItem spilled = CDspTranslator::PeekItem(7);
    EXPECT_TRUE(spilled.IsVariable());
    EXPECT_EQ(spilled.GetName(0), "__f_st1");
    CDspTranslator::PushItem(ninth);

    // While "__f_st1" is on the stack the next spill takes "__f_st2".
    CDspTranslator::State().code.Clear();
    // The deepest item is a variable by now and has no register to give, so the one above it, in
    // xmm1, is spilled.
    EXPECT_EQ(CDspTranslator::AllocateRegister(VT_FLOAT).GetName(0), "xmm1");
    EXPECT_EQ(Code(), "movaps __f_st2,xmm1;\r\n");
    EXPECT_EQ(DeclarationCount(), 2u);

    // Once nothing names "__f_st1" it is taken again, without a new declaration.
    CDspTranslator::RemoveItem(8);
    CDspTranslator::State().code.Clear();
    EXPECT_EQ(CDspTranslator::AllocateRegister(VT_FLOAT).GetName(0), "xmm2");
    EXPECT_EQ(Code(), "movaps __f_st1,xmm2;\r\n");
    EXPECT_EQ(DeclarationCount(), 2u);
}

TEST_F(DspTranslatorState, ASpilledDoubleGivesUpBothRegisters)
{
    // The pair and six floats fill all eight registers, with the pair deepest.
    PushRegister(VT_DOUBLE);
    for (int i = 0; i < 6; ++i)
        PushRegister(VT_FLOAT);
    EXPECT_EQ(CDspTranslator::AllocateRegister(VT_FLOAT).GetName(0), "xmm0");
    // Element 2 of the temporary is where the second half starts, 16 bytes in.
    EXPECT_EQ(Code(), "movaps __d_st1,xmm0;\r\nmovaps __d_st1[2],xmm1;\r\n");
    EXPECT_EQ(Declaration(0).typeText, "double");
    // The second register of the pair is free at once.
    EXPECT_EQ(CDspTranslator::AllocateRegister(VT_FLOAT).GetName(0), "xmm1");
    // The code is the same as before: the second request found xmm1 free and had nothing to spill.
    EXPECT_EQ(Code(), "movaps __d_st1,xmm0;\r\nmovaps __d_st1[2],xmm1;\r\n");
}

TEST_F(DspTranslatorState, NoRegisterAndNothingToSpillIsAnError)
{
    // These registers are taken but never pushed, so no item on the stack can be spilled for the
    // ninth request. A caller that holds registers has to push their items before it asks for
    // more.
    for (int i = 0; i < 8; ++i)
        CDspTranslator::AllocateRegister(VT_FLOAT);
    EXPECT_THROW(CDspTranslator::AllocateRegister(VT_FLOAT), CTextException);
}

TEST_F(DspTranslatorState, OperandTextsAndTheirErrors)
{
    const CDspStackItem x = CDspStackItem::Variable(VT_FLOAT, "x");
    EXPECT_EQ(x.GetName(0), "x");
    EXPECT_EQ(x.GetName(3), "x[3]");
    // The two numbers are the registers of the lower and the upper half; a type that fits in one
    // register gives the same number twice.
    const CDspStackItem single = CDspStackItem::Register(VT_FLOAT, 5, 5);
    const CDspStackItem pair = CDspStackItem::Register(VT_DOUBLE, 3, 4);
    EXPECT_EQ(pair.GetName(2), "xmm4");

    // Returns the text of the exception that the call throws, or "no error", so that each misuse
    // is compared by its message in a single line.
    auto message = [](auto call) -> std::string {
        try {
            call();
        } catch (const CTextException& e) {
            return e.GetText().Str();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { x.GetName(-1); }), "GetName called with negative index for SI_VAR");
    EXPECT_EQ(message([] { CDspStackItem(1.0).GetName(0); }), "GetName called for SI_CONST");
    EXPECT_EQ(message([&] { x.GetXmm(0); }), "GetXmm called on non XMM");
    // The index is a lane at which a register starts: 0 for every register item, and 2 for the
    // second half of a pair. A single register has no 2, and 1 is refused even for a pair.
    EXPECT_EQ(message([&] { single.GetXmm(2); }), "GetXmm called with invalid index?");
    EXPECT_EQ(message([&] { pair.GetXmm(1); }), "GetXmm called with invalid index?");
    // Reading or setting the value of an item that is not a constant throws a plain int, not a
    // CTextException, so a handler for the latter does not catch it.
    EXPECT_THROW(x.GetValue(), int);
    EXPECT_THROW(CDspStackItem(single).SetValue(1), int);
}

TEST_F(DspTranslatorState, InstructionsForDoublesCoverBothHalves)
{
    const CDspStackItem pair = CDspStackItem::Register(VT_DOUBLE, 3, 4);
    const CDspStackItem v = CDspStackItem::Variable(VT_DOUBLE, "v");
    CDspTranslator::AddInstruction("movaps", pair, v);
    // The destination is a float, so a single instruction is written although v is a double.
    CDspTranslator::AddInstruction("movaps", CDspStackItem::Register(VT_FLOAT, 0, 0), v);
    // The fourth argument is appended as a third operand, here the comparison code of cmpps.
    CDspTranslator::AddInstruction("cmpps", CDspStackItem::Register(VT_FLOAT, 1, 1),
                                   CDspStackItem::Variable(VT_FLOAT, "x"), "4");
    // The last two numbers are lane offsets for destination and source. The second half adds 2 to
    // the destination's offset, so the stores go to v[4] and v[6] while the source stays xmm3 and
    // xmm4.
    CDspTranslator::AddInstruction("movaps", v, pair, CString(), 4, 0);
    EXPECT_EQ(Code(), "movaps xmm3,v;\r\nmovaps xmm4,v[2];\r\nmovaps xmm0,v;\r\ncmpps xmm1,x,4;\r\n"
                      "movaps v[4],xmm3;\r\nmovaps v[6],xmm4;\r\n");
}

TEST_F(DspTranslatorState, ConstantNamesAndInitialisers)
{
    struct NameCase {
        const char* text;
        DspValueType type;
        const char* name;
    };
    // The type gives the letter in front. In the text a point becomes P, a minus M, a plus is
    // dropped and letters are put in upper case, so the name has letters, digits and underscores
    // alone.
    const NameCase cases[] = {
        {"32768", VT_FLOAT, "_F_32768"},
        {"0.5", VT_FLOAT, "_F_0P5"},
        {"0.5", VT_FLOAT, "_F_0P5"},
        {"0.5", VT_INT, "_I_0P5"},
        {"-1", VT_INT, "_I_M1"},
        {"1e+10", VT_DOUBLE, "_D_1E10"},
        {"0xffffffff", VT_INT, "_I_0XFFFFFFFF"},
        {"true", VT_BOOL, "_B_TRUE"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(CDspTranslator::GetConstantName(c.text, c.type), c.name) << c.text;
    // One record per text and type.
    ASSERT_EQ(DeclarationCount(), 7u);
    EXPECT_EQ(Declaration(1).initialiser, "=0.5");
    EXPECT_EQ(Declaration(1).typeText, "float");
    EXPECT_TRUE(Declaration(1).constant);
    EXPECT_EQ(Declaration(2).typeText, "int");
}

TEST_F(DspTranslatorState, ConstantValuesAsEachTypeWritesThem)
{
    // A double with all bits set, which is the pattern of a true comparison. It is also not a
    // number, so it must be told apart by its bits: as an int it gives -1, where an ordinary NaN
    // gives -2147483648.
    const double kTrue = std::bit_cast<double>(~0ULL);
    struct ValueCase {
        double value;
        DspValueType type;
        const char* initialiser;
    };
    // Ints are cut towards zero, and a value outside their range becomes -2147483648, as the SSE
    // conversion would give. The float -0.0 is written as bits to keep its sign. As a bool, both
    // zeros are false and everything else is true, NaN and 0.25 included.
    const ValueCase cases[] = {
        {kTrue, VT_INT, "=-1"},
        {kTrue, VT_BOOL, "=true"},
        {kTrue, VT_FLOAT, "=0xffffffff"},
        {kTrue, VT_DOUBLE, "=0xffffffffffffffff"},
        {3.7, VT_INT, "=3"},
        {-3.7, VT_INT, "=-3"},
        {1e10, VT_INT, "=-2147483648"},
        {std::numeric_limits<double>::quiet_NaN(), VT_INT, "=-2147483648"},
        // Floats: the nearest float, written so that it reads back exactly.
        {0.1, VT_FLOAT, "=0.1"},
        {1.0 / 3.0, VT_FLOAT, "=0.33333334"},
        {-0.0, VT_FLOAT, "=0x80000000"},
        {1e10, VT_DOUBLE, "=1e+10"},
        {0.0, VT_BOOL, "=false"},
        {-0.0, VT_BOOL, "=false"},
        {std::numeric_limits<double>::quiet_NaN(), VT_BOOL, "=true"},
        {0.25, VT_BOOL, "=true"},
    };
    for (const ValueCase& c : cases) {
        // Each case starts empty, so its declaration is the first and sole one.
        CDspTranslator::ResetState();
        CDspTranslator::PushItem(CDspStackItem::Constant(VT_DOUBLE, c.value));
        // Replaces the constant at depth 0 by a variable of the wanted type, whatever type the
        // constant had itself.
        CDspTranslator::MakeConstantVariable(0, c.type);
        const CDspStackItem item = CDspTranslator::PeekItem(0);
        ASSERT_TRUE(item.IsVariable());
        EXPECT_EQ(item.GetType(), c.type);
        ASSERT_EQ(DeclarationCount(), 1u);
        EXPECT_EQ(Declaration(0).initialiser, c.initialiser) << c.value << " as " << c.type;
    }
    // Items that are not constants stay as they are.
    CDspTranslator::ResetState();
    CDspTranslator::PushItem(CDspStackItem::Variable(VT_FLOAT, "x"));
    CDspTranslator::MakeConstantVariable(0, VT_INT);
    EXPECT_EQ(CDspTranslator::PeekItem(0).GetName(0), "x");
    EXPECT_EQ(DeclarationCount(), 0u);
}

TEST_F(DspTranslatorState, MasksTemporariesAndScratchVariables)
{
    // The flags go from lane 0 to lane 3 and appear in that order in both the name and the
    // initialiser.
    EXPECT_EQ(CDspTranslator::GetMaskName(true, false, true, false), "_m_1010");
    EXPECT_EQ(Declaration(0).initialiser, "={0xffffffff,0,0xffffffff,0}");
    EXPECT_EQ(Declaration(0).typeText, "float");
    // Asked for twice, one mask: the assembler refuses a second declaration.
    EXPECT_EQ(CDspTranslator::GetMaskName(true, true, true, true), "_m_1111");
    EXPECT_EQ(CDspTranslator::GetMaskName(true, true, true, true), "_m_1111");
    EXPECT_EQ(DeclarationCount(), 2u);

    // Asking for a temporary does not reserve it: the name is free as long as no item on the stack
    // uses it, so a second request gets the same one. Pushing an item with that name is what moves
    // the number on.
    EXPECT_EQ(CDspTranslator::GetStackTemporary(VT_INT), "__i_st1");
    EXPECT_EQ(CDspTranslator::GetStackTemporary(VT_INT), "__i_st1");
    CDspTranslator::PushItem(CDspStackItem::Variable(VT_INT, "__i_st1"));
    EXPECT_EQ(CDspTranslator::GetStackTemporary(VT_INT), "__i_st2");
    EXPECT_EQ(CDspTranslator::GetStackTemporary(VT_BOOL), "__b_st1");
    EXPECT_EQ(CDspTranslator::GetScratchVariable("tmp", VT_DOUBLE), "_d_tmp");
    EXPECT_EQ(CDspTranslator::GetScratchVariable("tmp", VT_DOUBLE), "_d_tmp");
    // Two masks, two int temporaries, one bool temporary and the scratch variable; the repeated
    // requests added nothing.
    EXPECT_EQ(DeclarationCount(), 6u);
    EXPECT_EQ(Declaration(5).typeText, "double");
    // A scratch variable is written to by the generated code, so it must not count as a constant.
    EXPECT_FALSE(Declaration(5).constant);
}

TEST_F(DspTranslatorState, TypesOfDeclarationKeywords)
{
    // The value type follows from "double", "bool" or "int" within the keyword. The port kind and
    // the direction make no difference, and a keyword with none of the three is a float.
    const std::pair<const char*, DspValueType> cases[] = {
        {"polydoublein", VT_DOUBLE}, {"monodoubleout", VT_DOUBLE}, {"streamboolout", VT_BOOL},
        {"polyboolin", VT_BOOL},     {"polyintin", VT_INT},        {"int", VT_INT},
        {"streamin", VT_FLOAT},      {"memin", VT_FLOAT},          {"floatarrayin", VT_FLOAT},
        {"float", VT_FLOAT},
    };
    for (const auto& [keyword, type] : cases)
        EXPECT_EQ(CDspTranslator::TypeFromKeyword(keyword), type) << keyword;
    EXPECT_EQ(CDspTranslator::TypeName(VT_BOOL), "bool");
    EXPECT_EQ(CDspTranslator::TypeName(static_cast<DspValueType>(7)), "float");
}

TEST(DspSpill, ADeepExpressionSpillsAndStaysRight)
{
    // Nine products wait for their sums at once; the ninth takes the
    // register of the first, which waits in a temporary.
    std::string expression = "a*b";
    // Each round puts one more product to the left of the nested sum. Those products are computed
    // first and have to wait, so after eight rounds nine are open at once, one more than there are
    // registers.
    for (int i = 0; i < 8; ++i)
        expression = "a*b + (" + expression + ")";
    dsptest::DspRun run("float a = {1, 2, 3, 4}, b = 2, y; y = " + expression + ";");
    // The temporary is declared with the floats of the source although the need for it arises
    // later, since the declarations are written out ahead of the code.
    EXPECT_NE(run.Text().find("float a= {1, 2, 3, 4}, b= 2, y, __f_st1;\r\n"), std::string::npos) << run.Text();
    // The store of xmm0 has to come before a is loaded into it, or the first product would be
    // lost.
    EXPECT_NE(run.Text().find("mulps xmm7,b;\r\n\r\n// '*' Operator\r\nmovaps __f_st1,xmm0;\r\nmovaps xmm0,a;\r\n"),
              std::string::npos)
        << run.Text();
    // Nine times a * 2, so 18 for the lane where a is 1.
    EXPECT_EQ(run.Floats("y"), (std::array<float, 4>{18, 36, 54, 72}));
}

} // namespace
