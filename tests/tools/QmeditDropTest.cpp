// Drops from another X client onto qmedit under an X server of the test's
// own: the test is the drag's source and speaks XDND to qmedit's schematic
// window (enter, positions, the drop, and the data asked for through the
// XdndSelection). A text file and a module file dropped together, a text,
// and a 1600 x 800 picture (once as a file, once as image/png data) are
// inserted, the pictures as the "Bitmap" module that the build puts beside
// qmedit; a drop qmedit refuses is answered as refused. An empty picture
// file and a text named as a picture are refused with a message box and
// change nothing. Ctrl+S then saves the schematic, which is read back.

#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "components/gui/InstBitmapFile.h"
#include "components/gui/InstMultiLineEdit.h"
#include "editor/library/Module.h"
#include "engine/Synth.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "platform/Cp1252.h"
#include "tools/common/SchematicFiles.h"

#include "tests/tools/QmeditSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One drag from a window of the test's own connection: the offered types
// and the bytes delivered for each.
class XdndSource {
public:
    explicit XdndSource(Display* display) : m_display(display)
    {
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    }
    ~XdndSource() { XDestroyWindow(m_display, m_window); }

    struct Outcome {
        bool accepted = false; // the last XdndStatus took the drag
        bool finished = false; // XdndFinished came
        bool taken = false;    // and said the drop was taken
    };

    // Drags the offers over target (an XdndAware window) to its client
    // point, moves a pixel and back, and drops.
    Outcome Drop(Window target, int x, int y, const std::map<std::string, std::string>& offers)
    {
        m_offers.clear();
        std::vector<Atom> types;
        for (const auto& [type, bytes] : offers) {
            types.push_back(Atom_(type.c_str()));
            m_offers[types.back()] = bytes;
        }
        XChangeProperty(m_display, m_window, Atom_("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
        XSetSelectionOwner(m_display, Atom_("XdndSelection"), m_window, CurrentTime);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, target, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);

        Outcome outcome;
        Send(target, "XdndEnter",
             {static_cast<long>(m_window), (5L << 24) | 1, static_cast<long>(types[0]),
              types.size() > 1 ? static_cast<long>(types[1]) : 0, types.size() > 2 ? static_cast<long>(types[2]) : 0});
        for (int dx : {0, 1, 0}) {
            Send(target, "XdndPosition",
                 {static_cast<long>(m_window), 0, ((rootX + dx) << 16) | rootY, CurrentTime,
                  static_cast<long>(Atom_("XdndActionCopy"))});
            XClientMessageEvent status{};
            if (!Serve("XdndStatus", status))
                return outcome;
            outcome.accepted = (status.data.l[1] & 1) != 0;
        }
        if (!outcome.accepted) {
            Send(target, "XdndLeave", {static_cast<long>(m_window), 0, 0, 0, 0});
            return outcome;
        }
        Send(target, "XdndDrop", {static_cast<long>(m_window), 0, CurrentTime, 0, 0});
        XClientMessageEvent finished{};
        outcome.finished = Serve("XdndFinished", finished);
        outcome.taken = outcome.finished && (finished.data.l[1] & 1) != 0;
        return outcome;
    }

private:
    Atom Atom_(const char* name) { return XInternAtom(m_display, name, False); }

    void Send(Window to, const char* type, std::initializer_list<long> data)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = to;
        event.xclient.message_type = Atom_(type);
        event.xclient.format = 32;
        int i = 0;
        for (long value : data)
            event.xclient.data.l[i++] = value;
        XSendEvent(m_display, to, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // Answers requests for the data until the message comes (at most 60 s:
    // qmedit runs under emulation on some machines).
    bool Serve(const char* type, XClientMessageEvent& message)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (!XPending(m_display)) {
                usleep(10 * 1000);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionRequest) {
                Answer(event.xselectionrequest);
            } else if (event.type == ClientMessage && event.xclient.message_type == Atom_(type)) {
                message = event.xclient;
                return true;
            }
        }
        return false;
    }

    void Answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        const auto offer = m_offers.find(request.target);
        if (offer != m_offers.end() && request.property != None) {
            XChangeProperty(m_display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offer->second.data()),
                            static_cast<int>(offer->second.size()));
            reply.property = request.property;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    Display* m_display;
    Window m_window;
    std::map<Atom, std::string> m_offers;
};

bool IsXdndAware(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool aware = XGetWindowProperty(display, window, XInternAtom(display, "XdndAware", False), 0, 1, False,
                                          XA_ATOM, &type, &format, &count, &after, &data)
                           == Success
                       && data && count == 1;
    if (data)
        XFree(data);
    return aware;
}

