// The key components over the real keyboard path: an X server of the
// test's own, the schematic window under a window of that display, xdotool
// pressing keys into it, the window layer turning the display's key symbols
// into virtual keys, the schematic window handing the key messages to the
// engine and the engine to the key components.

#include "../data/adaptive/AdaptiveFixture.h"
#include "components/system/InstKeyEvents.h"
#include "editor/SchematicWnd.h"
#include "engine/KeyListener.h"
#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "platform/KeySymbols.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/WindowMessages.h"
#include "tests/support/ScopedRunMode.h"
#include "tests/support/TestXServer.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace {

using namespace qmtest;

// One display for the whole program: the window layer keeps its connection
// until the process ends, so the server must outlive every test.
const TestXServer& Server()
{
    static const TestXServer server;
    return server;
}

// The virtual keys of the key messages the engine hears, down and up.
class CKeyLog : public IKeyListener {
public:
    void OnKeyDown(UINT key, UINT repeat, UINT /*flags*/) override { downs.push_back({key, repeat}); }
    void OnKeyUp(UINT key, UINT /*repeat*/, UINT /*flags*/) override { ups.push_back(key); }
    std::vector<std::pair<UINT, UINT>> downs; // key, repeat count
    std::vector<UINT> ups;
};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Server().Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        setenv("DISPLAY", Server().Display().c_str(), 1);
        EnsureFixtureSymbols();
        m_display = XOpenDisplay(Server().Display().c_str());
        ASSERT_NE(m_display, nullptr);
        m_top = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(m_display, m_top);
        XSync(m_display, False);
        wnd.AttachSynth(&synth);
        // The window as a plug-in's panel: every key goes on to the engine
        // (in the editor a letter bound to a component type places one).
        wnd.SetEditing(false);
        wnd.SetNavigation(false);
        ASSERT_TRUE(wnd.CreateWindowUnder(qm::WrapNativeWindow(m_top), 300, 200));
        wnd.TakeFocus();
        ASSERT_NE(wnd.GetSafeHwnd()->nativeId, 0u) << "the schematic window has a window on the display";
        synth.GetMidiDevices().AddKeyDownListener(&log);
        synth.GetMidiDevices().AddKeyUpListener(&log);
    }
    void TearDown() override
    {
        synth.GetMidiDevices().RemoveKeyDownListener(&log);
        synth.GetMidiDevices().RemoveKeyUpListener(&log);
        wnd.DestroyWindow();
        if (m_display) {
            XDestroyWindow(m_display, m_top);
            XCloseDisplay(m_display);
        }
    }

    // xdotool sends the keys to the schematic window's own window.
    void Xdotool(const std::string& arguments)
    {
        const std::string command = "DISPLAY=" + Server().Display() + " xdotool " + arguments + " --window "
                                    + std::to_string(wnd.GetSafeHwnd()->nativeId) + " " + m_keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void Press(const std::string& keys)
    {
        m_keys = keys;
        Xdotool("key");
    }
    // Runs the GUI loop until the condition holds; a bound on the wait,
    // not a measurement.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end)
            GetGuiLoop().Pump();
        return done();
    }

    CSynth synth;
    CSchematicWnd wnd;
    CKeyLog log;

    // The keysym on a free key code of the display, when no key has it.
    void BindIfMissing(KeySym keysym)
    {
        if (XKeysymToKeycode(m_display, keysym) != 0)
            return;
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(m_display, &first, &last);
        KeySym* map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(first), last - first + 1, &perCode);
        for (int code = last; code >= first; --code) {
            const KeySym* symbols = map + (code - first) * perCode;
            if (std::all_of(symbols, symbols + perCode, [](KeySym s) { return s == NoSymbol; })) {
                KeySym bound[] = {keysym};
                XChangeKeyboardMapping(m_display, code, 1, bound, 1);
                XSync(m_display, False);
                break;
            }
        }
        XFree(map);
    }

private:
    Display* m_display = nullptr;
    Window m_top = 0;
    std::string m_keys;
};

