// The editing model: its view arithmetic (zoom, scroll, the visible area),
// its answers without an engine, the selection and its hit tests, moving by
// whole grid units and the commands the bar offers.

#include "EditorFixture.h"

#include "drawing/DrawText.h"
#include "editor/history/ModuleHistoryPanel.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstModuleGui.h"
#include "model/LinkRef.h"
#include "model/ModelPreferences.h"
#include "platform/WindowInput.h"

#include <cmath>

namespace qmtest {
namespace {

using SchematicModifierTest = EditorTest;

// The model is built here without a window or an engine, so each call has to find nothing to work
// on and still return. Every getter answers a fixed neutral value, and the calls that would change
// something must pass without effect.
TEST(SchematicModifierAlone, WithoutAnEngineItAnswersNeutralValues)
{
    CSchematicModifier model;
    EXPECT_EQ(model.GetZoom(), 8.0f);
    EXPECT_EQ(model.GetViewOffset().X, 0.0f);
    EXPECT_EQ(model.GetViewOffset().Y, 0.0f);
    EXPECT_TRUE(model.GetCurrentModule().IsEmpty());
    EXPECT_TRUE(model.GetRootModule().IsEmpty());
    EXPECT_TRUE(model.HitTestComponent(PointF(10, 10)).IsEmpty());
    EXPECT_TRUE(model.CollectInRect(RectF(0, 0, 1000, 1000), false).empty());
    const RectF area = model.GetVisibleArea();
    EXPECT_EQ(area.X + area.Y + area.Width + area.Height, 0.0f) << "no window, no visible area";
    // Neither call has a shown module to act on. The zoom is read once more at the end of the test
    // and is still 8, so SetZoom(3) left nothing behind that a later read could pick up.
    model.ScrollBy(PointF(100, 100));
    model.SetZoom(3);
    EXPECT_FALSE(model.GoToParent());
    EXPECT_FALSE(model.EnterModule(CModuleRef()));
    EXPECT_EQ(model.GetZoom(), 8.0f);
}

TEST_F(SchematicModifierTest, ZoomIsAWholeNumberOfAtLeastOne)
{
    // The value is rounded to the nearest whole number first and raised to 1 afterwards: 0.3
    // rounds to 0 and becomes 1, as does -4. The halves go up, 1.5 to 2 and 2.5 to 3, so this is
    // not rounding to the nearest even number, which would turn 2.5 into 2.
    const struct {
        float set, stored;
    } cases[] = {{0.3f, 1.0f}, {2.5f, 3.0f}, {7.49f, 7.0f}, {1.5f, 2.0f}, {-4.0f, 1.0f}, {12.0f, 12.0f}};
    for (const auto& row : cases) {
        Model().SetZoom(row.set);
        EXPECT_EQ(Model().GetZoom(), row.stored) << row.set;
    }
}

TEST_F(SchematicModifierTest, TheVisibleAreaIsTheClientAreaInGridUnits)
{
    // The offset is kept in pixels and the area comes out in grid units: 80 / 8 = 10 and 40 / 8 =
    // 5. The expected size of 100 by 50 units stands for a client area of 800 by 400 pixels at
    // this zoom.
    root->SetZoom(8);
    Model().SetViewOffset(PointF(80, 40));
    const RectF area = Model().GetVisibleArea();
    EXPECT_EQ(area.X, 10.0f);
    EXPECT_EQ(area.Y, 5.0f);
    EXPECT_EQ(area.Width, 100.0f);
    EXPECT_EQ(area.Height, 50.0f);
    // This conversion only adds the scroll offset, 3 + 80 and 4 + 40. The result is still in
    // pixels, unlike the visible area above, so a caller that needs grid units has to divide by
    // the zoom itself.
    const PointF schematic = Model().ViewToSchematic(PointF(3, 4));
    EXPECT_EQ(schematic.X, 83.0f);
    EXPECT_EQ(schematic.Y, 44.0f);
}

TEST_F(SchematicModifierTest, ScrollingStaysBetweenTheOriginAndFiveUnitsBeforeTheFarEdge)
{
    // The upper limit scales with the zoom: 1019 units are 8152 pixels at zoom 8 and 3057 at zoom
    // 3. Each axis is limited on its own, as the second row shows. The sum is rounded, not the
    // delta: 24 - 2.5 = 21.5 gives 22, whereas a delta rounded to -3 first would give 21.
    const struct {
        float zoom;
        PointF start, delta, end;
    } cases[] = {
        {8, {0, 0}, {1e7f, 1e7f}, {1019 * 8, 1019 * 8}},
        {3, {0, 0}, {1e7f, 20}, {1019 * 3, 20}},
        {8, {40, 40}, {-100, -39.5f}, {0, 1}}, // 0.5 rounds away from zero
        {8, {16, 24}, {2.5f, -2.5f}, {19, 22}},
    };
    for (const auto& row : cases) {
        // The zoom goes first because the scroll limits depend on it, and the offset is set anew
        // so that no row starts where the previous one stopped.
        root->SetZoom(row.zoom);
        Model().SetViewOffset(row.start);
        Model().ScrollBy(row.delta);
        EXPECT_EQ(Model().GetViewOffset().X, row.end.X) << row.delta.X;
        EXPECT_EQ(Model().GetViewOffset().Y, row.end.Y) << row.delta.Y;
    }
    // ScrollTo counts the delta in grid units.
    root->SetZoom(8);
    // With a start of 8 pixels and zoom 8, the X axis ends at 8 + 2 * 8 = 24 and the Y axis at 8 -
    // 1 * 8 = 0.
    Model().ScrollTo(PointF(8, 8), PointF(2, -1));
    EXPECT_EQ(Model().GetViewOffset().X, 24.0f);
    EXPECT_EQ(Model().GetViewOffset().Y, 0.0f);
}

TEST_F(SchematicModifierTest, HitTestsTakeLeftAndTopEdgesAndSelectedComponentsFirst)
{
    root->SetZoom(8);
    CInstCustom* lower = AddModule(10, 10);
    CInstCustom* upper = AddModule(12, 11); // drawn later, so on top where they overlap
    const RectF r = CModuleRef(lower).GetViewRect(8);
    const RectF u = CModuleRef(upper).GetViewRect(8);
    ASSERT_GT(r.X + r.Width, u.X) << "the two modules overlap";
    const PointF overlap(u.X + 1, u.Y + 1);
    // A component's box is half open: its left and top edges belong to it, its right and bottom
    // edges do not. Two boxes that share an edge therefore never both claim the same point.
    // Nothing is selected yet, so the last row is settled by drawing order alone.
    const struct {
        PointF point;
        CInst* hit;
    } cases[] = {
        {{r.X, r.Y + 1}, lower},                        // left edge
        {{r.X + 1, r.Y}, lower},                        // top edge
        {{r.X - 0.01f, r.Y + 1}, nullptr},              // just outside
        {{u.X + u.Width, u.Y + u.Height - 1}, nullptr}, // right edge of the upper one
        {{u.X + u.Width - 1, u.Y + u.Height}, nullptr}, // bottom edge
        {overlap, upper},                               // the one on top
    };
    for (const auto& row : cases)
        EXPECT_EQ(Model().HitTestComponent(row.point).GetComponent(), row.hit) << row.point.X << "," << row.point.Y;
    // The same point gave the upper module in the table above. Selecting the lower one reverses
    // the answer, so a component partly covered by another can still be grabbed once it is
    // selected.
    Model().SetSelected(CModuleRef(lower), true);
    EXPECT_EQ(Model().HitTestComponent(overlap).GetComponent(), lower) << "a selected component is taken first";
}

TEST_F(SchematicModifierTest, OutsideTheEditorOnlyModulesAreHitByTheirBox)
{
    root->SetZoom(8);
    CInstCustom* module = AddModule(10, 10);
    const PointF inside(CModuleRef(module).GetViewRect(8).X + 2, CModuleRef(module).GetViewRect(8).Y + 2);
    // Declared last, so that the module and the point are prepared in the editor's own mode and
    // only the hit test runs in the other one.
    ScopedRunMode plugin{2};
    EXPECT_EQ(Model().HitTestComponent(inside).GetComponent(), module);
}

TEST_F(SchematicModifierTest, AddingToTheSelectionTogglesEachComponent)
{
    CModuleRef a(AddModule(2, 2)), b(AddModule(20, 2)), c(AddModule(40, 2));
    Model().SetSelected(a, true);
    // Selecting a component that is already selected must not add a second entry, otherwise a
    // later move or copy of the selection would treat it twice.
    Model().SetSelected(a, true);
    EXPECT_EQ(Model().GetSelection().size(), 1u) << "a component is selected once";
    // With true the list is applied to the selection as it stands, entry by entry: a was selected
    // and drops out, b was not and comes in.
    Model().AddToSelection({a, b}, true);
    ASSERT_EQ(Model().GetSelection().size(), 1u);
    EXPECT_EQ(Model().GetSelection()[0], b) << "a was toggled off, b on";
    // With false the old selection is dropped first, so b is gone and a is added rather than
    // toggled. The order of the list is kept, which matters to code that treats the first selected
    // component specially, such as the flash.
    Model().AddToSelection({c, a}, false);
    ASSERT_EQ(Model().GetSelection().size(), 2u);
    EXPECT_EQ(Model().GetSelection()[0], c);
    EXPECT_EQ(Model().GetSelection()[1], a);
    Model().ToggleSelected(c);
    EXPECT_FALSE(Model().IsSelected(c));
}

TEST_F(SchematicModifierTest, TheRectangleCollectsComponentsInsideOrTouchingIt)
{
    root->SetZoom(8);
    CModuleRef a(AddModule(2, 2)), b(AddModule(30, 2));
    const RectF ra = a.GetViewRect(8);
    // Exactly a's rectangle, drawn from its bottom-right corner.
    const RectF flipped(ra.X + ra.Width, ra.Y + ra.Height, -ra.Width, -ra.Height);
    // Dragging up and to the left gives a negative width and height, so the rectangle has to be
    // normalised before it is compared. It then equals a's own box, and a component that fills the
    // rectangle exactly still counts as inside.
    const auto inside = Model().CollectInRect(flipped, true);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0], a);
    // A strip through both modules' tops touches both and holds neither.
    const RectF strip(0, ra.Y + 1, 1000, 2);
    EXPECT_EQ(Model().CollectInRect(strip, false).size(), 2u);
    EXPECT_TRUE(Model().CollectInRect(strip, true).empty());
    // Touching only an edge is not overlapping.
    EXPECT_TRUE(Model().CollectInRect(RectF(0, 0, ra.X, 1000), false).empty());
    (void)b;
}

