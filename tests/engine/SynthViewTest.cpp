// The engine's view services and the plug-in editor, headless: dirty
// rectangles merge and flush into the window's redraw entries, the editor's
// size is the panel's at the panel zoom, and open / close / open under two
// parents shows the same window with the editor-open state following.

#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "engine/Vst2Editor.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "platform/Window.h"
#include "platform/vst/AudioEffect.h"
#include "tests/support/GuiLoopScope.h"
#include "tests/support/StubSchematicView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A window that records what the engine asks of it.
class RecordingView : public CStubSchematicView {
public:
    // One entry for each request, in the order it came, which lets the tests check the order of
    // redraws as well as their number.
    std::vector<std::string> calls;
    // Can be switched off by a test to make the engine see a hidden window.
    bool visible = true;

    // Reports success without making a window, so the tests need no display.
    bool CreateWindowUnder(HWND, int, int) override { return true; }
    BOOL DestroyWindow() override { return TRUE; }
    bool IsVisible() const override { return visible; }
    void TakeFocus() override { calls.push_back("focus"); }
    void RefreshPanelHost(bool currentOnly) override
    {
        calls.push_back(currentOnly ? "navigator current" : "navigator all");
    }
    void RedrawSchematic() override { calls.push_back("all"); }
    void RedrawComponent(const CModuleRef&) override { calls.push_back("component"); }
    void RedrawComponentRect(const CModuleRef&, const RECT& r) override
    {
        // Written as left, top, right, bottom, while the RectF values the tests pass in are x, y,
        // width and height.
        calls.push_back("rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right)
                        + "," + std::to_string(r.bottom));
    }
    void RedrawComponentConnectors(const CModuleRef&, bool) override { calls.push_back("connectors"); }
};

// Sets up an engine that views a module inside the root, with one component in it to redraw. The
// zoom and the two scroll offsets all differ from each other and from 1 and 0, so a swapped axis
// or a skipped step changes the expected numbers.
class SynthViewTest : public ::testing::Test {
protected:
    SynthViewTest()
    {
        synth.SetSchematicView(&view);
        root = synth.GetRootModule();
        module = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 10, 10)));
        module->SetZoom(2.0f);
        module->SetViewOffset(4.0f, 6.0f);
        // Dirty rectangles are converted with the zoom and scroll offset of the viewed module, so
        // this module must be the one in view.
        synth.SetViewedModule(module);
        inner = module->GetContents().AddComponent(module->CreateComponent(CInstCustom::kTypeId, &synth, 3, 5));
    }
    // Runs before the members are destroyed, so the engine lets go of the view while both still
    // exist.
    ~SynthViewTest() override { synth.SetSchematicView(nullptr); }

    CGuiLoopScope gui;
    // Declared before the engine and therefore destroyed after it.
    RecordingView view;
    CSynth synth;
    // The three pointers do not own anything: the engine owns the root, and each component belongs
    // to the contents of the module around it.
    CInstCustom* root;
    CInstCustom* module;
    CInst* inner;
};

TEST_F(SynthViewTest, OverlappingRectanglesMergeAndDisjointOnesStayApart)
{
    // Grid units relative to the component at (3, 5); the module's zoom is 2
    // and its scroll offset (4, 6): left = (x + 3) * 2 - 4, top = (y + 5) * 2 - 6.
    synth.AddDirtyRect(inner, RectF(0, 0, 2, 2), true);
    // The first rectangle becomes 2,4,6,8 and this one (1 + 3) * 2 - 4 = 4, (1 + 5) * 2 - 6 = 6,
    // 8, 10. They overlap, so a single entry covering both remains: 2,4,8,10.
    synth.AddDirtyRect(inner, RectF(1, 1, 2, 2), true);
    // Lands at 22,4,24,6, well clear of the merged one, and so keeps its own entry.
    synth.AddDirtyRect(inner, RectF(10, 0, 1, 1), true);
    synth.FlushViewUpdates();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"rect 2,4,8,10", "rect 22,4,24,6"}));
    view.calls.clear();
    synth.FlushViewUpdates();
    EXPECT_TRUE(view.calls.empty()) << "a flush empties the queues";
}

TEST_F(SynthViewTest, WithoutMergingTouchingRectanglesStayTwoAndAnEmptyOneQueuesTheComponent)
{
    // The same two rectangles as in the merging test, but with the flag off each one is redrawn by
    // itself.
    synth.AddDirtyRect(inner, RectF(0, 0, 2, 2), false);
    synth.AddDirtyRect(inner, RectF(1, 1, 2, 2), false);
    // A width of 0 leaves no area to convert, so the whole component is queued instead. It is
    // added last but redrawn first, because the flush handles components before rectangles.
    synth.AddDirtyRect(inner, RectF(0, 0, 0, 3), true);
    synth.FlushViewUpdates();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"component", "rect 2,4,6,8", "rect 4,6,8,10"}));
}

