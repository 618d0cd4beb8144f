// The editor's window: what it paints for a schematic with a selection,
// how the wheel, the scroll bar and the keys zoom and scroll, double clicks
// that enter and leave modules, and the timers by which link proposals
// blink before they are linked.

#include "EditorFixture.h"
#include "PixelChecks.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/HitRecord.h"
#include "model/Link.h"
#include "model/ViewMouseEvent.h"
#include "platform/Cursor.h"
#include "platform/WindowInput.h"
#include "platform/Gdiplus.h"
#include "platform/Menu.h"
#include "platform/Window.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace qmtest {
namespace {

using namespace Gdiplus;

class SchematicWndViewTest : public EditorTest {
protected:
    std::unique_ptr<Bitmap> RenderWindow() { return qmtest::RenderWindow(window, kWidth, kHeight); }
};

constexpr ARGB kArea = 0xFFD7D7D7;
constexpr ARGB kGrid = 0xFFCDCDCD;
constexpr ARGB kFifthGrid = 0xFFC0C0C0;
constexpr ARGB kSelectionFill = 0x964078FF;
constexpr ARGB kCommandBarFill = 0xAAFFFFFF;

TEST_F(SchematicWndViewTest, ThreeComponentsPaintOnTheGridWithTheSelectionAndItsCommandBar)
{
    root->SetZoom(8);
    CInstCustom* a = AddModule(10, 10);
    AddModule(30, 10);
    AddModule(50, 20);
    const auto before = RenderWindow();
    // Grid lines every 8 pixels, every fifth darker, in a row no component
    // covers: a line at x = 8k lights column 8k, and the columns between
    // lines show the area; likewise the rows.
    const int y = 8 * 40 + 3;
    for (int k = 30; k < 40; ++k) {
        EXPECT_EQ(PixelAt(*before, 8 * k, y), k % 5 == 0 ? kFifthGrid : kGrid) << "column " << 8 * k;
        for (int between = 1; between < 8; ++between)
            EXPECT_EQ(PixelAt(*before, 8 * k + between, y), kArea) << "column " << 8 * k + between;
        EXPECT_EQ(PixelAt(*before, 8 * 30 + 3, 8 * k), k % 5 == 0 ? kFifthGrid : kGrid) << "row " << 8 * k;
        EXPECT_EQ(PixelAt(*before, 8 * 30 + 3, 8 * k + 1), kArea) << "row " << 8 * k + 1;
    }

    Model().SetSelected(CModuleRef(a), true);
    const auto after = RenderWindow();
    // Where the module leaves the area bare, the highlight shows over it
    // (but for the resize mark in the bottom-right corner, 2.5 units a side).
    const RectF r = CModuleRef(a).GetViewRect(8);
    int highlighted = 0, bare = 0;
    const auto onResizeMark = [&](int px, int py) {
        return px >= r.X + r.Width - 2.5f * 8 - 1 && py >= r.Y + r.Height - 2.5f * 8 - 1;
    };
    for (int py = static_cast<int>(r.Y) + 3; py < static_cast<int>(r.Y + r.Height) - 3; ++py)
        for (int px = static_cast<int>(r.X) + 3; px < static_cast<int>(r.X + r.Width) - 3; ++px)
            if (PixelAt(*before, px, py) == kArea && !onResizeMark(px, py)) {
                ++bare;
                highlighted += Near(PixelAt(*after, px, py), Over(kSelectionFill, kArea)) ? 1 : 0;
            }
    EXPECT_GT(bare, 0) << "the module's box leaves some area visible";
    EXPECT_EQ(highlighted, bare);

    // The bar hangs under the selection, (2n + 1.5) x zoom wide; its right
    // end is rounded with a radius of a zoom, so its middle row reaches it.
    const float n = static_cast<float>(Model().GetCommands().size());
    const int barRight = static_cast<int>(r.X + (2 * n + 1.5f) * 8);
    const int barY = static_cast<int>(r.Y + r.Height) + 9;
    EXPECT_TRUE(Near(PixelAt(*after, barRight - 3, barY), Over(kCommandBarFill, PixelAt(*before, barRight - 3, barY))));
    EXPECT_EQ(PixelAt(*after, barRight + 3, barY), PixelAt(*before, barRight + 3, barY)) << "nothing past the bar";
}

TEST_F(SchematicWndViewTest, GridLinesLieOnTheMultiplesOfTheZoomAndMoveWithTheView)
{
    // Column x shows schematic pixel x + offset: a line where that is a
    // multiple of the zoom, the darker one at every fifth multiple. The
    // first line lies one zoom past the span the window starts 2 pixels
    // before, so none is drawn on the area's own edge at 0.
    const struct {
        float zoom;
        PointF offset;
    } cases[] = {{8, {0, 0}}, {8, {8, 16}}, {8, {13, 5}}, {5, {0, 0}}, {12, {100, 36}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " offset " << c.offset.X << "," << c.offset.Y);
        root->SetZoom(c.zoom);
        Model().SetViewOffset(c.offset);
        const auto image = RenderWindow();
        const int z = static_cast<int>(c.zoom);
        const auto expected = [z](int schematic) {
            return schematic % z != 0 ? kArea : (schematic / z) % 5 == 0 ? kFifthGrid : kGrid;
        };
        // Along a row and down a column that lie between lines.
        const int row = 7 * z + 2 - static_cast<int>(c.offset.Y) % z,
                  column = 7 * z + 2 - static_cast<int>(c.offset.X) % z;
        int wrong = 0;
        for (int x = 1; x < 20 * z; ++x)
            wrong += PixelAt(*image, x, row) != expected(x + static_cast<int>(c.offset.X)) ? 1 : 0;
        for (int y = 1; y < 20 * z; ++y)
            wrong += PixelAt(*image, column, y) != expected(y + static_cast<int>(c.offset.Y)) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SchematicWndViewTest, PastTheAreasEdgeTheWindowShowsItsBackground)
{
    root->SetZoom(8);
    Model().SetViewOffset(PointF(1019 * 8, 0));
    const auto image = RenderWindow();
    // The area ends 5 units = 40 pixels in; then the band of 1.5 z + 4 = 16 pixels.
    EXPECT_EQ(PixelAt(*image, 20, 100), kArea);
    EXPECT_TRUE(Near(PixelAt(*image, 48, 100), Over(0x32A4A4A4, 0xFFD8D8D8)));
    EXPECT_EQ(PixelAt(*image, 100, 100), 0xFFD8D8D8u);
}

TEST_F(SchematicWndViewTest, CtrlWheelZoomsByAFifthAndKeepsTheGridPointUnderTheCursor)
{
    const struct {
        float from;
        short delta;
        float to;
    } cases[] = {{1, 120, 2}, {2, -120, 1}, {8, 120, 10}, {10, -120, 8}, {200, 120, 200}, {1, -120, 1}, {3, 240, 4}};
    for (const auto& row : cases) {
        root->SetZoom(row.from);
        Model().SetViewOffset(PointF(0, 0));
        Wheel(row.delta, CPoint(kWidth / 2, kHeight / 2), MK_CONTROL);
        EXPECT_EQ(Model().GetZoom(), row.to) << row.from << " by " << row.delta;
    }
    // At the centre the view's centre stays: (0 + 400) x 10 / 8 - 400 = 100.
    root->SetZoom(8);
    Model().SetViewOffset(PointF(0, 0));
    Wheel(120, CPoint(400, 200), MK_CONTROL);
    EXPECT_EQ(Model().GetViewOffset().X, 100.0f);
    EXPECT_EQ(Model().GetViewOffset().Y, 50.0f);
    // At a corner the grid point under it comes to the centre:
    // (80 + 700) x 10 / 8 - 400 = 575, (40 + 300) x 10 / 8 - 200 = 225.
    root->SetZoom(8);
    Model().SetViewOffset(PointF(80, 40));
    Wheel(120, CPoint(700, 300), MK_CONTROL);
    EXPECT_EQ(Model().GetViewOffset().X, 575.0f);
    EXPECT_EQ(Model().GetViewOffset().Y, 225.0f);
}

TEST_F(SchematicWndViewTest, PlainWheelScrollsTwoGridUnitsPerNotch)
{
    root->SetZoom(8);
    const struct {
        short delta;
        WPARAM keys;
        PointF offset;
    } cases[] = {{-120, 0, {0, 16}}, {120, 0, {0, 0}}, {-240, MK_SHIFT, {32, 0}}, {-60, 0, {0, 8}}};
    for (const auto& row : cases) {
        Model().SetViewOffset(PointF(0, 0));
        Wheel(row.delta, CPoint(10, 10), row.keys);
        EXPECT_EQ(Model().GetViewOffset().X, row.offset.X) << row.delta;
        EXPECT_EQ(Model().GetViewOffset().Y, row.offset.Y) << row.delta;
    }
}

TEST_F(SchematicWndViewTest, TheScrollBarStepsInGridUnitsAndStopsAt1019Units)
{
    root->SetZoom(8);
    const struct {
        int code, position;
        float start, end;
    } cases[] = {
        {SB_LINERIGHT, 0, 0, 8},   {SB_LINELEFT, 0, 8, 0},        {SB_LINELEFT, 0, 0, 0},
        {SB_PAGERIGHT, 0, 0, 800}, {SB_PAGELEFT, 0, 800, 0},      {SB_THUMBTRACK, 480, 80, 480},
        {SB_ENDSCROLL, 0, 64, 64}, {SB_PAGERIGHT, 0, 8000, 8152},
    };
    for (const auto& row : cases) {
        Model().SetViewOffset(PointF(row.start, 0));
        SendMessage(window.GetSafeHwnd(), WM_HSCROLL, static_cast<WPARAM>(MAKELPARAM(row.code, row.position)), 0);
        EXPECT_EQ(Model().GetViewOffset().X, row.end) << "code " << row.code << " from " << row.start;
    }
}

TEST_F(SchematicWndViewTest, KeysZoomResetAndMoveBetweenModules)
{
    CInstCustom* inner = AddModule(10, 10);
    root->SetZoom(4);
    const auto key = [&](int vk) { SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0); };
    key(VK_OEM_PLUS);
    EXPECT_EQ(Model().GetZoom(), 5.0f);
    key(VK_SUBTRACT);
    key(VK_SUBTRACT);
    EXPECT_EQ(Model().GetZoom(), 3.0f);
    Model().SetViewOffset(PointF(40, 40));
    key(VK_HOME);
    EXPECT_EQ(Model().GetZoom(), 8.0f) << "the default zoom";
    EXPECT_EQ(Model().GetViewOffset().X, 0.0f);

    Model().SetSelected(CModuleRef(inner), true);
    key(VK_NEXT);
    EXPECT_EQ(Model().GetShownModule(), inner);
    key(VK_PRIOR);
    EXPECT_EQ(Model().GetShownModule(), root);
    EXPECT_TRUE(Model().IsSelected(CModuleRef(inner)));
}

TEST_F(SchematicWndViewTest, ADoubleClickEntersTheModuleUnderItAndOneOnEmptySpaceLeaves)
{
    root->SetZoom(8);
    CInstCustom* inner = AddModule(10, 10);
    const RectF r = CModuleRef(inner).GetViewRect(8);
    const LPARAM on = MAKELPARAM(static_cast<int>(r.X) + 4, static_cast<int>(r.Y) + 4);
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, on);
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, on);
    EXPECT_TRUE(Model().IsSelected(CModuleRef(inner))) << "the first click selects";
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, on);
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, on);
    EXPECT_EQ(Model().GetShownModule(), inner);
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 300));
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    EXPECT_EQ(Model().GetShownModule(), root);
}