TEST_F(SchematicModifierTest, MovesAreWholeGridUnitsTruncatedTowardZero)
{
    root->SetZoom(8);
    CInstCustom* a = AddModule(10, 10);
    // The module is not put back between rows, so x and y build on the row before. From (10, 10),
    // -7 / 8 truncates to 0 and 12 / 8 to 1, giving (10, 11). Then 7.9 and -7.9 move nothing, 16
    // and -8 give (12, 10), and -8.5 moves one unit left to (11, 10).
    const struct {
        float dx, dy;
        int x, y;
    } cases[] = {{-7, 12, 10, 11}, {7.9f, -7.9f, 10, 11}, {16, -8, 12, 10}, {-8.5f, 0, 11, 10}};
    for (const auto& row : cases) {
        Model().OffsetComponents({CModuleRef(a)}, row.dx, row.dy);
        EXPECT_EQ(a->GetX(), row.x) << row.dx;
        EXPECT_EQ(a->GetY(), row.y) << row.dy;
    }
    // The next keyboard insertion goes four units right of the moved group.
    const RectF r = CModuleRef(a).GetGridRect();
    EXPECT_EQ(Model().GetInsertPoint().X, r.X + r.Width + 4);
    EXPECT_EQ(Model().GetInsertPoint().Y, r.Y);
}

