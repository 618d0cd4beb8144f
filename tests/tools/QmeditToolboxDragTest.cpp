// qmedit under an X server of the test's own, driven with xdotool as a
// user does: part of a component's name typed into the toolbox's search
// box finds it, the entry is dragged out of the toolbox's list and released
// over the schematic, Ctrl+S saves, and the saved file holds the component
// at the grid point under the release. Starting from an empty module, the
// parts of the halving example (an input port, a constant, an output port
// and the stream multiplier, whose entry the arrow keys leave and come
// back to) are placed the same way, each where it was dropped, and linked
// by dragging between their connectors,
// 0.5 is typed into the constant's edit box and the ports are made mono
// from their connectors' type palettes; the saved file holds exactly that,
// and the plug-in exported from it halves its input.

#include "tests/tools/MonoSamples.h"
#include "tests/tools/QmeditLayout.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "components/data/ports/InstAllEdit.h"
#include "editor/connectors/IOModifierShapes.h"
#include "editor/connectors/IOModifierWnd.h"
#include "editor/toolbox/ToolboxItemsWnd.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModuleRef.h"
#include "model/symbols/MathsGlyphNames.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"

#include "tests/tools/QmeditSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The toolbox right of the schematic (tools/qmedit/EditorFrame.h): its
// search box is the top strip, 39 pixels high; its list lies below the
// filter bar, right of the tag bar.
constexpr int kToolboxWidth = 240;
constexpr int kSearchBoxHeight = 39;
// A column of the list right of the tag bar, left of the scroll bar.
constexpr int kEntryColumn = kWidth + kToolboxWidth - 40;
// The background of the selected text in an edit.
constexpr std::uint32_t kSelectionBlue = 0x0078D7;
// The stream multiplier's component type.
constexpr short kStreamMultiply = 20;

// A component of the saved file's top module: the name its toolbox entry
// shows (its class's name, else its symbol's title, else a maths glyph's
// operation), its grid place and,
// for an edit box, its edit area (grid units, relative to the place) and
// the value a Float box holds.
struct Placed {
    std::string name;
    int x, y;
    RectF editArea;
    float value;
    std::vector<int> connectorTypes; // inputs, then outputs
};

struct TopModule {
    float zoom = 8;
    PointF offset;
    std::vector<Placed> components;
};

TopModule ReadTopModule(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    TopModule top;
    if (CInstCustom* module = LoadToolModuleFile(engine, path)) {
        top.zoom = module->GetZoom();
        top.offset = module->GetViewOffset();
        for (int i = 0; i < module->GetContents().GetComponentCount(); ++i)
            if (CInst* c = module->GetContents().GetComponent(i)) {
                CString name = c->GetName();
                if (name.IsEmpty() && c->GetSymbol())
                    name = c->GetSymbol()->GetTitle();
                if (const MathsGlyphName* glyph = name.IsEmpty() ? FindMathsGlyphName(c->GetTypeId()) : nullptr)
                    name = glyph->title;
                Placed placed{name.GetString(), c->GetX(), c->GetY(), {}, std::nanf(""), {}};
                const CModuleRef handle(c);
                for (int n = 0; n < handle.GetConnectorCount(); ++n)
                    placed.connectorTypes.push_back(handle.GetConnectorType(n));
                if (const RectF* area =
                        c->IsEditBase() && c->GetSymbol() ? c->GetSymbol()->GetArea("editArea") : nullptr)
                    placed.editArea = *area;
                if (auto* box = dynamic_cast<CInstAllEdit*>(c); box && box->GetEditType() == ctFloat)
                    placed.value = box->GetFloatValue();
                top.components.push_back(std::move(placed));
            }
    }
    engine.SetClosing(true);
    return top;
}

class QmeditToolboxDrag : public QmeditSession {
protected:
    // A module file holding an empty module.
    std::string MakeEmptySchematic()
    {
        const std::string path = folder / "empty.qms";
        SetRunMode(0);
        CSynth engine;
        CInstCustom* root = engine.GetRootModule();
        auto* module = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
        std::ofstream(path, std::ios::binary) << ModuleFileBytes(*module);
        engine.SetClosing(true);
        return path;
    }

