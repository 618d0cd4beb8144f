// Dragging links with the mouse in the editor's window: a drag from an
// output to an input that may take it is one step to undo; drops the rules
// refuse, or on nothing, make no step; a drag from an input carries its top
// link, which a drop deletes, moves or sends to the bottom of the input's
// order; Ctrl over nothing first makes a component for the connector's
// type, as its own step, and shows it while the drag lasts.

#include "EditorFixture.h"
#include "TypedPart.h"

#include "editor/actions/ActionCreateNewLink.h"
#include "editor/actions/ActionDropItems.h"
#include "editor/actions/LinkActions.h"
#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Folders.h"
#include "model/Link.h"
#include "model/LinkRef.h"
#include "platform/Cp1252.h"
#include "platform/WindowInput.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

namespace qmtest {
namespace {

using namespace Gdiplus;

class SchematicWndLinkDragTest : public EditorTest {
protected:
    SchematicWndLinkDragTest() { root->SetZoom(8); }
    ~SchematicWndLinkDragTest() override { qm::NoteModifiers(false, false, false); }

    CTypedPart* Part(int x, int y, const std::vector<int>& inputs, const std::vector<int>& outputs)
    {
        return AddTypedPart(root, x, y, inputs, outputs);
    }
    // The middle of the part of connector n's hit area on its component
    // (a press must hit both), in window pixels.
    CPoint At(CInst* c, int n)
    {
        RectF r = CModuleRef(c).GetConnectorViewRect(n, 8);
        RectF::Intersect(r, r, CModuleRef(c).GetViewRect(8));
        r = Model().SchematicToView(r);
        return CPoint(static_cast<LONG>(r.X + r.Width / 2), static_cast<LONG>(r.Y + r.Height / 2));
    }
    // Press, two moves (half way, then the end) and release.
    void Drag(CPoint from, CPoint to, WPARAM keys = 0)
    {
        const HWND hwnd = window.GetSafeHwnd();
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
        SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(to.x, to.y));
        SendMessage(hwnd, WM_LBUTTONUP, keys, MAKELPARAM(to.x, to.y));
    }
    std::size_t Steps() const { return window.GetUndoStack().GetUndoCount(); }
    static std::vector<CLink*> LinksInto(CInst* c, int input) { return c->GetInput(input)->GetLinks(); }
    std::vector<CLink*> ModuleLinks() const { return root->GetContents().GetLinks(); }
    template <class T>
    T* LastStep() const
    {
        const std::vector<CAction*> actions = window.GetUndoStack().GetUndoActions();
        return actions.empty() ? nullptr : dynamic_cast<T*>(actions.back());
    }
};

TEST_F(SchematicWndLinkDragTest, AFloatOutputDraggedToAnIntInputIsOneLinkStep)
{
    CTypedPart* a = Part(5, 5, {}, {ctFloat});
    CTypedPart* b = Part(20, 5, {ctInt}, {});
    const HWND hwnd = window.GetSafeHwnd();
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(At(a, 0).x, At(a, 0).y));
    EXPECT_EQ(window.GetMouseMode(), 3);
    // Near the input, not on it: the band follows the pointer, a drop is allowed.
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(At(b, 0).x - 30, At(b, 0).y));
    EXPECT_TRUE(window.IsLinkDropAllowed());
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(At(b, 0).x, At(b, 0).y));
    EXPECT_TRUE(window.IsLinkDropAllowed());
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(At(b, 0).x, At(b, 0).y));
    EXPECT_EQ(window.GetMouseMode(), 0);
    ASSERT_EQ(Steps(), 1u) << "one link action";
    EXPECT_NE(LastStep<CActionCreateNewLink>(), nullptr);
    ASSERT_EQ(LinksInto(b, 0).size(), 1u);
    EXPECT_EQ(LinksInto(b, 0)[0]->GetSource(), a->GetOutput(0));
    EXPECT_EQ(ModuleLinks().size(), 1u);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_TRUE(LinksInto(b, 0).empty());
    EXPECT_TRUE(ModuleLinks().empty());
}

