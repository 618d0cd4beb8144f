// The command bar under a selected module in qmedit, under an X server of
// the test's own and driven with xdotool: a click on Set Name opens the
// label's edit and the typed name becomes the module's; Properties and
// Toggle Front Panel switch its automatic panels, each a step that Ctrl+Z
// undoes (the saved file tells); Add to Toolbox puts it into the library,
// where the toolbox's search finds it and Return inserts it. The pointer
// over a button highlights it and takes the highlight away when it leaves.

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"

// Last: Xlib's macros would clash with the drawing headers.
#include "tests/tools/QmeditSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kZoom = 8;
constexpr int kModuleX = 10, kModuleY = 10;
const char* const kLabel = "Tonewheel";
// The toolbox right of the schematic: its search box is the top strip, 39
// pixels high; its list's entries lie below, the current one shaded blue.
constexpr int kToolboxWidth = 240, kSearchBoxHeight = 39;
constexpr int kEntryColumn = kWidth + kToolboxWidth - 40;

// The buttons of a module without a panel, in the bar's order: Delete, Set
// Name, Move Into Module, Make Module, Add to Toolbox, Properties, Toggle
// Front Panel, Create Standalone.
enum Button { kDelete, kSetName, kMoveInto, kMakeModule, kAddToToolbox, kProperties, kFrontPanel };

struct Saved {
    int modules = 0;      // labelled kLabel, or the one module renamed
    std::string label;    // the first module's
    bool autoGui = false; // its automatic front panel
    bool autoProperties = false;
    RectF rect; // window pixels
};

Saved ReadSaved(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    Saved saved;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    for (int i = 0; top && i < top->GetContents().GetComponentCount(); ++i) {
        CInst* c = top->GetContents().GetComponent(i);
        if (!c->IsModule())
            continue;
        const CModuleRef handle(c);
        if (++saved.modules == 1) {
            saved.label = c->GetLabel().GetString();
            saved.autoGui = handle.IsAutoGuiOn();
            saved.autoProperties = handle.IsAutoPropertiesOn();
            saved.rect = handle.GetViewRect(kZoom);
        }
    }
    engine.SetClosing(true);
    return saved;
}

class QmeditCommandBar : public QmeditSession {
protected:
    void Open()
    {
        schematic = folder / "bar.qms";
        SetRunMode(0);
        CSynth engine;
        CInstCustom* root = engine.GetRootModule();
        auto* top = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
        top->SetZoom(kZoom);
        top->SetLabel("Bar");
        CInst* module =
            top->GetContents().AddComponent(top->CreateComponent(CInstCustom::kTypeId, &engine, kModuleX, kModuleY));
        module->SetLabel(kLabel);
        std::ofstream(schematic, std::ios::binary) << ModuleFileBytes(*top);
        engine.SetClosing(true);
        start = ReadSaved(schematic);
        Start(schematic);
        ASSERT_NE(window, 0u) << "qmedit showed no window";
    }

    // Button i of the bar under the module as the file places it: 2 zooms
    // square, from half a zoom in, one pixel under the module's box.
    PointF ButtonCentre(int i) const
    {
        const RectF& r = start.rect;
        return PointF(r.X + 0.5f * kZoom + static_cast<float>(i) * 2 * kZoom + kZoom, r.Y + r.Height + 1 + kZoom);
    }
    // A pixel of button i's square that no icon stroke reaches.
    std::pair<int, int> ButtonCorner(int i) const
    {
        const PointF c = ButtonCentre(i);
        return {static_cast<int>(c.X - kZoom) + 3, static_cast<int>(c.Y - kZoom) + 3};
    }

    void SelectModule()
    {
        const RectF& r = start.rect;
        Do(At(r.X + r.Width / 2, r.Y + r.Height / 2) + " click 1");
        ASSERT_TRUE(WaitFor([&] { return StatusLine(display, window).find("1 Module Selected") != std::string::npos; }))
            << "status: " << StatusLine(display, window);
    }

    void ClickButton(int i)
    {
        const PointF c = ButtonCentre(i);
        Do(At(c.X - 2, c.Y) + " " + At(c.X, c.Y) + " click 1");
    }

    // Saves with Ctrl+S and reads the file once it changed.
    Saved SaveAndRead()
    {
        std::error_code ignored;
        std::filesystem::last_write_time(
            schematic, std::filesystem::last_write_time(schematic) - std::chrono::seconds(10), ignored);
        const auto before = std::filesystem::last_write_time(schematic);
        Do("key ctrl+s");
        WaitFor([&] { return std::filesystem::last_write_time(schematic) != before; });
        Saved saved;
        WaitFor([&] { return (saved = ReadSaved(schematic)).modules > 0; });
        return saved;
    }

    // The mapped windows below the editor's (an edit box opened over a label is one).
    std::uint32_t Pixel(int px, int py)
    {
        const std::vector<std::uint32_t> pixel = Grab(px, py, 1, 1);
        return pixel.empty() ? 0 : pixel.front();
    }

