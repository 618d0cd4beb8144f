#pragma once

// CDspBase: what the DSP code grammar keeps for the class that supplies its
// actions: the compatibility mode and the two name tables, and an empty
// default for every action. The translator (CDspTranslator) and the code
// colouring each derive from CDspBase over themselves and define the
// actions they need; the grammar calls Actions::Name, which finds the
// derived class's own action first. Every action is static, takes the first
// character of its match (blanks and comments before it skipped) and the
// position just past its end, and returns nothing.
//
// State is process-wide per action class and unguarded: one parse at a time.

#include "asm/AsmNameTable.h"
#include "asm/BuiltinConstants.h"

// The actions through which the grammar drives code generation. The
// translator defines every one of them itself.
#define DSP_CODE_ACTIONS(X)                                                                                            \
    /* Declarations */                                                                                                 \
    X(CompatibilityAction)                                                                                             \
    X(TypeKeywordAction)                                                                                               \
    X(DeclaredNameAction)                                                                                              \
    X(ArraySizeAction)                                                                                                 \
    X(InitialiserAction)                                                                                               \
    X(NextDeclaratorAction)                                                                                            \
    /* Blocks */                                                                                                       \
    X(StageBeginAction)                                                                                                \
    X(StageEndAction)                                                                                                  \
    X(HopBeginAction)                                                                                                  \
    X(HopEndAction)                                                                                                    \
    X(LoopCountAction)                                                                                                 \
    X(LoopTermAction)                                                                                                  \
    X(LoopBeginAction)                                                                                                 \
    X(LoopEndAction)                                                                                                   \
    /* Assignments */                                                                                                  \
    X(TargetNameAction)                                                                                                \
    X(TargetChannelSetAction)                                                                                          \
    X(TargetChannelAction)                                                                                             \
    X(AssignmentOperatorAction)                                                                                        \
    X(AssignmentAction)                                                                                                \
    X(ArrayAssignmentAction)                                                                                           \
    /* Operators */                                                                                                    \
    X(ConditionalAction)                                                                                               \
    X(ShiftLeftAction)                                                                                                 \
    X(ShiftRightAction)                                                                                                \
    X(ArithmeticShiftRightAction)                                                                                      \
    X(AddAction)                                                                                                       \
    X(SubtractAction)                                                                                                  \
    X(LessAction)                                                                                                      \
    X(LessEqualAction)                                                                                                 \
    X(GreaterAction)                                                                                                   \
    X(GreaterEqualAction)                                                                                              \
    X(EqualAction)                                                                                                     \
    X(NotEqualAction)                                                                                                  \
    X(AndAction)                                                                                                       \
    X(OrAction)                                                                                                        \
    X(XorAction)                                                                                                       \
    X(ModuloAction)                                                                                                    \
    X(MultiplyAction)                                                                                                  \
    X(DivideAction)                                                                                                    \
    X(PowAction)                                                                                                       \
    X(NegateAction)                                                                                                    \
    X(NotAction)                                                                                                       \
    /* Operands */                                                                                                     \
    X(FloatLiteralAction)                                                                                              \
    X(DoubleLiteralAction)                                                                                             \
    X(ScalarNameAction)                                                                                                \
    X(ChannelSetAction)                                                                                                \
    X(ChannelAction)                                                                                                   \
    X(ScalarReadAction)                                                                                                \
    X(ArrayNameAction)                                                                                                 \
    X(ArrayReadAction)                                                                                                 \
    /* Built-in functions */                                                                                           \
    X(SignAction)                                                                                                      \
    X(AbsAction)                                                                                                       \
    X(ExpAction)                                                                                                       \
    X(SqrtAction)                                                                                                      \
    X(Log10Action)                                                                                                     \
    X(Log2Action)                                                                                                      \
    X(LnAction)                                                                                                        \
    X(RndIntAction)                                                                                                    \
    X(IntAction)                                                                                                       \
    X(TruncAction)                                                                                                     \
    X(FloorAction)                                                                                                     \
    X(CeilAction)                                                                                                      \
    X(FloatAction)                                                                                                     \
    X(DoubleAction)                                                                                                    \
    X(BoolAction)                                                                                                      \
    X(Sin1Action)                                                                                                      \
    X(Cos1Action)                                                                                                      \
    X(Tan1Action)                                                                                                      \
    X(MaxAction)                                                                                                       \
    X(MinAction)

