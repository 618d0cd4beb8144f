/*
 * Supplies fixed assembly texts by number and the code objects compiled from them. A number leads
 * to a text, taken from the table or from one of two texts built once out of data-block offsets;
 * the template cache finds or compiles the object for that text, and an array of atomic pointers
 * remembers it by number. Callers get the shared object, a clone or a copy of its bytes. The link
 * functions work on clones, because they bind io and tmp to the offsets of a single link.
 */
#include "asm/BuiltinSnippets.h"

#include "asm/DataBlockLayout.h"
#include "asm/TemplateCache.h"
#include "platform/TextException.h"

#include <algorithm>
#include <atomic>

namespace {

struct Snippet {
    // For a link, the result of the number formulas: a double read as a float loads with 10 + 3 *
    // 1 + 0 = 13, which narrows the four doubles one by one into tmp.
    int id;
    const char* text;
};

// In the link snippets "io" is the value in the data block and "tmp" a
// 32-byte scratch area; neither is declared, so both become float
// variables, and io[4] or tmp[2] count 4-byte units. Booleans are 16 bytes
// of lane masks: a boolean becomes four doubles by widening the compare
// masks of its four lanes (17, 27). A boolean read as a number masks the
// ones of the data block (4208 float, 4224 double) kept there for it.
constexpr Snippet kFixedSnippets[] = {
    {0, "push rbp;mov rbp,rdx;"},
    {1, "pop rbp;ret;"},
    {10, "movaps xmm0,io;"},
    {11, "fld io[0];dfstp tmp[0];fld io[1];dfstp tmp[2];fld io[2];dfstp tmp[4];fld io[3];dfstp tmp[6];movapd "
         "xmm0,tmp[0];movapd xmm1,tmp[4];"},
    {12, "xorps xmm0,xmm0; cmpps xmm0,io,4;"},
    {13,
     "dfld io[0];fstp tmp[0];dfld io[2];fstp tmp[1];dfld io[4];fstp tmp[2];dfld io[6];fstp tmp[3];movaps xmm0,tmp[0];"},
    {14, "movapd xmm0,io[0];movapd xmm1,io[4];"},
    {15, "xorpd xmm0,xmm0; xorpd xmm1,xmm1;cmppd xmm0,io[0],4; cmppd xmm1,io[4],4;shufps xmm0,xmm1,136;"},
    {16, "xorps xmm0,xmm0;cmpps xmm0,io,4;andps xmm0,[rbp+4208];"},
    {17, "xorps xmm0,xmm0;cmpps xmm0,io,4;movaps xmm1,xmm0;unpcklps xmm0,xmm0;unpckhps xmm1,xmm1;andpd "
         "xmm0,[rbp+4224];andpd xmm1,[rbp+4224];"},
    {18, "movaps xmm0,io;"},
    {20, "addps xmm0,io;"},
    {21, "fld io[0];dfstp tmp[0];fld io[1];dfstp tmp[2];fld io[2];dfstp tmp[4];fld io[3];dfstp tmp[6];addpd "
         "xmm0,tmp[0];addpd xmm1,tmp[4];"},
    {22, "xorps xmm1,xmm1; cmpps xmm1,io,4;orps xmm0,xmm1;"},
    {23,
     "dfld io[0];fstp tmp[0];dfld io[2];fstp tmp[1];dfld io[4];fstp tmp[2];dfld io[6];fstp tmp[3];addps xmm0,tmp[0];"},
    {24, "addpd xmm0,io[0];addpd xmm1,io[4];"},
    {25,
     "xorpd xmm1,xmm1; xorpd xmm2,xmm2;cmppd xmm1,io[0],4; cmppd xmm2,io[4],4;shufps xmm1,xmm2,136;orps xmm0,xmm1;"},
    {26, "xorps xmm1,xmm1;cmpps xmm1,io,4;andps xmm1,[rbp+4208];addps xmm0,xmm1;"},
    {27, "xorps xmm2,xmm2;cmpps xmm2,io,4;movaps xmm3,xmm2;unpcklps xmm2,xmm2;unpckhps xmm3,xmm3;andpd "
         "xmm2,[rbp+4224];andpd xmm3,[rbp+4224];addpd xmm0,xmm2;addpd xmm1,xmm3;"},
    {28, "orps xmm0,io;"},
    {30, "movaps io,xmm0;"},
    {31, "movapd io[0],xmm0;movapd io[4],xmm1;"},
    {32, "movaps io,xmm0;"},
};

// Snippets 16, 17, 26 and 27 spell these offsets as plain numbers, so a change of the data-block
// layout has to stop the build here until their texts are changed too.
static_assert(DataBlock::OneFloats == 4208 && DataBlock::OneDoubles == 4224, "the snippets' ones");

constexpr int kPolyPrologueId = 2;
constexpr int kProbeId = 3;

// One past the largest snippet id.
constexpr int kSnippetIdLimit = [] {
    // Starts from the two ids that are not in the table; the table's largest is 32, so the limit
    // comes to 33.
    int limit = std::max(kPolyPrologueId, kProbeId) + 1;
    for (const Snippet& snippet : kFixedSnippets)
        limit = std::max(limit, snippet.id + 1);
    return limit;
}();
// Must be a power of two less one, because the probe wraps its position with a bitwise and: after
// 255 comes 256 & 255 = 0.
constexpr int kProbeRingMask = 255;

// One stretch of the probe text with at most one number in it. Every piece passes through Format,
// so a percent sign in a text would be read as a format.
struct ProbePiece {
    const char* format; // formatted with value when it holds "%d"
    int value;
};

// The probe: running minimum and maximum and a ring of the last 256 values
// of the probed stream, in the probe area of the data block. A negative
// ring position makes the next value the first. "doubleprecission" is the
// label's name.
constexpr ProbePiece kProbePieces[] = {
    {"cmp [rbp+%d],1;", DataBlock::ProbePrecision},
    {"je doubleprecission;", 0},
    {"mov eax,[rbp+%d];", DataBlock::ProbeOffset},
    {"movaps xmm0,[rbp+rax];movaps xmm2,xmm0;movaps xmm4,xmm0;", 0},
    {"mov eax,[rbp+%d];", DataBlock::ProbeIndex},
    {"cmp eax,0;jl bypassfirst1;", 0},
    {"minps xmm2,[rbp+%d];", DataBlock::ProbeMinimum},
    {"maxps xmm4,[rbp+%d];", DataBlock::ProbeMaximum},
    {"bypassfirst1:", 0},
    {"movaps [rbp+%d],xmm2;", DataBlock::ProbeMinimum},
    {"movaps [rbp+%d],xmm4;", DataBlock::ProbeMaximum},
    {"inc eax;", 0},
    {"and eax,%d;", kProbeRingMask},
    {"mov [rbp+%d],eax;", DataBlock::ProbeIndex},
    {"shl eax,4;", 0},
    {"movaps [rbp+rax+%d],xmm0;", DataBlock::ProbeHistory},
    {"jmp done;doubleprecission:", 0},
    {"mov eax,[rbp+%d];", DataBlock::ProbeOffset},
    {"movapd xmm0,[rbp+rax];movapd xmm1,[rbp+rax+16];movapd xmm2,xmm0;movapd xmm3,xmm1;movapd xmm4,xmm0;movapd "
     "xmm5,xmm1;",
     0},
    {"mov eax,[rbp+%d];", DataBlock::ProbeIndex},
    {"cmp eax,0;jl bypassfirst2;", 0},
    {"minpd xmm2,[rbp+%d];", DataBlock::ProbeMinimum},
    {"minpd xmm3,[rbp+%d];", DataBlock::ProbeMinimum + 16},
    {"maxpd xmm4,[rbp+%d];", DataBlock::ProbeMaximum},
    {"maxpd xmm5,[rbp+%d];", DataBlock::ProbeMaximum + 16},
    {"bypassfirst2:", 0},
    {"movapd [rbp+%d],xmm2;", DataBlock::ProbeMinimum},
    {"movapd [rbp+%d],xmm3;", DataBlock::ProbeMinimum + 16},
    {"movapd [rbp+%d],xmm4;", DataBlock::ProbeMaximum},
    {"movapd [rbp+%d],xmm5;", DataBlock::ProbeMaximum + 16},
    {"inc eax;", 0},
    {"and eax,%d;", kProbeRingMask},
    {"mov [rbp+%d],eax;", DataBlock::ProbeIndex},
    {"shl eax,5;", 0},
    {"movapd [rbp+rax+%d],xmm0;", DataBlock::ProbeHistory},
    {"movapd [rbp+rax+%d],xmm1;", DataBlock::ProbeHistory + 16},
    {"done:", 0},
};

CString FormatPiece(const char* format, int value)
{
    CString piece;
    piece.Format(format, value);
    return piece;
}

const CString& PolyPrologueText()
{
    // Static, so that the pointer GetBuiltinSnippetText hands out stays valid. The text saves rcx
    // before it subtracts the sample position from ecx.
    static const CString text =
        CString("push rcx;") + FormatPiece("mov eax,[rbp+%d];", DataBlock::SamplePosition) + "sub ecx,eax;";
    return text;
}

const CString& ProbeText()
{
    // The precision field selects one of two paths through the text. A history slot takes 16 bytes
    // for floats (shl 4) and 32 for doubles (shl 5), so position 3 lies 48 or 96 bytes into the
    // history. Both paths share one stage, hence the separate labels bypassfirst1 and
    // bypassfirst2: a repeated name would keep its first definition.
    static const CString text = [] {
        CString probe;
        for (const ProbePiece& piece : kProbePieces)
            probe += FormatPiece(piece.format, piece.value);
        return probe;
    }();
    return text;
}

// The order is the index into kMissing in LinkSnippet.
enum class LinkStep { Load, Merge, Store };

// Turns a null clone into an exception that names the step and the number, so the callers bind
// variables without a null test.
std::unique_ptr<CAsmCode> LinkSnippet(LinkStep step, int id)
{
    std::unique_ptr<CAsmCode> code = CloneBuiltinSnippet(id);
    if (!code) {
        static constexpr const char* kMissing[] = {"Missing type conversion load code %d",
                                                   "Missing type conversion merge code %d",
                                                   "Missing type conversion store code %d"};
        throw CTextException(FormatPiece(kMissing[static_cast<int>(step)], id));
    }
    return code;
}

std::unique_ptr<CAsmCode> LinkReadCode(LinkStep step, int sourceKind, int destinationKind, int sourceOffset,
                                       int scratchOffset)
{
    const int id = step == LinkStep::Load ? LinkLoadCodeNumber(sourceKind, destinationKind)
                                          : LinkMergeCodeNumber(sourceKind, destinationKind);
    std::unique_ptr<CAsmCode> code = LinkSnippet(step, id);
    code->BindVariable("io", static_cast<DWORD>(sourceOffset));
    // Equal kinds convert nothing and their texts have no tmp, so the scratch offset is ignored
    // and may be negative. The test goes by the kinds, not by the text: float to boolean, snippet
    // 12, has no tmp either, yet throws for a scratch offset of -1.
    if (sourceKind != destinationKind) {
        if (scratchOffset < 0)
            throw CTextException("Unexpected stream type difference");
        code->BindVariable("tmp", static_cast<DWORD>(scratchOffset));
    }
    return code;
}

} // namespace

