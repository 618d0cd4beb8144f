// The code editor's colouring of a 10,000-line DSP code program against
// the translator's reading of the same program (its baseline: the same
// grammar with code generation), then a keystroke in an editor holding it:
// the character typed and the colours renewed, as the DSP code component's
// editor does after every change. The counter "lines" is the number of
// lines the colouring gives, "recoloured" the lines a keystroke changed the
// colours of (the grammar reads the whole text each time; only those lines
// are drawn again).

#include "codeedit/CodeParser.h"
#include "codeedit/ColourSpanList.h"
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

class BenchOwner : public IEmbeddedEditor {
public:
    CMultiLineEditorParser* GetParser() override { return &parser; }
    float GetZoom() override { return 8.0f; }
    void OnEditorChange() override {}
    void OnEditorStateChange(const CMultiLineStateData&, const CMultiLineStateData&) override {}
    CCodeParser parser{CCodeParser::kDspCode};
};

void BM_KeystrokeRecolour(benchmark::State& state)
{
    BenchOwner owner;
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
BENCHMARK(BM_KeystrokeRecolour)->Unit(benchmark::kMillisecond);

} // namespace
