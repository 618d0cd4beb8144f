// The code editor's colouring of a 10,000-line DSP code program against
// the translator's reading of the same program (its baseline: the same
// grammar with code generation), then a keystroke in an editor holding it:
// the character typed and the colours renewed, as the DSP code component's
// editor does after every change, against the baseline of colouring the
// whole text after each keystroke. The counter "lines" is the number of
// lines the colouring gives, "recoloured" the lines a keystroke changed the
// colours of (only those lines are drawn again), "parsed" the pieces of the
// program (declarations, top-level statements) the keystroke parsed.

#include "codeedit/CodeParser.h"
#include "codeedit/ColourSpanList.h"
#include "codeedit/DspColouring.h"
#include "codeedit/DspFormatter.h"
#include "codeedit/MultiLineEditor.h"
#include "dspcode/CDspTranslator.h"
#include "platform/WindowMessages.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kLines = 10000;

// A program of kLines lines: declarations, then assignments and blocks.
const CString& TenThousandLines()
{
    static const CString text = [] {
        std::string program = "streamin in;\r\nstreamout out;\r\nfloat a = 0.5, b = 0.25, s;\r\n";
        int line = 3;
        while (line + 3 <= kLines) {
            program += "s = a * in + b * s; // filter\r\n";
            program += "hop(16) { a = max(a, 0.1); }\r\n";
            program += "out = s - floor(s) + 0x3F800000;\r\n";
            line += 3;
        }
        while (line++ < kLines)
            program += "out = s;\r\n";
        return CString(program);
    }();
    return text;
}

void BM_ColourDspCode(benchmark::State& state)
{
    const CString& text = TenThousandLines();
    std::size_t lines = 0;
    for (auto _ : state) {
        std::vector<ColourSpan> spans;
        benchmark::DoNotOptimize(FormatDspCode(text, spans));
        ColourSpanLines runs =
            BuildLineRuns(spans, std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
        lines = runs.size();
        benchmark::DoNotOptimize(runs.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ColourDspCode)->Unit(benchmark::kMillisecond);

void BM_TranslateDspCodeBaseline(benchmark::State& state)
{
    const CString& text = TenThousandLines();
    for (auto _ : state) {
        CString assembly = CDspTranslator::Translate(text);
        benchmark::DoNotOptimize(assembly.GetString());
    }
}
BENCHMARK(BM_TranslateDspCodeBaseline)->Unit(benchmark::kMillisecond);

// The colouring as it was before it kept its pieces: the whole text parsed
// after every change.
class WholeTextParser : public CMultiLineEditorParser {
public:
    void ParseText(CMultiLineEditor& editor, ColourSpanLines& spans) override
    {
        CString text;
        editor.GetText(text);
        std::vector<ColourSpan> flat;
        FormatDspCode(text, flat);
        spans = BuildLineRuns(flat, std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
    }
};

template <class Parser>
class BenchOwner : public IEmbeddedEditor {
public:
    CMultiLineEditorParser* GetParser() override { return &parser; }
    float GetZoom() override { return 8.0f; }
    void OnEditorChange() override {}
    void OnEditorStateChange(const CMultiLineStateData&, const CMultiLineStateData&) override {}
    Parser parser;
};

struct DspCodeParser : CCodeParser {
    DspCodeParser() : CCodeParser(kDspCode) {}
};

template <class Parser>
void KeystrokeRecolour(benchmark::State& state)
{
    BenchOwner<Parser> owner;
    CMultiLineEditor editor(&owner);
    editor.SetText(TenThousandLines());
    editor.Reparse();
    editor.SetCursorPos({kLines / 2, 0});
    int recoloured = 0;
    for (auto _ : state) {
        editor.OnChar(' ');
        editor.Reparse();
        editor.OnKeyDown(VK_BACK, false, false);
        editor.Reparse();
        const auto [first, last] = editor.GetRecolouredLines();
        recoloured = last - first + 1;
    }
    state.counters["keystrokes"] = benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate);
    // Lines whose colours the last keystroke changed, and so are drawn again.
    state.counters["recoloured"] = recoloured;
}

void BM_KeystrokeRecolour(benchmark::State& state)
{
    KeystrokeRecolour<DspCodeParser>(state);
}
BENCHMARK(BM_KeystrokeRecolour)->Unit(benchmark::kMillisecond);

void BM_KeystrokeRecolourWholeTextBaseline(benchmark::State& state)
{
    KeystrokeRecolour<WholeTextParser>(state);
}
BENCHMARK(BM_KeystrokeRecolourWholeTextBaseline)->Unit(benchmark::kMillisecond);

// The colouring alone, a keystroke typed and taken back: the pieces around
// it parsed, against FormatDspCode over the whole text.
void BM_KeystrokeDspColouring(benchmark::State& state)
{
    std::string text(TenThousandLines().GetString());
    CDspColouring colouring;
    colouring.Colour(text);
    const std::size_t middle = text.size() / 2;
    int parsed = 0;
    for (auto _ : state) {
        text.insert(middle, 1, ' ');
        benchmark::DoNotOptimize(colouring.Colour(text));
        text.erase(middle, 1);
        benchmark::DoNotOptimize(colouring.Colour(text));
        parsed = colouring.GetParsedPieces();
    }
    state.counters["parsed"] = parsed;
    state.counters["pieces"] = colouring.GetPieceCount();
}
BENCHMARK(BM_KeystrokeDspColouring)->Unit(benchmark::kMillisecond);

} // namespace
