/*
 * Fires the timed events that act on the user interface and checks what reaches the other side.
 * Message box, drop list and edit events go to a component set on the event; the cursor event
 * changes a display count; the refresh event goes to its target. The two view events start from an
 * input connector, follow its link to a module GUI and then call an installed set of actions.
 * Fakes write each call to a log, so a test can also show that an event did nothing.
 */
#include "engine/Synth.h"
#include "engine/TimedEventGuiActions.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the Ruby component: logs what the events ask of it.
struct FakeRubyComponent : IRubyGuiActions, ITimedEventTarget {
    std::vector<std::string> log;
    int ShowMessageBox(int id, const CString& text, const CString& title, UINT flags) override
    {
        // Calls the interface's own version, which passes the request to the installed message box
        // handler. Only the result is added to the log, so the real path is what gets tested.
        const int answer = IRubyGuiActions::ShowMessageBox(id, text, title, flags);
        log.push_back("box " + std::to_string(id) + " answered " + std::to_string(answer));
        return answer;
    }
    void ShowDropList(const CTimedEventCreateDropList& event) override
    {
        log.push_back("drop list " + std::to_string(event.m_id) + " " + std::string(event.m_items));
    }
    void ShowInPlaceEdit(const CTimedEventCreateEdit& event) override
    {
        // Notes only whether a font came with the event. The pointer in these tests isn't a real
        // font and must not be used.
        log.push_back("edit " + std::to_string(event.m_id) + (event.m_font ? " with font" : ""));
    }
    void RefreshEditorView() override { log.push_back("refresh"); }
    void T_Event(CTimedEventBase*, short) override { log.push_back("event"); }
    bool OnEventFlood() override { return false; }
};

// A target without the Ruby actions interface. It counts ordinary events, so a test can tell
// whether one was delivered in place of a refresh.
struct PlainTarget : ITimedEventTarget {
    int events = 0;
    void T_Event(CTimedEventBase*, short) override { ++events; }
    bool OnEventFlood() override { return false; }
};

} // namespace

TEST(TimedEventGuiActions, KindsNamesAndDefaults)
{
    CTimedEventMessageBox box;
    CTimedEventShowCursor cursor(1.5, false);
    CTimedEventCreateDropList list;
    CTimedEventCreateEdit edit;
    CTimedEventSetViewSize size(0.0, nullptr, 7, 10.0f, 20.0f);
    CTimedEventSetShowInParent show(0.0, nullptr, 7, true);
    CTimedEventRefreshRubyEditor refresh(nullptr);

    // The rows hold references to the events above, which must stay alive for the loop. The
    // refresh event is the odd one: it shares the kind and name of the events that run Ruby, yet
    // is not marked as carrying Ruby work.
    const struct {
        const CTimedEventBase& event;
        int kind;
        const char* name;
    } rows[] = {
        {box, 1, "MessageBox"},   {cursor, 1, "ShowCursor"},    {list, 1, "CreateDropList"}, {edit, 1, "CreateEdit"},
        {size, 1, "SetViewSize"}, {show, 1, "SetShowInParent"}, {refresh, 22, "RunRuby"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.event.GetKind(), row.kind);
        EXPECT_STREQ(row.event.GetName(), row.name);
        EXPECT_EQ(row.event.GetOwner(), nullptr);
        EXPECT_FALSE(row.event.m_carriesRubyWork);
    }
    EXPECT_EQ(cursor.m_time, 1.5);
    EXPECT_EQ(box.m_flags, MB_OK);
    EXPECT_EQ(list.m_selected, -1);
    // Text and background both start as opaque black, the alpha being the top byte.
    EXPECT_EQ(edit.m_textColour, 0xFF000000u);
    EXPECT_EQ(edit.m_backColour, 0xFF000000u);
    EXPECT_EQ(edit.m_font, nullptr);
}