TEST_F(SchematicWndViewTest, DraggingASelectedModuleMovesItByWholeGridUnits)
{
    root->SetZoom(8);
    CInstCustom* module = AddModule(10, 10);
    const int x = 8 * 10 + 4, y = 8 * 10 + 4;
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 20, y - 9));
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x + 20, y - 9));
    EXPECT_EQ(module->GetX(), 12) << "20 pixels are two whole units";
    EXPECT_EQ(module->GetY(), 9) << "-9 pixels are one whole unit";
}

TEST_F(SchematicWndViewTest, AnAltDragPansTheViewWithThePointerWithinTheArea)
{
    root->SetZoom(8);
    CInstCustom* module = AddModule(40, 30); // at window (120, 140)
    Model().SetViewOffset(PointF(200, 100));
    const HWND hwnd = window.GetSafeHwnd();
    qm::NoteModifiers(false, false, true);
    // Pressed on the module: the view moves, the module is neither selected nor moved.
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(124, 144));
    EXPECT_TRUE(window.IsPanning());
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(74, 114));
    EXPECT_EQ(Model().GetViewOffset().X, 250.0f);
    EXPECT_EQ(Model().GetViewOffset().Y, 130.0f);
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(700, 390));
    EXPECT_EQ(Model().GetViewOffset().X, 0.0f) << "kept at the origin";
    EXPECT_EQ(Model().GetViewOffset().Y, 0.0f);
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(700, 390));
    qm::NoteModifiers(false, false, false);
    EXPECT_FALSE(window.IsPanning());
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(600, 300));
    EXPECT_EQ(Model().GetViewOffset().X, 0.0f) << "a plain move after the release pans no more";
    EXPECT_TRUE(Model().GetSelectedComponents().empty());
    EXPECT_EQ(module->GetX(), 40);
}