TEST_F(SchematicModifierTest, TheCommandBarOffersWhatTheSelectionAllows)
{
    CModuleRef a(AddModule(2, 2)), b(AddModule(20, 2));
    using C = CSchematicModifier;
    // Delete is offered even with nothing selected. The lists are compared as vectors, so the
    // order of the commands on the bar is checked along with their presence.
    EXPECT_EQ(Model().GetCommands(), std::vector<int>{C::Delete});
    Model().SetSelected(a, true);
    // A module without panels of its own can show hidden ones: its
    // properties and its front panel.
    EXPECT_EQ(Model().GetCommands(),
              (std::vector<int>{C::Delete, C::SetName, C::MoveIntoModule, C::MakeModuleCommand, C::AddToToolbox,
                                C::Properties, C::ToggleFrontPanel, C::CreateStandalone}));
    // A second module removes the commands that need a single target: naming, entering,
    // properties, front panel and standalone. Linking takes their place, since it needs more than
    // one component.
    Model().SetSelected(b, true);
    EXPECT_EQ(Model().GetCommands(),
              (std::vector<int>{C::Delete, C::MakeModuleCommand, C::LinkSelected, C::AddToToolbox}));
}

TEST_F(SchematicModifierTest, EnteringAndLeavingAModuleShowsItAndSelectsWhereTheUserCameFrom)
{
    CInstCustom* outer = AddModule(4, 4);
    CInstCustom* inner = AddModule(2, 2, outer);
    // The outer module is selected before it is entered so that the empty selection afterwards
    // means something: entering has to clear it, because the selected component is not part of the
    // module now shown.
    Model().SetSelected(CModuleRef(outer), true);
    EXPECT_FALSE(Model().EnterModule(CModuleRef())) << "nothing to enter";
    ASSERT_TRUE(Model().EnterModule(CModuleRef(outer)));
    EXPECT_EQ(Model().GetShownModule(), outer);
    EXPECT_TRUE(Model().GetSelection().empty());
    ASSERT_TRUE(Model().EnterModule(CModuleRef(inner)));
    // Going up selects the module just left. From inner the view returns to outer with inner
    // selected, and a second step leads to the root, where a third has nowhere to go and answers
    // false.
    ASSERT_TRUE(Model().GoToParent());
    EXPECT_EQ(Model().GetShownModule(), outer);
    ASSERT_EQ(Model().GetSelection().size(), 1u);
    EXPECT_EQ(Model().GetSelection()[0].GetComponent(), inner);
    ASSERT_TRUE(Model().GoToParent());
    EXPECT_EQ(Model().GetShownModule(), root);
    EXPECT_FALSE(Model().GoToParent()) << "the root is the top";
}

