#pragma once

// CDspTranslator: turns DSP code into assembly text for the run-time
// assembler. One pass of DspGrammer over the text drives a stack machine:
// every operand that an expression reads is pushed as an item on the
// operand stack, and every operator, function and assignment takes its
// operands from the top, appends instruction lines (SSE on all four lanes
// at once, x87 and general registers lane by lane) with comment lines to
// the code text, and leaves its result in their place. The declarations
// the code needs (the source's inputs, outputs and variables, then the
// generated constants, masks, temporaries and scratch variables) are
// written ahead of the code.
//
// All state is process-wide (State()); translations run one at a time.
// Generated lines end with "\r\n".

#include "dspcode/CDspBase.h"
#include "dspcode/DspStackItem.h"
#include "dspcode/DspTranslatorState.h"
#include "platform/CString.h"

// The predicates of the SSE compare instructions that the comparisons use.
enum DspComparisonType {
    CMP_EQ = 0,  // ==
    CMP_LT = 1,  // <
    CMP_LE = 2,  // <=
    CMP_NEQ = 4, // !=
    CMP_NLT = 5, // >=
    CMP_NLE = 6, // >
};

// The functions that the folding steps and AddMinMax are told about.
enum DspFunctionType {
    FT_ABS = 0,
    FT_SIN = 1,
    FT_FLOOR = 7,
    FT_CEIL = 8,
    FT_MAX = 18,
    FT_MIN = 19,
};

class CDspTranslator : public CDspBase<CDspTranslator> {
public:
    // The assembly text of a DSP code text: the passed-through directive
    // lines, the declaration statements and the code. A text that does not
    // parse gives the directive lines before the point where it stopped,
    // and nothing else; so does a translation that an internal error ends,
    // whose message GetErrorText then holds. Nothing is thrown. Translations
    // from several threads wait for each other.
    static CString Translate(const CString& source);
    // The message of the error that ended the last translation, or empty.
    static CString GetErrorText();
    // The offset in the last source text of the first construct that did
    // not parse, or -1 when the whole text parsed.
    static int GetStopOffset();

    // Runs the grammar over the whole text (up to its first zero byte);
    // true when everything, trailing blanks and comments included, matched.
    static bool Parse(const CString& source);

    // The grammar's actions (CDspBase.h lists them), each defined with the
    // construct it translates.
#define QM_DSP_DECLARE_ACTION(name) static void name(const char* first, const char* last);
    DSP_CODE_ACTIONS(QM_DSP_DECLARE_ACTION)
#undef QM_DSP_DECLARE_ACTION
    // The text an action was given.
    static CString ActionText(const char* first, const char* last)
    {
        return CString(first, static_cast<int>(last - first));
    }

    // The translator state and its reset: all registers free, the stack,
    // the declarations, the code and the label stacks empty, a new empty
    // current declaration. The prefix text and the texts that actions set
    // before they read them are kept.
    static DspTranslatorState& State()
    {
        return s_state;
    }
    static void ResetState();

    // The operand stack; depth 0 is the top. A binary operator finds its
    // left operand at depth 1 and its right operand at depth 0.
    static void PushItem(const CDspStackItem& item);
    // Valid until the stack next changes.
    static const CDspStackItem& PeekItem(int depth);
    // Frees the item's registers, then takes it out; the items below it
    // move up one place.
    static void RemoveItem(int depth);
    // Frees the old item's registers and marks the new item's used.
    static void ReplaceItem(int depth, const CDspStackItem& item);
    // Puts the item at that depth; the items there and above move up.
    static void InsertItem(int depth, const CDspStackItem& item);
    // Frees the registers of a register item that is not on the stack.
    static void ReleaseRegisters(const CDspStackItem& item);

    // Appends text to the code text.
    static void AddCode(const CString& text);
    // "mnemonic destination,source[,extra];" from operand texts.
    static void AddLine(const char* mnemonic, const CString& destination, const CString& source,
                        const CString& extra = CString());
    static void AppendLine(std::string_view mnemonic, std::string_view destination, std::string_view source,
                           std::string_view extra);
    // "name[lane]", the lane written also when it is 0.
    static CString LaneText(const CString& name, int lane);
    // "mnemonic D,S[,extra];" for the lane indexes given, and the same line
    // for the second halves (index + 2) when both items are double.
    static void AddInstruction(const char* mnemonic, const CDspStackItem& destination, const CDspStackItem& source,
                               const CString& extra = CString(), int destinationIndex = 0, int sourceIndex = 0);
    // A new register item on the lowest free registers (two for a double),
    // marked used. When none is free, the deepest register item on the
    // stack is moved to a stack temporary and its registers are taken;
    // when no register item is on the stack either, throws CTextException.
    static CDspStackItem AllocateRegister(DspValueType type);