// The pixels of two pictures of the window that differ, counted within the
// left columns and top rows given.
int CountDifferent(const Bitmap& a, const Bitmap& b, int columns, int rows)
{
    int different = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            different += PixelAt(a, x, y) != PixelAt(b, x, y) ? 1 : 0;
    return different;
}

TEST_F(SchematicWndViewTest, PanningAtSmallZoomsShowsTheModuleFromOnePictureAsTheViewWouldDrawIt)
{
    struct Case {
        float zoom;
        bool picture;
    };
    const HWND hwnd = window.GetSafeHwnd();
    AddModule(300, 150);
    AddModule(330, 170);
    ASSERT_NE(root->CreateLink(AddPart(320, 160), AddPart(340, 165), 0, 0), nullptr);
    for (const Case c : {Case{2, true}, Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.zoom);
        root->SetZoom(c.zoom);
        Model().SetViewOffset(PointF(300 * c.zoom, 150 * c.zoom));
        qm::NoteModifiers(false, false, true);
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 200));
        SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(430, 190));
        const Bitmap* picture = window.GetPanPicture();
        ASSERT_EQ(picture != nullptr, c.picture);
        if (picture) {
            // The area and two units more each way.
            EXPECT_EQ(picture->GetWidth(), static_cast<UINT>(1026 * c.zoom));
            EXPECT_EQ(picture->GetHeight(), static_cast<UINT>(1026 * c.zoom));
        }
        const auto panned = RenderWindow();
        SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(430, 190));
        qm::NoteModifiers(false, false, false);
        EXPECT_EQ(window.GetPanPicture(), nullptr) << "the picture goes with the release";
        EXPECT_EQ(Model().GetViewOffset().X, 300 * c.zoom - 30);
        EXPECT_EQ(Model().GetViewOffset().Y, 150 * c.zoom + 10);
        // The same view drawn as usual: every pixel within the area alike.
        const auto drawn = RenderWindow();
        EXPECT_EQ(CountDifferent(*panned, *drawn, kWidth, kHeight), 0);
    }
}