    // A module file whose module holds one unlabelled module at grid point
    // (10, 10); body: that module's rectangle in window pixels.
    std::string MakeSchematicWithModule(RectF& body)
    {
        const std::string path = folder / "holder.qms";
        SetRunMode(0);
        CSynth engine;
        CInstCustom* root = engine.GetRootModule();
        auto* module = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
        auto* inner = static_cast<CInstCustom*>(
            module->GetContents().AddComponent(module->CreateComponent(CInstCustom::kTypeId, &engine, 10, 10)));
        inner->SetLabel("");
        body = CModuleRef(inner).GetViewRect(module->GetZoom());
        std::ofstream(path, std::ios::binary) << ModuleFileBytes(*module);
        engine.SetClosing(true);
        return path;
    }

    // Moves the pointer from (ax, ay) to (bx, by) in steps, as a hand does.
    std::string Moves(int ax, int ay, int bx, int by) const
    {
        std::string moves;
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step)
            moves += " " + At(ax + (bx - ax) * step / kSteps, ay + (by - ay) * step / kSteps) + " sleep 0.1";
        return moves;
    }

    // Presses the left button at (ax, ay) of the window, moves to (bx, by)
    // in steps, as a hand does, and releases it there. qmedit handles the
    // pointer's events in the order they come, so the press, the moves and
    // the release need no pause between them; what the drop made is for the
    // caller to wait for.
    void Drag(int ax, int ay, int bx, int by)
    {
        Do(At(ax, ay) + " mousedown 1" + Moves(ax, ay, bx, by) + " mouseup 1");
    }

    // The window's pixel at (px, py), as RGB.
    std::uint32_t Pixel(int px, int py)
    {
        const std::vector<std::uint32_t> pixel = Grab(px, py, 1, 1);
        return pixel.empty() ? 0 : pixel.front();
    }

    // How many pixels of the window's rectangle r pass the test (given RGB).
    template <class Test>
    int CountPixels(const RECT& r, Test test)
    {
        const std::vector<std::uint32_t> pixels = Grab(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), test));
    }

    // Types text into an edit box as a person does, looking at the screen:
    // a click in its field opens the in-place edit with the old text
    // selected (the selection's blue shows), the typed text takes the
    // selection's place (the blue goes), and Return ends the edit.
    void TypeIntoEditBox(const TopModule& top, const Placed& box, const std::string& text)
    {
        const float z = top.zoom;
        const RectF& area = box.editArea;
        ASSERT_GT(area.Width, 0.0f) << box.name << " has an edit area";
        const float left = (static_cast<float>(box.x) + area.X) * z - std::round(top.offset.X);
        const float topEdge = (static_cast<float>(box.y) + area.Y) * z - std::round(top.offset.Y);
        const RECT field{static_cast<LONG>(left), static_cast<LONG>(topEdge), static_cast<LONG>(left + area.Width * z),
                         static_cast<LONG>(topEdge + area.Height * z)};
        const auto selected = [&] { return CountPixels(field, [](std::uint32_t c) { return c == kSelectionBlue; }); };
        ASSERT_EQ(selected(), 0) << "nothing selected before the click";
        // A third of the way in: left of the spinner at the field's right end.
        Do(At(left + area.Width * z / 3, topEdge + area.Height * z / 2) + " click 1");
        ASSERT_TRUE(WaitFor([&] { return selected() > 0; })) << "the click opened the edit with its text selected";
        Do("type --delay 100 '" + text + "'");
        ASSERT_TRUE(WaitFor([&] { return selected() == 0; })) << "the typed text took the selection's place";
        Do("key Return");
    }

    // The mapped pop-ups (override-redirect top-level windows) of the
    // display whose size is (width, height).
    std::vector<Window> PopupsOfSize(long width, long height)
    {
        return MappedTopLevels(display, [&](Window, const XWindowAttributes& a) {
            return a.override_redirect && a.width == width && a.height == height;
        });
    }

    // Gives a connector of the saved file's component a type as a person
    // does: a right click on the connector at (px, py) opens the type
    // palette, a pop-up on the display; a click on the type's button
    // chooses it and closes the palette. Where the palette lays the button
    // out is asked of a palette made for the component as the file holds it.
    void ChooseConnectorType(const std::string& schematic, std::size_t component, int connector, int type, int px,
                             int py)
    {
        RectF button;
        SIZE size{};
        {
            SetRunMode(0);
            CSynth engine;
            CInstCustom* top = LoadToolModuleFile(engine, schematic);
            ASSERT_NE(top, nullptr);
            const CIOModifierWnd palette(CModuleRef(top->GetContents().GetComponent(static_cast<int>(component))),
                                         connector);
            size = palette.GetWindowSize();
            for (const auto& shape : palette.GetShapes())
                if (shape->GetType() == CIOModifierWnd::kTypeButton
                    && static_cast<const CGOIOModifierConnectorBtn&>(*shape).GetConnectorType() == type)
                    button = shape->GetRect();
            engine.SetClosing(true);
        }
        ASSERT_GT(button.Width, 0.0f) << "the palette offers type " << type;
        ASSERT_TRUE(PopupsOfSize(size.cx, size.cy).empty());
        Do(At(px, py) + " click 3");
        std::vector<Window> shown;
        ASSERT_TRUE(WaitFor([&] { return (shown = PopupsOfSize(size.cx, size.cy)).size() == 1; }))
            << "the right click opened the palette";
        Do("mousemove --window " + std::to_string(shown[0]) + " "
           + std::to_string(std::lround(button.X + button.Width / 2)) + " "
           + std::to_string(std::lround(button.Y + button.Height / 2)) + " click 1");
        ASSERT_TRUE(WaitFor([&] { return PopupsOfSize(size.cx, size.cy).empty(); })) << "the choice closed it";
    }

    // A window row on the toolbox list's current entry, which the list
    // draws with a bluish shade (its other entries are grey on white): the
    // first such row below the search box, 6 pixels into it; -1 when none
    // shows.
    int CurrentEntryRow()
    {
        for (int py = kSearchBoxHeight + 1; py < kHeight; ++py) {
            const std::uint32_t c = Pixel(kEntryColumn, py);
            const int red = static_cast<int>(c >> 16), blue = static_cast<int>(c & 0xFF);
            if (blue - red >= 8 && red > 200)
                return py + 6;
        }
        return -1;
    }

    // Types text into the toolbox's search box; answers the row of the
    // list's current entry, the best match, or -1 when none shows.
    int Search(const std::string& text)
    {
        // The click gives the search box the keys that follow it, which
        // qmedit takes in the order they come.
        Do(At(kWidth + kToolboxWidth / 2, kSearchBoxHeight / 2) + " click 1 key Escape type --delay 100 '" + text
           + "'");
        for (int attempt = 0; attempt < 50; ++attempt) {
            usleep(200 * 1000);
            if (const int row = CurrentEntryRow(); row >= 0)
                return row;
        }
        return -1;
    }

    // Searches for text, then moves through the list with the arrow keys
    // as a person does who looks at the next match: Down makes the entry
    // below current (the shade moves down), Up the first one again (the
    // shade comes back). Answers the first entry's row, or -1 when the
    // search listed nothing or the shade did not follow the keys.
    int SearchThenDownAndUp(const std::string& text)
    {
        const int first = Search(text);
        if (first < 0)
            return -1;
        Do("key Down");
        if (!WaitFor([&] { return CurrentEntryRow() > first; }))
            return -1;
        Do("key Up");
        return WaitFor([&] { return CurrentEntryRow() == first; }) ? first : -1;
    }

    // Ctrl+S until the file changes: false when it never did.
    bool Save(const std::string& path)
    {
        const auto before = std::filesystem::last_write_time(path);
        Do(At(kWidth - 5, kHeight - 5) + " click 1"); // the keys go to the schematic
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (attempt % 20 == 0)
                Do("key ctrl+s");
            usleep(100 * 1000);
            if (std::filesystem::last_write_time(path) != before)
                return true;
        }
        return false;
    }

    // The grid point of the module under a window point: where an entry
    // dropped there lands (the nearest unit of the pixel under it).
    static std::pair<int, int> GridUnder(const TopModule& top, int px, int py)
    {
        return {static_cast<int>(std::trunc(px + top.offset.X) / top.zoom + 0.5f),
                static_cast<int>(std::trunc(py + top.offset.Y) / top.zoom + 0.5f)};
    }
};