TEST_F(SchematicModifierTest, AModuleWithAPropertiesPanelHasItsButtonLeftOfTheBottomRightCorner)
{
    CInstCustom* module = AddModule(10, 10);
    module->GetContents().AddComponent(module->CreateComponent(CInstModuleGui::kPropertiesTypeId, &synth, 2, 2));
    CModuleRef handle(module);
    ASSERT_TRUE(handle.HasPropertiesGui());
    // The zoom is passed to both the rectangle and the hit test, so the two agree without the
    // root's zoom being set in this test. The button's area is 16 by 16 pixels here, two grid
    // units each way, with one unit left free at the right edge.
    const RectF r = handle.GetViewRect(8);
    const float right = r.X + r.Width, bottom = r.Y + r.Height;
    // Zoom 8: x in [right - 24, right - 8), y in [bottom - 16, bottom).
    const struct {
        float dx, dy;
        bool hit;
    } cases[] = {{-24, -16, true}, {-8.01f, -0.01f, true}, {-8, -4, false}, {-24.01f, -4, false},
                 {-16, 0, false},  {-16, -16.01f, false},  {-16, -8, true}};
    for (const auto& row : cases)
        EXPECT_EQ(handle.HitTestPropertiesButton(PointF(right + row.dx, bottom + row.dy), 8), row.hit)
            << row.dx << "," << row.dy;
    // The point lies 16 left and 8 up from the corner, the last row of the table, which was a hit
    // a moment ago. Only the run mode has changed.
    ScopedRunMode plugin{2};
    EXPECT_FALSE(handle.HitTestPropertiesButton(PointF(right - 16, bottom - 8), 8)) << "only in the editor";
}

// A component whose drawing has a code area: selected, it shows the name
// tabs of its connectors, which the hit test takes as the component.
class CScriptedPart : public CEditorTestPart {
public:
    using CEditorTestPart::CEditorTestPart;
    bool IsScripted() override { return true; }
};

// Ctrl held for the scope of a test, as the window's key messages note it.
struct CtrlHeld {
    // Shift is the first flag and Ctrl the second. The destructor clears all three instead of
    // restoring earlier ones, so a modifier noted before this object was created is lost when it
    // goes.
    CtrlHeld() { qm::NoteModifiers(false, true, false); }
    ~CtrlHeld() { qm::NoteModifiers(false, false, false); }
};