TEST_F(SynthViewTest, ASuspendedOrHiddenViewFlushesWithoutRedrawing)
{
    synth.AddDirtyRect(inner, RectF(0, 0, 2, 2), true);
    synth.SuspendRedraws();
    // Empties the queue although nothing may be drawn. The flush after resuming therefore finds
    // nothing, and the rectangle is lost rather than postponed.
    synth.FlushViewUpdates();
    synth.ResumeRedraws();
    synth.FlushViewUpdates();
    view.visible = false;
    synth.AddDirtyRect(inner, RectF(0, 0, 2, 2), true);
    synth.FlushViewUpdates();
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(SynthViewTest, InvalidationRedrawsAComponentARectangleOrEverything)
{
    synth.InvalidateView(inner);
    // This rectangle is not scaled by the zoom, only moved: 10 - 4 = 6, 10 - 6 = 4, 20 - 4 = 16,
    // 20 - 6 = 14.
    synth.InvalidateView(inner, true, RECT{10, 10, 20, 20});
    synth.InvalidateView();
    synth.SuspendRedraws();
    // Dropped while redraws are suspended and not made up for on resuming, so "all" appears just
    // once.
    synth.InvalidateView();
    synth.ResumeRedraws();
    // The rectangle is moved against the scroll offset (4, 6).
    EXPECT_EQ(view.calls, (std::vector<std::string>{"component", "rect 6,4,16,14", "all"}));
}

TEST_F(SynthViewTest, FocusViewAndPumpWithNullClearsTheViewedModuleWithoutTouchingTheWindow)
{
    synth.FocusViewAndPump(nullptr);
    EXPECT_EQ(synth.GetViewedModule(), nullptr);
    EXPECT_TRUE(view.calls.empty());
    // With a module the call changes the view and also moves the focus to the window, which the
    // null call did not.
    synth.FocusViewAndPump(module);
    EXPECT_EQ(synth.GetViewedModule(), module);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"focus"}));
}

// A component that the engine tells of the editor opening and closing
// over its output 0, and one that records the waves reaching its input.
struct EditorOpenSource : CInst {
    EditorOpenSource(CSynth* synth, CInstCustom* parent) : CInst(9999, synth, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0));
    }
};
struct WaveRecorder : CInst {
    WaveRecorder(CSynth* synth, CInstCustom* parent) : CInst(9999, synth, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0));
    }
    // Called once for each link that delivers a trigger, so two sources wired to the input add two
    // entries, which share an id when they belong to the same wave.
    void L2R_TriggerId(int id, short) override { ids.push_back(id); }
    std::vector<int> ids;
};

TEST_F(SynthViewTest, EditorOpenComponentsFireOnceOnEachChangeInOneWave)
{
    auto add = [&](std::unique_ptr<CInst> component) { return root->GetContents().AddComponent(std::move(component)); };
    CInst* first = add(std::make_unique<EditorOpenSource>(&synth, root));
    CInst* second = add(std::make_unique<EditorOpenSource>(&synth, root));
    auto* recorder = static_cast<WaveRecorder*>(add(std::make_unique<WaveRecorder>(&synth, root)));
    // Both sources feed the same input, so one change of the editor state is seen as two entries.
    ASSERT_NE(root->CreateLink(first, recorder, 0, 0), nullptr);
    ASSERT_NE(root->CreateLink(second, recorder, 0, 0), nullptr);
    // Listeners registered as CInst are the components whose output 0 fires when the editor opens
    // or closes.
    synth.AddListener<CInst>(first);
    synth.AddListener<CInst>(second);
    synth.AddListener<CInst>(first); // already there: once

    // The engine counts the editor as open from the start, so setting it open again is not a
    // change.
    ASSERT_TRUE(synth.IsEditorOpen());
    synth.SetEditorOpen(true);
    EXPECT_TRUE(recorder->ids.empty()) << "no change, no wave";
    synth.SetEditorOpen(false);
    EXPECT_FALSE(synth.IsEditorOpen());
    ASSERT_EQ(recorder->ids.size(), 2u);
    EXPECT_EQ(recorder->ids[0], recorder->ids[1]) << "one wave for all of them";
    synth.SetEditorOpen(false);
    EXPECT_EQ(recorder->ids.size(), 2u);

    // From here on only the second source hears of changes, which the trigger counts show: 1 for
    // the first, from the closing, and 2 for the second, from the closing and the reopening.
    synth.RemoveListener<CInst>(first);
    synth.SetEditorOpen(true);
    EXPECT_EQ(first->GetOutput(0)->GetTriggerCount(), 1u);
    EXPECT_EQ(second->GetOutput(0)->GetTriggerCount(), 2u);
    // The two entries from the closing plus one from the reopening.
    ASSERT_EQ(recorder->ids.size(), 3u);
    EXPECT_NE(recorder->ids[2], recorder->ids[0]) << "a new change is a new wave";

    synth.RemoveListener<CInst>(second);
    synth.SetEditorOpen(false);
    EXPECT_FALSE(synth.IsEditorOpen()) << "the state follows without listeners";
    EXPECT_EQ(recorder->ids.size(), 3u);
}