// The search text, the name of the entry it makes current, and where that
// entry is dropped.
struct Drop {
    const char* search;
    const char* name;
    int x, y;
};

TEST_F(QmeditToolboxDrag, AnEntryFoundByPartOfItsNameAndDraggedIntoTheSchematicIsSavedAtTheDropPoint)
{
    const std::string schematic = MakeEmptySchematic();
    const TopModule before = ReadTopModule(schematic);
    ASSERT_TRUE(before.components.empty());
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";

    const int entryY = Search("multiply");
    ASSERT_GT(entryY, 0) << "the search lists an entry";
    Drag(kEntryColumn, entryY, 200, 120);
    ASSERT_TRUE(Save(schematic)) << "Ctrl+S wrote the file";
    EXPECT_EQ(CloseAndWait(), 0);

    const TopModule after = ReadTopModule(schematic);
    ASSERT_EQ(after.components.size(), 1u) << "one component, dropped once";
    EXPECT_EQ(after.components[0].name, "Multiply");
    const auto [gx, gy] = GridUnder(before, 200, 120);
    EXPECT_EQ(after.components[0].x, gx);
    EXPECT_EQ(after.components[0].y, gy);
}

// A module of the schematic dragged onto the toolbox's list: there a
// picture of it, one zoom larger than its box, follows the pointer; back
// over the schematic the picture goes; released over the list, the module
// joins the user library as a file and the picture is gone.
TEST_F(QmeditToolboxDrag, TheSelectionDraggedOverTheListShowsItsPictureAndTheDropAddsItToTheLibrary)
{
    RectF body;
    const std::string schematic = MakeSchematicWithModule(body);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    const int zoom = static_cast<int>(ReadTopModule(schematic).zoom);
    const long width = std::lround(body.Width) + zoom, height = std::lround(body.Height) + zoom;
    const int px = static_cast<int>(body.X + body.Width / 2), py = static_cast<int>(body.Y + body.Height / 2);
    const int listY = 200;
    ASSERT_TRUE(PopupsOfSize(width, height).empty());

    Do(At(px, py) + " sleep 0.3 mousedown 1 sleep 0.3" + Moves(px, py, kEntryColumn, listY) + " sleep 0.5");
    EXPECT_TRUE(WaitFor([&] { return PopupsOfSize(width, height).size() == 1; }))
        << "over the list a picture of the module follows the pointer";
    Do(Moves(kEntryColumn, listY, px + 40, py) + " sleep 0.5");
    EXPECT_TRUE(WaitFor([&] { return PopupsOfSize(width, height).empty(); })) << "over the schematic it is hidden";
    Do(Moves(px + 40, py, kEntryColumn, listY) + " sleep 0.5");
    EXPECT_TRUE(WaitFor([&] { return PopupsOfSize(width, height).size() == 1; })) << "and shown again over the list";
    Do("mouseup 1 sleep 0.5");
    EXPECT_TRUE(WaitFor([&] { return PopupsOfSize(width, height).empty(); })) << "the drop ends it";

    const auto inLibrary = [&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "data"))
            if (entry.path().filename() == "New Module.hom")
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(inLibrary)) << "the module was written into the user library";
    EXPECT_EQ(CloseAndWait(), 0);
}

