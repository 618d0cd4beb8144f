// The grammar over another action class, as the syntax colouring uses it:
// a recorder that notes every action with the text it receives. The
// sequences show when actions fire and with which text.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm/AsmGrammer.h"

namespace {

// Calls are noted as they fire and are not taken back when the grammar gives up a form and tries
// the next, so a recording also holds the actions of failed attempts.
class Recorder : public CAsmBase<Recorder> {
public:
    std::vector<std::string> calls;
    // A mask of targets: 1 compiles for x86, 2 for x86-64.
    int target = 1;
    // Points at the table's own row, so tests can compare addresses; null until an instruction is
    // encoded.
    const AsmEncoding* lastRow = nullptr; // the row of the last instruction

    bool IsWideForm() const
    {
        // The first half holds in a section for x86-64 alone, whatever the target is. The second
        // holds in a section for both when the target is x86-64, since that is then the one bit
        // they share.
        return GetTargetSection() == kSectionX64 || (target & GetTargetSection()) == kSectionX64;
    }
    // Every bit of the target must be in the section: target 1 in a section for x86-64 alone gives
    // 0, not 1, and the statement does not apply.
    bool SectionApplies() const { return (GetTargetSection() & target) == target; }

    // Written out because it also takes a lane number, which becomes part of the name, as in
    // SetLane0.
    void SetLane(int lane, const char* first, const char* last) { Note("SetLane" + std::to_string(lane), first, last); }
    // The form is noted as its enum number, so expected strings such as "Encode add 6" change if
    // AsmForm is reordered.
    void Encode(const AsmEncoding& row)
    {
        lastRow = &row;
        calls.push_back("Encode " + std::string(row.mnemonic) + " " + std::to_string(static_cast<int>(row.form)));
    }

// Defines an action that notes its own name; #name makes the string from the method's name, so the
// two cannot differ.
#define QM_RECORD(name)                                                                                                \
    void name(const char* first, const char* last)                                                                     \
    {                                                                                                                  \
        Note(#name, first, last);                                                                                      \
    }
    QM_RECORD(SetLabelName)
    QM_RECORD(DefineLabel) QM_RECORD(SetStageNumber) QM_RECORD(SetStageAction) QM_RECORD(SetDeclKeyword)
        QM_RECORD(BeginDeclaration) QM_RECORD(SetArraySize) QM_RECORD(SetAllLanes) QM_RECORD(SetRandomLow)
            QM_RECORD(SetRandomHigh) QM_RECORD(SetRandomMode) QM_RECORD(DeclareFloat) QM_RECORD(DeclareFloatArray)
                QM_RECORD(DeclareDouble) QM_RECORD(DeclareDoubleArray) QM_RECORD(DeclareInt) QM_RECORD(DeclareIntArray)
                    QM_RECORD(DeclareBool) QM_RECORD(DeclareBoolArray) QM_RECORD(DeclareStreamInput)
                        QM_RECORD(DeclareStreamOutput) QM_RECORD(DeclareArrayInput) QM_RECORD(DeclareMemRefInput)
                            QM_RECORD(DeclareMemArrayRefInput) QM_RECORD(ResetStatement) QM_RECORD(SetRegister1)
                                QM_RECORD(SetRegister2) QM_RECORD(SetStIndex) QM_RECORD(SetImmediate)
                                    QM_RECORD(SetImmediateSymbol) QM_RECORD(SetJumpLabel) QM_RECORD(SetMemoryVariable)
                                        QM_RECORD(BeginMemory) QM_RECORD(SetBase) QM_RECORD(SetIndex)
                                            QM_RECORD(SetScale) QM_RECORD(SetByteOffset) QM_RECORD(SetDisplacement)
                                                QM_RECORD(SetMemorySymbol)
#undef QM_RECORD

                                                    private
        : void Note(const std::string& name, const char* first, const char* last)
    {
        // The text is copied from the half-open range, and the quotes make an empty one visible as
        // ''.
        calls.push_back(name + " '" + std::string(first, last) + "'");
    }
};

// Parses the text; true when the grammar matched all of it.
bool Parse(Recorder& recorder, const std::string& text)
{
    recorder.ResetParseState();
    // The grammar returns the position where it stopped, so a match of just the first part of the
    // text gives an earlier pointer and counts as a failure.
    return ParseAssembly(recorder, text.data(), text.data() + text.size()) == text.data() + text.size();
}

// The calls of one parse of a text that the grammar accepts.
std::vector<std::string> Record(const char* text, int target = 1)
{
    // A fresh recorder for each text keeps calls of earlier parses out. A text that does not parse
    // is reported, but the calls made up to then are still returned.
    Recorder recorder;
    recorder.target = target;
    EXPECT_TRUE(Parse(recorder, text)) << text;
    return recorder.calls;
}

using Calls = std::vector<std::string>;

// The keyword fires once for the whole list. BeginDeclaration fires as soon as a name is read,
// then the size and initial values, and the Declare action comes last with the text of the whole
// declarator, when everything it needs is known.
TEST(AsmGrammerActions, DeclarationsRecordEachNameThenCreateIt)
{
    EXPECT_EQ(Record("float a, b[4] = rand(0, 2), c = {1, 2, 3, 4};"),
              (Calls{"SetDeclKeyword 'float'", "BeginDeclaration 'a'", "DeclareFloat 'a'", "BeginDeclaration 'b'",
                     "SetArraySize '4'", "SetRandomLow '0'", "SetRandomHigh '2'", "SetRandomMode 'rand(0, 2)'",
                     "DeclareFloatArray 'b[4] = rand(0, 2)'", "BeginDeclaration 'c'", "SetLane0 '1'", "SetLane1 '2'",
                     "SetLane2 '3'", "SetLane3 '4'", "DeclareFloat 'c = {1, 2, 3, 4}'"}));
    EXPECT_EQ(Record("streamin in0, in1; memin m[0x10];"),
              (Calls{"SetDeclKeyword 'streamin'", "BeginDeclaration 'in0'", "DeclareStreamInput 'in0'",
                     "BeginDeclaration 'in1'", "DeclareStreamInput 'in1'", "SetDeclKeyword 'memin'",
                     "BeginDeclaration 'm'", "SetArraySize '0x10'", "DeclareArrayInput 'm[0x10]'"}));
}

TEST(AsmGrammerActions, OperandPartsFireInOrderWithTheirText)
{
    // "add eax, ebx;" first tries r/m32, imm32, whose actions ran before
    // it failed at "ebx".
    EXPECT_EQ(Record("add eax, ebx;"), (Calls{"ResetStatement ''", "SetRegister1 'eax'", "ResetStatement ''",
                                              "SetRegister1 'eax'", "SetRegister2 'ebx'", "Encode add 6"}));
    // The index form of the element index read "4" as a scale before it
    // failed; the displacement form begins again with BeginMemory.
    Calls calls = Record("movaps xmm0, x[4 byte];");
    // Just the last seven calls are compared, as calls of forms that failed earlier stand before
    // them. SetByteOffset fires before SetDisplacement, although 'byte' follows the number,
    // because the displacement's text spans both words.
    EXPECT_EQ(Calls(calls.end() - 7, calls.end()),
              (Calls{"SetMemoryVariable 'x'", "BeginMemory ''", "SetScale '4'", "BeginMemory ''",
                     "SetByteOffset 'byte'", "SetDisplacement '4 byte'", "Encode movaps 16"}));
    // The declaration makes p_b a constant symbol, so inside the brackets it arrives through
    // SetMemorySymbol. The displacement's text keeps its sign, and the scale follows the index it
    // belongs to.
    calls = Record("__const p_b; fld [rax*4+p_b+4];");
    EXPECT_EQ(Calls(calls.end() - 6, calls.end()),
              (Calls{"BeginMemory ''", "SetIndex 'rax'", "SetScale '4'", "SetMemorySymbol 'p_b'",
                     "SetDisplacement '+4'", "Encode fld 2"}));
}

// The largest signed 32-bit value is written once in hexadecimal and once in decimal; the action
// gets the digits as typed, not a converted number.
TEST(AsmGrammerActions, ArraySizesReachTheLargestInteger)
{
    // Only the grammar: an array of this size would be created otherwise.
    EXPECT_EQ(Record("float t[0x7FFFFFFF], u[2147483647];"),
              (Calls{"SetDeclKeyword 'float'", "BeginDeclaration 't'", "SetArraySize '0x7FFFFFFF'",
                     "DeclareFloatArray 't[0x7FFFFFFF]'", "BeginDeclaration 'u'", "SetArraySize '2147483647'",
                     "DeclareFloatArray 'u[2147483647]'"}));
}

TEST(AsmGrammerActions, StatementsOfAnotherTargetRunNoActions)
{
    // For target 1, the label, stage and mov of the x86_64 section are parsed but leave no calls,
    // while the declaration in the same section still fires. After x86; the stage and ret fire
    // again.
    EXPECT_EQ(Record("x86_64; l: stage 0; mov rax, 1; float v; x86; stage 1; ret;"),
              (Calls{"SetDeclKeyword 'float'", "BeginDeclaration 'v'", "DeclareFloat 'v'", "SetStageNumber '1'",
                     "SetStageAction 'stage 1;'", "ResetStatement ''", "Encode ret 0"}));
    // With target 2 the same section applies, so its label is the very first call.
    Calls calls = Record("x86_64; l: ret;", 2);
    EXPECT_EQ(calls.front(), "SetLabelName 'l'");
}

// Operand texts of each form, tried in turn: a form that an earlier form
// of the same mnemonic shadows for registers is reached with memory first.
std::vector<std::string> OperandTexts(AsmForm form)
{
    using enum AsmForm;
    // The texts are tried from left to right until one reaches the row, so their order matters
    // just for how soon that happens; a form needs at least one text that no earlier form of its
    // mnemonic takes.
    switch (form) {
    case NoOperands: return {""};
    case RM32: return {"ecx", "[ebx+8]"};
    case M: return {"[ebx+8]", "v"};
    case Imm32: return {"0x12345"};
    case Label: return {"target"};
    case St: return {"st(3)"};
    case R32_RM32: return {"ecx, edx", "ecx, [ebx+8]"};
    // With two registers, R32_RM32 fits as well, so a mnemonic that has both forms needs the
    // memory destination to get here.
    case RM32_R32: return {"[ebx+8], edx", "ecx, edx"};
    case RM32_CL: return {"ecx, cl", "[ebx+8], cl"};
    case CL_RM32: return {"cl, ecx", "cl, [ebx+8]"};
    case R32_Imm32: return {"ecx, 0x12345"};
    case RM32_Imm8: return {"ecx, 3", "[ebx+8], 3"};
    // 0x12345 does not fit in 8 bits, which keeps this form apart from RM32_Imm8 and its 3.
    case RM32_Imm32: return {"ecx, 0x12345", "[ebx+8], 0x12345"};
    case R32_RM32_Imm32: return {"ecx, edx, 0x12345"};
    case Xmm_Xmm: return {"xmm1, xmm2"};
    case Xmm_M: return {"xmm1, [ebx+8]"};
    case Xmm_XmmM: return {"xmm1, xmm2", "xmm1, [ebx+8]"};
    case M_Xmm: return {"[ebx+8], xmm2"};
    case XmmM_Xmm: return {"[ebx+8], xmm2", "xmm1, xmm2"};
    case Xmm_RM32: return {"xmm1, ecx", "xmm1, [ebx+8]"};
    case RM32_Xmm: return {"ecx, xmm2", "[ebx+8], xmm2"};
    case R32_XmmM: return {"ecx, xmm2", "ecx, [ebx+8]"};
    case Xmm_Imm8: return {"xmm1, 3"};
    case Xmm_XmmM_Imm3: return {"xmm1, xmm2, 3"};
    // 0x1B is 27 and needs five bits, more than the Imm3 form above can hold.
    case Xmm_XmmM_Imm8: return {"xmm1, xmm2, 0x1B"};
    case St0_St: return {"st(0), st(3)"};
    case St_St0: return {"st(3), st(0)"};
    // Forms that take either width list a 32-bit and a 64-bit register.
    case RM3264: return {"ecx", "rcx", "[ebx+8]"};
    case R64_RM64: return {"rcx, rdx", "rcx, [ebx+8]"};
    case RM64_R64: return {"[ebx+8], rdx", "rcx, rdx"};
    // This constant needs more than 32 bits, so RM64_Imm32 cannot hold it.
    case R64_Imm64: return {"rcx, 0x0123456789ABCDEF"};
    case RM64_Imm32: return {"rcx, 0x12345", "[ebx+8], 0x12345"};
    case R64_RM32: return {"rcx, edx", "rcx, [ebx+8]"};
    case RM3264_Imm32: return {"ecx, 0x12345", "rcx, 1", "[ebx+8], 1"};
    case R3264_RM3264: return {"ecx, edx", "rcx, rdx", "ecx, [ebx+8]"};
    case RM3264_R3264: return {"[ebx+8], edx", "[ebx+8], rdx"};
    }
    return {};
}

TEST(AsmGrammerActions, EveryRowIsReachedFromAStatement)
{
    for (const AsmEncoding& row : AsmEncodingTable()) {
        bool reached = false;
        std::vector<std::string> tried;
        for (const std::string& operands : OperandTexts(row.form)) {
            // A new recorder for each text starts with a null lastRow, so a row reached by an
            // earlier text cannot count for this one.
            Recorder recorder;
            // The 64-bit rows are tried while compiling for x86-64.
            recorder.target = row.mode == AsmFormMode::Mode64 ? 2 : 1;
            std::string text = std::string(row.mnemonic) + " " + operands + ";";
            // A parse alone is not enough: the text may have been taken by another form of the
            // same mnemonic. Comparing addresses tells the rows apart, and on a mismatch the next
            // text is tried.
            if (Parse(recorder, text) && recorder.lastRow == &row) {
                reached = true;
                break;
            }
            tried.push_back(text);
        }
        // The message is built just on failure, when the failed texts are in the list; if the
        // first text reaches the row, the list is empty and front is not called. The number is the
        // row's index in the table, from the distance between the two addresses.
        EXPECT_TRUE(reached) << "row " << (&row - AsmEncodingTable().data()) << ": " << tried.front();
    }
}

} // namespace
