#pragma once

// An action class for the assembly grammar in tests: it encodes
// instructions with CAsmEncoder into a test sink and logs every other
// action with the text it received.

#include <string>
#include <vector>

#include <boost/spirit/include/classic_core.hpp>

#include "asm/AsmGrammer.h"
#include "asm/SkipGrammar.h"
#include "asm/CAsmEncoder.h"
#include "tests/asm/AsmTestSink.h"

struct AsmGrammarTestActions {
    using It = const char*;

    static inline AsmParseState state;
    static inline AsmTestSink sink;
    static inline CAsmEncoder encoder{&sink};
    static inline std::vector<std::string> log;
    static inline int target = 1;
    static inline std::string rest;  // the text from where the parse stopped

    static void Log(const char* name, It first, It last) { log.push_back(std::string(name) + "(" + std::string(first, last) + ")"); }

    static bool IsWideForm() { return state.targetSection == 2 || (target & state.targetSection) == 2; }
    static bool SectionApplies() { return (state.targetSection & target) == target; }
    static bool IsCompatibilityMode() { return state.compatibility == 1; }

    static void NoOp(It, It) {}
    static void InstallConstantNames(It, It)
    {
        if (IsCompatibilityMode())
            return;
        for (const char* name : {"_CHANNEL_GATE_OFFSET", "_CHANNEL_TRIGGER_OFFSET", "_SAMPLE_POS_OFFSET",
                                 "_FRAME_POS_OFFSET", "_CHANNEL_MASK_OFFSET", "_CHANNEL_GLOBAL_ID_OFFSET",
                                 "_IS_POLY_PROCESS", "_PI", "_DPI", "_E", "_DE", "_SQRT2", "_DSQRT2"})
            state.declaredNames.add(name);
    }

    static inline const AsmEncoding* lastRow = nullptr;  // the row the last instruction took
    static inline std::vector<std::pair<std::string, size_t>> labels;  // name, offset in the bytes
    static inline std::string declaring;  // the name being declared
    static inline std::string labelName;

    static void EncodeInstruction(const AsmEncoding& row)
    {
        lastRow = &row;
        encoder.Encode(row);
    }
    static void ResetStatement(It, It) { encoder.ResetStatement(); }
    static void SetRegister1(It f, It l) { encoder.SetRegister1({f, l}); }
    static void SetRegister2(It f, It l) { encoder.SetRegister2({f, l}); }
    static void SetStIndex(It f, It l) { encoder.SetStIndex({f, l}); }
    static void SetImmediate(It f, It l) { encoder.SetImmediate({f, l}); }
    static void SetImmediateSymbol(It f, It l) { encoder.SetImmediateSymbol({f, l}); }
    static void SetJumpLabel(It f, It l) { encoder.SetJumpLabel({f, l}); }
    static void SetMemoryVariable(It f, It l) { encoder.SetMemoryVariable({f, l}); }
    static void BeginMemory(It, It) { encoder.BeginMemory(); }
    static void SetBase(It f, It l) { encoder.SetBase({f, l}); }
    static void SetIndex(It f, It l) { encoder.SetIndex({f, l}); }
    static void SetScale(It f, It l) { encoder.SetScale({f, l}); }
    static void SetByteOffset(It, It) { encoder.SetByteOffset(); }
    static void SetDisplacement(It f, It l) { encoder.SetDisplacement({f, l}); }
    static void SetMemorySymbol(It f, It l) { encoder.SetMemorySymbol({f, l}); }

    static void SetLabelName(It f, It l)
    {
        Log("SetLabelName", f, l);
        labelName.assign(f, l);
    }
    static void DefineLabel(It f, It l)
    {
        Log("DefineLabel", f, l);
        labels.push_back({labelName, sink.bytes.size()});
    }
    static void SetStageNumber(It f, It l) { Log("SetStageNumber", f, l); }
    static void SetStageAction(It f, It l) { Log("SetStageAction", f, l); }

    static void SetDeclKeyword(It f, It l) { Log("SetDeclKeyword", f, l); }
    static void BeginDeclaration(It f, It l)
    {
        Log("BeginDeclaration", f, l);
        declaring.assign(f, l);
    }
    static void SetArraySize(It f, It l) { Log("SetArraySize", f, l); }
    static void SetAllLanes(It f, It l) { Log("SetAllLanes", f, l); }
    static void SetLane(int lane, It f, It l) { Log(("SetLane" + std::to_string(lane)).c_str(), f, l); }
    static void SetRandomLow(It f, It l) { Log("SetRandomLow", f, l); }
    static void SetRandomHigh(It f, It l) { Log("SetRandomHigh", f, l); }
    static void SetRandomMode(It f, It l) { Log("SetRandomMode", f, l); }
    static void DeclareFloat(It f, It l) { Log("DeclareFloat", f, l); }
    static void DeclareFloatArray(It f, It l) { Log("DeclareFloatArray", f, l); }
    static void DeclareDouble(It f, It l)
    {
        Log("DeclareDouble", f, l);
        sink.elementSizes[declaring] = 8;
    }
    static void DeclareDoubleArray(It f, It l)
    {
        Log("DeclareDoubleArray", f, l);
        sink.elementSizes[declaring] = 8;
    }
    static void DeclareInt(It f, It l) { Log("DeclareInt", f, l); }
    static void DeclareIntArray(It f, It l) { Log("DeclareIntArray", f, l); }
    static void DeclareBool(It f, It l) { Log("DeclareBool", f, l); }
    static void DeclareBoolArray(It f, It l) { Log("DeclareBoolArray", f, l); }
    static void DeclareStreamInput(It f, It l) { Log("DeclareStreamInput", f, l); }
    static void DeclareArrayInput(It f, It l) { Log("DeclareArrayInput", f, l); }
    static void DeclareMemRefInput(It f, It l) { Log("DeclareMemRefInput", f, l); }
    static void DeclareMemArrayRefInput(It f, It l) { Log("DeclareMemArrayRefInput", f, l); }
    static void DeclareStreamOutput(It f, It l) { Log("DeclareStreamOutput", f, l); }

    // Parses a whole text for the given target mask; true on a complete
    // match. The bytes and the log are those of this parse.
    static bool Parse(const std::string& text, int targetMask = 1)
    {
        static AsmGrammer<AsmGrammarTestActions> grammar(state);
        static skip_grammar skip;
        target = targetMask;
        state.Reset();
        for (const char* wave : {"sine", "dsine", "cosine", "dcosine", "sawtooth", "dsawtooth", "triangle",
                                 "dtriangle"})
            state.constantSymbols.add(wave);
        sink = AsmTestSink();
        sink.elementSizes = {{"x", 4}, {"d", 8}};
        log.clear();
        lastRow = nullptr;
        labels.clear();
        encoder.ResetStatement();
        const char* stop = nullptr;
        const bool parsed = ParseAsmText(grammar, skip, text.c_str(), text.c_str() + text.size(), stop);
        rest = stop;
        return parsed;
    }
};
