// Moving between modules in the editor: the module history (kept when the
// user goes forward along it, cut where they leave it), function-key
// bookmarks, what deleting a module does to both, and Tab through the
// synchronised copies of a module with the badge that counts the steps,
// and Tab through the partners of a wireless component.

#include "EditorFixture.h"

#include "../model/WirelessFixture.h"

#include "editor/actions/ActionDeleteSelected.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/WindowInput.h"

#include <cmath>

namespace qmtest {
namespace {

using Modules = std::vector<CModuleRef>;

class SchematicNavigationTest : public EditorTest {
protected:
    SchematicNavigationTest() { root->SetZoom(8); }
    ~SchematicNavigationTest() override { qm::NoteModifiers(false, false, false); }

    void Key(int key, bool shift = false)
    {
        qm::NoteModifiers(shift, false, false);
        SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        qm::NoteModifiers(false, false, false);
    }
    CModuleRef Shown() { return Model().GetCurrentModule(); }
    static CModuleRef H(CInst* c) { return CModuleRef(c); }
    static constexpr int F(int n) { return VK_F1 + n - 1; }
};

TEST_F(SchematicNavigationTest, GoingBackKeepsTheDeeperEntriesUntilAnotherModuleIsEntered)
{
    CInstCustom* a = AddModule(10, 10);
    CInstCustom* b = AddModule(10, 10, a);
    CInstCustom* c = AddModule(30, 10, a);
    EXPECT_EQ(Model().GetHistory(), (Modules{H(root)}));
    EXPECT_FALSE(Model().GoToParent()) << "at the root";
    EXPECT_EQ(Shown(), H(root));

    ASSERT_TRUE(Model().EnterModule(H(a)));
    ASSERT_TRUE(Model().EnterModule(H(b)));
    EXPECT_EQ(Model().GetHistory(), (Modules{H(root), H(a), H(b)}));
    EXPECT_EQ(Model().GetHistoryIndex(), 2);

    // Back to A with the digit 2: B stays in the history and is selected.
    Key('2');
    EXPECT_EQ(Shown(), H(a));
    EXPECT_EQ(Model().GetHistoryIndex(), 1);
    EXPECT_EQ(Model().GetSelection(), (Modules{H(b)}));
    ASSERT_TRUE(Model().EnterModule(H(b)));
    EXPECT_EQ(Model().GetHistory(), (Modules{H(root), H(a), H(b)})) << "forward along the old path";
    EXPECT_EQ(Model().GetHistoryIndex(), 2);

    // Back, then into C: B's entry goes.
    Key('2');
    ASSERT_TRUE(Model().EnterModule(H(c)));
    EXPECT_EQ(Model().GetHistory(), (Modules{H(root), H(a), H(c)}));
    EXPECT_EQ(Model().GetHistoryIndex(), 2);

    // Leaving keeps the entries; Page Down with nothing selected goes forward.
    ASSERT_TRUE(window.LeaveModule());
    EXPECT_EQ(Model().GetSelection(), (Modules{H(c)})) << "where the user came from";
    Key('1');
    EXPECT_EQ(Shown(), H(root));
    EXPECT_EQ(Model().GetSelection(), (Modules{H(a)}));
    Model().ClearSelection();
    Key(VK_NEXT);
    EXPECT_EQ(Shown(), H(a));
    EXPECT_EQ(Model().GetHistoryIndex(), 1);
    EXPECT_FALSE(Model().GoToHistory(3));
    EXPECT_FALSE(Model().GoToHistory(-1));
    EXPECT_EQ(Shown(), H(a));
}

TEST_F(SchematicNavigationTest, ABookmarkMovesToItsNewKeyAndItsKeyTogglesBack)
{
    CInstCustom* m = AddModule(10, 10);
    CInstCustom* other = AddModule(30, 10);
    AddModule(4, 4, m); // a module with contents shows its key in the history
    ASSERT_TRUE(Model().EnterModule(H(m)));
    Key(F(2), true);
    EXPECT_EQ(Model().GetFunctionKeyText(H(m)), "F2");
    Key(F(3), true);
    EXPECT_EQ(Model().GetFunctionKeyText(H(m)), "F3") << "the module carries one key";
    EXPECT_EQ(Model().GetHistoryKeyText(1), "F3");
    EXPECT_EQ(Model().GetHistoryKeyText(0), "") << "the root has no key";

    // From another module F3 jumps to M, and F3 again back.
    Model().ShowModule(H(other));
    ASSERT_EQ(Shown(), H(other));
    Key(F(2));
    EXPECT_EQ(Shown(), H(other)) << "F2 names nothing any more";
    Key(F(3));
    EXPECT_EQ(Shown(), H(m));
    Key(F(3));
    EXPECT_EQ(Shown(), H(other));
    Key(F(3));
    EXPECT_EQ(Shown(), H(m));

    // The key is taken by another module: M loses it.
    Model().ShowModule(H(other));
    Key(F(3), true);
    EXPECT_EQ(Model().GetFunctionKeyText(H(m)), "");
    EXPECT_EQ(Model().GetFunctionKeyText(H(other)), "F3");
}

TEST_F(SchematicNavigationTest, DeletingAModuleForgetsItsBookmarksAndHistoryAndThoseInsideIt)
{
    CInstCustom* a = AddModule(10, 10);
    CInstCustom* inner = AddModule(4, 4, a);
    CInstCustom* kept = AddModule(30, 10);
    ASSERT_TRUE(Model().EnterModule(H(a)));
    Key(F(1), true);
    ASSERT_TRUE(Model().EnterModule(H(inner)));
    Key(F(2), true);
    Model().ShowModule(H(kept));
    Key(F(3), true);
    Key(F(2)); // into inner: the jump's origin is kept
    Key('1');
    EXPECT_EQ(Model().GetHistory(), (Modules{H(root), H(a), H(inner)}));

    window.DoAction(std::make_unique<CActionDeleteSelected>(&Model(), Modules{H(a)}));
    EXPECT_EQ(Model().GetFunctionKeyText(H(a)), "");
    EXPECT_EQ(Model().GetFunctionKeyText(H(inner)), "");
    EXPECT_EQ(Model().GetFunctionKeyText(H(kept)), "F3");
    EXPECT_EQ(Model().GetHistory(), (Modules{H(root)}));
    EXPECT_EQ(Model().GetHistoryIndex(), 0);
    for (int key : {F(1), F(2)}) {
        Key(key);
        EXPECT_EQ(Shown(), H(root)) << "a bookmark of a deleted module leads nowhere";
    }
    EXPECT_FALSE(Model().GoForward());
}

TEST_F(SchematicNavigationTest, ShowingAModuleOffTheHistoryRebuildsIt)
{
    CInstCustom* a = AddModule(10, 10);
    CInstCustom* b = AddModule(4, 4, a);
    CInstCustom* c = AddModule(30, 10);
    Model().ShowModule(H(b));
    EXPECT_EQ(Model().GetHistory(), (Modules{H(root), H(a), H(b)}));
    EXPECT_EQ(Model().GetHistoryIndex(), 2);
    Model().ShowModule(H(a));
    EXPECT_EQ(Model().GetHistoryIndex(), 1) << "an entry of the history becomes the current one";
    EXPECT_EQ(Model().GetHistory().size(), 3u);
    Model().ShowModule(H(c));
    EXPECT_EQ(Model().GetHistory(), (Modules{H(root), H(c)}));
}

// Three synchronised copies: S1 first in the root, S2 inside module X, S3
// after X. Tab with S1 selected walks S2, S3, S1, each shown in its module
// and selected, the counter counting the steps.
class SyncCycleTest : public SchematicNavigationTest {
protected:
    SyncCycleTest()
    {
        s1 = AddModule(10, 10);
        x = AddModule(30, 10);
        s2 = AddModule(20, 20, x);
        s3 = AddModule(50, 10);
        for (CInstCustom* s : {s1, s2, s3})
            s->SetSyncId(4);
        x->SetZoom(8);
    }
    Gdiplus::ARGB PixelAt(const Gdiplus::Bitmap& image, int px, int py) const
    {
        Gdiplus::Color c;
        const_cast<Gdiplus::Bitmap&>(image).GetPixel(px, py, &c);
        return c.GetValue();
    }
    std::unique_ptr<Gdiplus::Bitmap> RenderWindow()
    {
        auto image = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(image.get());
        window.RebuildBackBuffers();
        window.Render(&g, nullptr);
        return image;
    }
    // The pixel 2.5 zooms above the selected copy's rectangle, inside its badge.
    Gdiplus::ARGB BadgePixel()
    {
        const float z = Model().GetZoom();
        const RectF r = Model().GetSelection().front().GetViewRect(z);
        const auto image = RenderWindow();
        return PixelAt(*image, static_cast<int>(r.X + r.Width / 2 + 3), static_cast<int>(r.Y - 2.5f * z + 0.5f));
    }
    static void ExpectBlend(Gdiplus::ARGB actual, Gdiplus::ARGB overlay, Gdiplus::ARGB under, const char* what)
    {
        // Source over: each channel under + (overlay - under) x alpha / 255.
        const double alpha = (overlay >> 24) / 255.0;
        for (int shift : {16, 8, 0}) {
            const double expected = ((under >> shift) & 0xFF) * (1 - alpha) + ((overlay >> shift) & 0xFF) * alpha;
            EXPECT_NEAR(static_cast<double>((actual >> shift) & 0xFF), expected, 1.0) << what << " channel " << shift;
        }
    }