// Every row of the key table, by its first and last key: the key's name as
// the display knows it and the virtual key that Windows gives that key.
TEST_F(KeyboardTest, EveryKeyOfTheTableArrivesAsItsVirtualKey)
{
    const struct {
        const char* name;
        UINT virtualKey;
    } keys[] = {
        {"a", 0x41},
        {"z", 0x5A},
        {"A", 0x41},
        {"Z", 0x5A},
        {"0", 0x30},
        {"9", 0x39},
        {"F1", 0x70},
        {"F24", 0x87},
        {"BackSpace", 0x08},
        {"Tab", 0x09},
        {"ISO_Left_Tab", 0x09},
        {"Return", 0x0D},
        {"KP_Enter", 0x0D},
        {"Escape", 0x1B},
        {"space", 0x20},
        {"Prior", 0x21},
        {"Next", 0x22},
        {"End", 0x23},
        {"Home", 0x24},
        {"Left", 0x25},
        {"Up", 0x26},
        {"Right", 0x27},
        {"Down", 0x28},
        {"Insert", 0x2D},
        {"Delete", 0x2E},
        {"Shift_L", 0x10},
        {"Shift_R", 0x10},
        {"Control_L", 0x11},
        {"Control_R", 0x11},
        {"Alt_L", 0x12},
        {"Alt_R", 0x12},
        {"plus", 0xBB},
        {"equal", 0xBB},
        {"minus", 0xBD},
        {"KP_Add", 0x6B},
        {"KP_Subtract", 0x6D},
    };
    // The test's keys name the first and the last key of every row.
    std::set<unsigned long> named;
    for (const auto& key : keys)
        named.insert(XStringToKeysym(key.name));
    for (std::size_t r = 0; r < kKeySymbolRowCount; ++r) {
        EXPECT_TRUE(named.count(kKeySymbolTable[r].firstKeysym)) << "row " << r;
        EXPECT_TRUE(named.count(kKeySymbolTable[r].lastKeysym)) << "row " << r;
    }

    // Keys the display's keyboard lacks (F13 and up on a standard layout)
    // go on key codes that carry nothing, for this server's life.
    for (const auto& key : keys)
        BindIfMissing(XStringToKeysym(key.name));

    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        log.downs.clear();
        log.ups.clear();
        Press(key.name);
        EXPECT_TRUE(PumpUntil([&] { return std::count(log.ups.begin(), log.ups.end(), key.virtualKey) > 0; }));
        if (log.downs.empty()) {
            ADD_FAILURE() << "no key message";
            continue;
        }
        // Shift may come before a shifted key; the key itself is the last down.
        EXPECT_EQ(log.downs.back().first, key.virtualKey);
        EXPECT_EQ(log.downs.back().second, 1u);
    }
}

