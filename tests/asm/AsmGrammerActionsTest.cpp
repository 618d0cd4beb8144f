// The grammar over another action class, as the syntax colouring uses it:
// a recorder that notes every action with the text it receives. The
// sequences show when actions fire and with which text.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm/AsmGrammer.h"

namespace {

class Recorder : public CAsmBase<Recorder> {
public:
    std::vector<std::string> calls;
    int target = 1;

    bool IsWideForm() const
    {
        return GetTargetSection() == kSectionX64 || (target & GetTargetSection()) == kSectionX64;
    }
    bool SectionApplies() const { return (GetTargetSection() & target) == target; }

    void SetLane(int lane, const char* first, const char* last)
    {
        Note("SetLane" + std::to_string(lane), first, last);
    }
    void Encode(const AsmEncoding& row)
    {
        calls.push_back("Encode " + std::string(row.mnemonic) + " " + std::to_string(static_cast<int>(row.form)));
    }

#define QM_RECORD(name) \
    void name(const char* first, const char* last) { Note(#name, first, last); }
    QM_RECORD(SetLabelName) QM_RECORD(DefineLabel) QM_RECORD(SetStageNumber) QM_RECORD(SetStageAction)
    QM_RECORD(SetDeclKeyword) QM_RECORD(BeginDeclaration) QM_RECORD(SetArraySize) QM_RECORD(SetAllLanes)
    QM_RECORD(SetRandomLow) QM_RECORD(SetRandomHigh) QM_RECORD(SetRandomMode)
    QM_RECORD(DeclareFloat) QM_RECORD(DeclareFloatArray) QM_RECORD(DeclareDouble) QM_RECORD(DeclareDoubleArray)
    QM_RECORD(DeclareInt) QM_RECORD(DeclareIntArray) QM_RECORD(DeclareBool) QM_RECORD(DeclareBoolArray)
    QM_RECORD(DeclareStreamInput) QM_RECORD(DeclareStreamOutput) QM_RECORD(DeclareArrayInput)
    QM_RECORD(DeclareMemRefInput) QM_RECORD(DeclareMemArrayRefInput)
    QM_RECORD(ResetStatement) QM_RECORD(SetRegister1) QM_RECORD(SetRegister2) QM_RECORD(SetStIndex)
    QM_RECORD(SetImmediate) QM_RECORD(SetImmediateSymbol) QM_RECORD(SetJumpLabel) QM_RECORD(SetMemoryVariable)
    QM_RECORD(BeginMemory) QM_RECORD(SetBase) QM_RECORD(SetIndex) QM_RECORD(SetScale) QM_RECORD(SetByteOffset)
    QM_RECORD(SetDisplacement) QM_RECORD(SetMemorySymbol)
#undef QM_RECORD

private:
    void Note(const std::string& name, const char* first, const char* last)
    {
        calls.push_back(name + " '" + std::string(first, last) + "'");
    }
};

// The calls of one parse of a text that the grammar accepts.
std::vector<std::string> Record(const char* text, int target = 1)
{
    Recorder recorder;
    recorder.target = target;
    recorder.ResetParseState();
    std::string copy(text);
    const char* stop = ParseAssembly(recorder, copy.data(), copy.data() + copy.size());
    EXPECT_EQ(stop, copy.data() + copy.size()) << text;
    return recorder.calls;
}

using Calls = std::vector<std::string>;

TEST(AsmGrammerActions, DeclarationsRecordEachNameThenCreateIt)
{
    EXPECT_EQ(Record("float a, b[4] = rand(0, 2), c = {1, 2, 3, 4};"),
              (Calls{"SetDeclKeyword 'float'",
                     "BeginDeclaration 'a'", "DeclareFloat 'a'",
                     "BeginDeclaration 'b'", "SetArraySize '4'", "SetRandomLow '0'", "SetRandomHigh '2'",
                     "SetRandomMode 'rand(0, 2)'", "DeclareFloatArray 'b[4] = rand(0, 2)'",
                     "BeginDeclaration 'c'", "SetLane0 '1'", "SetLane1 '2'", "SetLane2 '3'", "SetLane3 '4'",
                     "DeclareFloat 'c = {1, 2, 3, 4}'"}));
    EXPECT_EQ(Record("streamin in0, in1; memin m[0x10];"),
              (Calls{"SetDeclKeyword 'streamin'", "BeginDeclaration 'in0'", "DeclareStreamInput 'in0'",
                     "BeginDeclaration 'in1'", "DeclareStreamInput 'in1'",
                     "SetDeclKeyword 'memin'", "BeginDeclaration 'm'", "SetArraySize '0x10'",
                     "DeclareArrayInput 'm[0x10]'"}));
}

TEST(AsmGrammerActions, OperandPartsFireInOrderWithTheirText)
{
    // "add eax, ebx;" first tries r/m32, imm32, whose actions ran before
    // it failed at "ebx".
    EXPECT_EQ(Record("add eax, ebx;"),
              (Calls{"ResetStatement ''", "SetRegister1 'eax'", "ResetStatement ''", "SetRegister1 'eax'",
                     "SetRegister2 'ebx'", "Encode add 6"}));
    // The index form of the element index read "4" as a scale before it
    // failed; the displacement form begins again with BeginMemory.
    Calls calls = Record("movaps xmm0, x[4 byte];");
    EXPECT_EQ(Calls(calls.end() - 7, calls.end()),
              (Calls{"SetMemoryVariable 'x'", "BeginMemory ''", "SetScale '4'", "BeginMemory ''",
                     "SetByteOffset 'byte'",
                     "SetDisplacement '4 byte'", "Encode movaps 16"}));
    calls = Record("__const p_b; fld [rax*4+p_b+4];");
    EXPECT_EQ(Calls(calls.end() - 6, calls.end()),
              (Calls{"BeginMemory ''", "SetIndex 'rax'", "SetScale '4'", "SetMemorySymbol 'p_b'", "SetDisplacement '+4'",
                     "Encode fld 2"}));
}

TEST(AsmGrammerActions, StatementsOfAnotherTargetRunNoActions)
{
    EXPECT_EQ(Record("x86_64; l: stage 0; mov rax, 1; float v; x86; stage 1; ret;"),
              (Calls{"SetDeclKeyword 'float'", "BeginDeclaration 'v'", "DeclareFloat 'v'",
                     "SetStageNumber '1'", "SetStageAction 'stage 1;'", "ResetStatement ''", "Encode ret 0"}));
    Calls calls = Record("x86_64; l: ret;", 2);
    EXPECT_EQ(calls.front(), "SetLabelName 'l'");
}

}  // namespace
