#pragma once

// CAsmCompiler: the assembler. Compile turns one assembly text into a new
// code object: the grammar's actions encode instructions into the code
// object's current stage buffer, create its variables, inputs and outputs
// from the declarations, select stages and record labels; afterwards every
// jump to a label is patched. A text that does not parse gives an empty
// code object with its compile-failed flag set, and "ASM Code Error near:"
// with the rest of the text on the debugger output; so does a jump to a
// label that its stage does not define, with a message naming the label,
// and a code whose variables take more than CAsmCode::kMaxDataBytes.
//
// There is one assembler per process; compiles from several threads wait
// for each other.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asm/AsmCode.h"
#include "asm/CAsmBase.h"
#include "asm/CAsmEncoder.h"
#include "asm/IAsmEmitter.h"
#include "platform/CString.h"

class CAsmCompiler : public CAsmBase<CAsmCompiler>, private IAsmEmitter {
public:
    // A new code object, owned by the caller, never null. targetMask is
    // CAsmCode::kTargetX86 or kTargetX64.
    static std::unique_ptr<CAsmCode> Compile(const CString& source, int targetMask);

    // Predicates of the grammar.
    bool IsWideForm() const;
    bool SectionApplies() const;

    // Statements.
    void SetLabelName(const char* first, const char* last);
    void DefineLabel(const char* first, const char* last);
    void SetStageNumber(const char* first, const char* last);
    void SetStageAction(const char* first, const char* last);

    // Declarations: the record actions, then one creating action per name.
    void SetDeclKeyword(const char* first, const char* last);
    void BeginDeclaration(const char* first, const char* last);
    void SetArraySize(const char* first, const char* last);
    void SetAllLanes(const char* first, const char* last);
    void SetLane(int lane, const char* first, const char* last);
    void SetRandomLow(const char* first, const char* last);
    void SetRandomHigh(const char* first, const char* last);
    void SetRandomMode(const char* first, const char* last);
    void DeclareFloat(const char*, const char*);
    void DeclareFloatArray(const char*, const char*);
    void DeclareDouble(const char*, const char*);
    void DeclareDoubleArray(const char*, const char*);
    void DeclareInt(const char*, const char*);
    void DeclareIntArray(const char*, const char*);
    void DeclareBool(const char*, const char*);
    void DeclareBoolArray(const char*, const char*);
    void DeclareStreamInput(const char*, const char*);
    void DeclareStreamOutput(const char*, const char*);
    void DeclareArrayInput(const char*, const char*);
    void DeclareMemRefInput(const char*, const char*);
    void DeclareMemArrayRefInput(const char*, const char*);

    // Operands and the encoding of a complete instruction.
    void ResetStatement(const char*, const char*) { m_encoder.ResetStatement(); }
    void SetRegister1(const char* first, const char* last) { m_encoder.SetRegister1(Text(first, last)); }
    void SetRegister2(const char* first, const char* last) { m_encoder.SetRegister2(Text(first, last)); }
    void SetStIndex(const char* first, const char* last) { m_encoder.SetStIndex(Text(first, last)); }
    void SetImmediate(const char* first, const char* last) { m_encoder.SetImmediate(Text(first, last)); }
    void SetImmediateSymbol(const char* first, const char* last) { m_encoder.SetImmediateSymbol(Text(first, last)); }
    void SetJumpLabel(const char* first, const char* last) { m_encoder.SetJumpLabel(Text(first, last)); }
    void SetMemoryVariable(const char* first, const char* last) { m_encoder.SetMemoryVariable(Text(first, last)); }
    void BeginMemory(const char*, const char*) { m_encoder.BeginMemory(); }
    void SetBase(const char* first, const char* last) { m_encoder.SetBase(Text(first, last)); }
    void SetIndex(const char* first, const char* last) { m_encoder.SetIndex(Text(first, last)); }
    void SetScale(const char* first, const char* last) { m_encoder.SetScale(Text(first, last)); }
    void SetByteOffset(const char*, const char*) { m_encoder.SetByteOffset(); }
    void SetDisplacement(const char* first, const char* last) { m_encoder.SetDisplacement(Text(first, last)); }
    void SetMemorySymbol(const char* first, const char* last) { m_encoder.SetMemorySymbol(Text(first, last)); }
    void Encode(const AsmEncoding& row) { m_encoder.Encode(row); }

private:
    // The labels of one stage buffer: name -> where the next instruction
    // stood when it was defined. Hashed, so that a text of many labels and
    // jumps is read in time proportional to its length.
    struct LabelHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    using LabelMap = std::unordered_map<std::string, DWORD, LabelHash, std::equal_to<>>;
    // The rel32 field of a jump or call to a label.
    struct AsmJumpRef {
        std::string label;
        int stage;
        DWORD offset;
    };
    // The declared name being read.
    struct Declaration {
        std::string name;
        std::string keyword; // kept from one name to the next
        std::array<std::string, 4> lanes;
        std::string arraySize;
        std::string randomLow;
        std::string randomHigh;
        int mode = 0; // 0 no initialiser, 1 values, 2 random

        void Reset();
    };

    CAsmCompiler();
    static CAsmCompiler& Instance();
    // Runs the grammar over the whole text; true when it matched to the end.
    bool Parse(const char* text);
    // False, with a message, when the variables take more than the data bound.
    static bool FitsItsData(const CAsmCode& code);
    static std::string_view Text(const char* first, const char* last)
    {
        return std::string_view(first, static_cast<std::size_t>(last - first));
    }

    void ClearLabels();
    // The offset of a label of the stage buffer; null when it has none.
    const DWORD* FindLabel(std::string_view name, int stage) const;
    // False when a jump names a label that its stage buffer lacks.
    bool ResolveLabels();
    template <class Array>
    void DeclareArray();
    // A variable fed by an input: appended together with the input.
    void AddInputVariable(std::unique_ptr<CVar> variable, int type);

    // IAsmEmitter over the current code object's current stage buffer.
    void EmitByte(BYTE value) override { m_code->EmitByte(value); }
    void EmitDword(DWORD value) override { m_code->EmitDword(value); }
    void EmitQword(DWORD low, DWORD high) override { m_code->EmitQword(low, high); }
    void EmitVariableRef(std::string_view name, LONG addend) override;
    void EmitSymbolRef32(std::string_view name, LONG addend) override;
    void EmitSymbolRef64(std::string_view name, LONG addend) override;
    void EmitLabelRef(std::string_view label) override;
    int GetVariableElementSize(std::string_view name) const override;

    CAsmCode* m_code = nullptr; // the code object being filled
    CAsmEncoder m_encoder;
    int m_languageStage = 2;
    std::array<LabelMap, CAsmCode::kStageCount> m_labels;
    std::vector<AsmJumpRef> m_jumps;
    bool m_toldOfRedefinedLabel = false; // one word per compile, however many repeats
    Declaration m_declaration;
};
