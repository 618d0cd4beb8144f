// qmedit under an X server of the test's own, driven with xdotool as a
// user does: part of a component's name typed into the toolbox's search
// box finds it, the entry is dragged out of the toolbox's list and released
// over the schematic, Ctrl+S saves, and the saved file holds the component
// at the grid point under the release. Starting from an empty module, the
// parts of the halving example (an input port, a multiplier, a constant,
// an output port) are placed the same way, each where it was dropped, and
// linked by dragging between their connectors; the saved file holds
// exactly those links.

#include "tests/tools/QmeditLayout.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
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

// A component of the saved file's top module: the name its toolbox entry
// shows (its class's name, else its symbol's title) and its grid place.
struct Placed {
    std::string name;
    int x, y;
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
                top.components.push_back({name.GetString(), c->GetX(), c->GetY()});
            }
    }
    engine.SetClosing(true);
    return top;
}

class QmeditToolboxDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        display = XOpenDisplay(x.Display().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (editor > 0) {
            kill(editor, SIGTERM);
            waitpid(editor, nullptr, 0);
        }
        if (display)
            XCloseDisplay(display);
    }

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

    void Start(const std::string& schematic)
    {
        window = 0;
        editor = fork();
        if (editor == 0) {
            setenv("DISPLAY", x.Display().c_str(), 1);
            setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
            execl(QMEDIT, QMEDIT, schematic.c_str(), "--size", size.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int attempt = 0; attempt < 600 && !window; ++attempt) {
            const ShellResult found = RunShell(Xdotool("search --name '^qmedit( - .*)?$'"), folder);
            if (found.status == 0)
                window = std::stoul(found.out);
            else
                usleep(100 * 1000);
        }
    }

    std::string Xdotool(const std::string& arguments) const
    {
        return "DISPLAY=" + x.Display() + " xdotool " + arguments;
    }
    void Do(const std::string& arguments)
    {
        const ShellResult run = RunShell(Xdotool(arguments), folder);
        ASSERT_EQ(run.status, 0) << arguments << ": " << run.err;
    }
    std::string At(int px, int py) const
    {
        return "mousemove --window " + std::to_string(window) + " " + std::to_string(px) + " " + std::to_string(py);
    }

    // Presses the left button at (ax, ay) of the window, moves to (bx, by)
    // in steps, as a hand does, and releases it there.
    void Drag(int ax, int ay, int bx, int by)
    {
        std::string moves = At(ax, ay) + " sleep 0.3 mousedown 1 sleep 0.3";
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step)
            moves += " " + At(ax + (bx - ax) * step / kSteps, ay + (by - ay) * step / kSteps) + " sleep 0.1";
        Do(moves + " sleep 0.3 mouseup 1 sleep 0.5");
    }

    // The window's pixel at (px, py), as RGB.
    std::uint32_t Pixel(int px, int py)
    {
        XImage* image = XGetImage(display, window, px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }

    // Types text into the toolbox's search box; answers a window row on
    // the list's current entry, the best match, which the list draws with
    // a bluish shade (its other entries are grey on white): the first such
    // row below the search box, 6 pixels into it. -1 when none shows.
    int Search(const std::string& text)
    {
        Do(At(kWidth + kToolboxWidth / 2, kSearchBoxHeight / 2)
           + " click 1 sleep 0.5 key Escape sleep 0.3 type --delay 100 '" + text + "'");
        for (int attempt = 0; attempt < 50; ++attempt) {
            usleep(200 * 1000);
            for (int py = kSearchBoxHeight + 1; py < kHeight; ++py) {
                const std::uint32_t c = Pixel(kEntryColumn, py);
                const int red = static_cast<int>(c >> 16), blue = static_cast<int>(c & 0xFF);
                if (blue - red >= 8 && red > 200)
                    return py + 6;
            }
        }
        return -1;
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

    int CloseAndWait()
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        int status = -1;
        const bool ended = waitpid(editor, &status, 0) == editor;
        editor = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The grid point of the module under a window point: where an entry
    // dropped there lands (the nearest unit of the pixel under it).
    static std::pair<int, int> GridUnder(const TopModule& top, int px, int py)
    {
        return {static_cast<int>(std::trunc(px + top.offset.X) / top.zoom + 0.5f),
                static_cast<int>(std::trunc(py + top.offset.Y) / top.zoom + 0.5f)};
    }

    TestXServer x;
    TempFolder folder;
    Display* display = nullptr;
    pid_t editor = -1;
    unsigned long window = 0;
};

// The search text, the name of the entry it lists first, and where that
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

// The halving example built with the pointer alone: its parts found by
// name and dropped each at its own place, then linked by dragging from
// output to input (input to multiplier, constant to multiplier, multiplier
// to output); saved, the file holds the parts where they were dropped and
// those three links.
TEST_F(QmeditToolboxDrag, TheHalvingExamplesPartsDroppedFromTheToolboxAndLinkedByDraggingAreSavedAsMade)
{
    const std::string schematic = MakeEmptySchematic();
    const TopModule before = ReadTopModule(schematic);
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";

    const std::vector<Drop> drops = {
        {"multiply", "Multiply", 240, 120},
        {"in", "In", 80, 120},
        {"out", "Out", 400, 120},
        {"float", "Float", 80, 240},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.search);
        const int entryY = Search(drop.search);
        ASSERT_GT(entryY, 0) << "the search lists an entry";
        Drag(kEntryColumn, entryY, drop.x, drop.y);
    }
    ASSERT_TRUE(Save(schematic)) << "Ctrl+S wrote the file";

    const TopModule placed = ReadTopModule(schematic);
    ASSERT_EQ(placed.components.size(), drops.size());
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.search);
        const auto [gx, gy] = GridUnder(before, drop.x, drop.y);
        bool found = false;
        for (const Placed& c : placed.components)
            found = found || (c.name == drop.name && c.x == gx && c.y == gy);
        EXPECT_TRUE(found) << drop.name << " at " << gx << ", " << gy;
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
    ASSERT_EQ(layout.connectors.size(), placed.components.size());
    for (std::size_t i : {in, multiply, out, constant})
        ASSERT_LT(i, layout.connectors.size());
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
}

} // namespace
