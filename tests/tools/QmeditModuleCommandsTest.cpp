// qmedit under an X server of the test's own, driven with xdotool, on a
// module written here: a module with a front panel, two Float edit boxes
// joined by a link and an input port with a second text. The module's
// context menu minimizes it, shows it in its parent, switches its automatic
// properties panel and makes it a property, each a step that Ctrl+Z undoes
// and Ctrl+Y redoes (the saved file tells), and an edit box's menu makes it
// a property of the module's properties panel; its properties button opens,
// closes and pins the panel; Export opens the export dialog. Tab out of an
// edit box opens the next one and a click on the other one opens that; the
// typed values land where they should. The port's label edit shows its
// second text. Shift+C copies the selection with its links, Ctrl+Shift+C
// without. The history panel under the schematic shows the modules gone
// through, and a double click on one shows it again.

#include "components/data/ports/InstAllEdit.h"
#include "engine/Synth.h"
#include "model/InstAllIn.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "tools/common/SchematicFiles.h"

// Last: Xlib's macros would clash with the drawing headers.
#include "tests/tools/QmeditSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kZoom = 8;
// Where the file puts its components (grid units).
constexpr float kModuleX = 10, kModuleY = 10;
constexpr float kFirstEditX = 40, kFirstEditY = 10, kSecondEditX = 60, kSecondEditY = 22;
constexpr float kPortX = 10, kPortY = 40;
// The history panel under the schematic: cells trunc(100 x 1.33) wide, each
// preview framed within the first 12 pixels of its cell, the current one in blue.
constexpr int kHistoryTop = kHeight, kCellWidth = 133;
constexpr std::uint32_t kCurrentFrame = 0x6496DC;
// The module's menu, in the order of its rows (separators left out).
enum ModuleMenuRow {
    kEnterModule,
    kRename,
    kMakeModule,
    kAutoPanel,
    kAutoProperties,
    kMinimize,
    kShowInParent,
    kMakeProperty,
    kExport,
    kDelete
};
// The menu of one component that is not a module.
enum ComponentMenuRow { kRenameComponent, kMakeComponentProperty };

// What the saved file says of its components.
struct Saved {
    bool moduleShowsPanel = false;  // its front panel is on its body
    bool shownInParent = false;     // its front panel shows in the parent's
    bool autoProperties = false;    // its automatic properties panel is on
    bool showingProperties = false; // its properties panel is on its body
    bool pinned = false;            // its properties panel stays open
    bool editIsProperty = false;    // the first edit box is a property of the top module's panel
    std::string firstEdit, secondEdit;
    std::string portLabel, portText;
    RectF firstEditRect, secondEditRect, moduleRect; // window pixels
    PointF firstField, secondField;                  // a third into each edit box's field
};

// A third of the way into the edit box's field (left of its spinner).
PointF FieldPoint(CInst& box)
{
    const RectF* area = box.GetSymbol() ? box.GetSymbol()->GetArea("editArea") : nullptr;
    if (!area)
        return PointF();
    return PointF((static_cast<float>(box.GetX()) + area->X + area->Width / 3) * kZoom,
                  (static_cast<float>(box.GetY()) + area->Y + area->Height / 2) * kZoom);
}

Saved ReadSaved(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    Saved saved;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    std::vector<CInstAllEdit*> edits;
    for (int i = 0; top && i < top->GetContents().GetComponentCount(); ++i) {
        CInst* c = top->GetContents().GetComponent(i);
        const CModuleRef handle(c);
        if (c->IsModule()) {
            saved.moduleShowsPanel = handle.IsGuiVisible() && !handle.IsShowingProperties();
            saved.shownInParent = handle.IsFrontPanelActive();
            saved.autoProperties = handle.IsAutoPropertiesOn();
            saved.showingProperties = handle.IsShowingProperties();
            saved.pinned = handle.GetPropertiesHold();
            saved.moduleRect = handle.GetViewRect(kZoom);
        } else if (auto* edit = dynamic_cast<CInstAllEdit*>(c)) {
            edits.push_back(edit);
        } else if (auto* port = dynamic_cast<CInstAllIn*>(c)) {
            saved.portLabel = port->GetLabel().GetString();
            saved.portText = port->GetPortText().GetString();
        }
    }
    if (edits.size() == 2) {
        saved.editIsProperty = CModuleRef(edits[0]).IsPropertyOpen();
        saved.firstEdit = edits[0]->GetText().GetString();
        saved.secondEdit = edits[1]->GetText().GetString();
        saved.firstEditRect = CModuleRef(edits[0]).GetViewRect(kZoom);
        saved.secondEditRect = CModuleRef(edits[1]).GetViewRect(kZoom);
        saved.firstField = FieldPoint(*edits[0]);
        saved.secondField = FieldPoint(*edits[1]);
    }
    engine.SetClosing(true);
    return saved;
}

