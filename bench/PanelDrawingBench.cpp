// A front panel of 200 drawing primitives (filled rectangles, ellipses,
// outlined rectangles and lines on a grid, their areas, colours and pens
// from String edit boxes) redrawn at zoom 8 into an off-screen buffer of
// 640 x 480 pixels, and a mouse move over it. Baseline: the same shapes
// drawn with cairo directly. The move reports the repaints it asked for.

#include "bench/PanelBenchmarks.h"
#include "components/data/ports/InstAllEdit.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"
#include "tests/support/FakeModelEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPrimitives = 200;
constexpr short kShapes[] = {218, 220, 219, 62}; // fill rect, fill ellipse, draw rect, line
constexpr float kZoom = 8.0f;

struct Panel {
    Panel()
    {
        module = static_cast<CInstCustom*>(
            root.GetContents().AddComponent(root.CreateComponent(CInstCustom::kTypeId, &engine, 10, 10)));
        port = static_cast<CInstModuleGui*>(Add(CInstModuleGui::kFrontPanelTypeId));
        port->SetBodySize(84, 62);
        port->SetArea(1, 1, 80, 60, true);
        for (int i = 0; i < kPrimitives; ++i) {
            const short type = kShapes[i % 4];
            CInst* shape = Add(type);
            module->CreateLink(port, shape, 0, 0);
            char area[48];
            std::snprintf(area, sizeof area, "%d,%d,3,2", (i % 20) * 4, (i / 20) * 6);
            module->CreateLink(Text(area), shape, 0, 1);
            module->CreateLink(Text(type == 218 || type == 220 ? "(255:200:40:40)" : "(255:20:20:200),0.25"), shape, 0,
                               2);
        }
        engine.viewWindow = reinterpret_cast<HWND>(1);
        engine.viewedModule = &root;
    }
    CInst* Add(short type) { return module->GetContents().AddComponent(module->CreateComponent(type, &engine, 2, 2)); }
    CInst* Text(const char* text)
    {
        auto* edit = static_cast<CInstAllEdit*>(Add(CInstAllEdit::kStringEdit));
        edit->SetText(text);
        edit->ApplyText();
        return edit;
    }

    qmtest::FakeModelEngine engine;
    CInstCustom root{CInstCustom::kTypeId, &engine, nullptr, 0, 0};
    CInstCustom* module = nullptr;
    CInstModuleGui* port = nullptr;
};

void BM_PanelOf200PrimitivesAtZoom8(benchmark::State& state)
{
    Panel panel;
    RedrawPanel(state, *panel.port, kZoom);
}
BENCHMARK(BM_PanelOf200PrimitivesAtZoom8)->Unit(benchmark::kMillisecond);

void BM_Baseline_CairoShapesAtZoom8(benchmark::State& state)
{
    RedrawCairoShapes(state, kPrimitives, 20, 4 * kZoom, 6 * kZoom, 3 * kZoom, 2 * kZoom);
}
BENCHMARK(BM_Baseline_CairoShapesAtZoom8)->Unit(benchmark::kMillisecond);

void BM_MouseMoveOverThePanel(benchmark::State& state)
{
    Panel panel;
    float x = 0;
    for (auto _ : state) {
        CViewMouseEvent move;
        move.m_kind = CViewMouseEvent::mouseMoved;
        move.m_point = PointF(x, 20);
        move.m_zoom = kZoom;
        panel.port->GetOutput(0)->MouseEvent(panel.engine.NewRunTimeId(), move);
        x = x < 79 ? x + 1 : 0;
    }
    state.counters["repaints"] = static_cast<double>(panel.engine.dirtyRects.size());
}
BENCHMARK(BM_MouseMoveOverThePanel);

} // namespace
