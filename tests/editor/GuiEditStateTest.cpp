// The front-panel editing state: a module M at grid (10, 10) whose panel
// (area (1, 1, 16, 12) on its body) holds the panels of sub-modules; the
// state's selection rules, hit tests, readout, refresh and overlay.

#include "GuiPanelFixture.h"

#include "editor/panel/GuiEditState.h"
#include "engine/Preferences.h"
#include "model/InstAllIn.h"
#include "model/InstModuleGui.h"
#include "model/Link.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/WindowInput.h"

#include <memory>

namespace qmtest {
namespace {

constexpr float kZoom = 8.0f;
// M's panel origin in schematic pixels: M's position plus its panel's place
// on the body, (10 + 1, 10 + 1) units.
constexpr float kOrigin = 11 * kZoom;

class GuiEditStateTest : public GuiPanelTest {
protected:
    ~GuiEditStateTest() override
    {
        qm::NoteModifiers(false, false, false);
        CPreferences::Get().m_showMeasurementsInPixels = savedPixels;
    }

    // A point in panel units as the window gives it: schematic pixels.
    static PointF At(float x, float y) { return PointF(kOrigin + x * kZoom, kOrigin + y * kZoom); }

    void Click(const PointF& point, bool shift, bool alt)
    {
        qm::NoteModifiers(shift, false, alt);
        EXPECT_TRUE(state.SelectByClick(point, kZoom));
        qm::NoteModifiers(false, false, false);
    }
    std::vector<CInstModuleGui*> Selected() const
    {
        std::vector<CInstModuleGui*> ports;
        for (const CViewUpdate& item : state.GetSelection())
            ports.push_back(item.GetPort());
        return ports;
    }