class QmeditModuleCommands : public QmeditSession {
protected:
    // The module: a module with a front panel, two unlabelled Float edit
    // boxes, the first feeding the second, and an input port labelled
    // "Gain" that its module shows as "Level".
    std::string MakeSchematic()
    {
        const std::string path = folder / "commands.qms";
        SetRunMode(0);
        CSynth engine;
        CInstCustom* root = engine.GetRootModule();
        auto* top = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
        top->SetZoom(kZoom);
        top->SetLabel("Commands");
        const auto add = [&](CInstCustom* in, short type, float x, float y) {
            return in->GetContents().AddComponent(
                in->CreateComponent(type, &engine, static_cast<int>(x), static_cast<int>(y)));
        };
        auto* module = static_cast<CInstCustom*>(add(top, CInstCustom::kTypeId, kModuleX, kModuleY));
        module->SetLabel("Panel");
        auto* panel = static_cast<CInstModuleGui*>(add(module, CInstModuleGui::kFrontPanelTypeId, 20, 20));
        panel->SetBodySize(14, 10);
        panel->SetArea(1, 1, 10, 6, true);
        CInst* first = add(top, CInstAllEdit::kFloatEdit, kFirstEditX, kFirstEditY);
        CInst* second = add(top, CInstAllEdit::kFloatEdit, kSecondEditX, kSecondEditY);
        first->SetLabel("");
        second->SetLabel("");
        EXPECT_TRUE(top->CreateLink(first, second, 0, 0));
        auto* port = static_cast<CInstAllIn*>(add(top, CInstAllIn::kTypeId, kPortX, kPortY));
        port->SetLabel("Gain");
        port->SetPortText("Level");
        std::ofstream(path, std::ios::binary) << ModuleFileBytes(*top);
        engine.SetClosing(true);
        return path;
    }

    void Open()
    {
        schematic = MakeSchematic();
        start = ReadSaved(schematic);
        Start(schematic);
        ASSERT_NE(window, 0u) << "qmedit showed no window";
    }

    // Saves with Ctrl+S and reads the file once it changed.
    Saved SaveAndRead()
    {
        const auto written = std::filesystem::last_write_time(schematic);
        std::error_code ignored;
        std::filesystem::last_write_time(schematic, written - std::chrono::seconds(10), ignored);
        const auto before = std::filesystem::last_write_time(schematic);
        Do("key ctrl+s");
        WaitFor([&] { return std::filesystem::last_write_time(schematic) != before; });
        usleep(200 * 1000);
        return ReadSaved(schematic);
    }

    // A right click at (px, py) opens a menu; the keys choose its row.
    void ChooseFromMenu(float px, float py, int row)
    {
        Do(At(px, py) + " click 3");
        std::vector<Window> menus;
        ASSERT_TRUE(WaitFor([&] { return (menus = MappedPopups()).size() == 1; })) << "a menu opened";
        std::string keys = "key Home";
        for (int i = 0; i < row; ++i)
            keys += " key Down";
        Do(keys + " key Return");
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<Window> now = MappedPopups();
            return std::find(now.begin(), now.end(), menus.front()) == now.end();
        })) << "the choice closed the menu";
    }

    std::vector<Window> MappedPopups()
    {
        return MappedTopLevels(display, [](Window, const XWindowAttributes& a) { return a.override_redirect; });
    }

    // On the module's box, right of its panel and above its bottom edge.
    PointF OnModule() const
    {
        const RectF& r = start.moduleRect;
        return PointF(r.X + kZoom, r.Y + r.Height - 1.5f * kZoom);
    }

    std::uint32_t Pixel(int px, int py)
    {
        const std::vector<std::uint32_t> pixel = Grab(px, py, 1, 1);
        return pixel.empty() ? 0 : pixel.front();
    }

    // The size of the picture the clipboard holds; (0, 0) without one.
    std::pair<int, int> ClipboardPictureSize()
    {
        const ShellResult read =
            RunShell("DISPLAY=" + x.Display() + " xclip -selection clipboard -t image/png -o", folder);
        if (read.status != 0 || read.out.empty())
            return {0, 0};
        const std::string picture = folder / "clip.png";
        std::ofstream(picture, std::ios::binary) << read.out;
        const std::string described = RunShell("file -b '" + picture + "'", folder).out;
        int width = 0, height = 0;
        if (std::sscanf(described.c_str(), "PNG image data, %d x %d", &width, &height) != 2)
            return {0, 0};
        return {width, height};
    }

    void KeepScreenOnFailure(const std::string& name)
    {
        if (HasFailure())
            KeepScreen(x, folder, name);
    }

    std::string schematic;
    Saved start;
};

