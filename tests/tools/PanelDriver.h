#pragma once

// A shell script that drives a panel in qmhost edit by what the screen and
// the plug-in show rather than by the clock: each step waits for the state
// the next one needs (the panel's window mapped, a menu open, a line in a
// file the plug-in writes), so that a loaded machine only makes the session
// slower. The host runs with --until: the script's end, whatever it was,
// ends the host's run, which is otherwise bounded by a generous --seconds.
// Besides, the fixture of the panel examples dragged by hand.

#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class CPanelDriver {
public:
    CPanelDriver(const TestXServer& x, const TempFolder& folder)
        : m_folder(folder), m_scriptPath(folder / "drive.sh"), m_errorPath(folder / "driver.err"),
          m_untilPath(folder / "driven")
    {
        // A session before this one in the folder left its end behind.
        std::filesystem::remove(m_untilPath);
        m_script << "export DISPLAY=" << x.Display() << "\n"
                 << "trap 'touch " << m_untilPath << "' EXIT\n"
                 << "fail() { echo \"driver: $*\" >&2; exit 1; }\n"
                 // Polls every 0.1 s until the command succeeds, for at most two minutes.
                 << "wait_until() { n=0; until \"$@\"; do n=$((n + 1)); [ $n -lt 1200 ] || fail \"no $*\"; "
                    "sleep 0.1; done; }\n"
                 << "has_line() { grep -qxF \"$2\" \"$1\" 2>/dev/null; }\n"
                 // The host's window shows and holds a mapped child, the plug-in's.
                 << "panel_shown() {\n"
                 << "  host=$(xdotool search --onlyvisible --name qmhost 2>/dev/null | head -n 1)\n"
                 << "  [ -n \"$host\" ] || return 1\n"
                 << "  for c in $(xwininfo -id \"$host\" -children | awk '$1 ~ /^0x/ {print $1}'); do\n"
                 << "    xwininfo -id \"$c\" | grep -q 'Map State: IsViewable' && return 0\n"
                 << "  done\n"
                 << "  return 1\n"
                 << "}\n"
                 // Every viewable override-redirect window (menus): its corner and size.
                 << "popups() {\n"
                 << "  for w in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do\n"
                 << "    xwininfo -id \"$w\" -all 2>/dev/null | grep -q 'Override Redirect State: yes' || continue\n"
                 << "    xwininfo -id \"$w\" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} "
                    "/Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} /Map State:/ {m=$NF} "
                    "END {if (m == \"IsViewable\") print x, y, w, h}'\n"
                 << "  done\n"
                 << "}\n"
                 << "popup_at() { popups | awk -v x=\"$1\" -v y=\"$2\" '$1 == x && $2 == y {f = 1} END {exit !f}'; }\n"
                 << "popups_are() { [ \"$(popups | wc -l)\" -eq \"$1\" ]; }\n"
                 // The window that holds the keyboard as the server says, in
                 // decimal: also 1 (the focus follows the pointer) or 0 (none),
                 // and a window of another client.
                 << "focus_id() { xdotool getwindowfocus -f 2>/dev/null; }\n"
                 // The keyboard has moved from the window given to one of the
                 // plug-in's, below the host's window: only then do keys reach
                 // the panel. Any other focus (none, the pointer's, the host's
                 // own window, another client's) is waited out.
                 << "focus_moved_into_panel() {\n"
                 << "  f=$(focus_id) && [ -n \"$f\" ] && [ \"$f\" != \"$1\" ] || return 1\n"
                 << "  host=$(xdotool search --onlyvisible --name qmhost 2>/dev/null | head -n 1)\n"
                 << "  [ -n \"$host\" ] && [ \"$f\" != \"$host\" ] || return 1\n"
                 << "  xwininfo -id \"$host\" -tree 2>/dev/null | awk '{print $1}' | "
                    "grep -qx \"$(printf '0x%x' \"$f\")\"\n"
                 << "}\n"
                 // The screen's pixel at (x, y) is the colour RRGGBB.
                 << "pixel_is() { import -window root png:- 2>/dev/null | convert - -crop \"1x1+$1+$2\" txt:- "
                    "2>/dev/null | grep -qi \"#$3\"; }\n";
    }

    // Appends lines to the script; the functions above are theirs to call.
    CPanelDriver& operator<<(const std::string& lines)
    {
        m_script << lines;
        return *this;
    }

    // The host's --until argument.
    std::string Until() const { return " --until " + m_untilPath; }

    // Runs the script beside the host's command, in the folder; fails when
    // either fails, the script's complaint in the error output.
    ShellResult Run(const std::string& hostCommand)
    {
        std::ofstream(m_scriptPath) << m_script.str();
        return RunShell("{ sh " + m_scriptPath + " 2>" + m_errorPath + " & driver=$!; " + hostCommand
                            + "; host=$?; wait $driver; drove=$?; cat " + m_errorPath
                            + " >&2; [ $host -eq 0 ] && [ $drove -eq 0 ]; }",
                        m_folder);
    }

