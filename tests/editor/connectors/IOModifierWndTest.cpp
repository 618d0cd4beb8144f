// The module-connector editor's palette: its layout for the types a
// connector may take (rows of three, groups apart, the command column of a
// scripted component), its place on the screen, and what a click, a key or
// a hover does.

#include "../../support/GuiLoopScope.h"

#include "editor/HelpTextNotification.h"
#include "editor/connectors/IOModifierWnd.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/Wnd.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmtest {
namespace {

// A component with one input that may take the given types.
class CPalettePart : public CInst {
public:
    // The types are fixed at construction, so one class serves each layout in the tests. The list
    // is moved into the member, and the caller's copy is left alone because the parameter is taken
    // by value.
    CPalettePart(std::vector<int> allowed, bool scripted)
        : CInst(958, nullptr, nullptr, 0, 0), m_allowed(std::move(allowed)), m_scripted(scripted)
    {
        // The input starts as Float, which makes Float the palette's chosen type in each test,
        // even where the allowed list leaves it out.
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctFloat);
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloat);
    }
    bool IsScripted() override { return m_scripted; }
    bool CanChangeInputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedInputTypes(short /*index*/) override { return m_allowed; }

private:
    std::vector<int> m_allowed;
    bool m_scripted;
};

class FakeOwner : public IIOModifierOwner {
public:
    // Noted as "type", the connector and the type's number: choosing Int (3) for the first
    // connector gives "type 0 3".
    void ChangeConnectorType(const CModuleRef& component, int connector, int type) override
    {
        calls.push_back("type " + std::to_string(connector) + " " + std::to_string(type));
        EXPECT_FALSE(component.IsEmpty());
    }
    bool OnConnectorCommand(const CModuleRef& /*component*/, int connector, const CString& command) override
    {
        calls.push_back("command " + std::to_string(connector) + " " + command.GetString());
        // The answer is true for whichever command arrives, so the command tests cover just that
        // reply.
        return true;
    }
    void RedrawSchematic() override { calls.push_back("redraw"); }
    void IOModifierClosed(CIOModifierWnd* /*palette*/) override { calls.push_back("closed"); }

    // All four methods write into this one list, so comparing it checks the order of the calls as
    // well as their presence.
    std::vector<std::string> calls;
};

// The frame that hears the help texts.
class CHelpFrame : public CWnd {
public:
    std::vector<std::string> texts;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Other notifications are passed over. The text is copied while the message is being
        // handled, so the list does not depend on how long the sender keeps its record.
        if (message == WM_NOTIFY && wParam == kHelpTextNotification)
            texts.emplace_back(reinterpret_cast<const CHelpTextRecord*>(lParam)->help.GetString());
        return 0;
    }
};

class IOModifierWndTest : public ::testing::Test {
protected:
    IOModifierWndTest()
    {
        ::GetWindowRect(::GetDesktopWindow(), &screen);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(frame.CreateEx(0, nullptr, "frame", 0, 0, 0, 100, 100, nullptr, 0));
        // The palette is never handed this frame. Registering it as the main window is what brings
        // the help texts here.
        qm::SetMainWindow(frame.GetSafeHwnd());
    }
    ~IOModifierWndTest() override
    {
        // Cleared before the frame is destroyed, so the main window never names a dead handle.
        qm::SetMainWindow(nullptr);
        frame.DestroyWindow();
    }

    struct Button {
        int type;
        float x, y;
        // Positions are compared exactly, which works because the expected coordinates are whole
        // numbers.
        bool operator==(const Button&) const = default;
    };
    static std::vector<Button> TypeButtons(const CIOModifierWnd& palette)
    {
        // Buttons keep the order of the palette's shapes, so a comparison checks order too. The
        // cast below is valid only after the type test, since command buttons share the same list.
        std::vector<Button> buttons;
        for (const auto& shape : palette.GetShapes())
            if (shape->GetType() == CIOModifierWnd::kTypeButton)
                buttons.push_back({static_cast<const CGOIOModifierConnectorBtn&>(*shape).GetConnectorType(),
                                   shape->GetRect().X, shape->GetRect().Y});
        return buttons;
    }

