// Constructs of the language that this translator refuses: their actions
// end the translation with an error, so that no text is translated into
// code that does something else.

#include "dspcode/CDspTranslator.h"

#include "platform/TextException.h"

namespace {

// Throws and never returns, so an action that calls it ends the whole parse. The nesting counts
// that Nested keeps are restored as the exception passes.
[[noreturn]] void Refuse(const char* construct)
{
    // The CString comes first because two character pointers cannot be joined with +. "loop block"
    // gives "Unsupported construct: loop block".
    throw CTextException(CString("Unsupported construct: ") + construct);
}

} // namespace

// The matched text is not used, so the parameters stay unnamed. The body brings its own braces, so
// a use takes no semicolon.
#define QM_DSP_REFUSED_ACTION(action, construct)                                                                       \
    void CDspTranslator::action(const char*, const char*)                                                              \
    {                                                                                                                  \
        Refuse(construct);                                                                                             \
    }

// How far a text gets before it is refused depends on when the action fires. A stage stops at its
// number, a hop at its size and an array read at its name; a comparison or function stops only
// after its operands, whose actions have already run. The end actions must exist all the same,
// since the grammar refers to them.
QM_DSP_REFUSED_ACTION(StageBeginAction, "stage block")
QM_DSP_REFUSED_ACTION(StageEndAction, "stage block")
QM_DSP_REFUSED_ACTION(HopBeginAction, "hop block")
QM_DSP_REFUSED_ACTION(HopEndAction, "hop block")
QM_DSP_REFUSED_ACTION(LoopCountAction, "loop block")
QM_DSP_REFUSED_ACTION(LoopTermAction, "loop block")
QM_DSP_REFUSED_ACTION(LoopBeginAction, "loop block")
QM_DSP_REFUSED_ACTION(LoopEndAction, "loop block")
QM_DSP_REFUSED_ACTION(ArrayAssignmentAction, "array assignment")
QM_DSP_REFUSED_ACTION(ArrayNameAction, "array read")
QM_DSP_REFUSED_ACTION(ArrayReadAction, "array read")
QM_DSP_REFUSED_ACTION(ConditionalAction, "conditional")
QM_DSP_REFUSED_ACTION(LessAction, "comparison")
QM_DSP_REFUSED_ACTION(LessEqualAction, "comparison")
QM_DSP_REFUSED_ACTION(GreaterAction, "comparison")
QM_DSP_REFUSED_ACTION(GreaterEqualAction, "comparison")
QM_DSP_REFUSED_ACTION(EqualAction, "comparison")
QM_DSP_REFUSED_ACTION(NotEqualAction, "comparison")
QM_DSP_REFUSED_ACTION(NegateAction, "unary operator")
QM_DSP_REFUSED_ACTION(NotAction, "unary operator")
QM_DSP_REFUSED_ACTION(SignAction, "function sign")
QM_DSP_REFUSED_ACTION(AbsAction, "function abs")
QM_DSP_REFUSED_ACTION(ExpAction, "function exp")
QM_DSP_REFUSED_ACTION(SqrtAction, "function sqrt")
QM_DSP_REFUSED_ACTION(Log10Action, "function log10")
QM_DSP_REFUSED_ACTION(Log2Action, "function log2")
QM_DSP_REFUSED_ACTION(LnAction, "function ln")
QM_DSP_REFUSED_ACTION(RndIntAction, "function rndint")
QM_DSP_REFUSED_ACTION(IntAction, "function int")
QM_DSP_REFUSED_ACTION(TruncAction, "function trunc")
QM_DSP_REFUSED_ACTION(FloorAction, "function floor")
QM_DSP_REFUSED_ACTION(CeilAction, "function ceil")
QM_DSP_REFUSED_ACTION(FloatAction, "function float")
QM_DSP_REFUSED_ACTION(DoubleAction, "function double")
QM_DSP_REFUSED_ACTION(BoolAction, "function bool")
QM_DSP_REFUSED_ACTION(Sin1Action, "function sin1")
QM_DSP_REFUSED_ACTION(Cos1Action, "function cos1")
QM_DSP_REFUSED_ACTION(Tan1Action, "function tan1")
QM_DSP_REFUSED_ACTION(MaxAction, "function max")
QM_DSP_REFUSED_ACTION(MinAction, "function min")

void CDspTranslator::AddPower()
{
    // No grammar action, so written out. PowAction, which serves both "^" and pow(), is not in the
    // list above.
    Refuse("power of values that are not constant");
}
