#include "codeedit/DspFormatter.h"

#include "codeedit/SyntaxColours.h"
#include "dspcode/DspGrammer.h"
#include "platform/TextException.h"

#include <cstring>

namespace {

using namespace syntaxcolour;

// The action class of the grammar for the colouring: the actions that
// generate code in the translator each push one span here, the rest stay
// the empty defaults of CDspBase.
class CDspFormatter : public CDspBase<CDspFormatter> {
public:
    static void Begin(std::vector<ColourSpan>& sink, const char* textStart)
    {
        s_sink = &sink;
        s_textStart = textStart;
        ResetParseState();
    }
    static void End()
    {
        s_sink = nullptr;
        s_textStart = nullptr;
        ResetParseState();
    }

    static void CompatibilityAction(const char* f, const char* l) { Push(f, l, kGrey); }
    static void TokenSlot(const char* f, const char* l) { Push(f, l, kMagenta); }
    static void PortKeywordSlot(const char* f, const char* l) { Push(f, l, kMagenta); }
    static void TypeKeywordSlot(const char* f, const char* l) { Push(f, l, kGreen); }
    static void DeclaredNameAction(const char* f, const char* l) { Push(f, l, kBlue); }
    static void ArraySizeAction(const char* f, const char* l) { Push(f, l, kOlive); }
    static void InitialValueSlot(const char* f, const char* l) { Push(f, l, kOlive); }
    static void RandKeywordSlot(const char* f, const char* l) { Push(f, l, kGreen); }
    static void FunctionNameSlot(const char* f, const char* l) { Push(f, l, kGreen); }
    static void BlockKeywordSlot(const char* f, const char* l) { Push(f, l, kGreen); }
    static void StageBeginAction(const char* f, const char* l) { Push(f, l, kOlive); }
    static void HopBeginAction(const char* f, const char* l) { Push(f, l, kOlive); }
    static void LoopCountAction(const char* f, const char* l) { Push(f, l, kOlive); }
    static void TargetNameAction(const char* f, const char* l) { Push(f, l, kBlue); }
    static void TargetChannelSetAction(const char* f, const char* l) { Push(f, l, kOlive); }
    static void TargetChannelAction(const char* f, const char* l) { Push(f, l, kOlive); }
    static void FloatLiteralAction(const char* f, const char* l) { Push(f, l, kOlive); }
    static void DoubleLiteralAction(const char* f, const char* l) { Push(f, l, kMagenta); }
    static void ScalarNameAction(const char* f, const char* l) { Push(f, l, kBlue); }
    static void ArrayNameAction(const char* f, const char* l) { Push(f, l, kBlue); }
    static void ChannelSetAction(const char* f, const char* l) { Push(f, l, kOlive); }
    static void ChannelAction(const char* f, const char* l) { Push(f, l, kOlive); }

private:
    static void Push(const char* first, const char* last, DWORD colour)
    {
        if (s_sink && last > first)
            s_sink->push_back(
                {static_cast<int>(first - s_textStart), static_cast<int>(last - s_textStart - 1), colour});
    }

    static inline std::vector<ColourSpan>* s_sink = nullptr; // borrowed, during one call
    static inline const char* s_textStart = nullptr;
};

} // namespace

int FormatDspCode(CString text, std::vector<ColourSpan>& spans)
{
    const char* first = text.GetString();
    const char* last = first + std::strlen(first);
    CDspFormatter::Begin(spans, first);
    int result = -1;
    try {
        const char* stop = ParseDspCode<CDspFormatter>(first, last);
        if (stop != last)
            result = static_cast<int>(stop - first);
    } catch (const CTextException&) {
        // Nesting beyond the grammar's limit ends the parse; the colouring
        // cannot tell which construct it was in, so the text counts as not
        // parsing from its start.
        result = 0;
    }
    CDspFormatter::End();
    return result;
}
