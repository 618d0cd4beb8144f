// The edit control and the in-place edit over it, headless: typing,
// caret keys and selection, the change notification, the pointer placing
// the caret, painting, and the ways an in-place edit ends.

#include "platform/Edit.h"
#include "platform/InPlaceEdit.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/Wnd.h"
#include "tests/support/GuiLoopScope.h"
#include "tests/support/TypedKeys.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qmtest::PressKey;
using qmtest::TypeText;

class CountingEdit : public CEdit {
public:
    int changes = 0;

protected:
    void OnChange() override { ++changes; }
};

// Records each end of the edit as "tab,click:text".
class RecordingInPlaceEdit : public CInPlaceEdit {
public:
    std::vector<std::string> ends;
    void Close(bool byTab, bool byClick) override
    {
        if (!m_hWnd)
            return;
        ends.push_back(std::to_string(byTab) + "," + std::to_string(byClick) + ":"
                       + static_cast<const char*>(GetWindowText()));
        CInPlaceEdit::Close(byTab, byClick);
    }
};

class PlainWnd : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(200, 200, 200));
    }
};

DWORD PixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const DWORD*>(row)[x] & 0xFFFFFF;
}

class EditTest : public ::testing::Test {
protected:
    EditTest() { parent.CreateEx(0, nullptr, "parent", WS_CHILD | WS_VISIBLE, 0, 0, 200, 60, nullptr, 0); }
    ~EditTest() override
    {
        parent.DestroyWindow();
        gui.Pump();
        EXPECT_EQ(qm::CountWindows(), 0u) << "a test left a window behind";
    }

    CGuiLoopScope gui;
    PlainWnd parent;
};

// A password edit keeps what is typed and shows one '*' per character: its
// caret stands where a plain edit's stands after as many stars.
TEST_F(EditTest, APasswordEditShowsStarsAndKeepsTheText)
{
    CEdit secret, stars, plain;
    ASSERT_TRUE(secret.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 190, 30}, parent.m_hWnd, 1));
    ASSERT_TRUE(stars.Create(WS_CHILD | WS_VISIBLE, RECT{10, 30, 190, 50}, parent.m_hWnd, 2));
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, RECT{10, 30, 190, 50}, parent.m_hWnd, 3));
    secret.SetWindowText("WWii");
    stars.SetWindowText("****");
    plain.SetWindowText("WWii");
    EXPECT_EQ(secret.GetWindowText(), CString("WWii"));
    EXPECT_EQ(secret.CaretPixel(), stars.CaretPixel());
    EXPECT_NE(plain.CaretPixel(), stars.CaretPixel());
}

TEST_F(EditTest, TypingEditsTheTextAtTheCaretAndEachChangeIsNotified)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{10, 10, 110, 30}, parent.m_hWnd, 1));
    edit.SetWindowText("x");
    EXPECT_EQ(edit.changes, 1);
    edit.SetFocus();
    edit.SetSel(0, -1);
    TypeText("Abc");
    EXPECT_EQ(edit.GetWindowText(), CString("Abc")); // the selection was replaced
    EXPECT_EQ(edit.changes, 4);

    PressKey(VK_LEFT);
    PressKey(VK_LEFT);
    TypeText("-");
    EXPECT_EQ(edit.GetWindowText(), CString("A-bc"));
    PressKey(VK_BACK);
    PressKey(VK_DELETE);
    EXPECT_EQ(edit.GetWindowText(), CString("Ac"));
    PressKey(VK_END);
    PressKey(VK_HOME, true);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    TypeText("z");
    EXPECT_EQ(edit.GetWindowText(), CString("z"));
    // Caret keys and a collapsed Backspace at the start change nothing.
    const int changes = edit.changes;
    PressKey(VK_HOME);
    PressKey(VK_BACK);
    PressKey(VK_LEFT);
    EXPECT_EQ(edit.changes, changes);
    EXPECT_EQ(edit.GetWindowText(), CString("z"));
}