const char* GetBuiltinSnippetText(int id)
{
    if (id == kPolyPrologueId)
        return PolyPrologueText();
    if (id == kProbeId)
        return ProbeText();
    const auto found = std::find_if(std::begin(kFixedSnippets), std::end(kFixedSnippets),
                                    [id](const Snippet& s) { return s.id == id; });
    return found != std::end(kFixedSnippets) ? found->text : nullptr;
}

const CAsmCode* GetBuiltinSnippet(int id)
{
    // Every link asks for its snippet: the object is looked up by its text
    // once per id and remembered, which holds because the cache keeps every
    // object it made for the life of the process.
    static std::atomic<const CAsmCode*> known[kSnippetIdLimit] = {};
    // Ids outside the array have no text, so they skip the remembered pointers and end in null
    // below.
    const bool remembered = id >= 0 && id < kSnippetIdLimit;
    if (remembered)
        if (const CAsmCode* code = known[id].load(std::memory_order_acquire))
            return code;
    const char* text = GetBuiltinSnippetText(id);
    if (!text)
        return nullptr;
    // The text is both key and source, so ids with equal texts, such as 10 and 18, lead to the
    // same cache entry.
    const CAsmCode* code = FindCodeTemplate(text);
    if (!code)
        code = CompileCodeTemplate(text, text);
    // The release store pairs with the acquire load above: a thread that sees the pointer also
    // sees the finished object. A null stored here reads as not yet known, so the next call tries
    // again.
    if (remembered)
        known[id].store(code, std::memory_order_release);
    return code;
}