TEST_F(SchematicWndViewTest, APanPictureScrolledPastTheAreaLeavesTheBackgroundAroundIt)
{
    root->SetZoom(1);
    AddModule(1000, 1000);
    Model().SetViewOffset(PointF(1019, 1019));
    const HWND hwnd = window.GetSafeHwnd();
    qm::NoteModifiers(false, false, true);
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 200));
    ASSERT_NE(window.GetPanPicture(), nullptr);
    const auto image = RenderWindow();
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(400, 200));
    qm::NoteModifiers(false, false, false);
    // The picture ends 1026 - 1019 = 7 pixels in each way; the window's grey
    // after it. At zoom 1 the area is all grid lines.
    const ARGB inside = PixelAt(*image, 2, 2);
    EXPECT_TRUE(inside == kGrid || inside == kFifthGrid) << std::hex << inside;
    EXPECT_EQ(PixelAt(*image, 20, 2), 0xFFD8D8D8u);
    EXPECT_EQ(PixelAt(*image, 2, 20), 0xFFD8D8D8u);
    EXPECT_EQ(PixelAt(*image, 300, 300), 0xFFD8D8D8u);
}

TEST_F(SchematicWndViewTest, RestingOnAComponentShowsItsTooltipAndAMoveOverNothingRepaintsNothing)
{
    root->SetZoom(8);
    CInstCustom* mixer = AddModule(10, 10);
    mixer->SetLabel("Mixer");
    AddModule(5, 30, mixer); // a module with contents says so
    const HWND hwnd = window.GetSafeHwnd();
    const auto moveTo = [&](int x, int y) {
        POINT screen{x, y};
        ::ClientToScreen(hwnd, &screen);
        SetCursorPos(screen.x, screen.y);
        SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    };
    window.RedrawSchematic();
    const int renders = window.GetRenderCount();
    for (int x = 300; x < 700; x += 37)
        moveTo(x, 300);
    EXPECT_EQ(window.GetRenderCount(), renders) << "moves over empty space draw nothing";
    EXPECT_FALSE(window.GetToolTip().IsActive());

    const RectF r = CModuleRef(mixer).GetViewRect(8);
    moveTo(static_cast<int>(r.X) + 4, static_cast<int>(r.Y) + 4);
    loop.Step(1000);
    CToolTip& tip = window.GetToolTip();
    ASSERT_TRUE(tip.IsShowing());
    ASSERT_EQ(tip.GetLines().size(), 2u);
    EXPECT_STREQ(tip.GetLines()[0].GetString(), "Mixer");
    EXPECT_TRUE(std::string(tip.GetLines()[1].GetString()).ends_with("Double-click to go inside"));
    // The tool rectangle is the module's box in window pixels.
    EXPECT_EQ(CRect(tip.GetToolRect()), CRect(static_cast<int>(r.X), static_cast<int>(r.Y),
                                              static_cast<int>(r.X + r.Width), static_cast<int>(r.Y + r.Height)));
    EXPECT_EQ(window.GetRenderCount(), renders + 1) << "the picture is drawn once afresh as the tip shows";
    moveTo(500, 300);
    EXPECT_FALSE(tip.IsActive()) << "leaving the module hides the tip";
    EXPECT_EQ(window.GetRenderCount(), renders + 1);
}

