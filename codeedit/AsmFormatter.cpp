/*
 * Turns assembly text into coloured spans by running the assembler's grammar with an action class
 * that records places instead of encoding. FormatAsmCode lends the caller's vector and the text's
 * first character to one static formatter through Begin, lets ParseAssembly call its actions, and
 * takes both back with End. The actions that colour go through Push, which makes offsets out of
 * the pointers; the others are empty. Spans are only ever appended, so those found before a syntax
 * error stay in the vector.
 */
#include "codeedit/AsmFormatter.h"

#include "asm/AsmGrammer.h"
#include "codeedit/SyntaxColours.h"
#include "platform/DebugOutput.h"

#include <cstring>
#include <string>

namespace {

using namespace syntaxcolour;

// The action class of the grammar for the colouring: where the assembler
// encodes, this pushes one span, or nothing. The statements of a section
// for 64-bit code only are read with actions off and marked as a whole.
class CAsmFormatter : public CAsmBase<CAsmFormatter> {
public:
    // Both arguments are borrowed: the vector and the characters must stay alive and in place
    // until End. The parse state is reset because the same formatter serves every call, and
    // nothing of the previous text may carry over.
    void Begin(std::vector<ColourSpan>& sink, const char* textStart)
    {
        m_sink = &sink;
        m_textStart = textStart;
        ResetParseState();
    }
    // With the sink null again, a Push outside a call does nothing instead of writing to a vector
    // that may be gone.
    void End()
    {
        m_sink = nullptr;
        m_textStart = nullptr;
        ResetParseState();
    }

    // Statements of the 64-bit section use its operand forms; only the
    // sections with 32-bit code are coloured part by part.
    bool IsWideForm() const { return GetTargetSection() == kSectionX64; }
    // Tests one bit, so a section that has the 32-bit flag among others applies too, while
    // IsWideForm compares the whole value and holds for the 64-bit section alone.
    bool SectionApplies() const { return (GetTargetSection() & kSectionX86) != 0; }

    void OnCompatibilityDirective(const char* f, const char* l) { Push(f, l, kGrey); }
    void OnSectionStatement(const char* f, const char* l) { Push(f, l, kGrey); }
    void OnStatement(const char* f, const char* l)
    {
        // In the other sections the parts bring their own colours, and a span over the whole
        // statement would compete with them.
        if (GetTargetSection() == kSectionX64)
            Push(f, l, kKhaki);
    }
    void SetStageAction(const char* f, const char* l) { Push(f, l, kGrey); }
    void DefineLabel(const char* f, const char* l) { Push(f, l, kGrey); }
    void SetJumpLabel(const char* f, const char* l) { Push(f, l, kGrey); }

    void SetDeclKeyword(const char* f, const char* l) { Push(f, l, kMagenta); }
    void BeginDeclaration(const char* f, const char* l) { Push(f, l, kGreen); }
    void OnConstantName(const char* f, const char* l) { Push(f, l, kOlive); }
    void SetArraySize(const char* f, const char* l) { Push(f, l, kOlive); }
    void SetAllLanes(const char* f, const char* l) { Push(f, l, kOlive); }
    // The lane's number is left unnamed: only the place of the text matters here.
    void SetLane(int, const char* f, const char* l) { Push(f, l, kOlive); }
    void SetRandomLow(const char* f, const char* l) { Push(f, l, kOlive); }
    void SetRandomHigh(const char* f, const char* l) { Push(f, l, kOlive); }
    void OnRandKeyword(const char* f, const char* l) { Push(f, l, kMagenta); }

    void OnMnemonic(const char* f, const char* l) { Push(f, l, kMagenta); }
    void SetRegister1(const char* f, const char* l) { Push(f, l, kBlue); }
    void SetRegister2(const char* f, const char* l) { Push(f, l, kBlue); }
    void SetBase(const char* f, const char* l) { Push(f, l, kBlue); }
    void SetIndex(const char* f, const char* l) { Push(f, l, kBlue); }
    void OnStRegister(const char* f, const char* l) { Push(f, l, kTeal); }
    void SetImmediate(const char* f, const char* l) { Push(f, l, kOlive); }
    void SetImmediateSymbol(const char* f, const char* l) { Push(f, l, kOlive); }
    void SetScale(const char* f, const char* l) { Push(f, l, kOlive); }
    // "byte" alone first; the displacement with it, pushed after, wins.
    void SetByteOffset(const char* f, const char* l) { Push(f, l, kDarkRed); }
    void SetDisplacement(const char* f, const char* l) { Push(f, l, kOlive); }
    void SetMemorySymbol(const char* f, const char* l) { Push(f, l, kOlive); }
    void SetMemoryVariable(const char* f, const char* l)
    {
        // A name that DeclaredNames holds gets the green of its declaration; any other name is
        // dark red.
        Push(f, l, DeclaredNames().Contains(f, l) ? kGreen : kDarkRed);
    }

    // What only the assembler needs.
    void SetLabelName(const char*, const char*) {}
    void SetStageNumber(const char*, const char*) {}
    void SetRandomMode(const char*, const char*) {}
    void DeclareFloat(const char*, const char*) {}
    void DeclareFloatArray(const char*, const char*) {}
    void DeclareDouble(const char*, const char*) {}
    void DeclareDoubleArray(const char*, const char*) {}
    void DeclareInt(const char*, const char*) {}
    void DeclareIntArray(const char*, const char*) {}
    void DeclareBool(const char*, const char*) {}
    void DeclareBoolArray(const char*, const char*) {}
    void DeclareStreamInput(const char*, const char*) {}
    void DeclareStreamOutput(const char*, const char*) {}
    void DeclareArrayInput(const char*, const char*) {}
    void DeclareMemRefInput(const char*, const char*) {}
    void DeclareMemArrayRefInput(const char*, const char*) {}
    void ResetStatement(const char*, const char*) {}
    void SetStIndex(const char*, const char*) {}
    void BeginMemory(const char*, const char*) {}
    void Encode(const AsmEncoding&) {}

private:
    // The parser's ranges end one past the last character, a span ends on it: with first at offset
    // 4 and last at 7, the span is 4 to 6.
    void Push(const char* first, const char* last, DWORD colour)
    {
        // An empty range is dropped, as its inclusive end would lie before its start: 4 and 4
        // would give 4 to 3.
        if (m_sink && last > first)
            m_sink->push_back(
                {static_cast<int>(first - m_textStart), static_cast<int>(last - m_textStart - 1), colour});
    }

    std::vector<ColourSpan>* m_sink = nullptr; // borrowed, during one call
    const char* m_textStart = nullptr;
};

} // namespace

int FormatAsmCode(CString text, std::vector<ColourSpan>& spans)
{
    // Being static, it must not be entered again during a parse: an inner call would redirect the
    // sink and then clear it.
    static CAsmFormatter formatter;
    const char* first = text.GetString();
    const char* last = first + std::strlen(first);
    formatter.Begin(spans, first);
    const char* stop = ParseAssembly(formatter, first, last);
    // Detached before the result is looked at, so that both ways out leave no borrowed pointer
    // behind. The stop position points into the text, not into the formatter, and stays valid.
    formatter.End();
    if (stop == last)
        return -1;
    std::string message = "ASM Code Error near: ";
    message.append(stop, last);
    message += "\r\n";
    OutputDebugStringA(message.c_str());
    // An offset is 0 or more, so it can't be taken for the -1 of success: a text of 20 characters
    // whose parse stops at offset 12 returns 12, and the message carries the last 8.
    return static_cast<int>(stop - first);
}