    void Click(CIOModifierWnd& palette, POINT down, POINT up)
    {
        // Points are relative to the palette's window, not the screen. Press and release may
        // differ, which lets a test drag from one button to another, and both are delivered before
        // the loop is pumped.
        qm::DeliverMouseButton(palette.GetSafeHwnd(), down, MouseButton::Left, true);
        qm::DeliverMouseButton(palette.GetSafeHwnd(), up, MouseButton::Left, false);
        loop.Pump();
    }

    // Declared first, so it exists before the frame is built and is destroyed after it.
    CGuiLoopScope loop;
    RECT screen{};
    CHelpFrame frame;
    FakeOwner owner;
};

TEST_F(IOModifierWndTest, TypesLieInRowsOfThreeByGroupWithTheCommandsBeside)
{
    // Type buttons are 22 square and start 4 from the edge, and the window ends 5 beyond the last
    // one: two in a row give 4 + 44 + 5 = 53 wide and 4 + 22 + 5 = 31 high. Between groups the
    // line lies 3 below the last row and the next group 4 below the line: rows ending at 48 give
    // 51, then 55.
    const struct {
        const char* what;
        std::vector<int> allowed;
        bool scripted;
        std::vector<Button> buttons;
        std::vector<float> separators;
        SIZE size;
    } rows[] = {
        {"Float and Int", {ctFloat, ctInt}, false, {{2, 4, 4}, {3, 26, 4}}, {}, {53, 31}},
        // Trigger, Boolean, Float | Int, String, then a line (y 44 + 7) and
        // the arrays' group from y 51.
        {"two groups",
         {ctTrigger, ctBoolean, ctFloat, ctInt, ctString, ctFloatArray},
         false,
         {{9, 4, 4}, {15, 26, 4}, {2, 48, 4}, {3, 4, 26}, {1, 26, 26}, {23, 4, 55}},
         {51},
         {75, 82}},
        // A group that shows nothing leaves no line: Template, then Stream.
        {"an empty group between", {ctStream, ctTemplate}, false, {{20, 4, 4}, {39, 4, 33}}, {29}, {31, 60}},
        // Scripted: the five commands 16 x 22 at x 4 from y 4, the types from x 27.
        {"scripted", {ctFloat}, true, {{2, 27, 4}}, {}, {54, 119}},
    };
    for (const auto& row : rows) {
        // Declared before the palette that refers to it, so it is destroyed after it.
        CPalettePart part(row.allowed, row.scripted);
        // No window is created here. The layout is complete once the constructor returns.
        CIOModifierWnd palette{CModuleRef(&part), 0};
        EXPECT_EQ(TypeButtons(palette), row.buttons) << row.what;
        EXPECT_EQ(palette.GetSeparators(), row.separators) << row.what;
        EXPECT_EQ(palette.GetWindowSize().cx, row.size.cx) << row.what;
        EXPECT_EQ(palette.GetWindowSize().cy, row.size.cy) << row.what;
        EXPECT_EQ(palette.IsEditable(), row.scripted);
        EXPECT_EQ(palette.GetChosenType(), ctFloat) << "the connector's type";
        for (const auto& shape : palette.GetShapes()) {
            if (shape->GetType() == CIOModifierWnd::kTypeButton) {
                // In the Stream and Template row no button stands for Float, so none may be
                // checked although Float is still the chosen type.
                EXPECT_EQ(shape->IsChecked(),
                          static_cast<const CGOIOModifierConnectorBtn&>(*shape).GetConnectorType() == ctFloat);
            }
        }
    }
    CPalettePart scripted({ctFloat}, true);
    CIOModifierWnd palette{CModuleRef(&scripted), 0};
    std::vector<int> kinds;
    for (const auto& shape : palette.GetShapes())
        if (shape->GetType() != CIOModifierWnd::kTypeButton) {
            kinds.push_back(shape->GetType());
            EXPECT_EQ(shape->GetRect().X, 4.0f);
            // Command ids run on from 52 in the order of the column, so the id alone gives the
            // place: 54 lies at 4 + 22 * 2 = 48.
            EXPECT_EQ(shape->GetRect().Y, 4.0f + 22 * (shape->GetType() - 52));
        }
    EXPECT_EQ(kinds, (std::vector<int>{52, 53, 54, 55, 56}));
}