// The window's picture, pixel for pixel.
std::vector<std::uint32_t> PictureOf(HWND hwnd)
{
    cairo_surface_t* picture = qm::GetWindowPicture(hwnd);
    cairo_surface_flush(picture);
    const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(picture)
                                                                 + y * cairo_image_surface_get_stride(picture));
        pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
}

TEST_F(SchematicWndViewTest, APointerMoveOverNothingRendersInvalidatesAndChangesNothing)
{
    root->SetZoom(8);
    CInst* part = AddPart(10, 10);
    CInstCustom* module = AddModule(30, 10);
    root->CreateLink(part, module, 0, 0);
    const RectF r = CModuleRef(part).GetViewRect(8);
    struct Case {
        const char* what;
        bool select;
        PointF view;
        std::vector<CPoint> path; // window pixels
    };
    const Case cases[] = {
        {"across empty space", false, {0, 0}, {{300, 300}, {337, 300}, {700, 390}, {20, 20}}},
        {"beside a component's box",
         false,
         {0, 0},
         {{static_cast<int>(r.X) - 20, static_cast<int>(r.Y) + 4},
          {static_cast<int>(r.X) - 18, static_cast<int>(r.Y)}}},
        {"with a selection", true, {0, 0}, {{600, 50}, {610, 60}, {700, 300}}},
        {"past the area's edge", false, {1019 * 8, 1019 * 8}, {{700, 300}, {790, 390}, {100, 200}}},
    };
    const HWND hwnd = window.GetSafeHwnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model().ClearSelection();
        if (c.select)
            Model().SetSelected(CModuleRef(module), true);
        Model().SetViewOffset(c.view);
        window.RedrawSchematic();
        loop.Step(100);
        UpdateWindow(hwnd);
        RECT waiting{};
        ASSERT_FALSE(::GetUpdateRect(hwnd, &waiting, FALSE)) << "nothing waits before the moves";
        const int renders = window.GetRenderCount();
        const std::vector<std::uint32_t> before = PictureOf(hwnd);
        for (const CPoint& p : c.path) {
            SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
            loop.Step(30); // the hover and update timers run
        }
        EXPECT_EQ(window.GetRenderCount(), renders) << "nothing is rendered or drawn onto the window";
        EXPECT_FALSE(::GetUpdateRect(hwnd, &waiting, FALSE))
            << "invalidated " << waiting.left << "," << waiting.top << " to " << waiting.right << "," << waiting.bottom;
        EXPECT_TRUE(PictureOf(hwnd) == before) << "the window's picture is as it was";
    }
}

