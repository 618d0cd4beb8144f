#pragma once

// An action class for the assembly grammar in tests: it encodes
// instructions with CAsmEncoder into a test sink, notes the labels and the
// row of the last instruction, and does nothing for declarations and
// stages. Parse runs one whole text.

#include <string>
#include <utility>
#include <vector>

#include "asm/AsmGrammer.h"
#include "asm/CAsmEncoder.h"
#include "tests/asm/AsmTestSink.h"

class AsmGrammarTestActions;
// Instantiated once, in AsmGrammarTestActions.cpp: the grammar compiles slowly.
extern template const char* ParseAssembly<AsmGrammarTestActions>(AsmGrammarTestActions&, const char*, const char*);

class AsmGrammarTestActions : public CAsmBase<AsmGrammarTestActions> {
public:
    using It = const char*;

    static inline AsmTestSink sink;
    static inline CAsmEncoder encoder{&sink};
    static inline int target = 1;
    static inline const AsmEncoding* lastRow = nullptr;               // the row the last instruction took
    static inline std::vector<std::pair<std::string, size_t>> labels; // name, offset in the bytes

    // Parses a whole text for the given target mask; true on a complete
    // match. The bytes and labels are those of this parse.
    static bool Parse(const std::string& text, int targetMask = 1)
    {
        static AsmGrammarTestActions actions;
        target = targetMask;
        sink = AsmTestSink();
        sink.elementSizes = {{"x", 4}, {"d", 8}};
        lastRow = nullptr;
        labels.clear();
        encoder.ResetStatement();
        actions.ResetParseState();
        const char* last = text.c_str() + text.size();
        return ParseAssembly(actions, text.c_str(), last) == last;
    }

    bool IsWideForm() const
    {
        return GetTargetSection() == kSectionX64 || (target & GetTargetSection()) == kSectionX64;
    }
    bool SectionApplies() const { return (GetTargetSection() & target) == target; }

    void Encode(const AsmEncoding& row)
    {
        lastRow = &row;
        encoder.Encode(row);
    }
    void ResetStatement(It, It) { encoder.ResetStatement(); }
    void SetRegister1(It f, It l) { encoder.SetRegister1({f, l}); }
    void SetRegister2(It f, It l) { encoder.SetRegister2({f, l}); }
    void SetStIndex(It f, It l) { encoder.SetStIndex({f, l}); }
    void SetImmediate(It f, It l) { encoder.SetImmediate({f, l}); }
    void SetImmediateSymbol(It f, It l) { encoder.SetImmediateSymbol({f, l}); }
    void SetJumpLabel(It f, It l) { encoder.SetJumpLabel({f, l}); }
    void SetMemoryVariable(It f, It l) { encoder.SetMemoryVariable({f, l}); }
    void BeginMemory(It, It) { encoder.BeginMemory(); }
    void SetBase(It f, It l) { encoder.SetBase({f, l}); }
    void SetIndex(It f, It l) { encoder.SetIndex({f, l}); }
    void SetScale(It f, It l) { encoder.SetScale({f, l}); }
    void SetByteOffset(It, It) { encoder.SetByteOffset(); }
    void SetDisplacement(It f, It l) { encoder.SetDisplacement({f, l}); }
    void SetMemorySymbol(It f, It l) { encoder.SetMemorySymbol({f, l}); }

    void SetLabelName(It f, It l) { m_labelName.assign(f, l); }
    void DefineLabel(It, It) { labels.push_back({m_labelName, sink.bytes.size()}); }
    void BeginDeclaration(It f, It l) { m_declaring.assign(f, l); }
    void DeclareDouble(It, It) { sink.elementSizes[m_declaring] = 8; }
    void DeclareDoubleArray(It, It) { sink.elementSizes[m_declaring] = 8; }
    void SetLane(int, It, It) {}

#define QM_NO_ACTION(name)                                                                                             \
    void name(It, It) {}
    QM_NO_ACTION(SetStageNumber)
    QM_NO_ACTION(SetStageAction) QM_NO_ACTION(SetDeclKeyword) QM_NO_ACTION(SetArraySize) QM_NO_ACTION(SetAllLanes)
        QM_NO_ACTION(SetRandomLow) QM_NO_ACTION(SetRandomHigh) QM_NO_ACTION(SetRandomMode) QM_NO_ACTION(DeclareFloat)
            QM_NO_ACTION(DeclareFloatArray) QM_NO_ACTION(DeclareInt) QM_NO_ACTION(DeclareIntArray)
                QM_NO_ACTION(DeclareBool) QM_NO_ACTION(DeclareBoolArray) QM_NO_ACTION(DeclareStreamInput)
                    QM_NO_ACTION(DeclareStreamOutput) QM_NO_ACTION(DeclareArrayInput) QM_NO_ACTION(DeclareMemRefInput)
                        QM_NO_ACTION(DeclareMemArrayRefInput)
#undef QM_NO_ACTION

                            private : std::string m_labelName;
    std::string m_declaring;
};