TEST_F(SchematicModifierTest, LabelsAndTheNameTabsOfASelectedScriptedComponentAreHitsToo)
{
    root->SetZoom(8);
    CInstCustom* module = AddModule(10, 10);
    // The label's rectangle is in grid units and is multiplied by the zoom to get a view position.
    // The point is halfway across and 0.8 pixels below the label's top. It is worked out while the
    // label is still empty and used again once it has a text.
    const RectF label = module->GetLabelRect(PointF(10, 10));
    const PointF onLabel((label.X + label.Width / 2) * 8, (label.Y + 0.1f) * 8);
    ASSERT_FALSE(CModuleRef(module).GetViewRect(8).Contains(onLabel)) << "the label lies outside the body";
    EXPECT_TRUE(Model().HitTestComponent(onLabel).IsEmpty()) << "an empty label is no hit";
    {
        // The inner block limits Ctrl to this one check. Ctrl makes the place of an empty label a
        // target; after it is released the label needs a text to be hit.
        CtrlHeld ctrl;
        EXPECT_EQ(Model().HitTestComponent(onLabel).GetComponent(), module) << "with Ctrl its place is";
    }
    module->SetLabel("Filter");
    EXPECT_EQ(Model().HitTestComponent(onLabel).GetComponent(), module);

    // The contents take ownership of the part, so the test keeps only a plain pointer, cast back
    // to the type that was just created.
    auto* part =
        static_cast<CScriptedPart*>(root->GetContents().AddComponent(std::make_unique<CScriptedPart>(root, 40, 20)));
    const CModuleRef handle(part);
    part->GetInput(0)->SetName("gain");
    const PointF input = handle.GetConnectorViewPos(0, 8);
    // Left of the input: from input - 2 zooms - the text's width, 0.86 zoom
    // short of the input's own place.
    const PointF onTab(input.X - 20, input.Y);
    EXPECT_TRUE(Model().HitTestComponent(onTab).IsEmpty()) << "tabs show for a selected component";
    Model().SetSelected(handle, true);
    EXPECT_EQ(Model().HitTestComponent(onTab).GetComponent(), part);
    part->GetInput(0)->SetName("");
    EXPECT_TRUE(Model().HitTestComponent(onTab).IsEmpty()) << "a tab without a name is no hit";
    {
        CtrlHeld ctrl;
        EXPECT_EQ(Model().HitTestComponent(onTab).GetComponent(), part) << "with Ctrl it is";
    }
    {
        ScopedRunMode plugin{2};
        // The name is put back first, so that the part is selected and its tab named, just as when
        // it was hit above. The miss can then only come from the run mode.
        part->GetInput(0)->SetName("gain");
        EXPECT_TRUE(Model().HitTestComponent(onTab).IsEmpty()) << "only in the editor";
    }
}

