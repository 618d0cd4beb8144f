// The message box, the file dialog and the window-level components on a
// front panel: scripted answers of the box and the dialog, the filter and
// extension texts the dialog is given, zoom factors, the cursor's display
// count, key texts and the button's face.

#include "GuiFixture.h"

#include "../../support/ArchiveBytes.h"
#include "../../support/StubSchematicView.h"
#include "components/gui/InstFileDialog.h"
#include "components/gui/InstMsgBox.h"
#include "components/gui/InstWindowControls.h"
#include "engine/Folders.h"
#include "engine/HostWindow.h"
#include "model/RunMode.h"
#include "platform/Cursor.h"
#include "platform/FileDialog.h"
#include "platform/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <optional>

namespace qmtest {
namespace {

// Type ids of the components under test. The tests pass them to Add, and the colour test also
// passes one to CreateComponentById to build the copy it loads into.
constexpr short kMsgBox = 18, kFileDialog = 103;
constexpr short kExeBackCol = 1055, kExeZoom = 557, kFullScreen = 485, kShowCursor = 329, kIsKeyPressed = 253;
constexpr short kButton = 17;

// A panel whose engine shows a (headless) window.
class WindowTest : public GuiTest {
protected:
    WindowTest() { synth.SetSchematicView(&view); }
    // The engine lets go of the view before the window is destroyed. The view member itself dies
    // after this body, so the engine is not left pointing at a dead view or at a view of a dead
    // window.
    ~WindowTest() override
    {
        synth.SetSchematicView(nullptr);
        DestroyWindow(window);
    }
    // Triggers through the source's own output, so the run travels over the links made by Feed.
    // The output has to be the kind the source was fed with: a source fed as voBoolean is fired
    // with voBoolean, not with the default.
    void Fire(CValues* source, ValueOutput output = voTrigger)
    {
        source->GetOutput(output)->Trigger(synth.NewRunTimeId());
    }
    bool BooleanOf(CInst* c, int output = 0)
    {
        return c->R2L_GetBoolean(synth.NewRunTimeId(), static_cast<short>(output));
    }

