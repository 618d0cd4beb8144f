// qmedit's export and picture commands under an X server of the test's
// own, driven with xdotool as a user does: Ctrl+E opens the export dialog,
// typed settings (edited at the caret, over a selection, after a double
// click on a word, up to the id's four characters) and the Create button
// write a VST 2 plug-in into ~/.vst that qmhost loads (its name, vendor and
// id as typed) and renders (the half example halves a sine, which sox
// measures); a VST 3 create shows a
// refusal box and writes nothing. Shift+F saves a picture of the selection
// in the clippings folder and puts it on the display's CLIPBOARD, which
// xclip reads back as image/png.
//
// With QM_KEEP_EXPORT set to a file name, the export test copies the
// plug-in qmedit wrote there (tools/realhost/ardour.sh scans it).
// With QM_DOC_SCREENSHOTS set to a folder, the export test also writes the
// pictures docs/editor.md shows there (qmedit-half.png, the editor with the
// example; qmedit-export.png, the dialog as filled in), the way the
// documentation's pictures are made again.

#include "tests/tools/QmeditSession.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The export dialog's window: its client area under a 22-pixel caption,
// the page of the chosen tab at (8, 36) of the client area.
constexpr int kDialogWidth = 480, kDialogHeight = 456, kCaption = 22, kPageX = 8, kPageY = 36 + kCaption;

class QmeditExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        display = XOpenDisplay(x.Display().c_str());
        ASSERT_NE(display, nullptr);
        std::filesystem::create_directories(folder.path / "home");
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

    void Start(const std::string& schematic)
    {
        editor = fork();
        if (editor == 0) {
            setenv("DISPLAY", x.Display().c_str(), 1);
            setenv("HOME", (folder / "home").c_str(), 1);
            setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            setenv("XDG_DOCUMENTS_DIR", (folder / "documents").c_str(), 1);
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
    bool WaitFor(const std::function<bool()>& test)
    {
        for (int attempt = 0; attempt < 150; ++attempt) {
            if (test())
                return true;
            usleep(200 * 1000);
        }
        return test();
    }

    // A mapped top-level window other than qmedit's of that size, or 0.
    Window FindShown(const std::function<bool(int width, int height)>& fits)
    {
        const std::vector<Window> shown = MappedTopLevels(
            display, [&](Window w, const XWindowAttributes& a) { return w != window && fits(a.width, a.height); });
        return shown.empty() ? 0 : shown.front();
    }
    bool IsDialog(int width, int height) const { return width == kDialogWidth && height == kDialogHeight; }

    // Presses the keys on qmedit's window until the export dialog shows.
    Window OpenExportDialog()
    {
        Window dialog = 0;
        for (int attempt = 0; attempt < 5 && !dialog; ++attempt) {
            Do("mousemove --window " + std::to_string(window) + " 5 5 click 1 key ctrl+e");
            WaitFor([&] { return (dialog = FindShown([&](int w, int h) { return IsDialog(w, h); })) != 0; });
        }
        return dialog;
    }
    // Clicks a point of the dialog's window. qmedit handles the click before
    // the input sent after it, in the order the server sends them.
    void ClickIn(Window dialog, int x, int y)
    {
        Do("mousemove --window " + std::to_string(dialog) + " " + std::to_string(x) + " " + std::to_string(y)
           + " click 1");
    }
    // Replaces the text of the page's field at (x, y) of the page: a
    // click in it, Ctrl+A and the text, once the dialog holds the keyboard.
    void TypeInto(Window dialog, int x, int y, const std::string& text)
    {
        ClickIn(dialog, kPageX + x, kPageY + y);
        ASSERT_TRUE(WaitForInputFocus(display, dialog)) << "the dialog takes the keyboard";
        Do("key ctrl+a");
        Do("type --delay 30 '" + text + "'");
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
        const int status = WaitForExitDiscarding(display, window, editor, x.Display());
        editor = -1;
        return status;
    }

    // A window as the display shows it, written as a PNG file into the
    // documentation's folder when one is asked for.
    void DocScreenshot(Window shown, const char* name)
    {
        const char* into = std::getenv("QM_DOC_SCREENSHOTS");
        if (!into || !*into)
            return;
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(display, shown, &a));
        XImage* image = XGetImage(display, shown, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
        cairo_surface_flush(surface);
        for (int y = 0; y < a.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)
                                                         + y * cairo_image_surface_get_stride(surface));
            for (int px = 0; px < a.width; ++px)
                row[px] = static_cast<std::uint32_t>(XGetPixel(image, px, y)) & 0xFFFFFF;
        }
        cairo_surface_mark_dirty(surface);
        EXPECT_EQ(cairo_surface_write_to_png(surface, (std::string(into) + "/" + name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        XDestroyImage(image);
    }

    std::string MakeExample(const char* kind)
    {
        const std::string schematic = folder / "half.qms";
        const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind " + kind + " " + schematic, folder);
        EXPECT_EQ(made.status, 0) << made.err;
        return schematic;
    }

    TestXServer x;
    TempFolder folder;
    Display* display = nullptr;
    pid_t editor = -1;
    unsigned long window = 0;
};

TEST_F(QmeditExport, CtrlEExportsThePluginIntoDotVstThatQmhostLoadsAndRendersAndVst3IsRefused)
{
    Start(MakeExample("half"));
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    ASSERT_TRUE(WaitForInputFocus(display, window)) << "qmedit's window takes the keyboard";
    DocScreenshot(window, "qmedit-half.png");
    Window dialog = OpenExportDialog();
    ASSERT_NE(dialog, 0u) << "Ctrl+E showed no export dialog";
    // The VST2 page: name, vendor and unique id (the 32-bit target and
    // ~/.vst are the defaults), each field edited as a user edits text.
    // The name: Home, End, Left and a Shift+Left selection typed over.
    TypeInto(dialog, 96, 36, "alfer");
    Do("key Home");
    Do("type H");
    Do("key End Left Left shift+Left");
    Do("type v");
    // The vendor: a double click on the first word (its first letter, 6
    // pixels into the field at (86, 50) of the page) and Delete.
    TypeInto(dialog, 180, 60, "Bad works");
    Do("mousemove --window " + std::to_string(dialog) + " " + std::to_string(kPageX + 92) + " "
       + std::to_string(kPageY + 60) + " click --repeat 2 --delay 80 1");
    Do("type Ostrel");
    Do("key Delete");
    // The id takes four characters; Backspace takes the last.
    TypeInto(dialog, 96, 108, "Hlvrzz");
    Do("key BackSpace");
    Do("type r");
    DocScreenshot(dialog, "qmedit-export.png");
    ClickIn(dialog, kPageX + 278, kPageY + 341); // Create
    const std::string plugin = folder / "home/.vst/Halver.so";
    ASSERT_TRUE(WaitFor([&] {
        return std::filesystem::exists(plugin) && !FindShown([&](int w, int h) { return IsDialog(w, h); });
    })) << "no plug-in at "
        << plugin;
    // The file is there once the writer has renamed it into place whole.
    // The real-host check scans the file qmedit wrote: it asks for a copy.
    if (const char* keep = std::getenv("QM_KEEP_EXPORT"); keep && *keep)
        std::filesystem::copy_file(plugin, keep, std::filesystem::copy_options::overwrite_existing);

    const ShellResult info = RunShell(std::string(QMHOST) + " info " + plugin, folder);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("name: Halver\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("vendor: Ostrelworks\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("unique id: 'Hlvr' (0x486c7672)\n"), std::string::npos) << info.out;
    const std::string in = folder / "in.wav", out = folder / "out.wav";
    ASSERT_EQ(
        RunShell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + in + " synth 0.25 sine 440 vol 0.5", folder).status,
        0);
    const ShellResult rendered =
        RunShell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --out " + out, folder);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    // The sine of amplitude 0.5, halved: sox finds 0.25 (to its rounding).
    const std::string stat = RunShell("sox " + out + " -n stat", folder).err;
    const std::size_t at = stat.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat;
    EXPECT_NEAR(std::stod(stat.substr(at + 18)), 0.25, 0.002) << stat;

    // The VST3 page's Create: the refusal box, and no VST 3 file.
    dialog = OpenExportDialog();
    ASSERT_NE(dialog, 0u);
    ClickIn(dialog, 8 + 80 + 40, kCaption + 8 + 12); // the VST3 tab
    ClickIn(dialog, kPageX + 278, kPageY + 341);     // its Create
    Window box = 0;
    EXPECT_TRUE(WaitFor([&] {
        return (box = FindShown([&](int w, int h) { return !IsDialog(w, h) && w > 16 && h > 16; })) != 0;
    })) << "the refusal shows in a box";
    if (box)
        Do("windowfocus --sync " + std::to_string(box) + " key Return");
    EXPECT_FALSE(std::filesystem::exists(folder / "home/.vst3"));
    EXPECT_EQ(CloseAndWait(), 0);
}

TEST_F(QmeditExport, ShiftFSavesTheSelectionsPictureAndPutsItOnTheClipboardAsPng)
{
    const std::string schematic = MakeExample("half");
    // Where qmedit shows the example's first component (the view at its
    // stored zoom and scroll), to select it with a click.
    int cx = 0, cy = 0;
    {
        SetRunMode(0);
        CSynth engine;
        CInstCustom* top = LoadToolModuleFile(engine, schematic);
        ASSERT_NE(top, nullptr);
        ASSERT_GT(top->GetContents().GetComponentCount(), 0);
        const RectF r = CModuleRef(top->GetContents().GetComponent(0)).GetGridRect();
        const float z = top->GetZoom();
        cx = static_cast<int>((r.X + r.Width / 2) * z - std::round(top->GetViewOffset().X));
        cy = static_cast<int>((r.Y + r.Height / 2) * z - std::round(top->GetViewOffset().Y));
        engine.SetClosing(true);
    }
    Start(schematic);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForInputFocus(display, window)) << "qmedit's window takes the keyboard";
    const std::string clippings = folder / "documents/Quillmere/Clippings";
    const std::string first = clippings + "/half clip.png", second = clippings + "/half clip-1.png";
    for (const std::string& picture : {first, second}) {
        SCOPED_TRACE(picture);
        for (int attempt = 0; attempt < 5 && !std::filesystem::exists(picture); ++attempt) {
            Do("mousemove --window " + std::to_string(window) + " " + std::to_string(cx) + " " + std::to_string(cy)
               + " click 1");
            Do("key shift+f");
            WaitFor([&] { return std::filesystem::exists(picture); });
        }
        ASSERT_TRUE(std::filesystem::exists(picture));
    }
    const std::string saved = RunShell("file -b '" + second + "'", folder).out;
    EXPECT_EQ(saved.rfind("PNG image data, ", 0), 0u) << saved;

    const std::string pasted = folder / "pasted.png";
    const ShellResult targets =
        RunShell("DISPLAY=" + x.Display() + " xclip -selection clipboard -t TARGETS -o", folder);
    EXPECT_NE(targets.out.find("image/png"), std::string::npos) << targets.out << targets.err;
    const ShellResult read = RunShell("DISPLAY=" + x.Display() + " xclip -selection clipboard -t image/png -o", folder);
    ASSERT_EQ(read.status, 0) << read.err;
    std::ofstream(pasted, std::ios::binary) << read.out;
    const std::string copied = RunShell("file -b '" + pasted + "'", folder).out;
    // The same picture, over white: the same size as the file.
    const std::size_t sizeEnd = saved.find(',', 16);
    EXPECT_EQ(copied.substr(0, sizeEnd), saved.substr(0, sizeEnd)) << copied;
    EXPECT_EQ(CloseAndWait(), 0);
}

} // namespace