TEST_F(SchematicModifierTest, ANameTabShowsTheTextAfterTheSeparatorLeftOfAnInputAndRightOfAnOutput)
{
    root->SetZoom(8);
    CInst* part = AddPart(40, 20);
    const CModuleRef handle(part);
    // The bitmap is never looked at; it only gives the text measurement a Graphics to work with.
    // It is declared before the Graphics so that it outlives it.
    Gdiplus::Bitmap scratch(1, 1, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&scratch);
    // Face, size and style have to match what the tabs are measured with, because the widths below
    // are compared almost exactly.
    const auto width = [&](const char* text) {
        return MeasureTextWithFace(&g, text, u"Arial", 8.8f, Gdiplus::FontStyleRegular, 1000).Width;
    };
    const PointF in = handle.GetConnectorViewPos(0, 8), out = handle.GetConnectorViewPos(1, 8);
    // The separator is a backslash followed by the letter n, two characters and not a line break.
    // An empty name is measured as the placeholder "New Name", so its tab still has a width.
    const struct {
        const char* name;
        const char* shown;
    } rows[] = {{"gain\\nlevel", "level"}, {"gain", "gain"}, {"", "New Name"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        part->GetInput(0)->SetName(row.name);
        part->GetOutput(0)->SetName(row.name);
        const float w = width(row.shown);
        const RectF input = Model().GetConnectorTabRect(handle, 0);
        EXPECT_FLOAT_EQ(input.X, in.X - 16 - w);
        EXPECT_FLOAT_EQ(input.Width, w + 8 * 0.86f);
        EXPECT_FLOAT_EQ(input.Y, in.Y - 8 * 0.75f - 2);
        const RectF output = Model().GetConnectorTabRect(handle, 1);
        // The gap is the same on both sides: the output's tab starts 1.14 * 8 = 9.12 pixels right
        // of its connector, and the input's ends 2 * 8 - 0.86 * 8 = 9.12 pixels left of its own.
        EXPECT_FLOAT_EQ(output.X, out.X + 8 * 1.14f);
        EXPECT_FLOAT_EQ(output.Width, w + 8);
        const RectF inputs = Model().GetInputTabsBounds(handle), outputs = Model().GetOutputTabsBounds(handle);
        // A connector without a name has a tab rectangle of its own but adds nothing to the
        // bounds, so the outer edges are compared only for the named rows: left for inputs, right
        // for outputs.
        EXPECT_EQ(inputs.Width > 0, *row.name != 0) << "only named connectors count";
        if (*row.name) {
            EXPECT_FLOAT_EQ(inputs.X, input.X);
            EXPECT_FLOAT_EQ(outputs.GetRight(), output.GetRight());
        }
    }
}

// The links of the selection widen its bounds when asked; otherwise only
// the bend points of links between two of the components do.
TEST_F(SchematicModifierTest, TheSelectionsBoundsTakeInItsLinksWhenAsked)
{
    root->SetZoom(8);
    CInstCustom* a = AddModule(10, 10);
    CInstCustom* b = AddModule(10, 10, nullptr);
    // b is moved away to the right and down, so the link has to leave a's box in both directions.
    // That is what the right and bottom checks below rely on.
    b->MoveBy(50, 30, 0);
    CInst* out = a->GetContents().AddComponent(CInstAllOut::Create(CInstAllOut::kTypeId, &synth, a, 20, 2));
    CInst* in = b->GetContents().AddComponent(CInstAllIn::Create(CInstAllIn::kTypeId, &synth, b, 2, 2));
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(root->CreateLink(a, b, 0, 0), nullptr);
    Model().SetSelected(CModuleRef(a), true);
    const RectF own = CModuleRef(a).GetViewRect(8);
    const RectF plain = Model().GetSelectionBounds(true, false);
    EXPECT_TRUE(plain.Equals(own)) << "the link leaves the selection";
    const RectF withLinks = Model().GetSelectionBounds(false, false, true);
    const PointF end = CModuleRef(b).GetConnectorViewPos(0, 8);
    // The bounds may reach past the connector, so only a lower limit is checked here. The left
    // edge can be compared directly, since the link runs off to the right.
    EXPECT_GE(withLinks.GetRight(), end.X) << "to the link's far end";
    EXPECT_GE(withLinks.GetBottom(), end.Y);
    EXPECT_FLOAT_EQ(withLinks.X, own.X);
    // The link counts although only one of its two ends is selected.
    ASSERT_EQ(Model().GetSelectionLinks().size(), 1u);
    Model().ClearSelection();
    EXPECT_TRUE(Model().GetSelectionLinks().empty());
}

TEST_F(SchematicModifierTest, TheSelectionsPredicatesAnswerForItsModules)
{
    // With nothing selected, the question about all is true and the questions about any are false.
    // A caller that needs at least one module has to check for an empty selection itself.
    EXPECT_TRUE(Model().AllSelectedAreModules()) << "an empty selection";
    EXPECT_FALSE(Model().AnyShownInParent());
    EXPECT_FALSE(Model().AnyEditPanelOff());
    EXPECT_FALSE(Model().IsSinglePropertiesShown());
    CInstCustom* panelled = AddModule(10, 10);
    panelled->GetContents().AddComponent(
        CInstModuleGui::Create(CInstModuleGui::kFrontPanelTypeId, &synth, panelled, 2, 2));
    panelled->GetContents().AddComponent(
        CInstModuleGui::Create(CInstModuleGui::kPropertiesTypeId, &synth, panelled, 2, 12));
    CInst* part = AddPart(60, 10);
    Model().SetSelected(CModuleRef(panelled), true);
    EXPECT_TRUE(Model().AllSelectedAreModules());
    EXPECT_TRUE(Model().AnyShownInParent());
    EXPECT_TRUE(Model().AnyEditPanelOff());
    window.SetPanelEdit(CModuleRef(panelled), true);
    EXPECT_FALSE(Model().AnyEditPanelOff());
    panelled->ShowProperties();
    EXPECT_TRUE(Model().IsSinglePropertiesShown());
    // The part is not a module, which settles the first answer. The panelled module still shows
    // its properties, so the second one turns false only because two components are now selected.
    Model().SetSelected(CModuleRef(part), true);
    EXPECT_FALSE(Model().AllSelectedAreModules());
    EXPECT_FALSE(Model().IsSinglePropertiesShown()) << "one component only";
}

// Show in parent: the modules that show as much as any selected one does
// switch, so a mixed selection ends with none shown, then all.
TEST_F(SchematicModifierTest, ShowInParentSwitchesTheModulesThatShowAsMuchAsAny)
{
    std::vector<CInstModuleGui*> panels;
    for (int i = 0; i < 3; ++i) {
        CInstCustom* m = AddModule(10 + 20 * i, 10);
        panels.push_back(static_cast<CInstModuleGui*>(
            m->GetContents().AddComponent(CInstModuleGui::Create(CInstModuleGui::kFrontPanelTypeId, &synth, m, 2, 2))));
        Model().SetSelected(CModuleRef(m), true);
    }
    CInstCustom* box = AddModule(80, 10); // no front panel: never switched
    Model().SetSelected(CModuleRef(box), true);
    panels[1]->SetEnabled(false);
    const auto flags = [&] {
        return std::vector<bool>{panels[0]->IsEnabled(), panels[1]->IsEnabled(), panels[2]->IsEnabled()};
    };
    // Before the call the panels are on, off, on. The most any module shows is on, so the first
    // and third switch off and the second stays as it is. Now all three are level, and the next
    // call switches them on together.
    Model().ToggleShowInParent();
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false}));
    Model().ToggleShowInParent();
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(CModuleRef(box).IsFrontPanelActive());
}