// The deepest XdndAware window under the point of the top window.
Window AwareWindowAt(Display* display, Window top, int x, int y)
{
    Window found = IsXdndAware(display, top) ? top : 0;
    Window at = top;
    for (;;) {
        Window child = 0;
        int cx = 0, cy = 0;
        XTranslateCoordinates(display, top, at, x, y, &cx, &cy, &child);
        if (!child)
            return found;
        at = child;
        if (IsXdndAware(display, at))
            found = at;
    }
}

void WritePng(const std::string& path, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.9);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// A module file of a module holding what add puts into it.
template <class Add>
void WriteModuleFile(const std::string& path, const char* name, Add add)
{
    SetRunMode(0);
    CSynth engine;
    CInstCustom* root = engine.GetRootModule();
    auto* module = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
    add(engine, *module);
    EXPECT_TRUE(CModule(name, module).SaveToFile(Utf8ToCp1252(path)));
    engine.SetClosing(true);
}

// What a saved schematic's top module holds.
struct Saved {
    int count = -1;
    std::vector<std::string> texts;             // of its text components
    std::vector<std::pair<float, float>> sizes; // of its modules holding a bitmap file component, in grid units
};

Saved ReadSaved(const std::string& path)
{
    Saved saved;
    SetRunMode(0);
    CSynth engine;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    if (top) {
        saved.count = top->GetContents().GetComponentCount();
        for (int i = 0; i < saved.count; ++i) {
            CInst* c = top->GetContents().GetComponent(i);
            if (auto* edit = dynamic_cast<CInstMultiLineEdit*>(c))
                saved.texts.push_back(Cp1252ToUtf8(edit->GetState().text));
            auto* module = dynamic_cast<CInstCustom*>(c);
            if (module && module->FindComponentByType(CInstBitmapFile::kTypeId)) {
                const RectF rect = CModuleRef(c).GetGridRect();
                saved.sizes.emplace_back(rect.Width, rect.Height);
            }
        }
    }
    engine.SetClosing(true);
    return saved;
}

class QmeditDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        display = XOpenDisplay(x.Display().c_str());
        ASSERT_NE(display, nullptr);
        // The build writes the "Bitmap" module that dropped pictures become
        // into the Modules/System folder beside qmedit.
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QMEDIT).parent_path() / "Modules/System/Bitmap.hom"));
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

    // Ctrl+S in the schematic (clicked at x, 10 first) until the file is written.
    bool Save(const std::string& schematic, int x)
    {
        const auto modified = std::filesystem::last_write_time(schematic);
        RunShell(Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " 10 click 1"),
                 folder);
        bool written = false;
        for (int attempt = 0; attempt < 300 && !written; ++attempt) {
            if (attempt % 50 == 0)
                RunShell(Xdotool("key ctrl+s"), folder);
            usleep(100 * 1000);
            written = std::filesystem::last_write_time(schematic) != modified;
        }
        usleep(500 * 1000);
        return written;
    }

    // The drop target under the window point, and the point in it.
    Window TargetAt(int px, int py, int& tx, int& ty)
    {
        const Window target = AwareWindowAt(display, window, px, py);
        Window child = 0;
        if (target)
            XTranslateCoordinates(display, window, target, px, py, &tx, &ty, &child);
        return target;
    }

    TestXServer x;
    TempFolder folder;
    Display* display = nullptr;
    pid_t editor = -1;
    unsigned long window = 0;
};

TEST_F(QmeditDrop, FilesTextAndPicturesDroppedFromAnotherClientAreInsertedAndSaved)
{
    const std::string schematic = folder / "wireless.qms";
    ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --kind wireless " + schematic, folder).status, 0);
    const Saved original = ReadSaved(schematic);
    const int before = original.count;
    ASSERT_GT(before, 0);
    const std::string notes = folder / "notes.txt";
    std::ofstream(notes) << "dropped notes";
    WriteModuleFile(folder / "part.hom", "Part", [](CSynth&, CInstCustom&) {});
    const std::string picture = folder / "wide.png";
    WritePng(picture, 1600, 800);

    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    const int px = kWidth - 60, py = kHeight - 60; // away from the example's parts
    const Window target = AwareWindowAt(display, window, px, py);
    ASSERT_NE(target, 0u) << "the schematic window takes drops";
    int tx = 0, ty = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, target, px, py, &tx, &ty, &child);

    XdndSource source(display);
    const auto uri = [](const std::string& path) { return "file://" + path + "\r\n"; };
    XdndSource::Outcome o = source.Drop(target, tx, ty, {{"text/uri-list", uri(notes) + uri(folder / "part.hom")}});
    EXPECT_TRUE(o.accepted && o.taken) << "the text file and the module file";
    o = source.Drop(target, tx, ty, {{"text/plain;charset=utf-8", "dropped words"}});
    EXPECT_TRUE(o.accepted && o.taken) << "the text";
    o = source.Drop(target, tx, ty, {{"text/uri-list", uri(picture)}});
    EXPECT_TRUE(o.accepted && o.taken) << "the picture file";
    o = source.Drop(target, tx, ty, {{"image/png", ReadWholeFile(picture)}});
    EXPECT_TRUE(o.accepted && o.taken) << "the picture as data";
    o = source.Drop(target, tx, ty, {{"application/x-unknown", "nothing we know"}});
    EXPECT_FALSE(o.accepted) << "what is neither files, text nor a picture is refused while dragged";

    ASSERT_TRUE(Save(schematic, px)) << "Ctrl+S wrote the file";
    const Saved saved = ReadSaved(schematic);
    EXPECT_EQ(saved.count, before + 5) << "a text, a module, a text and two pictures";
    std::vector<std::string> texts = original.texts;
    texts.insert(texts.end(), {"dropped notes", "dropped words"});
    EXPECT_EQ(saved.texts, texts);
    ASSERT_EQ(saved.sizes.size(), original.sizes.size() + 2);
    for (std::size_t i = original.sizes.size(); i < saved.sizes.size(); ++i) {
        const auto [width, height] = saved.sizes[i];
        EXPECT_FLOAT_EQ(width, 70.0f);
        EXPECT_FLOAT_EQ(height, 34.0f);
    }
}