TEST_F(SchematicWndLinkDragTest, LosingTheFocusInADragDropsItAndTheReleaseAfterMakesNothing)
{
    CTypedPart* a = Part(5, 5, {}, {ctFloat});
    CTypedPart* b = Part(20, 5, {ctFloat}, {});
    const HWND hwnd = window.GetSafeHwnd();
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(At(a, 0).x, At(a, 0).y));
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(At(b, 0).x, At(b, 0).y));
    ASSERT_EQ(window.GetMouseMode(), 3);
    SendMessage(hwnd, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(window.GetMouseMode(), 0);
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(At(b, 0).x, At(b, 0).y));
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(ModuleLinks().empty());
}

TEST_F(SchematicWndLinkDragTest, DropsTheRulesRefuseOrOnNothingMakeNoStep)
{
    CTypedPart* a = Part(5, 5, {}, {ctFloat});
    CTypedPart* other = Part(5, 20, {}, {ctFloat});
    CTypedPart* view = Part(20, 5, {ctView, ctFloat}, {});
    // One link from a into view's Float input already: a second is refused.
    CModuleRef(a).CreateLink(0, CModuleRef(view), 1);
    const struct {
        const char* what;
        CPoint to;
    } rows[] = {
        {"empty space", CPoint(400, 300)},
        {"an output", At(other, 0)},
        {"an input of a type a Float may not feed", At(view, 0)},
        {"an input the same output feeds already", At(view, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Drag(At(a, 0), row.to);
        EXPECT_EQ(window.GetMouseMode(), 0);
        EXPECT_EQ(Steps(), 0u);
        EXPECT_EQ(ModuleLinks().size(), 1u);
        EXPECT_TRUE(LinksInto(view, 0).empty());
    }
}

TEST_F(SchematicWndLinkDragTest, AnInputsTopLinkIsCarriedToAnotherInputToTheBottomOrOut)
{
    CTypedPart* a = Part(5, 5, {}, {ctFloat});
    CTypedPart* b = Part(5, 20, {}, {ctFloat});
    CTypedPart* t = Part(20, 5, {ctFloat, ctFloat}, {});
    CLink* first = CModuleRef(a).CreateLink(0, CModuleRef(t), 0);
    CLink* top = CModuleRef(b).CreateLink(0, CModuleRef(t), 0);
    ASSERT_EQ(LinksInto(t, 0), (std::vector<CLink*>{first, top}));

    // On its own input: the top link becomes the first of the input's links.
    Drag(At(t, 0), CPoint(At(t, 0).x + 1, At(t, 0).y));
    ASSERT_EQ(Steps(), 1u);
    EXPECT_NE(LastStep<CActionMoveLinkPos>(), nullptr);
    EXPECT_EQ(LinksInto(t, 0), (std::vector<CLink*>{top, first}));

    // On another input: the top link (now first's) goes there, from the same output.
    Drag(At(t, 0), At(t, 1));
    ASSERT_EQ(Steps(), 2u);
    EXPECT_NE(LastStep<CActionMoveLink>(), nullptr);
    EXPECT_EQ(LinksInto(t, 0), (std::vector<CLink*>{top}));
    ASSERT_EQ(LinksInto(t, 1).size(), 1u);
    EXPECT_EQ(LinksInto(t, 1)[0]->GetSource(), a->GetOutput(0));

    // On nothing: it is deleted, and undo puts it back.
    Drag(At(t, 1), CPoint(500, 300));
    ASSERT_EQ(Steps(), 3u);
    EXPECT_NE(LastStep<CActionDeleteTopLink>(), nullptr);
    EXPECT_TRUE(LinksInto(t, 1).empty());
    EXPECT_EQ(ModuleLinks().size(), 1u);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(LinksInto(t, 1).size(), 1u);
    EXPECT_EQ(ModuleLinks().size(), 2u);
}

TEST_F(SchematicWndLinkDragTest, CtrlOverNothingMakesAComponentForTheTypeAndLinksItsFirstConnector)
{
    CTypedPart* a = Part(5, 5, {}, {ctFloat});
    qm::NoteModifiers(false, true, false);
    Drag(At(a, 0), CPoint(400, 200), MK_CONTROL);
    ASSERT_EQ(Steps(), 2u) << "the new component, then the link";
    const std::vector<CAction*> steps = window.GetUndoStack().GetUndoActions();
    EXPECT_NE(dynamic_cast<CActionDropItems*>(steps[0]), nullptr);
    EXPECT_NE(dynamic_cast<CActionCreateNewLink*>(steps[1]), nullptr);
    ASSERT_EQ(a->GetOutput(0)->GetLinks().size(), 1u);
    CInst* made = a->GetOutput(0)->GetLinks()[0]->GetTarget()->GetOwner();
    ASSERT_NE(made, static_cast<CInst*>(a));
    EXPECT_EQ(made->GetTypeId(), 11) << "a Float output makes the Float component";
    EXPECT_EQ(a->GetOutput(0)->GetLinks()[0]->GetTarget(), made->GetInput(0));

    // Shift and Ctrl ask for a module output port, which the root may not have.
    qm::NoteModifiers(true, true, false);
    Drag(At(a, 0), CPoint(400, 320), MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(Steps(), 2u);
    EXPECT_EQ(a->GetOutput(0)->GetLinks().size(), 1u);
}

TEST_F(SchematicWndLinkDragTest, CtrlReleaseFromATriggerPlacesTheLibrarysTriggerCounterOnItsFirstInput)
{
    // The program's System modules hold a "Trigger Counter": a module with one input.
    const std::string system =
        Cp1252ToUtf8(GetModulesFolder()) + "/System/link-drag-test-" + std::to_string(::getpid());
    std::filesystem::create_directories(system);
    struct Remove {
        std::string folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } remove{system};
    CInstCustom* counter = AddModule(80, 40);
    ASSERT_FALSE(Model().CreateComponentAt(PointF(8, 8), 138, counter).IsEmpty()) << "an input port";
    ASSERT_EQ(counter->GetInputCount(), 1);
    CModule entry("Trigger Counter", counter);
    ASSERT_TRUE(entry.SaveToFile((system + "/Trigger Counter.hom").c_str()));
    CToolbox toolbox;
    ASSERT_EQ(toolbox.AddModuleFolder(system.c_str()), 1);
    window.SetToolbox(&toolbox);

    CTypedPart* a = Part(5, 5, {}, {ctTrigger});
    qm::NoteModifiers(false, true, false);
    Drag(At(a, 0), CPoint(400, 200), MK_CONTROL);
    ASSERT_EQ(Steps(), 2u) << "the new module, then the link";
    ASSERT_EQ(a->GetOutput(0)->GetLinks().size(), 1u);
    CInst* made = a->GetOutput(0)->GetLinks()[0]->GetTarget()->GetOwner();
    ASSERT_TRUE(made->IsModule());
    EXPECT_NE(made, static_cast<CInst*>(counter));
    EXPECT_EQ(made->GetParent(), root);
    EXPECT_EQ(made->GetInputCount(), 1);
    EXPECT_EQ(a->GetOutput(0)->GetLinks()[0]->GetTarget(), made->GetInput(0));
    window.SetToolbox(nullptr);
}

// The preview is the component the release makes: a picture 4 zooms wider
// and higher than it, opaque where the component lies (its top left 1 zoom
// in and, for a Float component, 1 zoom down), clear in the margin.
TEST_F(SchematicWndLinkDragTest, ACtrlDragOverNothingPreviewsWhatTheReleaseMakes)
{
    CTypedPart* a = Part(5, 5, {}, {ctFloat});
    CTypedPart* b = Part(20, 5, {ctFloat}, {});
    const HWND hwnd = window.GetSafeHwnd();
    const CPoint empty(400, 200);
    // The overlay's pixels at half opacity: the preview's opaque body.
    const auto halfOpaque = [&] {
        Bitmap overlay(kWidth, kHeight, PixelFormat32bppARGB);
        {
            Graphics g(&overlay);
            window.DrawOverlay(g);
        }
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                Color c;
                overlay.GetPixel(x, y, &c);
                n += c.GetA() >= 125 && c.GetA() <= 130 ? 1 : 0;
            }
        return n;
    };
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(At(a, 0).x, At(a, 0).y));
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(empty.x, empty.y));
    EXPECT_FALSE(window.IsLinkDropPreviewShown()) << "without Ctrl";
    EXPECT_EQ(window.GetLinkDropPreview(), nullptr);
    EXPECT_EQ(halfOpaque(), 0);

    // Pressing Ctrl during the drag shows it at once.
    qm::NoteModifiers(false, true, false);
    SendMessage(hwnd, WM_KEYDOWN, VK_CONTROL, 0);
    ASSERT_TRUE(window.IsLinkDropPreviewShown());
    const Bitmap* preview = window.GetLinkDropPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_GT(halfOpaque(), 100) << "the overlay draws it at half opacity";
    const int width = static_cast<int>(preview->GetWidth()), height = static_cast<int>(preview->GetHeight());
    Bitmap copy(width, height, PixelFormat32bppARGB);
    {
        Graphics g(&copy);
        g.DrawImage(const_cast<Bitmap*>(preview), 0, 0);
    }

    // Over an input the release links there: no preview.
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(At(b, 0).x, At(b, 0).y));
    EXPECT_FALSE(window.IsLinkDropPreviewShown());
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(empty.x, empty.y));
    EXPECT_TRUE(window.IsLinkDropPreviewShown());
    SendMessage(hwnd, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(empty.x, empty.y));
    EXPECT_FALSE(window.IsLinkDropPreviewShown());
    EXPECT_EQ(window.GetLinkDropPreview(), nullptr) << "gone with the drag";

    ASSERT_EQ(a->GetOutput(0)->GetLinks().size(), 1u);
    CInst* made = a->GetOutput(0)->GetLinks()[0]->GetTarget()->GetOwner();
    ASSERT_EQ(made->GetTypeId(), 11);
    const RectF r = CModuleRef(made).GetViewRect(8);
    EXPECT_EQ(width, static_cast<int>(std::lround(r.Width)) + 32);
    EXPECT_EQ(height, static_cast<int>(std::lround(r.Height)) + 32);
    Color pixel;
    copy.GetPixel(width / 2 - 8, 8 + static_cast<int>(r.Height / 2), &pixel);
    EXPECT_EQ(pixel.GetA(), 255) << "the component's body";
    const std::pair<int, int> margin[] = {{2, 2}, {width - 2, height - 2}, {width / 2, height - 3}};
    for (const auto& [x, y] : margin) {
        copy.GetPixel(x, y, &pixel);
        EXPECT_EQ(pixel.GetA(), 0) << x << "," << y << ": the margin";
    }
}