TEST_F(SchematicWndViewTest, ThePlugInsPanelMakesNoTooltipWindowWhateverThePointerDoes)
{
    EXPECT_NE(window.GetToolTip().GetSafeHwnd(), nullptr) << "the editor's window makes its tip with itself";
    ScopedRunMode plugin{2};
    CSynth panelSynth{nullptr, loop.clock};
    CInstCustom* panelRoot = panelSynth.GetRootModule();
    panelRoot->SetZoom(8);
    CInst* module =
        panelRoot->GetContents().AddComponent(panelRoot->CreateComponent(CInstCustom::kTypeId, &panelSynth, 2, 2));
    panelSynth.FocusModule(panelRoot);
    CSchematicWnd panel;
    panel.AttachSynth(&panelSynth);
    ASSERT_TRUE(panel.CreateWindowUnder(nullptr, 240, 320));
    const HWND hwnd = panel.GetSafeHwnd();
    const RectF r = CModuleRef(module).GetViewRect(8);
    // Over the module and over nothing, moving, pressing and turning the wheel.
    for (const LPARAM at : {MAKELPARAM(static_cast<int>(r.X) + 4, static_cast<int>(r.Y) + 4), MAKELPARAM(200, 300)}) {
        SendMessage(hwnd, WM_MOUSEMOVE, 0, at);
        SendMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
        SendMessage(hwnd, WM_RBUTTONUP, 0, at);
        SendMessage(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, -WHEEL_DELTA)), at);
        loop.Step(1000);
    }
    EXPECT_EQ(panel.GetToolTip().GetSafeHwnd(), nullptr);
    // The right presses left the background menu open: closed as a user
    // closes it, it goes with the test, not at the program's exit.
    qm::EndMenu();
    loop.Step(1);
    EXPECT_EQ(qm::GetMenuWindow(0), nullptr);
    panel.DestroyWindow();
    panelSynth.SetClosing(true);
}

// A primitive with a symbol (so that it has a place to be hit) that takes
// the mouse everywhere on it and notes each event it is handed.
class CMousePart : public CInst {
public:
    CMousePart(CInstCustom* parent, int x, int y) : CInst(kSymbolType, nullptr, parent, x, y) {}
    static constexpr short kSymbolType = 99; // two Float inputs, one Float output
    CHitRecord* HitTestItem(const PointF&) override { return &hit; }
    void OnItemClick(CViewMouseEvent& event) override
    {
        events.push_back(event);
        event.m_handled = true;
    }
    CHitRecord hit;
    std::vector<CViewMouseEvent> events;
};