TEST_F(KeyboardTest, KeyComponentsReportKeysOnlyWhileEnabledAndInTheOrderEnabled)
{
    CInstCustom* root = synth.GetRootModule();
    auto add = [&](short typeId) {
        return root->GetContents().AddComponent(root->CreateComponent(typeId, &synth, 0, 0));
    };
    auto* enable = dynamic_cast<CSource*>(add(kSourceType));
    enable->GetOutput(0)->SetType(ctBoolean);
    auto* first = dynamic_cast<CInstKeyDown*>(add(CInstKeyDown::kTypeId));
    auto* second = dynamic_cast<CInstKeyDown*>(add(CInstKeyDown::kTypeId));
    auto* up = dynamic_cast<CInstKeyUp*>(add(CInstKeyUp::kTypeId));
    ASSERT_TRUE(first && second && up);
    ASSERT_EQ(first->GetInputCount(), 1);
    ASSERT_EQ(first->GetOutputCount(), 3);
    std::vector<std::pair<CSink*, const char*>> sinks; // on output 0 of each
    for (auto [component, name] : {std::pair<CInst*, const char*>{first, "first"}, {second, "second"}, {up, "up"}}) {
        root->CreateLink(enable, component, 0, 0);
        auto* sink = dynamic_cast<CSink*>(add(kSinkType));
        sink->GetInput(0)->SetType(ctTrigger);
        root->CreateLink(component, sink, 0, 0);
        sinks.push_back({sink, name});
    }
    // The names of the components that fired, in the order of their ids
    // (each report draws a new one).
    auto fired = [&] {
        std::vector<std::pair<int, std::string>> reports;
        for (auto& [sink, name] : sinks)
            for (const auto& trigger : sink->triggers)
                reports.emplace_back(trigger.first, name);
        std::sort(reports.begin(), reports.end());
        std::vector<std::string> names;
        for (auto& report : reports)
            names.push_back(report.second);
        return names;
    };

    enable->b = false;
    for (CInst* component : {static_cast<CInst*>(first), static_cast<CInst*>(second), static_cast<CInst*>(up)})
        component->Initialise();
    Press("q");
    ASSERT_TRUE(PumpUntil([&] { return log.ups.size() == 1; }));
    EXPECT_TRUE(fired().empty()) << "disabled components report nothing";

    // Enabled second first: it reports first.
    enable->b = true;
    second->L2R_TriggerId(synth.NewRunTimeId(), 0);
    first->L2R_TriggerId(synth.NewRunTimeId(), 0);
    up->Initialise();
    Press("w");
    ASSERT_TRUE(PumpUntil([&] { return log.ups.size() == 2; }));
    ASSERT_EQ(fired(), (std::vector<std::string>{"second", "first", "up"}));
    EXPECT_EQ(first->R2L_GetInt(synth.NewRunTimeId(), 0), 'W');
    EXPECT_EQ(first->R2L_GetInt(synth.NewRunTimeId(), 1), 1);
    EXPECT_EQ(up->R2L_GetInt(synth.NewRunTimeId(), 0), 'W');
    EXPECT_EQ(up->R2L_GetInt(synth.NewRunTimeId(), 7), 0);
    // Bit 31 of a release's flags is bit 15 of the flags word.
    EXPECT_NE(up->R2L_GetInt(synth.NewRunTimeId(), 2) & 0x8000, 0);
    EXPECT_EQ(first->R2L_GetInt(synth.NewRunTimeId(), 2) & 0x8000, 0);

    enable->b = false;
    first->Initialise();
    for (auto& entry : sinks)
        entry.first->triggers.clear();
    Press("e");
    ASSERT_TRUE(PumpUntil([&] { return log.ups.size() == 3; }));
    EXPECT_EQ(fired(), (std::vector<std::string>{"second", "up"}));
    root->GetContents().Clear();
}

// The letters come from the display's key symbols as the user's layout
// gives them: on a German layout the key that types z on a US one types y,
// and the engine hears Y. Run as in the plug-in (run mode 2), where every
// key reaches the engine and none edits the schematic.
TEST_F(KeyboardTest, TheUsersLayoutDecidesTheLetterThePlugInsEngineHears)
{
    qmtest::ScopedRunMode plugin{2};
    const auto layout = [](const char* name) {
        const std::string command = "DISPLAY=" + Server().Display() + " setxkbmap -layout " + name;
        return std::system(command.c_str()) == 0;
    };
    Display* probe = XOpenDisplay(Server().Display().c_str());
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(layout("us"));
    XSync(probe, False);
    const KeyCode usZ = XKeysymToKeycode(probe, XK_z);
    ASSERT_TRUE(layout("de"));
    // A fresh connection reads the new map.
    XCloseDisplay(probe);
    probe = XOpenDisplay(Server().Display().c_str());
    ASSERT_NE(probe, nullptr);
    const KeyCode deY = XKeysymToKeycode(probe, XK_y);
    XCloseDisplay(probe);
    EXPECT_EQ(deY, usZ) << "the German layout types y where the US one types z";

    const int before = synth.GetRootModule()->GetContents().GetComponentCount();
    Press("y z m Delete plus Home");
    const bool arrived = PumpUntil([&] { return log.ups.size() >= 6; });
    layout("us");
    ASSERT_TRUE(arrived);
    std::vector<UINT> downs;
    for (const auto& [key, repeat] : log.downs)
        downs.push_back(key);
    EXPECT_EQ(downs, (std::vector<UINT>{'Y', 'Z', 'M', VK_DELETE, VK_OEM_PLUS, VK_HOME}));
    EXPECT_EQ(log.ups, (std::vector<UINT>{'Y', 'Z', 'M', VK_DELETE, VK_OEM_PLUS, VK_HOME}));
    EXPECT_EQ(synth.GetRootModule()->GetContents().GetComponentCount(), before) << "no key edits";
}

} // namespace