std::unique_ptr<CAsmCode> CloneBuiltinSnippet(int id)
{
    const CAsmCode* code = GetBuiltinSnippet(id);
    return code ? code->Clone() : nullptr;
}

DWORD CopyBuiltinSnippet(int id, BYTE* destination, int n)
{
    const CAsmCode* code = GetBuiltinSnippet(id);
    return code ? code->CopyStageCode(destination, n) : 0;
}

std::unique_ptr<CAsmCode> GetLinkLoadCode(int sourceKind, int destinationKind, int sourceOffset, int scratchOffset)
{
    return LinkReadCode(LinkStep::Load, sourceKind, destinationKind, sourceOffset, scratchOffset);
}

std::unique_ptr<CAsmCode> GetLinkMergeCode(int sourceKind, int destinationKind, int sourceOffset, int scratchOffset)
{
    return LinkReadCode(LinkStep::Merge, sourceKind, destinationKind, sourceOffset, scratchOffset);
}

std::unique_ptr<CAsmCode> GetLinkStoreCode(int destinationKind, int destinationOffset)
{
    // No source kind is needed, as load and merge have already converted the value to the
    // destination's kind. Doubles use 30 + 1 = 31, which stores xmm0 at io and xmm1 16 bytes
    // further on.
    std::unique_ptr<CAsmCode> code = LinkSnippet(LinkStep::Store, LinkStoreCodeNumber(destinationKind));
    code->BindVariable("io", static_cast<DWORD>(destinationOffset));
    return code;
}