TEST(TimedEventGuiActions, TheMessageBoxGoesThroughTheHandlerOnlyWithAComponent)
{
    std::vector<qm::MessageBoxRequest> asked;
    // Answers No to every request and keeps a copy for the checks. IDNO is 7, which is the answer
    // expected in the component's log.
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        asked.push_back(request);
        return IDNO;
    });
    FakeRubyComponent component;
    CTimedEventMessageBox box;
    box.m_id = 12;
    box.m_text = "Save the preset?";
    box.m_title = "Presets";
    box.m_flags = MB_YESNO | MB_ICONQUESTION;
    // Without a component the event ends before the handler is asked.
    box.Fire();
    EXPECT_TRUE(asked.empty());

    box.m_component = &component;
    box.Fire();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Save the preset?");
    EXPECT_EQ(asked[0].caption, "Presets");
    EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(component.log, std::vector<std::string>{"box 12 answered 7"});
}

TEST(TimedEventGuiActions, ShowCursorMovesTheDisplayCountByOne)
{
    // The count belongs to the whole process and may not be zero here, so each step is compared
    // with this starting value.
    const int start = qm::GetCursorDisplayCount();
    const struct {
        bool show;
        // A running total, not the change made by one step: after two hides at -2, each show adds
        // one and reaches 1, and the last hide brings it back to 0. The count may go past its
        // start in either direction.
        int change; // from the start
    } steps[] = {{false, -1}, {false, -2}, {true, -1}, {true, 0}, {true, 1}, {false, 0}};
    for (const auto& step : steps) {
        CTimedEventShowCursor(0.0, step.show).Fire();
        EXPECT_EQ(qm::GetCursorDisplayCount(), start + step.change);
    }
}

namespace {

// A global, because the font deleter is given a plain function, which can't capture a list from
// the test.
std::vector<Gdiplus::Font*> g_freedFonts;
void RecordFreedFont(Gdiplus::Font* font)
{
    g_freedFonts.push_back(font);
}

} // namespace

TEST(TimedEventGuiActions, DropListAndEditReachTheComponentAndTheFontIsFreedEitherWay)
{
    FakeRubyComponent component;
    CTimedEventCreateDropList list;
    list.m_id = 4;
    list.m_items = "One,Two";
    // Fired twice in all, but the log expected at the end holds a single drop list entry, from the
    // call with a component.
    list.Fire(); // nobody to show it
    list.m_component = &component;
    list.Fire();

    // Only the addresses of these two are used, as two different font pointers. The recording
    // deleter stores them and frees nothing.
    int fontA = 0;
    int fontB = 0;
    g_freedFonts.clear();
    for (bool withComponent : {false, true}) {
        SCOPED_TRACE(withComponent ? "with component" : "without component");
        CTimedEventCreateEdit edit;
        edit.m_id = 9;
        Gdiplus::Font* font = reinterpret_cast<Gdiplus::Font*>(withComponent ? &fontB : &fontA);
        edit.m_font = FontCopy(font, FontCopyDeleter{&RecordFreedFont});
        edit.m_component = withComponent ? &component : nullptr;
        edit.Fire();
        // Firing gives up the font in both cases, whether or not there was a component to show the
        // edit.
        EXPECT_EQ(edit.m_font, nullptr);
        ASSERT_FALSE(g_freedFonts.empty());
        EXPECT_EQ(g_freedFonts.back(), font);
    }
    // Counted after both events have been destroyed, so a second release of either font by a
    // destructor would show up here.
    EXPECT_EQ(g_freedFonts.size(), 2u);
    EXPECT_EQ(component.log, (std::vector<std::string>{"drop list 4 One,Two", "edit 9 with font"}));
}

TEST(TimedEventGuiActions, RefreshReachesOnlyARubyComponent)
{
    FakeRubyComponent ruby;
    PlainTarget plain;
    CTimedEventRefreshRubyEditor(&ruby).Fire();
    CTimedEventRefreshRubyEditor(&plain).Fire();
    CTimedEventRefreshRubyEditor(nullptr).Fire();
    EXPECT_EQ(ruby.log, std::vector<std::string>{"refresh"});
    // The target without Ruby actions doesn't get the refresh as an ordinary event either.
    EXPECT_EQ(plain.events, 0);
}