// Each menu command changes what the file saves; Ctrl+Z gives the start
// back and Ctrl+Y the change again.
TEST_F(QmeditModuleCommands, TheModulesMenuCommandsAreStepsThatUndoAndRedo)
{
    Open();
    ASSERT_TRUE(start.moduleShowsPanel);
    ASSERT_TRUE(start.shownInParent);
    ASSERT_FALSE(start.autoProperties);
    ASSERT_FALSE(start.editIsProperty);
    const RectF& edit = start.firstEditRect;
    const struct {
        const char* name;
        PointF at;
        int row;
        std::function<bool(const Saved&)> state;
    } commands[] = {
        {"Minimize", OnModule(), kMinimize, [](const Saved& s) { return s.moduleShowsPanel; }},
        {"Show in Parent", OnModule(), kShowInParent, [](const Saved& s) { return s.shownInParent; }},
        {"Toggle Automatic Properties", OnModule(), kAutoProperties, [](const Saved& s) { return s.autoProperties; }},
        // On the edit box's frame, above its field.
        {"Make Property", PointF(edit.X + edit.Width / 2, edit.Y + 1), kMakeComponentProperty,
         [](const Saved& s) { return s.editIsProperty; }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const bool before = command.state(start);
        ChooseFromMenu(command.at.X, command.at.Y, command.row);
        EXPECT_EQ(command.state(SaveAndRead()), !before) << "done";
        Do("key ctrl+z");
        EXPECT_EQ(command.state(SaveAndRead()), before) << "undone";
        Do("key ctrl+y");
        EXPECT_EQ(command.state(SaveAndRead()), !before) << "redone";
        Do("key ctrl+z");
        EXPECT_EQ(command.state(SaveAndRead()), before) << "undone for the next command";
    }
    KeepScreenOnFailure("module-commands.png");
}

// Its automatic properties panel switched on, the module shows it, and
// the module's properties button (a zoom left of its bottom-right corner)
// closes and opens it; with Ctrl it opens it pinned, and unpins an open one.
TEST_F(QmeditModuleCommands, ThePropertiesButtonShowsHidesAndPinsTheProperties)
{
    Open();
    const PointF on = OnModule();
    ChooseFromMenu(on.X, on.Y, kAutoProperties);
    Saved now = SaveAndRead();
    ASSERT_TRUE(now.autoProperties);
    EXPECT_TRUE(now.showingProperties);
    const struct {
        bool ctrl;
        bool showing, pinned;
    } presses[] = {{false, false, false}, {true, true, true}, {true, true, false}, {false, false, false}};
    for (const auto& press : presses) {
        // The module has the size of the panel it shows.
        const RectF& r = now.moduleRect;
        const std::string button = At(r.X + r.Width - 2 * kZoom, r.Y + r.Height - kZoom);
        Do(button + (press.ctrl ? " sleep 0.2 keydown ctrl click 1 keyup ctrl" : " sleep 0.2 click 1"));
        now = SaveAndRead();
        EXPECT_EQ(now.showingProperties, press.showing) << (press.ctrl ? "Ctrl+click" : "click");
        EXPECT_EQ(now.pinned, press.pinned) << (press.ctrl ? "Ctrl+click" : "click");
    }
    KeepScreenOnFailure("properties-button.png");
}

TEST_F(QmeditModuleCommands, ExportInTheModulesMenuOpensTheExportDialog)
{
    Open();
    // The export dialogs are 480 pixels wide, higher than 400.
    const auto dialogs = [&] {
        return MappedTopLevels(display, [&](Window w, const XWindowAttributes& a) {
            return w != window && a.width == 480 && a.height > 400;
        });
    };
    ASSERT_TRUE(dialogs().empty()) << "no dialog before";
    const PointF on = OnModule();
    ChooseFromMenu(on.X, on.Y, kExport);
    EXPECT_TRUE(WaitFor([&] { return dialogs().size() == 1; })) << "the export dialog opened";
    KeepScreenOnFailure("export-dialog.png");
}

// The command bar under the selected module offers Focus Mode (its
// description shows in the status line while the pointer rests on the
// button); pressed, the frame gives the schematic the place of the toolbox
// and the history, pressed again it brings them back.
TEST_F(QmeditModuleCommands, FocusModeHidesTheToolboxAndTheHistoryAndBringsThemBack)
{
    Open();
    // The toolbox's search box is white; the history's background is not.
    const auto companions = [&] {
        return Pixel(kWidth + 120, 18) == 0xFFFFFF && Pixel(300, kHistoryTop + 50) == 0xF0F0F0;
    };
    ASSERT_TRUE(WaitFor(companions)) << "the toolbox and the history show";
    const RectF& r = start.moduleRect;
    const PointF on = OnModule();
    Do(At(on.X, on.Y) + " click 1");
    // The bar's buttons are two zooms wide, a zoom under the module.
    const float barY = r.Y + r.Height + 1.1f * kZoom;
    float focusX = 0;
    for (float x = r.X + kZoom; x < r.X + 40 * kZoom && focusX == 0; x += kZoom) {
        Do(At(x, barY) + " sleep 0.15");
        if (StatusLine(display, window).find("Focus Mode") != std::string::npos)
            focusX = x;
    }
    ASSERT_GT(focusX, 0.0f) << "the bar has a Focus Mode button";
    Do("click 1");
    EXPECT_TRUE(WaitFor([&] {
        return Pixel(kWidth + 120, 18) != 0xFFFFFF && Pixel(300, kHistoryTop + 50) != 0xF0F0F0;
    })) << "the schematic took their place";
    // Not as quick as a double click, which would be ignored.
    Do("sleep 0.8 " + At(focusX, barY) + " sleep 0.2 click 1");
    EXPECT_TRUE(WaitFor(companions)) << "pressed again, they came back";
    KeepScreenOnFailure("focus-mode.png");
}

// Tab out of the first edit box opens the second, where the next keys
// land; Shift+Tab goes back. A click on the other box while one is open
// ends that edit and opens the other. (The first box feeds the second.)
TEST_F(QmeditModuleCommands, TabAndAClickOnTheOtherEditBoxOpenItForTheNextKeys)
{
    Open();
    ASSERT_GT(start.firstField.X, 0.0f) << "the edit boxes have fields";
    const auto field = [&](const PointF& p) { return At(p.X, p.Y); };
    Do(field(start.firstField) + " click 1 sleep 0.5");
    Do("type --delay 100 5");
    Do("key Tab sleep 0.5");
    Do("type --delay 100 7");
    Do("key Return sleep 0.3");
    Saved saved = SaveAndRead();
    EXPECT_EQ(saved.firstEdit, "5");
    EXPECT_EQ(saved.secondEdit, "7") << "Tab opened the second box";
    // The first box feeds the second: what the first takes reaches both.
    Do(field(start.secondField) + " click 1 sleep 0.5");
    Do("type --delay 100 8");
    Do("key shift+Tab sleep 0.5");
    Do("type --delay 100 9");
    Do("key Return sleep 0.3");
    saved = SaveAndRead();
    EXPECT_EQ(saved.firstEdit, "9") << "Shift+Tab went back to the first box";
    EXPECT_EQ(saved.secondEdit, "9");

    Do(field(start.firstField) + " click 1 sleep 0.5");
    Do("type --delay 100 3");
    Do(field(start.secondField) + " click 1 sleep 0.5");
    Do("type --delay 100 4");
    Do("key Return sleep 0.3");
    saved = SaveAndRead();
    EXPECT_EQ(saved.firstEdit, "3") << "the click ended the first box's edit";
    EXPECT_EQ(saved.secondEdit, "4") << "and opened the second";
    KeepScreenOnFailure("edit-boxes.png");
}

// The port's label edit shows its label and, after the separator, the
// name its module shows for it; what is typed there sets both.
TEST_F(QmeditModuleCommands, APortsLabelEditShowsAndSetsItsSecondText)
{
    Open();
    ASSERT_EQ(start.portLabel, "Gain");
    ASSERT_EQ(start.portText, "Level");
    // The port's box, a unit right of its left edge and below its top.
    const PointF on((kPortX + 1) * kZoom, (kPortY + 1) * kZoom);
    ChooseFromMenu(on.X, on.Y, kRenameComponent);
    usleep(500 * 1000);
    Do("key End");
    Do("type --delay 100 X");
    Do("key Return sleep 0.3");
    Saved saved = SaveAndRead();
    EXPECT_EQ(saved.portLabel, "Gain");
    EXPECT_EQ(saved.portText, "LevelX") << "the edit held the second text";

    ChooseFromMenu(on.X, on.Y, kRenameComponent);
    usleep(500 * 1000);
    Do("type --delay 100 'In\\nSide'");
    Do("key Return sleep 0.3");
    saved = SaveAndRead();
    EXPECT_EQ(saved.portLabel, "In");
    EXPECT_EQ(saved.portText, "Side");
    Do("key ctrl+z");
    saved = SaveAndRead();
    EXPECT_EQ(saved.portLabel, "Gain") << "undone, the port has both texts back";
    EXPECT_EQ(saved.portText, "LevelX");
    KeepScreenOnFailure("port-label.png");
}

// Shift+C copies a picture of the selected edit box with the whole of its
// link to the second box; with Ctrl held the picture is the box's own
// rectangle on the grid, grown by four units on each side.
TEST_F(QmeditModuleCommands, ShiftCTakesTheSelectionsLinksInAndCtrlLeavesThemOut)
{
    Open();
    const RectF& box = start.firstEditRect;
    const RectF& other = start.secondEditRect;
    // A band from above-left of the first box to below-right of it, clear of the link.
    const auto selectFirst = [&] {
        const PointF from(box.X - 2 * kZoom, box.Y - 2 * kZoom),
            to(box.X + box.Width + kZoom, box.Y + box.Height + kZoom);
        // Not as quick as a double click, which would leave the module.
        Do("sleep 0.8 " + At(from.X, from.Y) + " mousedown 1 " + At((from.X + to.X) / 2, (from.Y + to.Y) / 2) + " "
           + At(to.X, to.Y) + " mouseup 1");
        ASSERT_TRUE(WaitFor([&] {
            return StatusLine(display, window).find("Selected Component") != std::string::npos;
        })) << StatusLine(display, window);
    };
    // The picture the keys put on the clipboard, once it differs from before.
    const auto copied = [&](const std::string& keys, std::pair<int, int> before) {
        Do("key " + keys);
        std::pair<int, int> size;
        WaitFor([&] { return (size = ClipboardPictureSize()).first > 0 && size != before; });
        return size;
    };
    const auto snap = [](float edge) { return static_cast<int>(std::round(std::round(edge) / kZoom) * kZoom); };
    const int grow = 4 * static_cast<int>(kZoom);

    selectFirst();
    const auto [ownWidth, ownHeight] = copied("ctrl+shift+c", {0, 0});
    EXPECT_EQ(ownWidth, snap(box.X + box.Width) - snap(box.X) + 2 * grow);
    EXPECT_EQ(ownHeight, snap(box.Y + box.Height) - snap(box.Y) + 2 * grow);

    selectFirst();
    const auto [width, height] = copied("shift+c", {ownWidth, ownHeight});
    // The link runs from the first box's right side down to the second's left.
    EXPECT_GE(width, static_cast<int>(other.X - box.X) + 2 * grow);
    EXPECT_GE(height, static_cast<int>(other.Y + other.Height / 2 - box.Y) + grow);
    EXPECT_LT(width, ownWidth + static_cast<int>(other.X + other.Width - box.X));
    KeepScreenOnFailure("copy-picture.png");
}

// The history under the schematic shows the root, the opened module and,
// after Page Down entered it, the module with the panel, the current one
// framed in blue; a double click on an entry shows that module again.
TEST_F(QmeditModuleCommands, ADoubleClickInTheHistoryShowsThatModule)
{
    Open();
    // The frame's left edge, a pixel left of the cell's preview.
    const auto framed = [&](int cell) {
        const std::vector<std::uint32_t> row = Grab(kCellWidth * cell, kHistoryTop + 50, 12, 1);
        return std::find(row.begin(), row.end(), kCurrentFrame) != row.end();
    };
    ASSERT_TRUE(WaitFor([&] { return framed(1); })) << "the opened module is the current entry";
    const PointF on = OnModule();
    Do(At(on.X, on.Y) + " click 3 sleep 0.3 key Escape sleep 0.3 key Next");
    EXPECT_TRUE(WaitFor([&] { return framed(2) && !framed(1); })) << "Page Down entered the selected module";
    const auto doubleClick = [&](int cell) {
        Do(At(static_cast<float>(kCellWidth * cell + 60), kHistoryTop + 50) + " click --repeat 2 --delay 80 1");
    };
    doubleClick(1);
    EXPECT_TRUE(WaitFor([&] { return framed(1) && !framed(2); })) << "back in the opened module";
    doubleClick(2);
    EXPECT_TRUE(WaitFor([&] { return framed(2) && !framed(1); })) << "the module entered again";
    doubleClick(0);
    EXPECT_TRUE(WaitFor([&] { return framed(0); })) << "the root";
    KeepScreenOnFailure("history.png");
}

} // namespace