private:
    const TempFolder& m_folder;
    const std::string m_scriptPath, m_errorPath, m_untilPath;
    std::ostringstream m_script;
};

// The script's lines of a drag by hand: the press at (x, y), moves in steps
// of (dx, dy) pixels, 0.2 s apart as a hand moves, the release after the
// last.
inline std::string PointerDrag(int fromX, int fromY, int dx, int dy, int steps)
{
    std::string pointer = "xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY)
                          + " sleep 0.2 mousedown 1 sleep 0.2";
    for (int step = 1; step <= steps; ++step)
        pointer +=
            " mousemove " + std::to_string(fromX + step * dx) + " " + std::to_string(fromY + step * dy) + " sleep 0.2";
    return pointer + " mouseup 1\n";
}

// A screen pixel the drag's end shows: its place and colour (RRGGBB).
struct SDrawnPixel {
    int x, y;
    const char* colour;
};

// A panel example of the kind exported at the zoom under an X server of the
// test's own: the untouched plug-in renders the input into before, then
// qmhost edit runs it while the pointer drags on its panel once it shows,
// until the screen shows the drag's end; the host then saves the window
// into shot, the render with what the drag changed into after and the
// plug-in's chunk into chunk, which ReopenFromChunk gives a fresh host.
class ExportedPanelTest : public ::testing::Test {
protected:
    ExportedPanelTest(const std::string& kind, int zoom) : kind(kind), zoom(zoom) {}

    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        ExportPanelExample(kind, zoom, folder, plugin, input);
    }

    // The drag is PointerDrag's lines; the session's host saves the
    // plug-in's chunk into chunk at its end.
    void RenderBeforeAndAfterDrag(const std::string& drag, const std::vector<SDrawnPixel>& drawn)
    {
        ASSERT_EQ(
            RunShell(std::string(QMHOST) + " render " + plugin + " --in " + input + " --out " + before, folder).status,
            0);
        CPanelDriver drive(x, folder);
        drive << "wait_until panel_shown\n" << drag;
        WaitForPixels(drive, drawn);
        const ShellResult run = drive.Run(Qmhost(x, plugin + " --seconds 300 --screenshot " + shot + " --in " + input
                                                        + " --out " + after + " --save " + chunk + drive.Until()));
        ASSERT_EQ(run.status, 0) << run.err;
    }

    // A host of its own opens the plug-in from the chunk the drag's session
    // saved, its panel untouched, until the screen shows drawn; the window
    // goes into restoredShot and the render into restored.
    void ReopenFromChunk(const std::vector<SDrawnPixel>& drawn)
    {
        CPanelDriver drive(x, folder);
        drive << "wait_until panel_shown\n";
        WaitForPixels(drive, drawn);
        const ShellResult run =
            drive.Run(Qmhost(x, plugin + " --load " + chunk + " --seconds 300 --screenshot " + restoredShot + " --in "
                                    + input + " --out " + restored + drive.Until()));
        ASSERT_EQ(run.status, 0) << run.err;
    }

    static void WaitForPixels(CPanelDriver& drive, const std::vector<SDrawnPixel>& drawn)
    {
        for (const SDrawnPixel& pixel : drawn)
            drive << "wait_until pixel_is " + std::to_string(pixel.x) + " " + std::to_string(pixel.y) + " "
                         + pixel.colour + "\n";
    }

    // The untouched plug-in's gain of 0.5 on the sine of amplitude 0.5, and
    // the render after the drag the ratio times as loud.
    void ExpectGainRaisedBy(double ratio, const std::string& render = {})
    {
        const double quiet = SoxRms(before, folder), loud = SoxRms(render.empty() ? after : render, folder);
        ASSERT_GT(quiet, 0.0);
        EXPECT_NEAR(quiet, 0.5 * 0.5 / std::sqrt(2.0), 0.002);
        EXPECT_NEAR(loud / quiet, ratio, 0.03);
    }

    TestXServer x;
    TempFolder folder;
    const std::string kind;
    const int zoom;
    const std::string plugin = folder / (kind + ".so"), input = folder / "in.wav";
    const std::string before = folder / "before.wav", after = folder / "after.wav", shot = folder / (kind + ".png");
    const std::string chunk = folder / (kind + ".chunk"), restored = folder / "restored.wav",
                      restoredShot = folder / (kind + "-restored.png");
};
