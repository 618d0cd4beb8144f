// The editor's window painting a module of 1,000 components and 1,500
// links at zoom 8 into a 1280 x 800 client area: a whole frame through the
// window's two back buffers (static layer, overlay, copy) as every repaint
// after the first draws it (connector icons, labels and wires copied from
// the window's memo of what they drew), the first frame (nothing
// remembered), and a pointer move over empty space, which repaints nothing.
// Baseline: the module's contents drawn straight into a bitmap of the same
// size (what qmdraw does), without the window's background, grid and
// buffers.
// Then a connector with the most links a module holds: 10,000 or 32,767
// links into one input from sources around it, each wire carrying one order
// tick per earlier link there, painted whole at zoom 1 and 8 with the input
// in the middle of the window; its baseline is the same paint with one
// link from each source position (200 links), whose wires cover the same
// pixels with few ticks.
// And a link dragged over that module: the work of each pointer move.

#include "drawing/DrawingScopes.h"
#include "drawing/PixelMemo.h"
#include "editor/SchematicWnd.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModuleRef.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "platform/GuiThread.h"
#include "platform/NativeWindows.h"
#include "platform/WindowMessages.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kComponents = 1000;
constexpr int kLinks = 1500;
constexpr int kColumns = 40;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// A primitive with a symbol (two Float inputs, one Float output), drawn
// as the editor draws every primitive: its picture, its connectors and its
// label.
class CBenchPart : public CInst {
public:
    static constexpr short kSymbolType = 99;
    CBenchPart(CInstCustom* parent, int x, int y) : CInst(kSymbolType, nullptr, parent, x, y) { SetLabel("Part"); }
};

// An engine and the editor's window over its root module, made for a
// benchmark alone: no GUI thread, no native windows.
struct WindowedSchematic {
    WindowedSchematic()
    {
        SetRunMode(0);
        StopGuiThread();
        qm::DisableNativeWindows();
    }
    ~WindowedSchematic()
    {
        window.DestroyWindow();
        synth.SetClosing(true);
    }
    // Shows the root module in the window; called after the contents are built.
    void Open()
    {
        synth.FocusModule(synth.GetRootModule());
        window.AttachSynth(&synth);
        window.CreateWindowUnder(nullptr, kWidth, kHeight);
    }

    CSynth synth;
    CSchematicWnd window;
};

struct BigSchematic : WindowedSchematic {
    BigSchematic()
    {
        CInstCustom* root = synth.GetRootModule();
        root->SetZoom(8);
        for (int i = 0; i < kComponents; ++i)
            parts[i] = root->GetContents().AddComponent(
                std::make_unique<CBenchPart>(root, 2 + 6 * (i % kColumns), 2 + 5 * (i / kColumns)));
        // Each part feeds its right neighbour's first input, and every second
        // one the second input of the part below it.
        for (int n = 0, i = 0; n < kLinks; ++i) {
            CInst* from = parts[i % kComponents];
            CInst* to = parts[(i + (n % 2 ? kColumns : 1)) % kComponents];
            if (root->CreateLink(from, to, 0, n % 2))
                ++n;
        }
        Open();
    }

    CInst* parts[kComponents] = {};
};

BigSchematic& Schematic()
{
    static BigSchematic schematic;
    return schematic;
}

void BM_EditorWholeFrame(benchmark::State& state)
{
    BigSchematic& s = Schematic();
    const CPixelMemo& memo = s.window.GetModel().GetPaintMemo();
    const std::size_t hits = memo.GetHits(), repeated = memo.GetRepeated();
    for (auto _ : state)
        s.window.RedrawSchematic();
    // What the memo keeps for the frame, and its share of the limit: a memo
    // over its limit would drop what the next frame copies.
    state.counters["memo_MB"] = static_cast<double>(memo.GetBytes()) / (1 << 20);
    state.counters["remembered"] = static_cast<double>(memo.GetCount());
    // Per frame: the drawings copied in, and those of them copied without a
    // compare, as the frame before drew them.
    const auto perFrame = [&](std::size_t count) {
        return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["copied"] = perFrame(memo.GetHits() - hits);
    state.counters["repeated"] = perFrame(memo.GetRepeated() - repeated);
}
BENCHMARK(BM_EditorWholeFrame)->Unit(benchmark::kMillisecond);

// The same frame painted with nothing remembered from an earlier one: what
// the first paint after opening or zooming costs.
void BM_EditorFirstFrame(benchmark::State& state)
{
    BigSchematic& s = Schematic();
    for (auto _ : state) {
        s.window.GetModel().GetPaintMemo().Clear();
        s.window.RedrawSchematic();
    }
}
BENCHMARK(BM_EditorFirstFrame)->Unit(benchmark::kMillisecond);

void BM_EditorPointerMoveOverEmptySpace(benchmark::State& state)
{
    BigSchematic& s = Schematic();
    // Between the first column's parts, alternating so that each is a new point.
    int x = 1;
    for (auto _ : state) {
        x = 3 - x;
        SendMessage(s.window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 3));
    }
}
BENCHMARK(BM_EditorPointerMoveOverEmptySpace)->Unit(benchmark::kMicrosecond);