// The properties of the selected modules open and close together; pinned,
// an open properties panel stays when the selection goes, unpinned it
// closes with "Auto close properties".
TEST_F(SchematicModifierTest, PropertiesOpenTogetherAndOnlyPinnedOnesOutlastTheSelection)
{
    std::vector<CInstCustom*> modules;
    for (int i = 0; i < 2; ++i) {
        CInstCustom* m = AddModule(10 + 30 * i, 10);
        m->GetContents().AddComponent(CInstModuleGui::Create(CInstModuleGui::kPropertiesTypeId, &synth, m, 2, 2));
        Model().SetSelected(CModuleRef(m), true);
        modules.push_back(m);
    }
    Model().ToggleSelectedProperties();
    EXPECT_TRUE(modules[0]->IsShowingProperties());
    EXPECT_TRUE(modules[1]->IsShowingProperties());
    Model().ToggleSelectedProperties();
    EXPECT_FALSE(modules[0]->IsShowingProperties());
    Model().ToggleSelectedProperties();
    Model().SetSelected(CModuleRef(modules[1]), false);
    Model().SetPropertiesPinned(true);
    EXPECT_TRUE(modules[0]->m_propertiesPinned);
    EXPECT_FALSE(modules[1]->m_propertiesPinned) << "only the selected ones";
    // Selected again so that both modules lose their selection in the same call and differ only in
    // the pin.
    Model().SetSelected(CModuleRef(modules[1]), true);
    Model().ClearSelection(true);
    EXPECT_TRUE(modules[0]->IsShowingProperties()) << "pinned";
    EXPECT_FALSE(modules[1]->IsShowingProperties()) << "closed with the selection";

    // The preferences are reached through free functions and not through the fixture, so a change
    // would carry over into later tests. The old values are kept here and set back before the
    // final check.
    const ModelPreferences before = GetModelPreferences();
    ModelPreferences keepOpen = before;
    keepOpen.autoCloseProperties = false;
    SetModelPreferences(keepOpen);
    Model().SetSelected(CModuleRef(modules[1]), true);
    // This panel was closed along with the selection above, so the toggle opens it. It is not
    // pinned, which leaves the preference as the only reason for it to stay open.
    Model().ToggleSelectedProperties();
    Model().ClearSelection(true);
    SetModelPreferences(before);
    EXPECT_TRUE(modules[1]->IsShowingProperties()) << "left open without the preference";
}