TEST_F(SchematicWndViewTest, APressMoveAndReleaseReachTheComponentInGridUnitsInOrder)
{
    root->SetZoom(8);
    auto* part = static_cast<CMousePart*>(root->GetContents().AddComponent(std::make_unique<CMousePart>(root, 6, 3)));
    const RectF r = CModuleRef(part).GetViewRect(8);
    // The press below lands at schematic (56, 32), on the part.
    ASSERT_TRUE(r.Contains(PointF(56, 32))) << r.X << "," << r.Y << " " << r.Width << "x" << r.Height;
    Model().SetViewOffset(PointF(16, 8));
    const HWND hwnd = window.GetSafeHwnd();
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 24));
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(900, 500)); // outside the window
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(900, 500));
    using K = CViewMouseEvent;
    std::vector<int> kinds;
    for (const CViewMouseEvent& e : part->events)
        kinds.push_back(e.m_kind);
    EXPECT_EQ(kinds, (std::vector<int>{K::leftPressed, K::moved, K::pressEnded, K::leftReleased}));
    ASSERT_FALSE(part->events.empty());
    // (40 + 16) / 8 and (24 + 8) / 8.
    EXPECT_EQ(part->events[0].m_point.X, 7.0f);
    EXPECT_EQ(part->events[0].m_point.Y, 4.0f);
    EXPECT_EQ(part->events[0].m_zoom, 8.0f);
    EXPECT_EQ(part->events.back().m_point.X, (900.0f + 16) / 8);
}

TEST_F(SchematicWndViewTest, ProposalsBlinkFiveTimesAndAreLinkedAfterTheDelay)
{
    CModuleRef a(AddPart(2, 2)), b(AddPart(20, 2));
    window.SetLinkProposals({LinkProposal(a, 1, b, 0)});
    // Timer 1 waits the "Complete Delay" of 350 ms; from its expiry the
    // blinks come at 100 ms, then every 50 ms, and the link 50 ms after the fifth.
    std::vector<int> blinks;
    int committed = -1;
    for (int t = 10; t <= 1000 && committed < 0; t += 10) {
        const int redraws = window.GetProposalRedraws();
        loop.Step(10);
        if (window.GetProposalRedraws() != redraws)
            blinks.push_back(t - 350);
        if (window.GetLinkProposals().empty())
            committed = t - 350;
    }
    EXPECT_EQ(blinks, (std::vector<int>{100, 150, 200, 250, 300}));
    EXPECT_EQ(committed, 350);
    ASSERT_EQ(root->GetContents().GetLinks().size(), 1u);
    const CLink* link = root->GetContents().GetLinks()[0];
    EXPECT_EQ(link->GetSource()->GetOwner(), a.GetComponent());
    EXPECT_EQ(link->GetTarget()->GetOwner(), b.GetComponent());
}

TEST_F(SchematicWndViewTest, ASchematicAtTheLimitsOpensAndPaints)
{
    // Components past the area's far edge, at the largest position, on top
    // of each other, and 10,000 links into one input.
    CInst* sink = AddPart(1022, 1022);
    AddPart(1500, 3)->SetPosition(0xFFFF, 0xFFFF);
    for (int i = 0; i < 3; ++i)
        AddModule(1020, 1020);
    for (int i = 0; i < 10000; ++i)
        root->CreateLink(AddPart(i % 40, i / 40 % 40), sink, 0, 0);
    ASSERT_EQ(root->GetContents().GetLinkCount(), 10000);
    Model().SetSelected(CModuleRef(sink), true);
    for (float zoom : {1.0f, 8.0f, 200.0f}) {
        root->SetZoom(zoom);
        Model().SetViewOffset(PointF(1019 * zoom, 1019 * zoom));
        const auto image = RenderWindow();
        // The window's far corner lies past the area and its band when they end inside the window.
        if (5 * zoom + 1.5f * zoom + 4 < kHeight - 1) {
            EXPECT_EQ(PixelAt(*image, kWidth - 1, kHeight - 1), 0xFFD8D8D8u) << "past the area at zoom " << zoom;
        }
    }
}

TEST_F(SchematicWndViewTest, LosingTheFocusDropsTheProposals)
{
    CModuleRef a(AddModule(2, 2)), b(AddModule(20, 2));
    SetFocus(window.GetSafeHwnd());
    window.SetLinkProposals({LinkProposal(a, 1, b, 0)});
    SetFocus(nullptr);
    for (int t = 0; t < 100; ++t)
        loop.Step(10);
    EXPECT_TRUE(window.GetLinkProposals().empty());
    EXPECT_EQ(window.GetProposalRedraws(), 0);
}

} // namespace
} // namespace qmtest