TEST_F(IOModifierWndTest, ThePaletteEndsInsideTheScreen)
{
    CPalettePart part({ctFloat, ctInt}, false);
    CIOModifierWnd inside{CModuleRef(&part), 0};
    // There is room for all 53 x 31, so the asked point stays the top left corner.
    ASSERT_TRUE(inside.Create(&owner, POINT{100, 80}));
    RECT r{};
    inside.GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(100, 80, 153, 111));

    CIOModifierWnd corner{CModuleRef(&part), 0};
    // Placed as asked, the palette would run 43 past the right edge and 27 past the bottom. It is
    // moved back by just that much on each axis, keeping its size.
    ASSERT_TRUE(corner.Create(&owner, POINT{screen.right - 10, screen.bottom - 4}));
    corner.GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(screen.right - 53, screen.bottom - 31, screen.right, screen.bottom));
}

TEST_F(IOModifierWndTest, AClickOnATypeChangesItAndAClickElsewhereOnlyCloses)
{
    CPalettePart part({ctFloat, ctInt}, false);
    {
        CIOModifierWnd palette{CModuleRef(&part), 0};
        ASSERT_TRUE(palette.Create(&owner, POINT{100, 80}));
        // Int's button covers x 26 to 48. The release is a little off the press but on the same
        // button, which still counts as a click.
        Click(palette, POINT{30, 10}, POINT{31, 12}); // Int
        // The type changes before the redraw, so the schematic is drawn with the new type, and the
        // owner hears of the closing last.
        EXPECT_EQ(owner.calls, (std::vector<std::string>{"type 0 3", "redraw", "closed"}));
        EXPECT_EQ(palette.GetChosenType(), ctInt);
        EXPECT_TRUE(palette.IsClosed());
        // The window is gone while the palette object lives on, so its state can still be read
        // after closing.
        EXPECT_FALSE(IsWindow(palette.GetSafeHwnd()));
    }
    owner.calls.clear();
    {
        // Pressed on Float, released on Int: Float is let go, nothing happens.
        CIOModifierWnd palette{CModuleRef(&part), 0};
        ASSERT_TRUE(palette.Create(&owner, POINT{100, 80}));
        // The release lands on a button that was not pressed, so it chooses nothing and the
        // palette stays open for the next step.
        Click(palette, POINT{10, 10}, POINT{30, 10});
        EXPECT_TRUE(owner.calls.empty());
        EXPECT_FALSE(palette.IsClosed());
        for (const auto& shape : palette.GetShapes())
            EXPECT_FALSE(shape->IsPressed());
        // A press outside the palette closes it without a change.
        qm::DeliverMouseButton(palette.GetSafeHwnd(), POINT{-20, 5}, MouseButton::Left, true);
        loop.Pump();
        EXPECT_EQ(owner.calls, (std::vector<std::string>{"closed"}));
    }
    for (int key : {VK_ESCAPE, VK_RETURN, VK_TAB}) {
        owner.calls.clear();
        CIOModifierWnd palette{CModuleRef(&part), 0};
        ASSERT_TRUE(palette.Create(&owner, POINT{100, 80}));
        // A key is delivered without naming a window, so the palette must hold the focus to
        // receive it.
        palette.SetFocus();
        qm::DeliverKey(key, true, 0);
        loop.Pump();
        EXPECT_EQ(owner.calls, (std::vector<std::string>{"closed"})) << key;
    }
}

TEST_F(IOModifierWndTest, CommandsGoToTheOwnerAndRenamingDoesNotRedraw)
{
    const struct {
        int row; // of the command column
        std::vector<std::string> calls;
    } rows[] = {
        {0, {"command 0 *Add", "redraw", "closed"}},
        {1, {"command 0 *Delete", "redraw", "closed"}},
        {2, {"command 0 *Name", "closed"}},
        {3, {"command 0 *MoveUp", "redraw", "closed"}},
        {4, {"command 0 *MoveDn", "redraw", "closed"}},
    };
    // Only a scripted component gets the command column these clicks aim at.
    CPalettePart part({ctFloat, ctInt}, true);
    for (const auto& row : rows) {
        owner.calls.clear();
        CIOModifierWnd palette{CModuleRef(&part), 0};
        ASSERT_TRUE(palette.Create(&owner, POINT{100, 80}));
        // The column spans x 4 to 20, and each point falls near the middle of its row: row 2 gives
        // y 59, inside 48 to 70.
        const POINT at{12, 15 + 22 * row.row};
        Click(palette, at, at);
        EXPECT_EQ(owner.calls, row.calls) << row.row;
    }
}

