// The editing model: its view arithmetic (zoom, scroll, the visible area),
// its answers without an engine, the selection and its hit tests, moving by
// whole grid units and the commands the bar offers.

#include "EditorFixture.h"

#include "model/InstModuleGui.h"

#include <cmath>

namespace qmtest {
namespace {

using SchematicModifierTest = EditorTest;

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
    model.ScrollBy(PointF(100, 100));
    model.SetZoom(3);
    EXPECT_FALSE(model.GoToParent());
    EXPECT_FALSE(model.EnterModule(CModuleRef()));
    EXPECT_EQ(model.GetZoom(), 8.0f);
}

TEST_F(SchematicModifierTest, ZoomIsAWholeNumberOfAtLeastOne)
{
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
    root->SetZoom(8);
    Model().SetViewOffset(PointF(80, 40));
    const RectF area = Model().GetVisibleArea();
    EXPECT_EQ(area.X, 10.0f);
    EXPECT_EQ(area.Y, 5.0f);
    EXPECT_EQ(area.Width, 100.0f);
    EXPECT_EQ(area.Height, 50.0f);
    const PointF schematic = Model().ViewToSchematic(PointF(3, 4));
    EXPECT_EQ(schematic.X, 83.0f);
    EXPECT_EQ(schematic.Y, 44.0f);
}

TEST_F(SchematicModifierTest, ScrollingStaysBetweenTheOriginAndFiveUnitsBeforeTheFarEdge)
{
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
        root->SetZoom(row.zoom);
        Model().SetViewOffset(row.start);
        Model().ScrollBy(row.delta);
        EXPECT_EQ(Model().GetViewOffset().X, row.end.X) << row.delta.X;
        EXPECT_EQ(Model().GetViewOffset().Y, row.end.Y) << row.delta.Y;
    }
    // ScrollTo counts the delta in grid units.
    root->SetZoom(8);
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
    Model().SetSelected(CModuleRef(lower), true);
    EXPECT_EQ(Model().HitTestComponent(overlap).GetComponent(), lower) << "a selected component is taken first";
}

TEST_F(SchematicModifierTest, OutsideTheEditorOnlyModulesAreHitByTheirBox)
{
    root->SetZoom(8);
    CInstCustom* module = AddModule(10, 10);
    const PointF inside(CModuleRef(module).GetViewRect(8).X + 2, CModuleRef(module).GetViewRect(8).Y + 2);
    ScopedRunMode plugin{2};
    EXPECT_EQ(Model().HitTestComponent(inside).GetComponent(), module);
}

TEST_F(SchematicModifierTest, AddingToTheSelectionTogglesEachComponent)
{
    CModuleRef a(AddModule(2, 2)), b(AddModule(20, 2)), c(AddModule(40, 2));
    Model().SetSelected(a, true);
    Model().SetSelected(a, true);
    EXPECT_EQ(Model().GetSelection().size(), 1u) << "a component is selected once";
    Model().AddToSelection({a, b}, true);
    ASSERT_EQ(Model().GetSelection().size(), 1u);
    EXPECT_EQ(Model().GetSelection()[0], b) << "a was toggled off, b on";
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
    EXPECT_EQ(Model().GetCommands(), std::vector<int>{C::Delete});
    Model().SetSelected(a, true);
    // A module without panels of its own can show hidden ones: its
    // properties and its front panel.
    EXPECT_EQ(Model().GetCommands(),
              (std::vector<int>{C::Delete, C::SetName, C::MoveIntoModule, C::MakeModuleCommand, C::AddToToolbox,
                                C::Properties, C::ToggleFrontPanel, C::CreateStandalone}));
    Model().SetSelected(b, true);
    EXPECT_EQ(Model().GetCommands(),
              (std::vector<int>{C::Delete, C::MakeModuleCommand, C::LinkSelected, C::AddToToolbox}));
}

TEST_F(SchematicModifierTest, EnteringAndLeavingAModuleShowsItAndSelectsWhereTheUserCameFrom)
{
    CInstCustom* outer = AddModule(4, 4);
    CInstCustom* inner = AddModule(2, 2, outer);
    Model().SetSelected(CModuleRef(outer), true);
    EXPECT_FALSE(Model().EnterModule(CModuleRef())) << "nothing to enter";
    ASSERT_TRUE(Model().EnterModule(CModuleRef(outer)));
    EXPECT_EQ(Model().GetShownModule(), outer);
    EXPECT_TRUE(Model().GetSelection().empty());
    ASSERT_TRUE(Model().EnterModule(CModuleRef(inner)));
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
    ScopedRunMode plugin{2};
    EXPECT_FALSE(handle.HitTestPropertiesButton(PointF(right - 16, bottom - 8), 8)) << "only in the editor";
}

} // namespace
} // namespace qmtest