TEST_F(EditTest, APressPlacesTheCaretAtTheNearestBoundaryAndADragSelects)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, parent.m_hWnd, 1));
    edit.SetWindowText("MMMM");
    const int one = edit.CaretPixel() / 4; // the width of one M
    ASSERT_GT(one, 4);
    int start = -1, end = -1;
    const struct {
        int x, position;
    } presses[] = {{0, 0}, {1 + one / 2 - 2, 0}, {1 + one / 2 + 2, 1}, {1 + 2 * one + 1, 2}, {190, 4}};
    for (const auto& p : presses) {
        qm::DeliverMouseButton(edit.m_hWnd, POINT{p.x, 10}, MouseButton::Left, true);
        qm::DeliverMouseButton(edit.m_hWnd, POINT{p.x, 10}, MouseButton::Left, false);
        gui.clock.Advance(1000); // no double clicks
        edit.GetSel(start, end);
        EXPECT_EQ(start, p.position) << p.x;
        EXPECT_EQ(end, p.position) << p.x;
    }
    EXPECT_EQ(::GetFocus(), edit.m_hWnd);
    qm::DeliverMouseButton(edit.m_hWnd, POINT{1, 10}, MouseButton::Left, true);
    qm::DeliverMouseMove(edit.m_hWnd, POINT{1 + 3 * one, 10});
    qm::DeliverMouseButton(edit.m_hWnd, POINT{1 + 3 * one, 10}, MouseButton::Left, false);
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
}

TEST_F(EditTest, PaintingShowsTheBackgroundTheTextAndTheSelection)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{20, 10, 120, 30}, parent.m_hWnd, 1));
    edit.SetWindowText("WWWW");
    gui.Pump();
    cairo_surface_t* picture = qm::GetWindowPicture(edit.m_hWnd);
    const int textEnd = 1 + edit.CaretPixel();
    // Dark text pixels within the text's extent, white after it.
    int dark = 0;
    for (int x = 0; x < textEnd; ++x)
        for (int y = 0; y < 20; ++y)
            dark += PixelAt(picture, x, y) == 0x000000 || (PixelAt(picture, x, y) & 0xFF) < 0x40;
    EXPECT_GT(dark, 10);
    for (int x = textEnd + 4; x < 100; ++x) // past the last glyph's edge
        EXPECT_EQ(PixelAt(picture, x, 5), 0xFFFFFFu) << x;

    // Selected with the focus: the highlight behind the selected part.
    edit.SetFocus();
    edit.SetSel(0, -1);
    gui.Pump();
    picture = qm::GetWindowPicture(edit.m_hWnd);
    EXPECT_EQ(PixelAt(picture, 1, 1), 0x0078D7u);
    EXPECT_EQ(PixelAt(picture, textEnd + 4, 1), 0xFFFFFFu);
}

TEST_F(EditTest, AnInPlaceEditEndsOnceByEachOfItsWays)
{
    const struct {
        const char* name;
        int key;
        bool clickOutside;
        bool focusElsewhere;
        const char* end;
    } ways[] = {
        {"return", VK_RETURN, false, false, "0,0:startab"}, {"tab", VK_TAB, false, false, "1,0:startab"},
        {"escape", VK_ESCAPE, false, false, "0,0:start"},   {"click outside", 0, true, false, "0,1:startab"},
        {"focus lost", 0, false, true, "0,0:startab"},
    };
    for (const auto& way : ways) {
        RecordingInPlaceEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 30}, parent.m_hWnd, 1));
        edit.SetWindowText("start");
        edit.SetFocus();
        EXPECT_EQ(::GetCapture(), edit.m_hWnd) << way.name;
        TypeText("ab");
        // A press inside keeps the edit open and the mouse captured.
        qm::DeliverMouseButton(edit.m_hWnd, POINT{5, 5}, MouseButton::Left, true);
        qm::DeliverMouseButton(edit.m_hWnd, POINT{5, 5}, MouseButton::Left, false);
        gui.clock.Advance(1000);
        EXPECT_TRUE(edit.ends.empty()) << way.name;
        EXPECT_EQ(::GetCapture(), edit.m_hWnd) << way.name;
        EXPECT_EQ(edit.GetWindowText(), CString("startab")) << way.name;
        if (way.key)
            PressKey(way.key);
        if (way.clickOutside) // parent point (150, 40): outside the edit, which holds the mouse
            qm::DeliverMouseButton(parent.m_hWnd, POINT{150, 40}, MouseButton::Left, true);
        if (way.focusElsewhere)
            ::SetFocus(parent.m_hWnd);
        EXPECT_EQ(edit.ends, (std::vector<std::string>{way.end})) << way.name;
        EXPECT_FALSE(edit.m_hWnd) << way.name;
        if (way.clickOutside)
            qm::DeliverMouseButton(parent.m_hWnd, POINT{150, 40}, MouseButton::Left, false);
        gui.clock.Advance(1000);
    }
}

} // namespace