// The module the build writes beside qmedit: named "Bitmap", a bitmap file
// component whose picture output feeds the module's one output, of type Bitmap.
TEST(QmeditBitmapModule, TheShippedBitmapModuleFeedsItsPictureToABitmapOutput)
{
    SetRunMode(0);
    CSynth engine;
    CModule module;
    WORD version = 0;
    const std::string path = (std::filesystem::path(QMEDIT).parent_path() / "Modules/System/Bitmap.hom").string();
    ASSERT_TRUE(module.LoadFromFile(Utf8ToCp1252(path), false, version));
    EXPECT_TRUE(module.GetName() == "Bitmap");
    CInstCustom* m = module.GetModule();
    ASSERT_NE(m, nullptr);
    CInst* bitmap = m->FindComponentByType(CInstBitmapFile::kTypeId);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(m->GetOutputCount(), 1);
    EXPECT_EQ(CModuleRef(m).GetConnectorType(m->GetInputCount()), ctBitmap);
    ASSERT_EQ(bitmap->GetOutput(0)->GetLinks().size(), 1u) << "the picture goes to the output port";
    engine.SetClosing(true);
}

// The top-level windows of the display other than frame that are more
// than a pixel: the message boxes qmedit shows beside its window.
std::vector<Window> OtherTopLevels(Display* display, Window frame)
{
    return MappedTopLevels(
        display, [frame](Window w, const XWindowAttributes& a) { return w != frame && a.width > 1 && a.height > 1; });
}

TEST_F(QmeditDrop, AnEmptyPictureAndATextNamedAsOneAreRefusedWithAMessageAndChangeNothing)
{
    const std::string schematic = folder / "wireless.qms";
    ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --kind wireless " + schematic, folder).status, 0);
    const Saved original = ReadSaved(schematic);
    ASSERT_GT(original.count, 0);
    const std::string empty = folder / "empty.png", text = folder / "notes.png";
    std::ofstream{empty};
    std::ofstream(text) << "these are notes, not a picture";

    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    const int px = kWidth - 60, py = kHeight - 60;
    int tx = 0, ty = 0;
    const Window target = TargetAt(px, py, tx, ty);
    ASSERT_NE(target, 0u);
    XdndSource source(display);
    for (const std::string& path : {empty, text}) {
        SCOPED_TRACE(path);
        // qmedit answers the drop once its box is answered: a thread of
        // the test's own answers it with Return.
        std::atomic<int> boxes{0};
        std::thread answerer([&] {
            Display* own = XOpenDisplay(x.Display().c_str());
            for (int attempt = 0; own && attempt < 600 && boxes == 0; ++attempt) {
                usleep(100 * 1000);
                const std::vector<Window> shown = OtherTopLevels(own, window);
                if (!shown.empty()) {
                    boxes = static_cast<int>(shown.size());
                    if (WaitForInputFocus(own, shown.front()))
                        RunShell(Xdotool("key Return"), folder);
                }
            }
            if (own)
                XCloseDisplay(own);
        });
        const XdndSource::Outcome o = source.Drop(target, tx, ty, {{"text/uri-list", "file://" + path + "\r\n"}});
        answerer.join();
        EXPECT_TRUE(o.accepted) << "files are taken while dragged";
        EXPECT_TRUE(o.finished);
        EXPECT_FALSE(o.taken) << "the drop is refused";
        EXPECT_EQ(boxes, 1) << "with one message box";
    }
    ASSERT_TRUE(Save(schematic, px));
    const Saved saved = ReadSaved(schematic);
    EXPECT_EQ(saved.count, original.count) << "nothing was inserted";
    EXPECT_EQ(saved.sizes.size(), original.sizes.size());
}

} // namespace