TEST_F(SchematicModifierTest, DuplicatingTheSelectionSelectsTheCopiesMovedByWholeUnits)
{
    root->SetZoom(8);
    CInstCustom* a = AddModule(10, 10);
    a->SetLabel("A");
    CInstCustom* b = AddModule(30, 12);
    Model().SetSelected(CModuleRef(a), true);
    Model().SetSelected(CModuleRef(b), true);
    // The offset is in pixels and is truncated like a move: 16 / 8 takes X from 10 to 12 and from
    // 30 to 32, and -9 / 8 becomes -1, taking Y from 10 to 9.
    Model().DuplicateSelection(16, -9);
    ASSERT_EQ(root->GetContents().GetComponentCount(), 4);
    // This refers to the model's own list and is no copy. ClearSelection below empties it, so the
    // checks on the copies have to come first.
    const std::vector<CModuleRef>& copies = Model().GetSelection();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0].GetComponent(), a);
    EXPECT_EQ(copies[0].GetLabel(), CString("A"));
    EXPECT_EQ(copies[0].GetComponent()->GetX(), 12) << "16 pixels: two units";
    EXPECT_EQ(copies[0].GetComponent()->GetY(), 9) << "-9 pixels: one unit, toward zero";
    EXPECT_EQ(copies[1].GetComponent()->GetX(), 32);
    Model().ClearSelection();
    Model().DuplicateSelection(8, 8);
    EXPECT_EQ(root->GetContents().GetComponentCount(), 4) << "nothing selected, nothing copied";
}

// The flash draws the first selected component in the flash colours while
// it waits, then as before; without a selection nothing happens.
TEST_F(SchematicModifierTest, TheFlashShowsTheFirstSelectedComponentInTheFlashColours)
{
    root->SetZoom(8);
    CInstCustom* module = AddModule(10, 10);
    const RectF r = CModuleRef(module).GetViewRect(8);
    const int x = static_cast<int>(r.X + r.Width / 2), y = static_cast<int>(r.Y + r.Height / 2);
    int waits = 0;
    std::vector<bool> flashing;
    // The model calls this function in place of its pause, while the flash is on. The emptiness
    // test comes first because front() on an empty vector is undefined.
    Model().SetFlashWait([&] {
        ++waits;
        flashing.push_back(!Model().GetSelection().empty() && Model().GetSelection().front().GetFlash());
    });
    Model().FlashSelection();
    EXPECT_EQ(waits, 0) << "nothing selected";
    Model().SetSelected(CModuleRef(module), true);
    window.RedrawSchematic();
    // Draws the window into a bitmap of its own and reads the pixel at the module's centre. The
    // inner block ends the Graphics before the pixel is read, as GDI+ may hold drawing back until
    // then.
    const auto pixel = [&] {
        RECT client;
        window.GetClientRect(&client);
        Gdiplus::Bitmap frame(client.right, client.bottom, Gdiplus::PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&frame);
            window.Render(&g, nullptr);
        }
        Gdiplus::Color c;
        frame.GetPixel(x, y, &c);
        return c.GetValue();
    };
    // Taken with the module already selected, so that the selection colours cannot account for the
    // difference measured during the flash.
    const Gdiplus::ARGB selected = pixel();
    Gdiplus::ARGB during = 0;
    // This replaces the first function because it needs the pixel helper, which reads the frame in
    // the middle of the wait, the only time the flash can be seen.
    Model().SetFlashWait([&] {
        ++waits;
        flashing.push_back(Model().GetSelection().front().GetFlash());
        during = pixel();
    });
    Model().FlashSelection();
    EXPECT_EQ(waits, 1);
    ASSERT_EQ(flashing, std::vector<bool>{true});
    EXPECT_FALSE(Model().GetSelection().front().GetFlash()) << "cleared after the wait";
    EXPECT_NE(during, selected) << "the flash fill lies over the body";
    EXPECT_EQ(pixel(), selected);
    // The function holds references to local variables of this test, which end before the
    // fixture's model does, so it must not stay registered.
    Model().SetFlashWait(nullptr);
}

} // namespace
} // namespace qmtest