// ---- View size and show-in-parent ----------------------------------------------------

namespace {

constexpr short kTestTypeId = 9999; // no symbol: connectors are added by hand

// A view source that answers with a module GUI for one id.
struct ViewSource : CInst {
    // The same type serves as both ends of the link: its output feeds a view, and its input can
    // receive one.
    explicit ViewSource(CInstCustom* parent) : CInst(kTestTypeId, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0));
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0));
    }
    CInstModuleGui* gui = nullptr;
    int answersId = 0;
    // Returns null for other ids, which lets a test tell a wrong id from a missing link.
    CInstModuleGui* R2L_GetModuleGui(int id, short) override { return id == answersId ? gui : nullptr; }
};

struct RecordingViewActions : IModuleGuiViewActions {
    std::vector<std::string> log;
    void SetViewSize(CInstModuleGui&, CConnectorIn& input, int id, float width, float height) override
    {
        log.push_back("size " + std::to_string(input.GetIndex()) + " id " + std::to_string(id) + " "
                      + std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height)));
    }
    void SetShowInParent(CInstModuleGui&, CConnectorIn&, int id, bool show) override
    {
        log.push_back("show id " + std::to_string(id) + (show ? " on" : " off"));
    }
};

class ViewEventTest : public ::testing::Test {
protected:
    ViewEventTest()
    {
        source = Add();
        view = Add();
        source->gui = reinterpret_cast<CInstModuleGui*>(&guiStandIn); // never dereferenced
        source->answersId = 7;
        // Output 0 of the source feeds input 0 of the view, so an event at the view's input has to
        // follow the link back to find the module GUI.
        root->CreateLink(source, view, 0, 0);
    }
    // Puts back the actions that were installed before. This runs before the members are
    // destroyed, so the global pointer never refers to a dead actions object.
    ~ViewEventTest() override { SetModuleGuiViewActions(previous); }
    ViewSource* Add()
    {
        // The module's contents take ownership; the tests keep only the plain pointer.
        return static_cast<ViewSource*>(root->GetContents().AddComponent(std::make_unique<ViewSource>(root)));
    }
    void FireBoth(CConnectorIn* input, int id)
    {
        CTimedEventSetViewSize(0.0, input, id, 120.0f, 80.0f).Fire();
        CTimedEventSetShowInParent(0.0, input, id, false).Fire();
    }

    // The order of these members matters: the synth is given the clock, and root comes from the
    // synth. Destruction runs the other way, so the clock outlives the synth.
    CManualClock clock{0};
    CSynth synth{nullptr, clock};
    CInstCustom* root = synth.GetRootModule();
    int guiStandIn = 0;
    ViewSource* source = nullptr;
    ViewSource* view = nullptr;
    RecordingViewActions actions;
    // Setting the actions returns the former ones. Starting with null gives each test a state with
    // nothing installed.
    IModuleGuiViewActions* previous = SetModuleGuiViewActions(nullptr);
};

} // namespace

TEST_F(ViewEventTest, ReachTheModuleGuiBehindTheInputOnly)
{
    FireBoth(view->GetInput(0), 7); // nobody installed the actions yet
    SetModuleGuiViewActions(&actions);
    // Each call lacks one thing needed to reach the module GUI: the input, the link or a matching
    // id. The log must still be empty after all of them.
    FireBoth(nullptr, 7);             // no input
    FireBoth(source->GetInput(0), 7); // an input without links
    FireBoth(view->GetInput(0), 8);   // no module GUI for this id
    EXPECT_TRUE(actions.log.empty());

    FireBoth(view->GetInput(0), 7);
    EXPECT_EQ(actions.log, (std::vector<std::string>{"size 0 id 7 120x80", "show id 7 off"}));
}
