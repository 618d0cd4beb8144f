// Programs that qmexport --exe makes, run as a user runs them, under an X
// server of the test's own:
// - the knob example's program shows its panel: its window, found by the
//   program's name, holds exactly what qmdraw --panel draws of the knob's
//   panel (import takes the window's pixels), alone, centred on the screen
//   when full screen, under the devices bar; its right-click menu quits;
// - the synth example's program plays through a dummy JACK server of the
//   test's own: a JACK client of the test records its first output while
//   xdotool holds the key Q on the program's window, which the computer
//   keyboard plays as note 60; the recording is silent before the key and
//   then holds the synth's note (numpy finds its strongest peak within
//   three bins of 261.63 Hz); Escape then ends the program with status 0.
// The file itself is a program of its own name, stripped (file(1) says so),
// and the runtime alone, which carries no schematic, refuses to run.

#include "tests/support/JackRecorder.h"
#include "tests/support/ScopedJackServer.h"
#include "tests/support/WaitUntil.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <cmath>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kZoom = 8;

// The strongest peak of the file above 100 Hz (Hann window), and the bin width.
constexpr const char* kPeakScript = "import sys\n"
                                    "import numpy as np\n"
                                    "x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)\n"
                                    "m = np.abs(np.fft.rfft(x * np.hanning(len(x))))\n"
                                    "f = np.fft.rfftfreq(len(x), 1.0 / 44100)\n"
                                    "m[f < 100] = 0\n"
                                    "print('%.4f %.6f' % (f[np.argmax(m)], 44100.0 / len(x)))\n";

class ExportedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // qmexample's example of the kind, exported as the program NAME; empty
    // when either tool fails.
    std::string Export(const std::string& kind, const std::string& name, const std::string& options)
    {
        const std::string schematic = folder / (kind + ".qms"), program = folder / name;
        const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind " + kind + " '" + schematic + "'", folder);
        EXPECT_EQ(made.status, 0) << made.err;
        const ShellResult exported =
            RunShell(std::string(QMEXPORT) + " --exe --exe-options " + options + " --zoom " + std::to_string(kZoom)
                         + " --name '" + name + "' '" + schematic + "' '" + program + "'",
                     folder);
        EXPECT_EQ(exported.status, 0) << exported.err;
        return made.status == 0 && exported.status == 0 ? program : std::string();
    }

    // Starts the program on the test's display, its output into a log.
    void Start(const std::string& program)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0)
                environment.emplace_back(*e);
        environment.push_back("DISPLAY=" + x.Display());
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        ASSERT_EQ(posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The id of the program's visible window, once it shows; empty after a minute.
    std::string WindowOf(const std::string& name)
    {
        const ShellResult found =
            RunShell("DISPLAY=" + x.Display() + " timeout 60 xdotool search --sync --onlyvisible --name '^" + name
                         + "$' | head -1",
                     folder);
        std::string id = found.out;
        while (!id.empty() && id.back() == '\n')
            id.pop_back();
        return id;
    }

    // The exit status once the program ends, -1 when it has not within a minute.
    int ExitStatus()
    {
        // WaitUntil asks once more after the loop: the child is reaped once.
        int status = 0;
        bool ended = false;
        qmtest::WaitUntil([&] { return ended || (ended = waitpid(m_pid, &status, WNOHANG) == m_pid); });
        if (!ended)
            return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Xdotool(const std::string& arguments) { return "DISPLAY=" + x.Display() + " xdotool " + arguments; }

    TestXServer x;
    TempFolder folder;
    const std::string log = folder / "program.log";
    pid_t m_pid = -1;
};

// The window's size and where the panel lies in it: the panel alone; full
// screen, the panel centred on the screen of 1024 x 768; with the devices
// menu, the panel under the bar of 20 pixels.
TEST_F(ExportedProgram, TheKnobProgramShowsThePanelThatQmdrawDraws)
{
    const std::string reference = folder / "reference.png";
    const struct {
        const char* options;
        int width, height, panelX, panelY;
    } rows[] = {
        {"none", 320, 240, 0, 0},
        {"full-screen", 1024, 768, (1024 - 320) / 2, (768 - 240) / 2},
        {"devices-menu", 320, 260, 0, 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        const std::string program = Export("knob", "Knob", row.options);
        ASSERT_FALSE(program.empty());
        if (!std::filesystem::exists(reference)) {
            const ShellResult drawn = RunShell(std::string(QMDRAW) + " " + (folder / "knob.qms") + " " + reference
                                                   + " --panel --zoom " + std::to_string(kZoom),
                                               folder);
            ASSERT_EQ(drawn.status, 0) << drawn.err;
        }
        Start(program);
        const std::string window = WindowOf("Knob");
        ASSERT_FALSE(window.empty()) << ReadWholeFile(log);
        // The window is painted once the loop has run: its picture is taken
        // until its panel shows, for a minute at most.
        const std::string shot = folder / "window.png", panel = folder / "panel.png";
        const std::string take = "DISPLAY=" + x.Display() + " import -window " + window + " " + shot
                                 + " && /usr/bin/convert " + shot + " -crop 320x240+" + std::to_string(row.panelX) + "+"
                                 + std::to_string(row.panelY) + " +repage " + panel;
        const bool same =
            qmtest::WaitUntil([&] { return RunShell(take, folder).status == 0 && SamePixels(panel, reference); });
        EXPECT_TRUE(same) << ReadWholeFile(log);
        const ShellResult size = RunShell("/usr/bin/identify -format '%w %h' " + shot, folder);
        EXPECT_EQ(size.out, std::to_string(row.width) + " " + std::to_string(row.height));
        kill(m_pid, SIGTERM);
        EXPECT_EQ(ExitStatus(), 0) << ReadWholeFile(log);
    }
}

// A right click where no panel component takes the mouse opens the
// program's menu (an override-redirect window); End and Return choose its
// last item, "Quit", and the program ends with status 0.
TEST_F(ExportedProgram, TheRightClickMenuQuitsTheProgram)
{
    const std::string program = Export("knob", "Knob", "right-click-menu");
    ASSERT_FALSE(program.empty());
    Start(program);
    const std::string window = WindowOf("Knob");
    ASSERT_FALSE(window.empty()) << ReadWholeFile(log);
    ASSERT_EQ(RunShell(Xdotool("mousemove --window " + window + " 8 8 click 3"), folder).status, 0);
    // The viewable override-redirect windows on the screen.
    std::ofstream(folder / "popups.sh") << "export DISPLAY=" << x.Display() << "\n"
                                        << "for w in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do\n"
                                        << "  xwininfo -id $w -all | grep -q 'Override Redirect State: yes' &&"
                                           " xwininfo -id $w | grep -q 'Map State: IsViewable' && echo $w\n"
                                        << "done\n";
    const std::string popups = "sh " + (folder / "popups.sh");
    EXPECT_TRUE(qmtest::WaitUntil([&] { return !RunShell(popups, folder).out.empty(); })) << "no menu opened";
    ASSERT_EQ(RunShell(Xdotool("key End Return"), folder).status, 0);
    EXPECT_EQ(ExitStatus(), 0) << ReadWholeFile(log);
}

TEST_F(ExportedProgram, TheSynthProgramPlaysTheKeysNoteThroughJackAndEscapeQuits)
{
    qmtest::ScopedJackServer server;
    ASSERT_TRUE(server.WaitUntilAnswering()) << "jackd (make.sh installs jackd2) did not start";
    const std::string program = Export("synth", "Synth", "default-audio,esc-quits");
    ASSERT_FALSE(program.empty());
    Start(program);
    const std::string window = WindowOf("Synth");
    ASSERT_FALSE(window.empty()) << ReadWholeFile(log);

    constexpr std::size_t kFrames = 44100; // a second once the note sounds
    qmtest::JackRecorder recorder(kFrames * 3, "recorder", false);
    ASSERT_TRUE(qmtest::WaitUntil([&] { return recorder.HasPort("quillmere:out_1"); })) << ReadWholeFile(log);
    ASSERT_TRUE(recorder.Connect("quillmere:out_1"));
    recorder.Start();
    // Silence while no key is held.
    ASSERT_TRUE(qmtest::WaitUntil([&] { return recorder.Written() >= 4410; }));
    EXPECT_EQ(recorder.FirstSound(), recorder.Samples().size());

    // The click gives the panel's window the keyboard; Q is note 60.
    ASSERT_EQ(RunShell(Xdotool("mousemove --window " + window + " 50 50 click 1 keydown q"), folder).status, 0);
    ASSERT_TRUE(qmtest::WaitUntil([&] {
        const std::size_t first = recorder.FirstSound();
        return first < recorder.Samples().size() && recorder.Written() >= first + kFrames;
    })) << ReadWholeFile(log);
    RunShell(Xdotool("keyup q"), folder);
    const std::size_t first = recorder.FirstSound();
    const std::string raw = folder / "note.f32";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(recorder.Samples().data() + first),
               static_cast<std::streamsize>(kFrames * sizeof(float)));
    std::ofstream(folder / "peak.py") << kPeakScript;
    const ShellResult peak = RunShell("/usr/bin/python3 " + (folder / "peak.py") + " " + raw, folder);
    ASSERT_EQ(peak.status, 0) << peak.err;
    double hz = 0, bin = 0;
    std::istringstream(peak.out) >> hz >> bin;
    // Within three bins: a cycle the dummy server drops on a loaded machine
    // breaks the recorded wave and moves the peak a bin or two, while the
    // notes beside 60 lie 15 Hz away.
    EXPECT_NEAR(hz, 440.0 * std::pow(2.0, (60 - 69) / 12.0), 3 * bin * (1 + 1e-9)) << "note 60";

    // Through the pointer's window, as Q went: the program may be gone, and
    // its window with it, before the release is sent.
    ASSERT_EQ(RunShell(Xdotool("key Escape"), folder).status, 0);
    EXPECT_EQ(ExitStatus(), 0) << ReadWholeFile(log);
}

TEST_F(ExportedProgram, TheProgramIsAStrippedFileOfItsOwnNameAndTheRuntimeAloneRefusesToRun)
{
    const std::string program = Export("half", "Half Gain", "none");
    ASSERT_FALSE(program.empty());
    const ShellResult kind = RunShell("file -b '" + program + "'", folder);
    EXPECT_NE(kind.out.find("ELF 32-bit LSB"), std::string::npos) << kind.out;
    EXPECT_NE(kind.out.find("executable"), std::string::npos) << kind.out;
    EXPECT_NE(kind.out.find(", stripped"), std::string::npos) << kind.out;

    const ShellResult alone = RunShell(std::string("DISPLAY=") + x.Display() + " " + QM_EXE_RUNTIME, folder);
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.err.find("carries no schematic"), std::string::npos) << alone.err;
}

} // namespace