    // Replaces a constant item at that depth by a variable of the type that
    // names a declared constant of its value; other items stay.
    static void MakeConstantVariable(int depth, DspValueType type);
    // The constant declared with "=" + text and the type, declared now if
    // there is none.
    static CString GetConstantName(const CString& text, DspValueType type);
    // The float mask "_m_" + one digit per lane; declared on first use.
    static CString GetMaskName(bool lane0, bool lane1, bool lane2, bool lane3);
    // The temporary "__" x "_st" n with the lowest n that no variable item
    // on the stack names.
    static CString GetStackTemporary(DspValueType type);
    // The scratch variable "_" x "_" + base of the type, declared on first use.
    static CString GetScratchVariable(const char* base, DspValueType type);

    static void ClearDeclarations();
    // Of the first declaration with exactly that name: 0 and VT_FLOAT when
    // there is none.
    static int GetArraySize(const CString& name);
    static DspValueType GetVariableType(const CString& name);
    // "float", "double", "bool" or "int".
    static CString TypeName(DspValueType type);
    // The value type of a declaration keyword: containing "DOUBLE", else
    // "BOOL", else "INT" (upper-cased), else float.
    static DspValueType TypeFromKeyword(const CString& keyword);

    // Converts the item at that depth to the type, in place. The bitwise
    // form takes int and bool lanes as float, so that changes between
    // 32-bit types write no code (except to bool). Constants stay as they are.
    static void AddCast(int depth, DspValueType type, bool bitwise);
    // Gives the two items one type: a constant takes its partner's, else
    // the lower type is cast up in the order bool, int, float, double, and
    // two bools become floats.
    static void PrepareOperands(int first, int second, bool bitwise);

    // The start of every folding step: true, and " -> optimized out" on the
    // comment line, when the top count items are all constants.
    static bool StartFold(int count);
    // Folds a one-argument function of the top item when it is a constant:
    // the new value in place, the type kept.
    static bool FoldTop(double (*function)(double));

    // The binary operators by character: + - * / % & | ~ (exclusive or)
    // ^ (power), '<' "<<", '>' ">>" (logical), '}' ">>>" (arithmetic).
    static void AddSimpleOperation(char op);
    // True when both operands were constants and now are one.
    static bool FoldSimpleOperation(char op);
    static void AddModulo();
    static void AddShift(char op);
    // The power of the two top items, after the '^' operator's comment.
    static void AddPower();

    // The prefix operators '-' and '~' ("!" and "~"); a bool operand gets
    // the logical not whatever the operator.
    static void AddUnaryOperation(char op);
    // True when the operand was a constant and now is the folded one.
    static bool FoldUnaryOperation(char op);

    // Compares the item at depth 1 with the one at depth 0 and leaves the
    // mask in their place: all bits set in the lanes where it holds.
    static void AddComparison(DspComparisonType code);
    static bool FoldComparison(DspComparisonType code);
    // True when condition and values were constants and now are one.
    static bool FoldConditional();

    // Stores the top item into the assignment target (into that element
    // of an array target).
    static void AddAssignment(int element);
    // Clamps the index at that depth to the elements of the array and
    // leaves it an int item (a constant one for a constant index).
    static void AddArrayIndexLimiting(int depth, const CString& array);
    // With a constant index at depth 0: reads the element of the array at
    // depth 1 into a register and returns true. Otherwise writes nothing.
    static bool AddConstantIndexRead();
    // Element e of an array starts at lane 4e.
    static int FirstLaneOf(int element);

    // The built-in functions of one and two arguments that work on all
    // four lanes at once, and their folding of constant arguments.
    static void AddFloorCeil(bool ceil);
    static void AddMinMax(DspFunctionType code);
    static bool FoldSingleOperandFunction(DspFunctionType code);
    static bool FoldTwoOperandFunction(DspFunctionType code);
    // The logarithm of the top item lane by lane on the x87 unit: factor
    // times log2, the factor loaded by the instruction given ("fldln2",
    // "fldlg2" or "fld1").
    static void AddLogarithm(const char* factor);

private:
    // The declaration statements of the declaration list.
    static CString DeclarationStatements();
    // The end of every assignment statement: all registers free, the
    // stack empty, no target channels.
    static void EndStatement();
    // Loads the variable's lanes from lane base on (an element of an
    // array) into a new register, as the channel selection of the read
    // says: a broadcast of one lane, the other lanes of a set zero.
    static CDspStackItem AddSelectedRead(DspValueType type, const CString& name, int base,
                                         const DspChannelSelection& selection);
    // The item at depth 0 in a register: a variable is loaded into a new
    // one, which takes its place. Returns the register item.
    static CDspStackItem MoveToRegister();
    // Converts the top item to float and ends the comment line: the start
    // of every function computed lane by lane. Returns the argument.
    static CDspStackItem PrepareLaneArgument();
    // The sine or cosine of the top item from the wavetable.
    static void AddWavetableFunction(bool cosine);

    // Read by every action: a member rather than a function's static, so
    // that no call asks whether it is made yet.
    static inline DspTranslatorState s_state;
};
