// qmedit under an X server of the test's own, driven with xdotool: three
// multipliers of qmexample's fanout schematic are selected (a click, then
// Shift+clicks) and dragged 10 grid units to the right; saved with Ctrl+S,
// the file differs from the original by exactly that move.

#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The test makes an example schematic, takes a snapshot of it with the model's own loader, then
// lets a forked qmedit edit the file through pointer and key events sent by xdotool. The snapshot
// gives both the points to grab and the expected result. The file must be made and read before
// Start, because the editor later overwrites it, and At needs the window id that Start finds.
// After Ctrl+S the file is reread until its components match or the attempts run out.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr short kStreamMultiplyType = 20; // what qmexample's fanout kind fans out to

// What the file holds of the top module: each component's type, label and
// place, and the links' ends.
struct Component {
    int type;
    std::string label;
    int x, y;
    bool operator==(const Component&) const = default;
};
struct Schematic {
    std::vector<Component> components;
    // An end whose owner is not among the top module's components is stored as -1.
    std::vector<std::pair<int, int>> links; // component positions of each link's ends
    float zoom = 8;
    PointF offset;
};

// A file that yields no module gives an empty Schematic, which equals no expected one, so the
// polling loop just tries again.
Schematic ReadSchematic(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    Schematic s;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    if (top) {
        s.zoom = top->GetZoom();
        s.offset = PointF(std::round(top->GetViewOffset().X), std::round(top->GetViewOffset().Y));
        CModuleContents& contents = top->GetContents();
        for (int i = 0; i < contents.GetComponentCount(); ++i) {
            CInst* c = contents.GetComponent(i);
            s.components.push_back({c->GetTypeId(), c->GetLabel().GetString(), c->GetX(), c->GetY()});
        }
        // Every read builds its own engine and objects, so links are kept as positions: pointers
        // from two reads could not be compared.
        const auto indexOf = [&](CInst* owner) {
            for (int i = 0; i < contents.GetComponentCount(); ++i)
                if (contents.GetComponent(i) == owner)
                    return i;
            return -1;
        };
        for (CLink* link : contents.GetLinks())
            if (link && link->GetSource() && link->GetTarget())
                s.links.emplace_back(indexOf(link->GetSource()->GetOwner()), indexOf(link->GetTarget()->GetOwner()));
    }
    engine.SetClosing(true);
    return s;
}

class QmeditSelectionDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
    }
    void TearDown() override
    {
        // The guard matters: kill with -1, the value before Start or after a failed fork, would
        // signal every process it may. The wait ends the editor while the display and folder still
        // exist, as members are destroyed after TearDown.
        if (editor > 0) {
            kill(editor, SIGTERM);
            waitpid(editor, nullptr, 0);
        }
    }
    void Start(const std::string& schematic)
    {
        editor = fork();
        if (editor == 0) {
            setenv("DISPLAY", x.Display().c_str(), 1);
            setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
            execl(QMEDIT, QMEDIT, schematic.c_str(), "--size", size.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit leaves without running the exit handlers copied
            // from the test process.
            _exit(127);
        }
        // Up to 600 tries with 100 ms pauses, about a minute; window stays 0 if none succeeds,
        // which the caller must check.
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
    // A failed assertion here leaves only Do, so the test itself carries on with its next step.
    void Do(const std::string& arguments)
    {
        const ShellResult run = RunShell(Xdotool(arguments), folder);
        ASSERT_EQ(run.status, 0) << arguments << ": " << run.err;
    }
    std::string At(long px, long py) const
    {
        return "mousemove --window " + std::to_string(window) + " " + std::to_string(px) + " " + std::to_string(py);
    }

    TestXServer x;
    TempFolder folder;
    pid_t editor = -1;
    unsigned long window = 0;
};

TEST_F(QmeditSelectionDrag, ThreeSelectedComponentsDraggedTenUnitsAreSavedWithExactlyThatMove)
{
    const std::string path = folder / "fanout.qms";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind fanout --count 3 " + path, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const Schematic before = ReadSchematic(path);
    std::vector<int> moved;
    // These positions also index the expected list, so the comparison relies on the save keeping
    // the components' order.
    for (int i = 0; i < static_cast<int>(before.components.size()); ++i)
        if (before.components[i].type == kStreamMultiplyType)
            moved.push_back(i);
    ASSERT_EQ(moved.size(), 3u);
    Start(path);
    ASSERT_NE(window, 0u) << "qmedit showed no window";

    // One unit in from each multiplier's top-left corner: a grid point on
    // its body, away from its connectors.
    const float z = before.zoom;
    // At zoom 8 and offset 0, a component at (10, 5) is gripped at pixel (88, 48).
    const auto grip = [&](int i) {
        const Component& c = before.components[i];
        return std::pair<long, long>(std::lround((c.x + 1) * z - before.offset.X),
                                     std::lround((c.y + 1) * z - before.offset.Y));
    };
    for (int i : moved) {
        const auto [gx, gy] = grip(i);
        // The drag's end must fit too: at zoom 8 it lies 80 pixels right, so gx must stay below
        // 720.
        ASSERT_TRUE(gx > 0 && gx + 10 * z < kWidth && gy > 0 && gy < kHeight)
            << "multiplier " << i << " on screen: " << gx << ", " << gy;
    }
    const auto [fx, fy] = grip(moved[0]);
    Do(At(fx, fy) + " click 1 sleep 0.2");
    for (std::size_t k = 1; k < moved.size(); ++k) {
        const auto [gx, gy] = grip(moved[k]);
        // Shift is released within the same call, so it is no longer down when the drag starts.
        Do(At(gx, gy) + " keydown shift click 1 keyup shift sleep 0.2");
    }
    const long dx = std::lround(10 * z);
    // The press lands on a component already selected, and the halfway stop gives the editor a
    // motion event before the final position.
    Do(At(fx, fy) + " mousedown 1 sleep 0.2 " + At(fx + dx / 2, fy) + " sleep 0.2 " + At(fx + dx, fy)
       + " sleep 0.2 mouseup 1 sleep 0.3 key ctrl+s");

    Schematic expected = before;
    for (int i : moved)
        expected.components[i].x += 10;
    Schematic after;
    bool saved = false;
    // About 30 s of pauses; after keeps the last read, which the link check below then uses.
    for (int attempt = 0; attempt < 150 && !saved; ++attempt) {
        usleep(200 * 1000);
        after = ReadSchematic(path);
        saved = after.components == expected.components;
    }
    EXPECT_TRUE(saved) << "the file holds the three multipliers 10 units to the right, the rest where it was";
    EXPECT_EQ(after.links, before.links) << "the links are the same";
}

} // namespace