// The per-move work of dragging a link from the first part's output:
// moves alternate between an input it may feed (the band snaps there) and
// empty space beside it; each redraws the band's area. The drag ends over
// empty space, which makes nothing. Against the pointer move over empty
// space above.
void BM_EditorLinkDragMove(benchmark::State& state)
{
    BigSchematic& s = Schematic();
    const HWND hwnd = s.window.GetSafeHwnd();
    CSchematicModifier& model = s.window.GetModel();
    const auto middle = [&](CInst* c, int n) {
        const Gdiplus::RectF r = model.SchematicToView(CModuleRef(c).GetConnectorViewRect(n, 8));
        return MAKELPARAM(static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2));
    };
    const CModuleRef first(s.parts[0]);
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, middle(s.parts[0], first.GetInputCount()));
    const LPARAM onInput = middle(s.parts[kColumns + 1], 0);
    const LPARAM beside = MAKELPARAM(LOWORD(onInput) - 10, HIWORD(onInput) + 12);
    bool over = false;
    for (auto _ : state) {
        over = !over;
        SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, over ? onInput : beside);
    }
    // 1: the moves were those of a link drag.
    state.counters["dragging"] = s.window.GetMouseMode() == 3 ? 1 : 0;
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(1, 3));
}
BENCHMARK(BM_EditorLinkDragMove)->Unit(benchmark::kMicrosecond);

void BM_EditorFrameBaseline(benchmark::State& state)
{
    BigSchematic& s = Schematic();
    Gdiplus::Bitmap image(kWidth, kHeight, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&image);
    for (auto _ : state) {
        const CGraphicsQualityScope quality(&g, false);
        s.synth.GetRootModule()->DrawContentsAt(g, 8, 0, 0, {}, {}, true, 0, false, false, false);
    }
}
BENCHMARK(BM_EditorFrameBaseline)->Unit(benchmark::kMillisecond);

// Sources on a block of 10 x 20 grid points left of and around the sink,
// many on top of each other, as a large fan-in is drawn.
struct FanIn : WindowedSchematic {
    explicit FanIn(int links)
    {
        CInstCustom* root = synth.GetRootModule();
        CInst* sink = root->GetContents().AddComponent(std::make_unique<CBenchPart>(root, 600, 500));
        for (int i = 0; i < links; ++i) {
            CInst* source =
                root->GetContents().AddComponent(std::make_unique<CBenchPart>(root, 585 + i % 10, 490 + (i / 10) % 20));
            root->CreateLink(source, sink, 0, 0);
        }
        Open();
    }
    void Show(float zoom)
    {
        synth.GetRootModule()->SetZoom(zoom);
        window.GetModel().SetViewOffset(PointF(600 * zoom - kWidth / 2, 500 * zoom - kHeight / 2));
    }
};

// args: links, zoom.
void BM_EditorFanInFrame(benchmark::State& state)
{
    FanIn fanIn(static_cast<int>(state.range(0)));
    fanIn.Show(static_cast<float>(state.range(1)));
    for (auto _ : state) {
        fanIn.window.GetModel().GetPaintMemo().Clear();
        fanIn.window.RedrawSchematic();
    }
}
BENCHMARK(BM_EditorFanInFrame)
    ->Args({200, 1})
    ->Args({200, 8})
    ->Args({10000, 1})
    ->Args({10000, 8})
    ->Args({32767, 1})
    ->Args({32767, 8})
    ->Unit(benchmark::kMillisecond);

} // namespace