// The halving example built by hand from an empty module: its parts found
// by name (the arrow keys leaving the stream multiplier's entry and coming
// back to it) and dropped each at its own place, 0.5 typed into the constant,
// then linked by dragging from output to input (input to multiplier,
// constant to multiplier, multiplier to output), and the ports' connectors
// given the mono type from their type palettes; saved, the file holds the
// parts where they were dropped, the constant 0.5, those three links and
// the mono ports; exported with qmexport, the plug-in halves a sine
// sample by sample as qmhost renders it.
TEST_F(QmeditToolboxDrag, TheHalvingExamplesPartsDroppedFromTheToolboxAndLinkedByDraggingAreSavedAsMade)
{
    const std::string schematic = MakeEmptySchematic();
    const TopModule before = ReadTopModule(schematic);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";

    // The multiplier is the stream one, which takes the mono stream (the
    // data "Multiply Values" does not). Its glyph's title names it, so
    // "multiply" lists it first; the arrow keys go to the next match and
    // back before it is dragged out.
    const std::vector<Drop> drops = {
        {"multiply", "Multiply", 240, 120},
        {"in", "In", 80, 120},
        {"out", "Out", 400, 120},
        {"float", "Float", 80, 240},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.search);
        const int entryY =
            drop.name == std::string("Multiply") ? SearchThenDownAndUp(drop.search) : Search(drop.search);
        ASSERT_GT(entryY, 0) << "the list shows the entry current";
        Drag(kEntryColumn, entryY, drop.x, drop.y);
    }
    ASSERT_TRUE(Save(schematic)) << "Ctrl+S wrote the file";

    const TopModule placed = ReadTopModule(schematic);
    ASSERT_EQ(placed.components.size(), drops.size());
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.search);
        const auto [gx, gy] = GridUnder(before, drop.x, drop.y);
        bool found = false;
        std::string saved;
        for (const Placed& c : placed.components) {
            found = found || (c.name == drop.name && c.x == gx && c.y == gy);
            saved += " " + c.name + " (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        }
        EXPECT_TRUE(found) << drop.name << " at " << gx << ", " << gy << "; saved:" << saved;
    }
    // Connectors count inputs, then outputs.
    const LinkLayout layout = ReadLinkLayout(schematic);
    const auto indexOf = [&](const char* name) {
        for (std::size_t i = 0; i < placed.components.size(); ++i)
            if (placed.components[i].name == name)
                return i;
        return placed.components.size();
    };
    const std::size_t in = indexOf("In"), multiply = indexOf("Multiply"), out = indexOf("Out"),
                      constant = indexOf("Float");
    ASSERT_LT(constant, placed.components.size());
    ASSERT_NO_FATAL_FAILURE(TypeIntoEditBox(placed, placed.components[constant], "0.5"));
    ASSERT_EQ(layout.connectors.size(), placed.components.size());
    for (std::size_t i : {in, multiply, out, constant})
        ASSERT_LT(i, layout.connectors.size());
    EXPECT_EQ(layout.types[multiply], kStreamMultiply);
    ASSERT_EQ(layout.connectors[multiply].size(), 3u) << "two inputs, one output";
    const auto point = [&](std::size_t component, std::size_t connector) {
        const PointF p = layout.connectors[component][connector];
        return std::make_pair(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
    };
    const auto link = [&](std::pair<int, int> from, std::pair<int, int> to) {
        Drag(from.first, from.second, to.first, to.second);
    };
    const std::size_t inPin = layout.connectors[in].size() - 1;
    link(point(in, inPin), point(multiply, 0));
    link(point(constant, layout.connectors[constant].size() - 1), point(multiply, 1));
    link(point(multiply, 2), point(out, 0));
    ASSERT_TRUE(Save(schematic)) << "Ctrl+S wrote the file";
    // The ports carry a mono stream: what an exported plug-in takes as its
    // audio input and output.
    ASSERT_NO_FATAL_FAILURE(ChooseConnectorType(schematic, in, static_cast<int>(inPin), ctMono, point(in, inPin).first,
                                                point(in, inPin).second));
    ASSERT_NO_FATAL_FAILURE(ChooseConnectorType(schematic, out, 0, ctMono, point(out, 0).first, point(out, 0).second));
    ASSERT_TRUE(Save(schematic)) << "Ctrl+S wrote the file";
    EXPECT_EQ(CloseAndWait(), 0);
    // Exactly the three links dragged, each from the output to the input it was dropped on.
    const auto lastOf = [&](std::size_t c) { return static_cast<int>(layout.connectors[c].size()) - 1; };
    const auto n = [](std::size_t c) { return static_cast<int>(c); };
    const std::vector<SavedLink> expected = {{n(in), lastOf(in), n(multiply), 0, {}},
                                             {n(constant), lastOf(constant), n(multiply), 1, {}},
                                             {n(multiply), 2, n(out), 0, {}}};
    const std::vector<SavedLink> links = ReadLinkLayout(schematic).links;
    EXPECT_EQ(links.size(), 3u);
    for (const SavedLink& l : expected)
        EXPECT_NE(std::find(links.begin(), links.end(), l), links.end())
            << "a link from component " << l.from << " to input " << l.input << " of component " << l.to;
    const TopModule made = ReadTopModule(schematic);
    ASSERT_EQ(made.components.size(), placed.components.size());
    EXPECT_EQ(made.components[constant].value, 0.5f) << "the constant holds the typed value";
    ASSERT_EQ(made.components[in].connectorTypes.size(), inPin + 1);
    EXPECT_EQ(made.components[in].connectorTypes[inPin], ctMono);
    ASSERT_FALSE(made.components[out].connectorTypes.empty());
    EXPECT_EQ(made.components[out].connectorTypes[0], ctMono);

    const std::string plugin = folder / "half.so", input = folder / "in.wav", output = folder / "out.wav";
    const ShellResult exported = RunShell(std::string(QMEXPORT) + " " + schematic + " " + plugin, folder);
    ASSERT_EQ(exported.status, 0) << exported.err;
    ASSERT_EQ(
        RunShell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + input + " synth 0.25 sine 440 vol 0.45", folder)
            .status,
        0);
    const ShellResult render =
        RunShell(std::string(QMHOST) + " render " + plugin + " --in " + input + " --out " + output, folder);
    ASSERT_EQ(render.status, 0) << render.err;
    const std::vector<float> sine = MonoSamples(input), rendered = MonoSamples(output);
    ASSERT_EQ(rendered.size(), sine.size());
    ASSERT_TRUE(std::any_of(sine.begin(), sine.end(), [](float v) { return v != 0.0f; })) << "sox made a sine";
    EXPECT_EQ(SamplesNotScaled(sine, rendered, 0.5f), 0) << "the plug-in halves every sample";
}

} // namespace