    void KeepScreenOnFailure(const std::string& name)
    {
        if (HasFailure())
            KeepScreen(x, folder, name);
    }

    std::string schematic;
    Saved start;
};

TEST_F(QmeditCommandBar, SetNameOpensTheLabelsEditAndTheTypedNameIsTheModulesLabel)
{
    Open();
    SelectModule();
    const int before = MappedDescendants(display, window);
    ClickButton(kSetName);
    ASSERT_TRUE(WaitFor([&] { return MappedDescendants(display, window) > before; })) << "an edit box opened";
    Do("key ctrl+a type --delay 50 Drawbar");
    Do("key Return");
    ASSERT_TRUE(WaitFor([&] { return MappedDescendants(display, window) == before; })) << "Return closed it";
    EXPECT_EQ(SaveAndRead().label, "Drawbar");
    Do("key ctrl+z");
    EXPECT_EQ(SaveAndRead().label, kLabel) << "one step to undo";
    KeepScreenOnFailure("command-bar-set-name.png");
}

// Each switch's button, clicked, turns its panel on; Ctrl+Z turns it off.
TEST_F(QmeditCommandBar, PropertiesAndToggleFrontPanelSwitchTheAutomaticPanels)
{
    Open();
    ASSERT_FALSE(start.autoGui);
    ASSERT_FALSE(start.autoProperties);
    const struct {
        const char* name;
        int button;
        std::function<bool(const Saved&)> on;
    } switches[] = {
        {"Properties", kProperties, [](const Saved& s) { return s.autoProperties; }},
        {"Toggle Front Panel", kFrontPanel, [](const Saved& s) { return s.autoGui; }},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        SelectModule();
        ClickButton(s.button);
        EXPECT_TRUE(s.on(SaveAndRead())) << "switched on";
        Do("key ctrl+z");
        EXPECT_FALSE(s.on(SaveAndRead())) << "undone";
    }
    KeepScreenOnFailure("command-bar-switches.png");
}

TEST_F(QmeditCommandBar, AddToToolboxPutsTheModuleWhereTheSearchFindsIt)
{
    Open();
    SelectModule();
    ClickButton(kAddToToolbox);
    // The library keeps it in the user's "User" module folder.
    const std::filesystem::path user = folder / "data";
    ASSERT_TRUE(WaitFor([&] {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(user, ignored))
            if (entry.path().filename() == std::string(kLabel) + ".hom")
                return true;
        return false;
    })) << "the module's file was written";

    // Searched for by its name it is the current entry; Return inserts it.
    Do(At(kWidth + kToolboxWidth / 2, kSearchBoxHeight / 2) + " click 1 key Escape type --delay 50 '" + kLabel + "'");
    const auto currentEntry = [&] {
        for (int py = kSearchBoxHeight + 1; py < kHeight; ++py) {
            const std::uint32_t c = Pixel(kEntryColumn, py);
            const int red = static_cast<int>(c >> 16), blue = static_cast<int>(c & 0xFF);
            if (blue - red >= 8 && red > 200)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitFor(currentEntry)) << "the search lists it";
    Do("key Return");
    // Back in the schematic, Ctrl+S saves the copy with the original.
    Do(At(kWidth - 20, kHeight - 20) + " click 1");
    EXPECT_EQ(SaveAndRead().modules, 2) << "inserted from the library";
    KeepScreenOnFailure("command-bar-toolbox.png");
}

// The button under the pointer shows a grey rounded fill; moved off the
// bar, the pointer takes it away, and the button looks as before.
TEST_F(QmeditCommandBar, TheButtonUnderThePointerIsHighlightedUntilThePointerLeaves)
{
    Open();
    SelectModule();
    Do(At(kWidth - 20, kHeight - 20));
    const auto [cx, cy] = ButtonCorner(kMakeModule);
    std::uint32_t plain = 0;
    ASSERT_TRUE(WaitFor([&] {
        plain = Pixel(cx, cy);
        return (plain >> 16) > 0xE0; // the bar's whitish fill over the area
    })) << std::hex
        << plain;
    const PointF c = ButtonCentre(kMakeModule);
    Do(At(c.X - 1, c.Y) + " " + At(c.X, c.Y));
    EXPECT_TRUE(WaitFor([&] { return Pixel(cx, cy) < plain; })) << "highlighted";
    EXPECT_TRUE(WaitFor([&] { return StatusLine(display, window).find("Make Module") != std::string::npos; }))
        << "status: " << StatusLine(display, window);
    Do(At(kWidth - 20, kHeight - 21) + " " + At(kWidth - 20, kHeight - 20));
    EXPECT_TRUE(WaitFor([&] { return Pixel(cx, cy) == plain; })) << "the highlight went";
    KeepScreenOnFailure("command-bar-hover.png");
}

} // namespace