TEST_F(SchematicWndLinkDragTest, ShiftCtrlPreviewsAnOutputPortInsideAModuleAndNothingAtTheTop)
{
    const HWND hwnd = window.GetSafeHwnd();
    const CPoint empty(400, 200);
    const auto previewOfDrag = [&](CInst* from) {
        qm::NoteModifiers(true, true, false);
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(At(from, 0).x, At(from, 0).y));
        SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(empty.x, empty.y));
        const bool made = window.GetLinkDropPreview() != nullptr;
        EXPECT_TRUE(window.IsLinkDropPreviewShown()) << "shown even when there is nothing to show";
        // Shift let go: the preview is made again, of the Float component.
        qm::NoteModifiers(false, true, false);
        SendMessage(hwnd, WM_KEYUP, VK_SHIFT, 0);
        EXPECT_NE(window.GetLinkDropPreview(), nullptr);
        qm::NoteModifiers(false, false, false);
        SendMessage(hwnd, WM_KEYUP, VK_CONTROL, 0);
        EXPECT_FALSE(window.IsLinkDropPreviewShown());
        SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(empty.x, empty.y));
        return made;
    };
    CTypedPart* top = Part(5, 5, {}, {ctFloat});
    EXPECT_FALSE(previewOfDrag(top)) << "the top module takes no port";

    CInstCustom* module = AddModule(40, 40);
    module->SetZoom(8);
    CTypedPart* inner = AddTypedPart(module, 5, 5, {}, {ctFloat});
    Model().ShowModule(CModuleRef(module));
    EXPECT_TRUE(previewOfDrag(inner));
    EXPECT_EQ(module->GetContents().GetComponentCount(), 1) << "the previews made nothing in the module";
}

} // namespace
} // namespace qmtest