// Parts of the text that only the colouring marks: each punctuation token,
// the input and output keywords, the type keywords of variable
// declarations, a declaration's initial value (without its "="), the word
// "rand", the name of a function call and the words "hop", "loop", "stage".
#define DSP_COLOUR_SLOTS(X)                                                                                            \
    X(TokenSlot)                                                                                                       \
    X(PortKeywordSlot)                                                                                                 \
    X(TypeKeywordSlot)                                                                                                 \
    X(InitialValueSlot)                                                                                                \
    X(RandKeywordSlot)                                                                                                 \
    X(FunctionNameSlot)                                                                                                \
    X(BlockKeywordSlot)

template <class Actions>
class CDspBase {
public:
    enum CompatibilityMode {
        CompatibilityNone = 0,
        Compatibility308 = 1, // the directive "COMPATIBILITY_3_0_8" was seen
    };

#define QM_DSP_EMPTY_ACTION(name)                                                                                      \
    static void name(const char*, const char*) {}
    DSP_CODE_ACTIONS(QM_DSP_EMPTY_ACTION)
    DSP_COLOUR_SLOTS(QM_DSP_EMPTY_ACTION)
#undef QM_DSP_EMPTY_ACTION

    // Once, after the compatibility directives: unless in compatibility
    // mode the predefined names (the assembler's built-in constants) count
    // as declared scalars.
    static void PredefinedNamesAction(const char*, const char*)
    {
        if (s_mode == Compatibility308)
            return;
        for (std::string_view name : DspPredefinedSymbols)
            s_scalarNames.Add(name);
    }

    // A declaration names a new scalar or array (the name is [first, last)).
    static void AddScalarName(const char* first, const char* last)
    {
        s_scalarNames.Add(std::string_view(first, static_cast<std::size_t>(last - first)));
    }
    static void AddArrayName(const char* first, const char* last)
    {
        s_arrayNames.Add(std::string_view(first, static_cast<std::size_t>(last - first)));
    }

    // The wave names are reserved words unless in compatibility mode.
    static bool WaveNamesReserved()
    {
        return s_mode != Compatibility308;
    }

    static CompatibilityMode GetCompatibilityMode()
    {
        return s_mode;
    }
    static void SetCompatibilityMode(CompatibilityMode mode)
    {
        s_mode = mode;
    }

    // Names declared without a size (and the predefined names), and names
    // declared with one.
    static AsmNameTable& ScalarNames()
    {
        return s_scalarNames;
    }
    static AsmNameTable& ArrayNames()
    {
        return s_arrayNames;
    }

    // How many expression and block levels the parse is inside (see
    // dspgrammar::Nested).
    static int& ExpressionDepth()
    {
        return s_expressionDepth;
    }
    static int& BlockDepth()
    {
        return s_blockDepth;
    }

    // The start of every parse: no compatibility, both tables empty, at
    // the top level.
    static void ResetParseState()
    {
        s_mode = CompatibilityNone;
        s_scalarNames.Clear();
        s_arrayNames.Clear();
        s_expressionDepth = 0;
        s_blockDepth = 0;
    }

private:
    static inline CompatibilityMode s_mode = CompatibilityNone;
    static inline AsmNameTable s_scalarNames;
    static inline AsmNameTable s_arrayNames;
    static inline int s_expressionDepth = 0;
    static inline int s_blockDepth = 0;
};