// Answers 0 to every request, so the effect can be constructed without a real host.
VstIntPtr QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

// The least an effect needs to carry an editor: one program, one parameter and no sound of its
// own.
class SilentEffect : public AudioEffect {
public:
    SilentEffect() : AudioEffect(&QuietHost, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// The plug-in's layout: the schematic module at (10, 10) in the engine's
// root module, its front panel of the given size at the root's zoom.
class Vst2EditorTest : public ::testing::Test {
protected:
    // Can be called again within a test, provided the earlier module has been removed, since both
    // pointers are simply overwritten.
    void Build(float panelWidth, float panelHeight, float zoom)
    {
        root = synth.GetRootModule();
        root->SetZoom(zoom);
        module = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 10, 10)));
        auto* gui = static_cast<CInstModuleGui*>(module->GetContents().AddComponent(
            module->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &synth, 2, 2)));
        // A body that leaves the title frame around the panel.
        gui->SetBodySize(panelWidth + 4, panelHeight + 2);
        // The area has the panel's size and starts at (1, 1) inside the body. That corner adds to
        // the module's position when the editor scrolls the panel into place.
        gui->SetArea(1, 1, panelWidth, panelHeight, true);
    }

    CGuiLoopScope gui;
    CSynth synth;
    SilentEffect plugin;
    CInstCustom* root = nullptr;
    CInstCustom* module = nullptr;
};

TEST_F(Vst2EditorTest, TheRectangleIsThePanelAtTheZoomTruncated)
{
    struct Case {
        float width, height, zoom;
        VstInt16 right, bottom;
    };
    // The middle case shows the truncation: 101 * 1.3 = 131.3 gives 131, and 7 * 1.3 = 9.1 gives
    // 9.
    for (const Case c : {Case{200, 100, 2.5f, 500, 250}, Case{101, 7, 1.3f, 131, 9}, Case{30, 40, 8, 240, 320}}) {
        Build(c.width, c.height, c.zoom);
        // The plug-in takes the editor over at construction, so the test never deletes it and
        // detaches it through setEditor(nullptr) instead.
        auto* editor = new CVst2Editor(&plugin, &synth, module);
        ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->right, c.right) << c.width << " x " << c.zoom;
        EXPECT_EQ(rect->bottom, c.bottom);
        plugin.setEditor(nullptr);
        // Comes after the editor is detached, because the editor was given this module. It also
        // leaves the root empty for the next case.
        root->GetContents().RemoveComponent(module);
    }
}

TEST_F(Vst2EditorTest, OpenCloseOpenShowsTheSameWindowUnderEachParent)
{
    // At zoom 2.5 the panel gives a client area of 500 by 250, and its corner at grid position 11
    // lies at 11 * 2.5 = 27.5, the view offset expected below.
    Build(200, 100, 2.5f);
    // Taken before the editor exists, to show at the end that no window is left over.
    const std::size_t windowsBefore = qm::CountWindows();
    auto* editor = new CVst2Editor(&plugin, &synth, module);
    EXPECT_TRUE(plugin.getAeffect()->flags & effFlagsHasEditor);
    ISchematicView* window = editor->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(synth.GetSchematicView(), window);
    EXPECT_FALSE(window->IsVisible()) << "made hidden at construction";
    EXPECT_FALSE(synth.IsEditorOpen());
    // The panel's corner (module at 10, 10 plus the area's 1, 1) at the window's origin.
    EXPECT_EQ(root->GetViewOffset().X, 27.5f);
    EXPECT_EQ(root->GetViewOffset().Y, 27.5f);

    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(0x1001)));
    // Has to be fetched while the editor is open, because closing takes the window away from its
    // parent.
    HWND first = GetParent(window->GetSafeHwnd());
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(synth.IsEditorOpen());
    RECT client;
    GetClientRect(window->GetSafeHwnd(), &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 250);
    gui.Step(10); // the render timer runs and the window paints

    editor->close();
    EXPECT_FALSE(synth.IsEditorOpen());
    // Closing detaches the window but keeps it, so the next open can use the same object.
    EXPECT_EQ(GetParent(window->GetSafeHwnd()), nullptr);
    EXPECT_FALSE(IsWindow(first)) << "the host's stand-in went with our window";

    // A different parent from the first time, so a window still tied to the old one would fail the
    // check below.
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(0x2002)));
    EXPECT_EQ(editor->GetWindow(), window) << "the same window object";
    EXPECT_EQ(GetParent(window->GetSafeHwnd()), qm::WrapNativeWindow(0x2002));
    EXPECT_TRUE(synth.IsEditorOpen());
    editor->close();
    // Detaching the editor also removes its window and clears the engine's view, which the next
    // two checks confirm.
    plugin.setEditor(nullptr);
    EXPECT_EQ(synth.GetSchematicView(), nullptr);
    EXPECT_EQ(qm::CountWindows(), windowsBefore);
}

} // namespace