namespace {

// The export dialog (editor/export): its window's size, and its VST2
// page's fields and Create button in the window's pixels (the page at
// (8, 36) of the client area, under the 22-pixel caption).
constexpr int kExportWidth = 480, kExportHeight = 456, kPageLeft = 8, kPageTop = 36 + 22;
constexpr int kNameFieldX = kPageLeft + 96, kNameFieldY = kPageTop + 36;
constexpr int kCreateX = kPageLeft + 278, kCreateY = kPageTop + 341;

} // namespace

// What a new user does, by pointer and keys alone: qmedit started without
// a file; In and Out found in the toolbox and dropped onto the top level,
// the stream multiplier found by "multiply", a Float found and given 0.5;
// Ctrl+S asks for a name (the chooser proposes one, selected, which the
// typed path replaces) and the title then names the file; the links
// dragged and saved again in place; Ctrl+E exports. The plug-in has the
// two ports as its one input and one output, and halves a sine.
TEST_F(QmeditToolboxDrag, ANewUsersHalvingEffectFromAnEmptySchematicSavesAndExportsWithItsPins)
{
    Start("");
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    const std::vector<Drop> drops = {
        {"in", "In", 80, 120},
        {"out", "Out", 400, 120},
        {"multiply", "Multiply", 240, 120},
        {"float", "Float", 80, 240},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.search);
        const int entryY = Search(drop.search);
        ASSERT_GT(entryY, 0) << "the search lists an entry";
        Drag(kEntryColumn, entryY, drop.x, drop.y);
    }

    // Ctrl+S on a schematic without a file asks for a name first.
    const std::string schematic = folder / "half.qms";
    Do(At(kWidth - 5, kHeight - 5) + " click 1 key ctrl+s");
    const Window chooser = WaitForDialog();
    ASSERT_NE(chooser, 0u) << "Ctrl+S opened the save dialog";
    Do("type --delay 30 '" + schematic + "'");
    Do("key Return");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(schematic); })) << "saved as " << schematic;
    EXPECT_TRUE(WaitFor([&] { return Title() == "qmedit - " + schematic; })) << Title();

    const TopModule placed = ReadTopModule(schematic);
    ASSERT_EQ(placed.components.size(), drops.size()) << "every part landed on the top level";
    const auto indexOf = [&](const char* name) {
        for (std::size_t i = 0; i < placed.components.size(); ++i)
            if (placed.components[i].name == name)
                return i;
        return placed.components.size();
    };
    const std::size_t in = indexOf("In"), multiply = indexOf("Multiply"), out = indexOf("Out"),
                      constant = indexOf("Float");
    for (std::size_t i : {in, multiply, out, constant})
        ASSERT_LT(i, placed.components.size());
    ASSERT_NO_FATAL_FAILURE(TypeIntoEditBox(placed, placed.components[constant], "0.5"));
    const LinkLayout layout = ReadLinkLayout(schematic);
    EXPECT_EQ(layout.types[multiply], kStreamMultiply) << "\"multiply\" found the stream multiplier first";
    ASSERT_EQ(layout.connectors[multiply].size(), 3u) << "two inputs, one output";
    const auto point = [&](std::size_t component, std::size_t connector) {
        const PointF p = layout.connectors[component][connector];
        return std::make_pair(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
    };
    const auto link = [&](std::pair<int, int> from, std::pair<int, int> to) {
        Drag(from.first, from.second, to.first, to.second);
    };
    link(point(in, layout.connectors[in].size() - 1), point(multiply, 0));
    link(point(constant, layout.connectors[constant].size() - 1), point(multiply, 1));
    link(point(multiply, 2), point(out, 0));
    ASSERT_TRUE(Save(schematic)) << "Ctrl+S wrote the file in place";
    EXPECT_EQ(ReadLinkLayout(schematic).links.size(), 3u);
    // The README's picture of a first session, drawn again on request.
    if (const char* into = std::getenv("QM_DOC_SCREENSHOTS"); into && *into)
        RunShell("DISPLAY=" + x.Display() + " import -window " + std::to_string(window) + " " + into
                     + "/qmedit-first-session.png",
                 folder);
    EXPECT_EQ(ReadTopModule(schematic).components[constant].value, 0.5f);

    // Ctrl+E: the export dialog, named, and Create.
    Do(At(kWidth - 5, kHeight - 5) + " click 1 key ctrl+e");
    const Window dialog = WaitForDialog();
    ASSERT_NE(dialog, 0u) << "Ctrl+E opened the export dialog";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, dialog, &a));
    ASSERT_EQ(a.width, kExportWidth) << "the export dialog, not a warning";
    ASSERT_EQ(a.height, kExportHeight);
    Do("mousemove --window " + std::to_string(dialog) + " " + std::to_string(kNameFieldX) + " "
       + std::to_string(kNameFieldY) + " click 1 key ctrl+a type --delay 30 Half");
    Do("mousemove --window " + std::to_string(dialog) + " " + std::to_string(kCreateX) + " " + std::to_string(kCreateY)
       + " click 1");
    const std::string plugin = folder / "home/.vst/Half.so";
    const auto dialogGone = [&] {
        return MappedTopLevels(display, [&](Window w, const XWindowAttributes&) { return w == dialog; }).empty();
    };
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(plugin) && dialogGone(); })) << "no plug-in at " << plugin;
    EXPECT_EQ(CloseAndWait(), 0);

    const ShellResult info = RunShell(std::string(QMHOST) + " info " + plugin, folder);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("inputs: 1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("outputs: 1\n"), std::string::npos) << info.out;
    const std::string input = folder / "in.wav", output = folder / "out.wav";
    ASSERT_EQ(
        RunShell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + input + " synth 0.25 sine 440 vol 0.45", folder)
            .status,
        0);
    const ShellResult render =
        RunShell(std::string(QMHOST) + " render " + plugin + " --in " + input + " --out " + output, folder);
    ASSERT_EQ(render.status, 0) << render.err;
    const std::vector<float> sine = MonoSamples(input), rendered = MonoSamples(output);
    ASSERT_EQ(rendered.size(), sine.size());
    ASSERT_TRUE(std::any_of(sine.begin(), sine.end(), [](float v) { return v != 0.0f; })) << "sox made a sine";
    EXPECT_EQ(SamplesNotScaled(sine, rendered, 0.5f), 0) << "the plug-in halves every sample";
}

