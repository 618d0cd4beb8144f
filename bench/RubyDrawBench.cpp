// A front panel drawn by Ruby code: a Ruby component whose draw method
// paints 500 shapes (filled rectangles and ellipses, outlined rectangles
// and lines, with a brush and a pen made once per draw) on a grid, redrawn
// at zoom 8 into an off-screen buffer of 640 x 480 pixels. Each redraw is
// a work item on the Ruby thread that the drawing thread waits for.
// Baseline: the same shapes drawn with cairo directly.

#include "bench/PanelBenchmarks.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "platform/Clock.h"
#include "platform/GdiplusGraphics.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyHost.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kShapes = 500;
constexpr float kZoom = 8.0f;

// 25 columns of 20 rows, the shape kind turning with the index.
const char kDrawCode[] = "def draw(v)\n"
                         " fill = Brush.new(Color.new(200, 40, 40)); pen = Pen.new(Color.new(20, 20, 200), 0.25)\n"
                         " 500.times do |i|\n"
                         "  x = (i % 25) * 3.2; y = (i / 25) * 3\n"
                         "  case i % 4\n"
                         "  when 0 then v.drawRectangle(fill, [x, y, 2.4, 2])\n"
                         "  when 1 then v.drawEllipse(fill, [x, y, 2.4, 2])\n"
                         "  when 2 then v.drawRectangle(pen, [x, y, 2.4, 2])\n"
                         "  else v.drawLine(pen, [x, y], [x + 2.4, y + 2])\n"
                         "  end\n"
                         " end\n"
                         "end\n";

struct RubyPanel {
    RubyPanel()
    {
        SetRunMode(2);
        CRubyHost::GetInstance()->Start();
        CInstCustom* root = synth.GetRootModule();
        module = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 10, 10)));
        port = static_cast<CInstModuleGui*>(module->GetContents().AddComponent(
            module->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &synth, 2, 2)));
        port->SetBodySize(84, 62);
        port->SetArea(1, 1, 80, 60, true);
        ruby = static_cast<CInstRubyEdit*>(
            module->GetContents().AddComponent(module->CreateComponent(CInstRubyEdit::kTypeId, &synth, 20, 2)));
        ruby->SetInputType(0, ctView);
        module->CreateLink(port, ruby, 0, 0);
        CMultiLineStateData code = ruby->GetEditorState();
        code.text = kDrawCode;
        ruby->SetData(&code);
        ruby->OnCodeChanged();
    }
    ~RubyPanel() { synth.GetScheduler().DrainAll(); }

    CManualClock clock;
    CSynth synth{nullptr, clock};
    CInstCustom* module = nullptr;
    CInstModuleGui* port = nullptr;
    CInstRubyEdit* ruby = nullptr;
};

void BM_RubyDrawOf500ShapesAtZoom8(benchmark::State& state)
{
    RubyPanel panel;
    RedrawPanel(state, *panel.port, kZoom);
    if (!panel.ruby->GetErrorText().IsEmpty())
        state.SkipWithError(panel.ruby->GetErrorText().GetString());
}
BENCHMARK(BM_RubyDrawOf500ShapesAtZoom8)->Unit(benchmark::kMillisecond);

void BM_Baseline_CairoOf500ShapesAtZoom8(benchmark::State& state)
{
    RedrawCairoShapes(state, kShapes, 25, 3.2 * kZoom, 3 * kZoom, 2.4 * kZoom, 2 * kZoom);
}
BENCHMARK(BM_Baseline_CairoOf500ShapesAtZoom8)->Unit(benchmark::kMillisecond);

} // namespace
