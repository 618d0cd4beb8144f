// qmhost's edit mode under an X server of the test's own (Xvfb on a free
// display, stopped by its process id): a third-party plug-in's editor and
// our own plug-in's panel open in the host's window, are screenshot, and
// leave no window, X resource or thread behind after repeated closes; a
// panel two levels deep shows its view and a click reaches that view.

#include "tests/tools/TestPlugins.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"
#include "tests/tools/plugins/TestPanelView.h"

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {


class QmhostEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
    }

    TestXServer x;
    TempFolder folder;
};

TEST_F(QmhostEdit, AThirdPartyEditorOpensInTheHostWindowAndIsScreenshot)
{
    const std::string shot = folder / "eq.png";
    const ShellResult run =
        RunShell(Qmhost(x, "/usr/lib/vst/3BandEQ-vst.so --seconds 0.5 --screenshot " + shot), folder);
    ASSERT_EQ(run.status, 0) << run.err;
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    // The plug-in's own picture: its size, and more than one colour in it.
    EXPECT_GT(cairo_image_surface_get_width(image), 100);
    EXPECT_GT(cairo_image_surface_get_height(image), 100);
    const auto* first = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
    int other = 0;
    for (int i = 0; i < cairo_image_surface_get_width(image); ++i)
        other += (first[i] & 0xFFFFFF) != (first[0] & 0xFFFFFF);
    cairo_surface_destroy(image);
    EXPECT_GT(other, 0);
}

TEST_F(QmhostEdit, OurPanelShowsTheSchematicAreaAndAHundredClosesLeaveNothingBehind)
{
    const std::string schematic = folder / "panel.qms", plugin = folder / "panel.so", shot = folder / "panel.png";
    ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --panel 60,30 " + schematic, folder).status, 0);
    ASSERT_EQ(RunShell(std::string(QMEXPORT) + " --zoom 4 " + schematic + " " + plugin, folder).status, 0);
    const ShellResult run = RunShell(Qmhost(x, plugin + " --seconds 0.05 --cycles 100 --screenshot " + shot), folder);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::regex line(R"(cycle (\d+): child windows (\d+), X resources (\d+), threads (\d+))");
    std::vector<std::smatch> cycles;
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), line), end; it != end; ++it)
        cycles.push_back(*it);
    ASSERT_EQ(cycles.size(), 100u) << run.out;
    for (const std::smatch& cycle : cycles) {
        EXPECT_EQ(cycle[2], "0") << "cycle " << cycle[1] << " left a window under the host's";
        EXPECT_EQ(cycle[3], cycles.front()[3]) << "cycle " << cycle[1] << " left X resources";
        EXPECT_EQ(cycle[4], cycles.front()[4]) << "cycle " << cycle[1] << " left a thread";
    }
    EXPECT_TRUE(SamePixels(shot, std::string(QM_SOURCE_DIR) + "/tests/tools/reference/empty-panel.png"));
}

// A panel of 400 x 200 units at zoom 4 is an editor of 1600 x 800 pixels on
// the test's 1024 x 768 screen: the display keeps no picture of the part
// past the screen, so the screenshot is refused in words, and no X error
// ends the host.
TEST_F(QmhostEdit, AnEditorLargerThanTheScreenIsRefusedItsScreenshotInWords)
{
    const std::string schematic = folder / "large.qms", plugin = folder / "large.so", shot = folder / "large.png";
    ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --panel 400,200 " + schematic, folder).status, 0);
    ASSERT_EQ(RunShell(std::string(QMEXPORT) + " --zoom 4 " + schematic + " " + plugin, folder).status, 0);
    const ShellResult run = RunShell(Qmhost(x, plugin + " --seconds 0.2 --screenshot " + shot), folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("qmhost: cannot write " + shot
                           + ": the editor, 1600 x 800 pixels at (0, 0), reaches past the screen of 1024 x 768"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("X Error of failed request"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

// The schematic module at grid (10, 10) with a 60 x 30 front panel at (1, 1)
// on its body; its panel's view goes into a child module, whose own front
// panel, 20 x 12 units, sits at (10, 5) in the outer panel and shows the
// test view.
void WriteTwoLevelPanelPlugin(const std::string& plugin)
{
    CSynth engine;
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    module.SetLabel("Panels");
    auto add = [](CInstCustom& into, CSynth& e, short typeId, int x, int y) {
        CInst* component = into.GetContents().AddComponent(into.CreateComponent(typeId, &e, x, y));
        EXPECT_NE(component, nullptr) << typeId;
        return component;
    };
    auto* in = static_cast<CInstAllIn*>(add(module, engine, CInstAllIn::kTypeId, 2, 10));
    auto* out = static_cast<CInstAllOut*>(add(module, engine, CInstAllOut::kTypeId, 40, 10));
    in->SetLabel("In");
    out->SetLabel("Out");
    in->SetOutputType(0, ctMono);
    out->SetInputType(0, ctMono);
    module.CreateLink(in, out, 0, 0);

    auto* outer = static_cast<CInstModuleGui*>(add(module, engine, CInstModuleGui::kFrontPanelTypeId, 20, 2));
    outer->SetBodySize(64.0f, 32.0f);
    outer->SetArea(1, 1, 60.0f, 30.0f, true);
    auto* child = static_cast<CInstCustom*>(add(module, engine, CInstCustom::kTypeId, 20, 20));
    auto* port = static_cast<CInstAllIn*>(add(*child, engine, CInstAllIn::kTypeId, 2, 2));
    port->SetOutputType(0, ctView);
    auto* inner = static_cast<CInstModuleGui*>(add(*child, engine, CInstModuleGui::kFrontPanelTypeId, 8, 2));
    inner->SetBodySize(24.0f, 14.0f);
    inner->SetArea(1, 1, 20.0f, 12.0f, true);
    inner->SetPanelPosition(10.0f, 5.0f);
    CInst* view = add(*child, engine, CTestPanelView::kTypeId, 16, 2);
    module.CreateLink(outer, child, 0, 0);
    child->CreateLink(port, inner, 0, 0);
    child->CreateLink(inner, view, 0, 0);

    CPluginHeader header = TestPluginHeader("qmpp", "Quillmere Panels");
    header.panelZoom = 4.0f;
    WriteTestPlugin(QM_TEST_VOICES_RUNTIME, header, module, plugin);
}

TEST_F(QmhostEdit, APanelTwoLevelsDeepShowsItsViewAndAClickReachesIt)
{
    const std::string plugin = folder / "panels.so", shot = folder / "panels.png";
    WriteTwoLevelPanelPlugin(plugin);
    // Window pixel (61, 41) is grid (15.25, 10.25) of the outer panel and
    // (5.25, 5.25) of the inner one, whose view marks square (5, 5).
    const ShellResult run = RunShell(Qmhost(x, plugin + " --seconds 0.6 --click 61,41 --screenshot " + shot), folder);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(SamePixels(shot, std::string(QM_SOURCE_DIR) + "/tests/tools/reference/two-level-panel.png")) << run.err;
}

} // namespace