    CGuiEditState state;
    const bool savedPixels = CPreferences::Get().m_showMeasurementsInPixels;
};

TEST_F(GuiEditStateTest, TheViewedModulesPanelItemsAreCollectedAndPlaced)
{
    CInstModuleGui* a = AddItem("A", RectF(1, 1, 4, 3));
    CInstModuleGui* b = AddItem("B", RectF(6, 2, 3, 3));
    state.SetViewedModule(CModuleRef(viewed));
    ASSERT_EQ(state.GetItems().size(), 2u);
    EXPECT_EQ(state.GetItems()[0].GetPort(), a);
    EXPECT_EQ(state.GetItems()[1].GetPort(), b);
    EXPECT_TRUE(state.GetEditedModule() == CModuleRef(viewed));
    EXPECT_TRUE(state.GetPath().empty());
    const PointF origin = state.GetPanelOrigin(kZoom);
    EXPECT_EQ(origin.X, kOrigin);
    EXPECT_EQ(origin.Y, kOrigin);
    const RectF client = state.GetClientArea(kZoom);
    EXPECT_EQ(client.X, 8);
    EXPECT_EQ(client.Width, 128);
    EXPECT_EQ(client.Height, 96);
    EXPECT_TRUE(state.IsOverItem(PointF(6 * kZoom, 2 * kZoom), kZoom));
    EXPECT_FALSE(state.IsOverItem(PointF(5.5f * kZoom, 2 * kZoom), kZoom)) << "between the two";
}

TEST_F(GuiEditStateTest, ClicksSelectToggleAndCycleThroughOverlappingItems)
{
    // Three items over the point (3, 3); bottom is listed first, top last.
    CInstModuleGui* bottom = AddItem("Bottom", RectF(2, 2, 4, 4));
    CInstModuleGui* middle = AddItem("Middle", RectF(1, 1, 4, 4));
    CInstModuleGui* top = AddItem("Top", RectF(0, 0, 4, 4));
    CInstModuleGui* alone = AddItem("Alone", RectF(10, 8, 2, 2));
    state.SetViewedModule(CModuleRef(viewed));
    const PointF overlap = At(3, 3);

    struct Row {
        const char* what;
        PointF at;
        bool shift, alt;
        std::vector<CInstModuleGui*> selected;
    };
    const Row rows[] = {
        {"a plain click takes the topmost", overlap, false, false, {top}},
        {"Alt on the selected topmost takes the one below it", overlap, false, true, {middle}},
        {"Alt again: the topmost is not selected and is taken", overlap, false, true, {top}},
        {"a plain click on a selected item keeps the selection", overlap, false, false, {top}},
        {"Shift adds", At(11, 9), true, false, {top, alone}},
        {"Shift removes", overlap, true, false, {alone}},
        {"Alt on a selected item with none below takes itself", At(11, 9), false, true, {alone}},
        {"Shift on the only selected item empties the selection", At(11, 9), true, false, {}},
    };
    for (const Row& row : rows) {
        Click(row.at, row.shift, row.alt);
        EXPECT_EQ(Selected(), row.selected) << row.what;
    }
    (void)bottom;

    Click(overlap, false, false);
    EXPECT_FALSE(state.SelectByClick(At(14, 11), kZoom)) << "no item there";
    EXPECT_EQ(Selected(), (std::vector<CInstModuleGui*>{top})) << "a miss leaves the selection";
    EXPECT_FALSE(state.SelectSingle(At(14, 11), kZoom));
    EXPECT_TRUE(state.GetSelection().empty()) << "a double click on nothing empties it";
}

TEST_F(GuiEditStateTest, TheReadoutNamesTheItemsAndRoundsTheirPlaceToHundredths)
{
    CInstModuleGui* knob = AddItem("Knob", RectF(-0.006f, 0.004f, 3, 3));
    CInstModuleGui* other = AddItem("Fader", RectF(2, 5, 3, 3));
    AddItem("", RectF(7.5f, 0.25f, 3, 3));
    state.SetViewedModule(CModuleRef(viewed));
    EXPECT_EQ(state.GetReadoutText(kZoom), CString("")) << "nothing selected";
    EXPECT_TRUE(state.GetReadoutRect(kZoom).IsEmptyArea());

    struct Row {
        PointF place;
        bool pixels;
        const char* text;
    };
    const Row rows[] = {
        {{-0.006f, 0.004f}, false, "Knob (-0.01,0) sqr"}, {{0.006f, -0.006f}, false, "Knob (0.01,-0.01) sqr"},
        {{2.0f, 3.254f}, false, "Knob (2,3.25) sqr"},     {{2.0f, 3.0f}, true, "Knob (16,24) pxl"},
        {{0.125f, 1.0f}, true, "Knob (1,8) pxl"},
    };
    for (const Row& row : rows) {
        knob->SetViewArea(true, RectF(row.place.X, row.place.Y, 3, 3));
        CPreferences::Get().m_showMeasurementsInPixels = row.pixels;
        state.LoadItems(state.GetEditedModule());
        state.SelectSingle(At(row.place.X + 1, row.place.Y + 1), kZoom);
        EXPECT_EQ(state.GetReadoutText(kZoom), CString(row.text));
    }

    // Several: the names in the order selected; an unnamed item adds none.
    CPreferences::Get().m_showMeasurementsInPixels = false;
    knob->SetViewArea(true, RectF(1, 1, 3, 3));
    state.LoadItems(state.GetEditedModule());
    state.SelectSingle(At(3, 6), kZoom);
    Click(At(2, 2), true, false);
    EXPECT_EQ(state.GetReadoutText(kZoom), CString("Fader, Knob (1,1) sqr"));
    Click(At(8, 1), true, false);
    EXPECT_EQ(state.GetReadoutText(kZoom), CString("Fader, Knob, (1,0.25) sqr"));
    (void)other;

    // Above the selection when there is room for it, else below.
    state.SelectSingle(At(14.5f, 11.5f), kZoom);
    state.SelectSingle(At(3, 6), kZoom);
    const RectF above = state.GetReadoutRect(kZoom);
    EXPECT_FLOAT_EQ(above.Y, 5 * kZoom - 1.9f * kZoom);
    EXPECT_FLOAT_EQ(above.Width, 20 * kZoom);
    state.SelectSingle(At(14.5f, 11.5f), kZoom);
    state.SelectSingle(At(2, 2), kZoom);
    EXPECT_FLOAT_EQ(state.GetReadoutRect(kZoom).Y, 4.5f * kZoom) << "1 unit from the top is too little";
}

TEST_F(GuiEditStateTest, EdgeHandlesStandOnlyOnSidesLongerThanTwoZooms)
{
    // Items 4 units wide at x = 0, 5 and 10; one of height 2 (exactly two
    // zooms: no side handles) and two of height 3.
    struct Row {
        float x, height;
        int left, top, right, bottom;
    };
    const Row rows[] = {
        {0, 2, 0, 2, 0, 8},
        {5, 3, 1, 2, 4, 8},
        {10, 1, 0, 2, 0, 8},
    };
    for (const Row& row : rows)
        AddItem("Item", RectF(row.x, 2, 4, row.height));
    state.SetViewedModule(CModuleRef(viewed));
    EXPECT_EQ(state.HitTestEdgeHandle(At(0, 3), kZoom), 0) << "nothing selected";
    for (const Row& row : rows) {
        state.SelectSingle(At(14.5f, 11.5f), kZoom);
        state.SelectSingle(At(row.x + 1, 2.5f), kZoom);
        ASSERT_EQ(state.GetSelection().size(), 1u);
        // Each handle's centre: the middle of its side of the item.
        const float midX = row.x + 2, midY = 2 + row.height / 2;
        EXPECT_EQ(state.HitTestEdgeHandle(At(row.x, midY), kZoom), row.left) << row.height;
        EXPECT_EQ(state.HitTestEdgeHandle(At(midX, 2), kZoom), row.top) << row.height;
        EXPECT_EQ(state.HitTestEdgeHandle(At(row.x + 4, midY), kZoom), row.right) << row.height;
        EXPECT_EQ(state.HitTestEdgeHandle(At(midX, 2 + row.height), kZoom), row.bottom) << row.height;
        if (row.height >= 2) {
            EXPECT_EQ(state.HitTestEdgeHandle(At(midX, midY), kZoom), 0) << "the middle of the item";
        }
    }

    // The corners of the item (5, 2, 4, 3), a quarter zoom round each.
    state.SelectSingle(At(6, 3), kZoom);
    EXPECT_EQ(state.HitTestCorner(At(9, 5), kZoom), 8);
    EXPECT_EQ(state.HitTestCorner(At(9.2f, 2), kZoom), 2);
    EXPECT_EQ(state.HitTestCorner(At(5, 5), kZoom), 4);
    EXPECT_EQ(state.HitTestCorner(At(5, 2), kZoom), 1);
    EXPECT_EQ(state.HitTestCorner(At(9.3f, 2), kZoom), 0) << "beyond a quarter zoom";
    EXPECT_EQ(state.HitTestCorner(At(9, 3.5f), kZoom), 0) << "the middle of a side";
    Click(At(1, 3), true, false);
    EXPECT_EQ(state.HitTestEdgeHandle(At(5, 3.5f), kZoom), 0) << "only for a single selection";
    EXPECT_EQ(state.HitTestCorner(At(9, 5), kZoom), 0);
}

TEST_F(GuiEditStateTest, TheClientEdgeIsTheNearerOneAndTiesGoToTopOrBottom)
{
    AddItem("Item", RectF(2, 2, 4, 4));
    state.SetViewedModule(CModuleRef(viewed));
    // The client area is (8, 8, 128, 96) in panel pixels.
    const struct {
        float x, y;
        int edge;
    } rows[] = {
        {9, 50, CGuiEditState::LeftEdge},      {135, 50, CGuiEditState::RightEdge},
        {50, 9, CGuiEditState::TopEdge},       {50, 103, CGuiEditState::BottomEdge},
        {9, 9, CGuiEditState::TopEdge},        // a tie between left and top
        {135, 103, CGuiEditState::BottomEdge}, // a tie between right and bottom
        {8.5f, 10, CGuiEditState::LeftEdge},   // nearer the left edge
        {10, 8.5f, CGuiEditState::TopEdge},    {50, 50, CGuiEditState::NoEdge},
        {4, 50, CGuiEditState::NoEdge}, // more than 3 pixels outside
        {5.5f, 50, CGuiEditState::LeftEdge},
    };
    for (const auto& row : rows)
        EXPECT_EQ(state.HitTestClientEdge(PointF(kOrigin + row.x, kOrigin + row.y), kZoom), row.edge)
            << row.x << "," << row.y;

    // Inside an entered sub-module there is no edge to drag.
    state.LoadItems(CModuleRef(subs[0]));
    EXPECT_EQ(state.GetPath().size(), 1u);
    EXPECT_EQ(state.HitTestClientEdge(PointF(kOrigin + 9, kOrigin + 50), kZoom), CGuiEditState::NoEdge);
    state.GoBack();
    EXPECT_TRUE(state.GetEditedModule() == CModuleRef(viewed));
    EXPECT_TRUE(state.GetPath().empty());
}

TEST_F(GuiEditStateTest, RubberBandsFindItemsInsideOrTouchingWhicheverWayTheyAreDrawn)
{
    CInstModuleGui* a = AddItem("A", RectF(1, 1, 2, 2));
    CInstModuleGui* b = AddItem("B", RectF(4, 1, 2, 2));
    state.SetViewedModule(CModuleRef(viewed));
    const auto ports = [](const std::vector<CViewUpdate>& items) {
        std::vector<CInstModuleGui*> p;
        for (const CViewUpdate& item : items)
            p.push_back(item.GetPort());
        return p;
    };
    const RectF band(1 * kZoom, 1 * kZoom, 4 * kZoom, 2 * kZoom); // (1, 1) to (5, 3)
    const RectF turned(band.GetRight(), band.GetBottom(), -band.Width, -band.Height);
    for (const RectF& rect : {band, turned}) {
        EXPECT_EQ(ports(state.GetItemsInRect(rect, kZoom, true)), (std::vector<CInstModuleGui*>{a}));
        EXPECT_EQ(ports(state.GetItemsInRect(rect, kZoom, false)), (std::vector<CInstModuleGui*>{a, b}));
    }
    // A band that only touches B's edge does not overlap it.
    EXPECT_EQ(ports(state.GetItemsInRect(RectF(0, 0, 4 * kZoom, 4 * kZoom), kZoom, false)),
              (std::vector<CInstModuleGui*>{a}));

    // The band toggles what it finds in the selection it started with.
    state.SelectSingle(At(2, 2), kZoom);
    RectF inSchematic = band;
    inSchematic.Offset(kOrigin, kOrigin);
    state.SelectInRect(inSchematic, kZoom, false, true);
    EXPECT_EQ(Selected(), (std::vector<CInstModuleGui*>{b}));
    state.SelectInRect(inSchematic, kZoom, false, false);
    EXPECT_EQ(Selected(), (std::vector<CInstModuleGui*>{a, b}));

    state.OffsetSelection(PointF(16, 8), kZoom);
    EXPECT_EQ(a->GetViewArea().X, 3);
    EXPECT_EQ(a->GetViewArea().Y, 2);
    EXPECT_EQ(b->GetViewArea().X, 6);
}

TEST_F(GuiEditStateTest, ARefreshKeepsTheSelectedItemsThatAreStillThere)
{
    CInstModuleGui* a = AddItem("A", RectF(1, 1, 2, 2));
    CInstModuleGui* b = AddItem("B", RectF(4, 1, 2, 2));
    state.SetViewedModule(CModuleRef(viewed));
    state.SelectSingle(At(2, 2), kZoom);
    Click(At(5, 2), true, false);
    ASSERT_EQ(Selected(), (std::vector<CInstModuleGui*>{a, b}));
    EXPECT_TRUE(state.GetSelectedItemComponent().IsEmpty()) << "two selected";

    std::unique_ptr<CInst> removed = viewed->GetContents().RemoveComponent(subs[0]);
    state.LoadItems(state.GetEditedModule());
    EXPECT_EQ(Selected(), (std::vector<CInstModuleGui*>{b}));
    EXPECT_TRUE(state.GetSelectedItemComponent() == CModuleRef(b));
    viewed->GetContents().InsertComponent(std::move(removed));
    state.LoadItems(state.GetEditedModule());
    EXPECT_EQ(Selected(), (std::vector<CInstModuleGui*>{b})) << "a returning item is not selected again";

    // A deleted item's port no longer leads to the engine's root.
    state.SelectSingle(At(2, 2), kZoom);
    removed = viewed->GetContents().RemoveComponent(subs[0]);
    EXPECT_TRUE(state.GetSelectedItemComponent().IsEmpty());
    viewed->GetContents().InsertComponent(std::move(removed));
    EXPECT_TRUE(state.GetSelectedItemComponent() == CModuleRef(a));

    state.Reset();
    EXPECT_TRUE(state.GetViewedModule().IsEmpty());
    EXPECT_TRUE(state.GetItems().empty());
    EXPECT_FALSE(state.IsOverItem(PointF(2 * kZoom, 2 * kZoom), kZoom));
}

// The overlay at zoom 8 drawn into a picture of the window, scrolled to
// the origin: red marks on the frame for items outside M's panel.
TEST_F(GuiEditStateTest, ItemsOutsideThePanelAreMarkedOnTheFramesSideOrCorner)
{
    // Right of the area, its bottom between the frame's top (-1 px) and the
    // area's top (0): a mark on the right side. Beyond the bottom-left corner: an L.
    AddItem("Right", RectF(20, -3, 2, 3 - 0.0625f));
    AddItem("Corner", RectF(-4, 14, 2, 2));
    state.SetViewedModule(CModuleRef(viewed));
    Gdiplus::Bitmap image(400, 300, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&image);
        state.Draw(g, kZoom, PointF(0, 0));
    }
    const auto red = [&](float panelX, float panelY) {
        Gdiplus::Color c;
        image.GetPixel(static_cast<int>(kOrigin + panelX), static_cast<int>(kOrigin + panelY), &c);
        return c.GetR() > 200 && c.GetG() < 60 && c.GetB() < 60 && c.GetA() > 200;
    };
    // The frame: the area (0, 0, 128, 96) grown by a pen's half (1 px).
    EXPECT_TRUE(red(129, 3)) << "the right side, a zoom down from the frame's top";
    EXPECT_FALSE(red(125, -1)) << "no L along the top";
    EXPECT_TRUE(red(-1, 93)) << "the L up the left side";
    EXPECT_TRUE(red(3, 97)) << "the L along the bottom";
    EXPECT_FALSE(red(-1, 60));
    EXPECT_FALSE(red(60, 97));

    state.SetHidden(true);
    Gdiplus::Bitmap hidden(400, 300, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&hidden);
        state.Draw(g, kZoom, PointF(0, 0));
    }
    Gdiplus::Color c;
    hidden.GetPixel(static_cast<int>(kOrigin + 129), static_cast<int>(kOrigin + 3), &c);
    EXPECT_EQ(c.GetA(), 0) << "a hidden overlay draws nothing";
}

} // namespace
} // namespace qmtest