    CInstCustom *s1 = nullptr, *x = nullptr, *s2 = nullptr, *s3 = nullptr;
};

TEST_F(SyncCycleTest, TabWalksTheCopiesAndTheBadgeCountsTheSteps)
{
    Model().SetSelected(H(s1), true);
    const struct {
        CInst* shownIn;
        CInst* copy;
        int counter; // the badge's first number
    } steps[] = {{x, s2, 2}, {root, s3, 3}, {root, s1, 1}, {x, s2, 2}};
    for (const auto& step : steps) {
        Key(VK_TAB);
        EXPECT_EQ(Shown(), H(step.shownIn));
        EXPECT_EQ(Model().GetSelection(), (Modules{H(step.copy)}));
        const CEditorNavigationState& state = synth.GetEditorNavigation();
        EXPECT_EQ(state.m_syncIndex + 1, step.counter);
        EXPECT_EQ(state.m_syncCount, 3);
        EXPECT_FALSE(state.m_syncOutOfSync);
        ExpectBlend(BadgePixel(), 0x324078FF, 0xFFD7D7D7, "the blue badge over the area");
    }

    // Backwards from S2: S1, counting down.
    Key(VK_TAB, true);
    EXPECT_EQ(Model().GetSelection(), (Modules{H(s1)}));
    EXPECT_EQ(synth.GetEditorNavigation().m_syncIndex + 1, 1);

    // A copy that drifted from the origin shows red.
    AddModule(2, 2, s3);
    Key(VK_TAB, true);
    EXPECT_EQ(Model().GetSelection(), (Modules{H(s3)}));
    EXPECT_TRUE(synth.GetEditorNavigation().m_syncOutOfSync);
    ExpectBlend(BadgePixel(), 0x32FF0000, 0xFFD7D7D7, "red when out of sync");

    // A press on the background ends the cycle: no badge.
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 380));
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(700, 380));
    EXPECT_TRUE(synth.GetEditorNavigation().m_syncShown.IsEmpty());
}