// Closing qmedit with changes not saved asks first. Escape cancels: the
// window stays, still modified. A click on Don't Save closes it and leaves
// the file as it was; Return takes the focused first button, Save, which
// writes the changes and closes.
TEST_F(QmeditToolboxDrag, ClosingWithChangesAsksSaveDontSaveOrCancelByKeysAndPointer)
{
    // The box's buttons, right-aligned along its bottom (platform/MessageBoxWindow).
    constexpr int kMargin = 12, kButtonWidth = 75, kButtonHeight = 22, kGap = 8;
    const std::string schematic = MakeEmptySchematic();
    const std::string unchanged = ReadWholeFile(schematic);
    for (const char* answer : {"pointer on Don't Save", "Return"}) {
        SCOPED_TRACE(answer);
        Start(schematic);
        ASSERT_NE(window, 0u) << "qmedit showed no window";
        const int entryY = Search("float");
        ASSERT_GT(entryY, 0);
        Drag(kEntryColumn, entryY, 200, 120);
        ASSERT_TRUE(WaitFor([&] { return Title().size() > 2 && Title().substr(Title().size() - 2) == " *"; }))
            << Title();

        RequestClose();
        Window box = WaitForDialog();
        ASSERT_NE(box, 0u) << "closing asked first";
        Do("key Escape");
        ASSERT_TRUE(WaitFor([&] {
            return MappedTopLevels(display, [&](Window w, const XWindowAttributes&) { return w == box; }).empty();
        })) << "Escape answered the box";
        int status = 0;
        EXPECT_EQ(waitpid(editor, &status, WNOHANG), 0) << "Cancel kept qmedit running";
        EXPECT_EQ(Title().substr(Title().size() - 2), " *") << "and the changes";

        RequestClose();
        box = WaitForDialog();
        ASSERT_NE(box, 0u) << "closing asked again";
        if (*answer == 'p') {
            XWindowAttributes a;
            ASSERT_TRUE(XGetWindowAttributes(display, box, &a));
            const int right = a.width - kMargin - (kButtonWidth + kGap); // the middle of three
            Do("mousemove --window " + std::to_string(box) + " " + std::to_string(right - kButtonWidth / 2) + " "
               + std::to_string(a.height - kMargin - kButtonHeight / 2) + " click 1");
        } else {
            Do("key Return");
        }
        int exited = -1;
        ASSERT_TRUE(WaitFor([&] { return waitpid(editor, &exited, WNOHANG) == editor; })) << "qmedit closed";
        editor = -1;
        EXPECT_TRUE(WIFEXITED(exited) && WEXITSTATUS(exited) == 0);
        window = 0;
        if (*answer == 'p')
            EXPECT_EQ(ReadWholeFile(schematic), unchanged) << "Don't Save left the file as it was";
        else
            EXPECT_EQ(ReadTopModule(schematic).components.size(), 1u) << "Save wrote the Float";
    }
}
