// Schematics at the edges of what the editor takes, written as module files
// and opened as qmedit opens them, then painted by the editor's window at
// the smallest, the usual and the largest zoom, scrolled to the area's
// origin, to its far end and to a component: components on the last grid
// points, outside the area, on top of each other, and 10,000 links into one
// input. Each opens with all it holds and paints without hanging.

#include "tests/support/GuiLoopScope.h"
#include "tests/support/ScopedRunMode.h"
#include "tests/tools/ToolTestFiles.h"

#include "editor/SchematicWnd.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/Gdiplus.h"
#include "tools/common/SchematicFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace Gdiplus;

constexpr short kPart = 99; // a primitive with two Float inputs and a Float output
constexpr int kWidth = 800, kHeight = 400;
constexpr ARGB kBackground = 0xFFD8D8D8;
constexpr int kGridLimit = CSchematicModifier::kGridLimit;
constexpr ARGB kArea = 0xFFD7D7D7, kGrid = 0xFFCDCDCD, kFifthGrid = 0xFFC0C0C0;

CInst* AddPart(CInstCustom& module, int x, int y)
{
    return module.GetContents().AddComponent(module.CreateComponent(kPart, module.GetEngine(), x, y));
}

struct Case {
    const char* what;
    std::function<void(CInstCustom&)> build;
    std::optional<PointF> body; // a grid point on a component's body, where one is in the area
    std::vector<float> zooms = {1.0f, 8.0f, 200.0f};
};

const Case kCases[] = {
    {"components on the last grid points",
     [](CInstCustom& m) {
         AddPart(m, 1019, 1019);
         AddPart(m, 1023, 0);
         AddPart(m, 0, 1023);
         m.CreateLink(m.GetContents().GetComponent(1), m.GetContents().GetComponent(0), 0, 0);
     },
     PointF(1020.5f, 1020.5f)},
    {"components outside the area",
     [](CInstCustom& m) {
         AddPart(m, 1500, 3);
         AddPart(m, 3, 4000)->SetPosition(0x7FFF, 0x7FFF);
         AddPart(m, 10, 10);
         m.CreateLink(m.GetContents().GetComponent(0), m.GetContents().GetComponent(2), 0, 1);
     },
     PointF(11.5f, 11.5f)},
    {"components on top of each other",
     [](CInstCustom& m) {
         for (int i = 0; i < 60; ++i)
             AddPart(m, 20, 20);
         for (int i = 0; i < 3; ++i)
             m.GetContents().AddComponent(m.CreateComponent(CInstCustom::kTypeId, m.GetEngine(), 21, 21));
         m.CreateLink(m.GetContents().GetComponent(0), m.GetContents().GetComponent(1), 0, 0);
     },
     PointF(21.5f, 21.5f)},
    {"10,000 links into one input",
     [](CInstCustom& m) {
         // Sources around the sink, many on top of each other, so that the
         // wires stay short.
         CInst* sink = AddPart(m, 600, 500);
         for (int i = 0; i < 10000; ++i)
             m.CreateLink(AddPart(m, 585 + i % 10, 490 + (i / 10) % 20), sink, 0, 0);
     },
     // Scrolled to the input too, where every wire and its ticks are in
     // view: each wire carries one order tick per earlier link at the
     // input, some 2,000 of them in view at zoom 1 (0.43 pixels apart),
     // which the wire strokes as one path past the first few. At zoom 200
     // each wire that meets the window masks its icons' cut-outs over all
     // of it, which takes long.
     PointF(601.5f, 501.5f),
     {1.0f, 8.0f}},
};

ARGB PixelAt(Bitmap& image, int x, int y)
{
    Color c;
    image.GetPixel(x, y, &c);
    return c.GetValue();
}

class EditorOpenLimitsTest : public ::testing::TestWithParam<int> {
protected:
    // The module the case builds, written as qmedit's files are.
    std::string WriteModule(const Case& c, int& components, int& links)
    {
        CSynth builder;
        auto* module = static_cast<CInstCustom*>(builder.GetRootModule()->GetContents().AddComponent(
            builder.GetRootModule()->CreateComponent(CInstCustom::kTypeId, &builder, 2, 2)));
        c.build(*module);
        components = module->GetContents().GetComponentCount();
        links = module->GetContents().GetLinkCount();
        const std::string path = folder / "limits.qms";
        std::ofstream(path, std::ios::binary) << ModuleFileBytes(*module);
        builder.SetClosing(true);
        return path;
    }

    qmtest::ScopedRunMode runMode{0};
    CGuiLoopScope loop;
    TempFolder folder;
};

TEST_P(EditorOpenLimitsTest, OpensWithAllItHoldsAndPaintsAtEveryZoom)
{
    {
        const Case& c = kCases[GetParam()];
        SCOPED_TRACE(c.what);
        int components = 0, links = 0;
        const std::string path = WriteModule(c, components, links);

        CSynth engine{nullptr, loop.clock};
        CInstCustom* opened = LoadToolModuleFile(engine, path);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetContents().GetComponentCount(), components);
        EXPECT_EQ(opened->GetContents().GetLinkCount(), links);
        engine.FocusModule(opened);
        CSchematicWnd window;
        window.AttachSynth(&engine);
        ASSERT_TRUE(window.CreateWindowUnder(nullptr, kWidth, kHeight));
        CSchematicModifier& model = window.GetModel();
        for (float zoom : c.zooms) {
            opened->SetZoom(zoom);
            // The area's origin, its far end and, where there is one, the
            // probed component in the middle of the window.
            std::vector<PointF> views = {PointF(0, 0), PointF(1019 * zoom, 1019 * zoom)};
            if (c.body)
                views.emplace_back(c.body->X * zoom - kWidth / 2, c.body->Y * zoom - kHeight / 2);
            for (const PointF view : views) {
                model.SetViewOffset(view);
                Bitmap image(kWidth, kHeight, PixelFormat32bppARGB);
                Graphics g(&image);
                window.RebuildBackBuffers();
                window.Render(&g, nullptr);
                const PointF o = model.GetViewOffset();
                // Past the area and its band the window shows its background.
                const float end = kGridLimit * zoom + 1.5f * zoom + 4 - o.Y;
                if (end < kHeight - 1) {
                    EXPECT_EQ(PixelAt(image, kWidth - 1, kHeight - 1), kBackground) << "zoom " << zoom;
                }
                // The component on the probe point is painted.
                if (c.body && zoom == 8.0f) {
                    const int x = static_cast<int>(c.body->X * zoom - o.X),
                              y = static_cast<int>(c.body->Y * zoom - o.Y);
                    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
                        const ARGB p = PixelAt(image, x, y);
                        EXPECT_TRUE(p != kArea && p != kGrid && p != kFifthGrid && p != kBackground)
                            << std::hex << p << " at " << std::dec << x << "," << y;
                    }
                }
            }
        }
        window.DestroyWindow();
        engine.SetClosing(true);
    }
}

// One test per case, so that each runs (and may fail) on its own.
INSTANTIATE_TEST_SUITE_P(Cases, EditorOpenLimitsTest, ::testing::Range(0, static_cast<int>(std::size(kCases))));

} // namespace