TEST_F(SchematicNavigationTest, TabWithNothingToEditOnlyRedraws)
{
    AddModule(10, 10);
    const int before = window.GetRenderCount();
    Key(VK_TAB);
    EXPECT_TRUE(Model().GetSelection().empty());
    EXPECT_EQ(Shown(), H(root));
    EXPECT_GT(window.GetRenderCount(), before);
}

// A receiver inside module m fed by two transmitters of the root; Tab
// from it shows each transmitter where it lies, then the receiver again.
TEST_F(SchematicNavigationTest, TabCyclesThroughTheWirelessPartnersOfTheSelectedComponent)
{
    CInstCustom* m = AddModule(10, 10);
    CInstWirelessOut* t1 = AddTransmitter(&synth, root, "gain", ctFloat);
    CInstWirelessOut* t2 = AddTransmitter(&synth, root, "gain", ctFloat);
    CInstWirelessIn* r = AddReceiver(&synth, m, "gain", ctFloat);
    root->RefreshWirelessOuts();
    ASSERT_TRUE(Model().EnterModule(H(m)));
    Model().SetSelected(H(r), true);
    const struct {
        CInst* shownIn;
        CInst* selected;
        int index; // 0: the component the cycle started from
    } steps[] = {{root, t1, 1}, {root, t2, 2}, {m, r, 0}, {root, t1, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        Key(VK_TAB);
        EXPECT_TRUE(Model().IsPartnerNavigationActive());
        EXPECT_EQ(Shown(), H(step.shownIn));
        EXPECT_EQ(Model().GetSelection(), (Modules{H(step.selected)}));
        int count = 0;
        bool anchorIsInput = false;
        EXPECT_EQ(Model().GetPartnerIndex(count, anchorIsInput), step.index);
        EXPECT_EQ(count, 2);
        EXPECT_TRUE(anchorIsInput);
    }
    Key(VK_TAB, true);
    EXPECT_EQ(Model().GetSelection(), (Modules{H(r)})) << "backwards from t1: the receiver";

    // Going along the history selects an end of the cycle where one lies.
    ASSERT_TRUE(Model().GoToHistory(0));
    EXPECT_TRUE(Model().GetSelection().empty()) << "not even m: no end of the cycle lies in the root";
    Key(VK_TAB);
    ASSERT_TRUE(Model().GoToHistory(1));
    EXPECT_EQ(Model().GetSelection(), (Modules{H(r)})) << "the receiver the cycle started from";

    Model().ClearPartnerState();
    EXPECT_FALSE(Model().IsPartnerNavigationActive());
    int count = -1;
    bool anchorIsInput = true;
    EXPECT_EQ(Model().GetPartnerIndex(count, anchorIsInput), -1);
}

// A transmitter that serves the module around its own is shown by its module there.
TEST_F(SchematicNavigationTest, AnUpwardTransmitterPartnerIsShownByItsModule)
{
    // up serves the root's other modules as if it stood in the root.
    CInstCustom* m = AddModule(10, 10);
    CInstWirelessOut* up = AddTransmitter(&synth, m, "level", ctFloat, CInstWirelessOut::kUpwardTypeId);
    CInstWirelessIn* r = AddReceiver(&synth, AddModule(30, 10), "level", ctFloat);
    root->RefreshWirelessOuts();
    ASSERT_EQ(CModuleRef(r).NextWirelessPartner(CModuleRef(r)), H(up));
    Model().SelectNextWirelessPartner(H(r));
    EXPECT_EQ(Shown(), H(root));
    EXPECT_EQ(Model().GetSelection(), (Modules{H(m)}));
    // Without a cycle and with a component that is not wireless, Tab goes
    // through the tab order instead.
    Model().ClearPartnerState();
    EXPECT_FALSE(Model().StepWirelessPartnersByTab(true));
}

} // namespace
} // namespace qmtest