    // Declared before the view, whose initialiser reads it: members are initialised in declaration
    // order. The 7 is the window's control id, which the notification test expects back as
    // controlId.
    HWND window = CreateWindowEx(0, "schematic", WS_VISIBLE, 0, 0, 300, 200, nullptr, 7, nullptr);
    CStubSchematicView view{window};
};

// ---- Message box --------------------------------------------------------------------------------

class MsgBoxTest : public WindowTest {
protected:
    // The box with its trigger and buttons fed; the caption fed only when given.
    CInst* Box(int buttons, int icon, std::optional<const char*> caption)
    {
        // Inputs 0 to 4 are the trigger, text, caption, icon and buttons. The trigger member is
        // overwritten here, so after a second Box call a Fire(trigger) reaches the newer box; a
        // test with two boxes fires each before making the next.
        CInst* box = Add(kMsgBox);
        trigger = Feed(box, 0, voTrigger);
        Feed(box, 1, voString)->text = "Save?";
        // An absent caption leaves input 2 without a link, while an empty string links it and
        // feeds an empty text. The box treats the two differently, so they must stay distinct
        // here.
        if (caption)
            Feed(box, 2, voString)->text = *caption;
        Feed(box, 3, voInt)->integer = icon;
        Feed(box, 4, voInt)->integer = buttons;
        return box;
    }
    // The caller must keep the returned object in a local for as long as boxes are to be answered,
    // since the scripted answer holds only during its lifetime. The handler notes the request in
    // asked before answering.
    qm::ScopedMessageBoxHandler Answer(int answer)
    {
        return qm::ScopedMessageBoxHandler([this, answer](const qm::MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    CValues* trigger = nullptr;
    std::vector<qm::MessageBoxRequest> asked;
};

TEST_F(MsgBoxTest, TheAnswerIsTrueForOkAndYesOnly)
{
    // Buttons 1 asks for OK and Cancel, 2 for Yes and No, and both 3 and 0 for OK alone. For
    // example {2, IDNO} must show an MB_YESNO box and leave the output false.
    const struct {
        int buttons;
        int answer;
        UINT type;
        bool result;
    } cases[] = {
        {1, IDOK, MB_OKCANCEL, true}, {1, IDCANCEL, MB_OKCANCEL, false},
        {2, IDYES, MB_YESNO, true},   {2, IDNO, MB_YESNO, false},
        {3, IDOK, MB_OK, true},       {0, IDOK, MB_OK, true},
    };
    for (const auto& c : cases) {
        // A new box per case makes the true read before firing that box's starting value, not the
        // answer left by the case before.
        NewPanel();
        CInst* box = Box(c.buttons, 0, "Title");
        EXPECT_TRUE(BooleanOf(box)) << "before any box";
        asked.clear();
        auto scope = Answer(c.answer);
        Fire(trigger);
        ASSERT_EQ(asked.size(), 1u);
        // The icon is 0, which adds no style bits, so the whole type can be compared with the
        // button style.
        EXPECT_EQ(asked[0].type, c.type) << "buttons " << c.buttons;
        EXPECT_EQ(asked[0].owner, window);
        EXPECT_EQ(asked[0].text, "Save?");
        EXPECT_EQ(BooleanOf(box), c.result) << "buttons " << c.buttons << " answer " << c.answer;
    }
}

TEST_F(MsgBoxTest, IconsAddTheirStyle)
{
    const struct {
        int icon;
        UINT style;
    } cases[] = {{1, MB_ICONINFORMATION}, {2, MB_ICONQUESTION}, {3, MB_ICONWARNING}, {4, MB_ICONERROR}, {0, 0}, {5, 0}};
    // The second argument is the button choice, and 2 gives MB_YESNO. Icon 3 therefore yields
    // MB_YESNO | MB_ICONWARNING, while 0 and 5 lie outside 1 to 4 and leave MB_YESNO alone.
    for (const auto& c : cases)
        EXPECT_EQ(CInstMsgBox::StyleOf(c.icon, 2), MB_YESNO | c.style) << "icon " << c.icon;
}

TEST_F(MsgBoxTest, AnUnlinkedCaptionIsTheProductNameAndALinkedEmptyOneStaysEmpty)
{
    auto scope = Answer(IDOK);
    Box(0, 0, std::nullopt);
    Fire(trigger);
    Box(0, 0, "");
    Fire(trigger);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, std::string(GetProductName().GetString()));
    // If the product name were empty, the unlinked and the linked empty caption would look the
    // same and the test would prove nothing.
    EXPECT_FALSE(asked[0].caption.empty());
    EXPECT_EQ(asked[1].caption, "");
}

TEST_F(MsgBoxTest, OnlyTheTriggerShowsTheBoxAndOnlyWithAWindow)
{
    auto scope = Answer(IDNO);
    // Yes/No buttons with a scripted No make a shown box visible in the result: the output would
    // turn false. Still being true at the end means no answer was taken.
    CInst* box = Box(2, 0, "Title");
    CViewProbe* out = Probe();
    Link(box, 0, out, 1);
    // A new text on its input shows nothing.
    box->L2R_TriggerId(synth.NewRunTimeId(), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(out->triggers, 0);
    synth.SetSchematicView(nullptr);
    Fire(trigger);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(BooleanOf(box)) << "no box: the answer stays";
    // The trigger is passed on even though no box could be shown, so what follows the box in the
    // schematic still runs.
    EXPECT_EQ(out->triggers, 1);
}

// Asked from a worker thread, the answer comes on the thread that pumps the loop.
TEST(MessageBoxAsync, TheAnswerArrivesOnTheGuiLoop)
{
    // The reply depends on the type, so receiving IDNO also shows that MB_YESNO arrived with the
    // request.
    qm::ScopedMessageBoxHandler scope([](const qm::MessageBoxRequest& r) { return r.type == MB_YESNO ? IDNO : IDOK; });
    std::optional<int> answer;
    std::thread::id answeredOn;
    std::thread asker([&] {
        qm::MessageBoxAsync({nullptr, "text", "caption", MB_YESNO}, [&](int a) {
            answer = a;
            answeredOn = std::this_thread::get_id();
        });
    });
    // The loop is not pumped until this returns, so a call that waited for its answer on the
    // worker thread would hang here. After the join the callback can write the two locals without
    // racing the worker.
    asker.join();
    CMessageLoop& loop = GetGuiLoop();
    // The wait ends at the first answer. Otherwise it gives up after 5000 rounds of at least a
    // millisecond, so a lost answer fails the test instead of blocking it.
    for (int i = 0; i < 5000 && !answer; ++i) {
        loop.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, IDNO);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

// ---- File dialog --------------------------------------------------------------------------------

TEST(FileDialogTexts, FiltersAreCompletedIntoPairs)
{
    // A pattern gains a missing "*." or "*", blanks around the parts go, and a lone pattern
    // doubles as its own description: ".wav" becomes "*.wav|*.wav|". Conversion stops at the first
    // pair with an empty pattern, so "Broken||" also drops the "More|md" after it. If no pair is
    // left, the all-files filter stands in.
    const struct {
        const char* text;
        const char* filter;
    } cases[] = {
        {"Text files|txt", "Text files|*.txt|"},
        {".wav", "*.wav|*.wav|"},
        {"*.png", "*.png|*.png|"},
        {"Sounds|.wav|Images|*.png;*.bmp|", "Sounds|*.wav|Images|*.png;*.bmp|"},
        {"Text|txt|Broken||More|md", "Text|*.txt|"},
        {" Text files | txt ", "Text files|*.txt|"},
        {"", "All files (*.*)|*.*|"},
        {"Nothing|", "All files (*.*)|*.*|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInstFileDialog::ConvertFilter(c.text), CString(c.filter)) << "'" << c.text << "'";
}

TEST(FileDialogTexts, TheDefaultExtensionComesFromTheFirstProperPattern)
{
    // "*.*" names no extension and is passed over, so the first case goes on to "*.png;*.bmp" and
    // takes png, the first of the two. "*." has nothing after its dot and gives an empty text.
    const struct {
        const char* filter;
        const char* extension;
    } cases[] = {
        {"All|*.*|Images|*.png;*.bmp|", "png"},
        {"Text files|*.txt|", "txt"},
        {"All files (*.*)|*.*|", ""},
        {"Odd|*.|", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInstFileDialog::DefaultExtensionOf(c.filter), CString(c.extension)) << c.filter;
    // Leading bars, dots, question marks and stars are dropped: "|.?*wav" keeps wav, and ".."
    // keeps nothing.
    const struct {
        const char* given;
        const char* kept;
    } strips[] = {{"*.jpg", "jpg"}, {"|.?*wav", "wav"}, {"png", "png"}, {"..", ""}};
    for (const auto& s : strips)
        EXPECT_EQ(CInstFileDialog::StripExtension(s.given), CString(s.kept)) << s.given;
}

class FileDialogTest : public WindowTest {
protected:
    // Only the trigger input is linked here, so a test chooses which other inputs keep their
    // defaults. The probes show output 0 firing on a path change, 1 on a choice and 2 on a cancel.
    CInst* Dialog()
    {
        CInst* dialog = Add(kFileDialog);
        trigger = Feed(dialog, 0, voTrigger);
        for (int o = 0; o < 3; ++o) {
            outs[o] = Probe();
            Link(dialog, o, outs[o], 1);
        }
        return dialog;
    }
    // No answer stands for a cancelled dialog; a value is the path the user picks.
    struct Scripted {
        std::vector<qm::FileDialogRequest> asked;
        std::optional<std::string> answer;
    };
    // The handler refers to the script instead of copying it, so a test can change the answer
    // between two firings. The script must therefore outlive the time the handler is installed.
    qm::FileDialogHandler Script(Scripted& s)
    {
        return [&s](const qm::FileDialogRequest& r, CString& chosen) {
            s.asked.push_back(r);
            if (s.answer)
                chosen = s.answer->c_str();
            return s.answer.has_value();
        };
    }
    CString Path(CInst* dialog) { return dialog->R2L_GetString(synth.NewRunTimeId(), 0); }

    CValues* trigger = nullptr;
    CViewProbe* outs[3] = {};
};

TEST_F(FileDialogTest, UnlinkedInputsGiveTheDefaults)
{
    Scripted s;
    qm::FileDialogHandler previous = qm::SetFileDialogHandler(Script(s));
    Dialog();
    Fire(trigger);
    // The old handler goes back before the first ASSERT. A failed ASSERT leaves the function at
    // once, and the installed handler would then refer to a script that no longer exists.
    qm::SetFileDialogHandler(previous);
    ASSERT_EQ(s.asked.size(), 1u);
    const qm::FileDialogRequest& r = s.asked[0];
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.title, "Choose File");
    EXPECT_EQ(r.filter, "All files (*.*)|*.*|");
    EXPECT_EQ(r.defaultExtension, "");
    // The suggested name is "filename." followed by the default extension, which is empty here;
    // with png it becomes "filename.png".
    EXPECT_EQ(r.initialFileName, "filename.");
    EXPECT_EQ(r.flags, 0x800006u);
    EXPECT_EQ(r.owner, window);
    EXPECT_EQ(outs[2]->triggers, 1) << "cancelled";
    EXPECT_EQ(outs[1]->triggers, 0);
}

TEST_F(FileDialogTest, LinkedInputsShapeTheDialog)
{
    Scripted s;
    qm::FileDialogHandler previous = qm::SetFileDialogHandler(Script(s));
    CInst* dialog = Dialog();
    // The closing bar is left out on purpose of the input and must appear in the filter the dialog
    // receives.
    Feed(dialog, 1, voString)->text = "All|*.*|Images|*.png;*.bmp";
    Feed(dialog, 2, voInt)->integer = 0;
    Feed(dialog, 3, voString)->text = "Save picture";
    Fire(trigger);
    // Inputs are linked between firings, so each request shows one more override. The given
    // extension beats the png found in the filter and loses its "*." on the way; the file name fed
    // next is used as it stands, although its gif differs from the jpg.
    Feed(dialog, 6, voString)->text = "*.jpg";
    Fire(trigger);
    Feed(dialog, 5, voString)->text = "mine.gif";
    Fire(trigger);
    qm::SetFileDialogHandler(previous);
    ASSERT_EQ(s.asked.size(), 3u);
    EXPECT_FALSE(s.asked[0].open);
    EXPECT_EQ(s.asked[0].title, "Save picture");
    EXPECT_EQ(s.asked[0].filter, "All|*.*|Images|*.png;*.bmp|");
    EXPECT_EQ(s.asked[0].defaultExtension, "png");
    EXPECT_EQ(s.asked[0].initialFileName, "filename.png");
    EXPECT_EQ(s.asked[1].defaultExtension, "jpg");
    EXPECT_EQ(s.asked[1].initialFileName, "filename.jpg");
    EXPECT_EQ(s.asked[2].initialFileName, "mine.gif");
}

TEST_F(FileDialogTest, AChoiceSetsThePathAndUndoingItBringsTheOldOneBack)
{
    Scripted s;
    s.answer = "/tmp/first.wav";
    qm::FileDialogHandler previous = qm::SetFileDialogHandler(Script(s));
    CInst* dialog = Dialog();
    Fire(trigger);
    EXPECT_EQ(Path(dialog), CString("/tmp/first.wav"));
    EXPECT_EQ(outs[0]->triggers, 1);
    EXPECT_EQ(outs[1]->triggers, 1);
    // GetData hands over a state the caller must delete. SetData below gets only a plain pointer,
    // so ownership stays here.
    std::unique_ptr<CStateData> before(dialog->GetData());
    s.answer = "/tmp/second.wav";
    Fire(trigger);
    EXPECT_EQ(Path(dialog), CString("/tmp/second.wav"));
    dialog->SetData(before.get());
    EXPECT_EQ(Path(dialog), CString("/tmp/first.wav"));
    // Three path changes: two choices and the undo. The undo does not count as a choice, which is
    // why output 1 reaches 3 only after the third dialog.
    EXPECT_EQ(outs[0]->triggers, 3);
    // Without the engine's window nobody records the change: the path stays.
    synth.SetSchematicView(nullptr);
    s.answer = "/tmp/third.wav";
    Fire(trigger);
    qm::SetFileDialogHandler(previous);
    EXPECT_EQ(Path(dialog), CString("/tmp/first.wav"));
    EXPECT_EQ(outs[0]->triggers, 3);
    EXPECT_EQ(outs[1]->triggers, 3);
}

// ---- Window-level components -----------------------------------------------------------------

class HostWindowRecord : public IHostWindow {
public:
    void SetZoom(float factor) override { zooms.push_back(factor); }
    void ResizeToModuleGui() override {}
    void ToggleFullScreen() override { ++toggles; }
    std::vector<float> zooms;
    int toggles = 0;
};

TEST_F(WindowTest, ZoomIndexesGiveTheirFactors)
{
    // Indexes 0 to 6 have factors. Others, such as 7 or -1, still reach the host, with factor 0,
    // so the number of recorded calls equals the number of cases.
    const struct {
        int index;
        float factor;
    } cases[] = {{0, 0.25f}, {1, 0.5f}, {2, 0.75f}, {3, 1.0f}, {4, 1.25f},
                 {5, 1.5f},  {6, 2.0f}, {7, 0.0f},  {9, 0.0f}, {-1, 0.0f}};
    HostWindowRecord host;
    synth.SetHostWindow(&host);
    CInst* zoom = Add(kExeZoom);
    CValues* index = Feed(zoom, 0, voInt);
    CValues* apply = Feed(zoom, 1, voTrigger);
    for (const auto& c : cases) {
        index->integer = c.index;
        Fire(apply);
    }
    // The engine keeps a plain pointer to this local host, so it is cleared before the ASSERT that
    // could leave the function early.
    synth.SetHostWindow(nullptr);
    ASSERT_EQ(host.zooms.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(host.zooms[i], cases[i].factor) << "index " << cases[i].index;
}

// Without a host-window object the requests go to the application's main
// window as notifications 99004 and 99005, in the editor run mode only.
TEST_F(WindowTest, WithoutAHostWindowTheMainWindowIsNotified)
{
    struct Notified {
        UINT_PTR code;
        HWND from;
        UINT_PTR controlId;
        float factor;
    };
    class MainProc : public IWindowProc {
    public:
        LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_NOTIFY) {
                const auto* header = reinterpret_cast<const CHostNotificationHeader*>(lParam);
                // The wParam decides what lParam points to. Only a zoom notification carries the
                // longer record, so the factor is read for that code alone and -1 marks the rest.
                // The values are copied out during the call, without relying on the record
                // afterwards.
                const float factor = wParam == kZoomNotification
                                         ? reinterpret_cast<const CZoomNotificationRecord*>(lParam)->factor
                                         : -1.0f;
                seen.push_back({wParam, header->from, header->controlId, factor});
            }
            return 0;
        }
        std::vector<Notified> seen;
    } proc;
    // The window sends its messages to proc, so it must be destroyed before proc goes out of
    // scope.
    HWND main = CreateWindowEx(0, "main", WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, &proc);
    qm::SetMainWindow(main);
    CInst* zoom = Add(kExeZoom);
    Feed(zoom, 0, voInt)->integer = 5;
    CValues* apply = Feed(zoom, 1, voTrigger);
    CInst* full = Add(kFullScreen);
    CValues* toggle = Feed(full, 0, voTrigger);
    // The run mode is shared by the whole program and is put back, so that later tests do not
    // inherit it.
    const int mode = GetRunMode();
    SetRunMode(0);
    Fire(apply);
    Fire(toggle);
    SetRunMode(1);
    // Fired in run mode 1, this request must leave no trace: two notifications are expected from
    // three firings.
    Fire(apply);
    SetRunMode(mode);
    qm::SetMainWindow(nullptr);
    DestroyWindow(main);
    ASSERT_EQ(proc.seen.size(), 2u);
    EXPECT_EQ(proc.seen[0].code, 99004u);
    // The sender named in the header is the engine's window with its id 7, not the main window
    // that receives the message. Index 5 gives the factor 1.5, as it does with a host window.
    EXPECT_EQ(proc.seen[0].from, window);
    EXPECT_EQ(proc.seen[0].controlId, 7u);
    EXPECT_FLOAT_EQ(proc.seen[0].factor, 1.5f);
    EXPECT_EQ(proc.seen[1].code, 99005u);
}

TEST_F(WindowTest, FullScreenAsksTheHostWindow)
{
    HostWindowRecord host;
    synth.SetHostWindow(&host);
    CInst* full = Add(kFullScreen);
    Fire(Feed(full, 0, voTrigger));
    synth.SetHostWindow(nullptr);
    EXPECT_EQ(host.toggles, 1);
}

TEST_F(WindowTest, ShowCursorComponentsMoveTheDisplayCountOnceEachWay)
{
    // Later checks are relative to this value, because the count is shared and need not start at a
    // fixed number.
    const int count = qm::GetCursorDisplayCount();
    CInst* first = Add(kShowCursor);
    CInst* second = Add(kShowCursor);
    CInst* unlinked = Add(kShowCursor);
    CValues* firstShow = Feed(first, 0, voBoolean);
    // Input 1 asks for the cursor position to be restored on showing. The second component has no
    // link there.
    Feed(first, 1, voBoolean)->truth = true;
    CValues* secondShow = Feed(second, 0, voBoolean);
    SetCursorPos(120, 80);
    Fire(firstShow, voBoolean); // false: hide, keeping the position
    EXPECT_EQ(qm::GetCursorDisplayCount(), count - 1);
    Fire(secondShow, voBoolean); // false again: already hidden
    EXPECT_EQ(qm::GetCursorDisplayCount(), count - 1);
    // Moving the cursor while it is hidden makes the restore visible: showing must bring it back
    // from (500, 400) to the (120, 80) kept at hiding.
    SetCursorPos(500, 400);
    firstShow->truth = true;
    Fire(firstShow, voBoolean);
    EXPECT_EQ(qm::GetCursorDisplayCount(), count);
    POINT now{};
    GetCursorPos(&now);
    EXPECT_EQ(now.x, 120);
    EXPECT_EQ(now.y, 80);
    Fire(firstShow, voBoolean); // shown already: nothing
    EXPECT_EQ(qm::GetCursorDisplayCount(), count);
    // Hidden without restoring, shown by a trigger of a component whose
    // show input has no link.
    Fire(secondShow, voBoolean);
    EXPECT_EQ(qm::GetCursorDisplayCount(), count - 1);
    // A show input without a link counts as true, so this trigger shows the cursor that the second
    // component hid. The hidden state is common to the components, not kept by each one alone.
    unlinked->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(qm::GetCursorDisplayCount(), count);
    GetCursorPos(&now);
    EXPECT_EQ(now.x, 120) << "showing without a link leaves the cursor where it is";
}

TEST(KeyTexts, KeyTextsNameTheirVirtualKeys)
{
    // Digits are read as a key number, so "65" is the A key and "7" is key 7, not the key labelled
    // 7. A single letter gives its capital's code, and the names match in the mixed cases listed.
    // Texts naming no key, "0" and negative numbers give 0.
    const struct {
        const char* text;
        int key;
    } cases[] = {{"65", 'A'},
                 {"a", 'A'},
                 {"A", 'A'},
                 {"lctrl", VK_CONTROL},
                 {"Control", VK_CONTROL},
                 {"shift", VK_SHIFT},
                 {"ALT", VK_MENU},
                 {"1", 1},
                 {",", 0},
                 {"", 0},
                 {"-5", 0},
                 {"7", 7},
                 {"z", 'Z'},
                 {"0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CInstIsKeyPressed::VirtualKeyOf(c.text), c.key) << "'" << c.text << "'";
}

TEST_F(WindowTest, IsKeyPressedReadsTheKeyState)
{
    CInst* pressed = Add(kIsKeyPressed);
    CValues* key = Feed(pressed, 0, voString);
    key->text = "a";
    EXPECT_FALSE(BooleanOf(pressed));
    qm::DeliverKey('A', true, 'a');
    EXPECT_TRUE(BooleanOf(pressed));
    // The A key is still down here, so false shows that a text without a key reads as not pressed.
    key->text = ",";
    EXPECT_FALSE(BooleanOf(pressed));
    qm::DeliverKey('A', false, 0);
    // "65" and "a" name the same key, so this also checks that the release was noticed.
    key->text = "65";
    EXPECT_FALSE(BooleanOf(pressed));
}

TEST_F(WindowTest, TheButtonFiresFromItsFace)
{
    CInst* button = Add(kButton);
    CViewProbe* out = Probe();
    Link(button, 0, out, 1);
    // The face takes its left and top edges but not its right and bottom ones: x from 1 up to but
    // not including 3, y from 2 up to but not including 4. So (1, 2) hits, while (3, 3) and (2, 4)
    // miss.
    const struct {
        float x, y;
        bool face;
    } cases[] = {{2.5f, 3.9f, true}, {1, 2, true}, {3, 3, false}, {2, 4, false}, {0.99f, 3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(button->HitTestItem(PointF(c.x, c.y)) != nullptr, c.face) << c.x << ", " << c.y;
    CViewMouseEvent press = Event(CViewMouseEvent::leftPressed, 2, 3);
    button->OnItemClick(press);
    CViewMouseEvent release = Event(CViewMouseEvent::leftReleased, 2, 3);
    button->OnItemClick(release);
    // A press and its release together make one trigger, not two.
    EXPECT_EQ(out->triggers, 1);
}

TEST_F(WindowTest, TheBackgroundColourKeepsRedGreenAndBlue)
{
    CInst* c = Add(kExeBackCol);
    CValues* colour = Feed(c, 0, voColour);
    colour->colour = Gdiplus::Color(0x80102030);
    Fire(Feed(c, 0, voTrigger));
    colour->GetOutput(voColour)->Trigger(synth.NewRunTimeId());
    EXPECT_EQ(static_cast<CInstExeBackCol*>(c)->GetColour(), 0x80102030u);
    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { c->SaveData(ar); });
    // Three bytes are stored, red, green and blue; the alpha of 0x80 is held by the live component
    // but not saved. The loaded copy therefore comes back opaque, as 0xFF102030.
    EXPECT_EQ(saved, (std::vector<BYTE>{0x10, 0x20, 0x30}));
    std::unique_ptr<CInst> copy = CreateComponentById(kExeBackCol, &synth, module, 0, 0);
    // The file reads straight from the saved vector's buffer, which must stay alive and unchanged
    // while the archive loads. The const_cast is needed because the constructor takes a writable
    // pointer, though loading only reads.
    CMemFile file(const_cast<BYTE*>(saved.data()), static_cast<UINT>(saved.size()));
    CArchive ar(&file, CArchive::load);
    copy->LoadData(ar, 160);
    EXPECT_EQ(static_cast<CInstExeBackCol*>(copy.get())->GetColour(), 0xFF102030u);
}

} // namespace
} // namespace qmtest