TEST_F(IOModifierWndTest, HoveringTellsTheFrameAndLightsOneButton)
{
    CPalettePart part({ctFloat, ctInt}, true);
    CIOModifierWnd palette{CModuleRef(&part), 0};
    ASSERT_TRUE(palette.Create(&owner, POINT{100, 80}));
    const HWND hwnd = palette.GetSafeHwnd();
    qm::DeliverMouseMove(hwnd, POINT{35, 10}); // Float
    loop.Pump();
    // Row 3 of the column covers y 70 to 92. The pointer goes straight from one button to another,
    // so Float must lose its highlight without the pointer leaving the window.
    qm::DeliverMouseMove(hwnd, POINT{12, 80}); // move up
    loop.Pump();
    int hot = 0;
    for (const auto& shape : palette.GetShapes())
        hot += shape->IsHot() ? 1 : 0;
    EXPECT_EQ(hot, 1);
    qm::DeliverPointerLeft(hwnd);
    loop.Pump();
    for (const auto& shape : palette.GetShapes())
        EXPECT_FALSE(shape->IsHot());
    // One text for each button entered, then an empty one when the pointer leaves, which clears
    // the last help.
    EXPECT_EQ(frame.texts, (std::vector<std::string>{"Change connector to \"Float\"", "Move connector pp", ""}));
}

// The palette's picture: the grey ground, the command column, and a line
// only between groups.
TEST_F(IOModifierWndTest, ThePaletteIsPaintedGreyWithLinesBetweenGroups)
{
    const auto pixelOf = [](const CIOModifierWnd& palette, int x, int y) {
        // The surface is flushed before its memory is read, as cairo requires. The stride is in
        // bytes, so it is applied before the cast to pixels. The top byte is set to opaque so that
        // comparisons rest on colour alone.
        cairo_surface_t* picture = qm::GetWindowPicture(palette.GetSafeHwnd());
        cairo_surface_flush(picture);
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(picture)
                                                                 + y * cairo_image_surface_get_stride(picture));
        return row[x] | 0xFF000000u;
    };
    CPalettePart twoTypes({ctFloat, ctInt}, false);
    CIOModifierWnd plain{CModuleRef(&twoTypes), 0};
    ASSERT_TRUE(plain.Create(&owner, POINT{100, 80}));
    // Painted now, so that the picture is filled before its pixels are read.
    plain.UpdateWindow();
    // The buttons end at y 26, and a line after them would lie at 29 and touch row 28. The three
    // points sample left, middle and right of the 53 wide window.
    for (int x : {2, 25, 50})
        EXPECT_EQ(pixelOf(plain, x, 28), 0xFFE2E2E2u) << "no line under the only group, x " << x;

    CPalettePart grouped({ctFloat, ctFloatArray}, true);
    CIOModifierWnd column{CModuleRef(&grouped), 0};
    ASSERT_TRUE(column.Create(&owner, POINT{100, 80}));
    column.UpdateWindow();
    EXPECT_EQ(pixelOf(column, 2, 2), 0xFFE6E6E6u) << "the command column";
    EXPECT_EQ(pixelOf(column, 30, 2), 0xFFE2E2E2u);
    ASSERT_EQ(column.GetSeparators(), (std::vector<float>{29}));
    // The line (pen 1 at y 29) darkens the rows it crosses, right of the column.
    const std::uint32_t line = std::min(pixelOf(column, 35, 28), pixelOf(column, 35, 29));
    // The pen may be spread over two rows and mixed with the ground, so a range is accepted:
    // darker than the ground's E2 but not below C8.
    EXPECT_LT(line & 0xFF, 0xE2u);
    EXPECT_GE(line & 0xFF, 0xC8u);
}

} // namespace
} // namespace qmtest
