// The Ruby component in the schematic: its body as drawn, against a
// reference that ruby_body_reference.py draws with numpy from the layout;
// the status pane's height limit; the hit test; and the gestures (ON/OFF
// tab, divider, connector boxes) through the component's mouse handler, in
// the module's grid units.

#include "RubyFixture.h"
#include "model/ConnectorBase.h"
#include "model/HitRecord.h"
#include "model/ViewMouseEvent.h"
#include "platform/Gdiplus.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qmtest;
using Gdiplus::Color;

class RubyEditSchematicTest : public RubyTest {
protected:
    // A component at (10, 10) with a code area of 20 x 10 and the inputs
    // and outputs asked for (a new one has one of each).
    CInstRubyEdit* MakeComponent(int inputs, int outputs)
    {
        CInstRubyEdit* ruby = AddRuby();
        while (ruby->GetOutputCount() > outputs)
            ruby->SendConnectorCommand(ruby->GetInputCount(), "*Delete");
        while (ruby->GetInputCount() > inputs)
            ruby->SendConnectorCommand(0, "*Delete");
        while (ruby->GetInputCount() < inputs)
            ruby->SendConnectorCommand(ruby->GetInputCount() - 1, "*Add");
        ruby->Resize(24.0f, 12.0f);
        return ruby;
    }
    void Mouse(CInstRubyEdit* ruby, int kind, float x, float y)
    {
        CViewMouseEvent event;
        event.m_kind = kind;
        event.m_point = PointF(x, y);
        event.m_zoom = 8.0f;
        ruby->OnItemClick(event);
    }
};

// The drawn picture and the reference as bytes (red, green, blue, care).
struct Picture {
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;
    std::vector<unsigned char> drawn = std::vector<unsigned char>(kWidth * kHeight * 3);
    std::vector<unsigned char> reference;

    const unsigned char* Drawn(int x, int y) const { return &drawn[static_cast<std::size_t>((y * kWidth + x) * 3)]; }
    const unsigned char* Reference(int x, int y) const
    {
        return &reference[static_cast<std::size_t>((y * kWidth + x) * 4)];
    }
};

// The reference pictures, drawn before the interpreter's threads start
// (forking a process with them is not dependable under emulation).
std::vector<unsigned char> ReadReference(bool off)
{
    const std::string path = ::testing::TempDir() + (off ? "ruby_body_off.raw" : "ruby_body_on.raw");
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteReferences()
{
    for (const bool off : {false, true}) {
        const std::string path = ::testing::TempDir() + (off ? "ruby_body_off.raw" : "ruby_body_on.raw");
        const std::string command = "/usr/bin/python3 " + std::string(QM_SOURCE_DIR)
                                    + "/tests/ruby/ruby_body_reference.py " + path + (off ? " off" : " on");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

Picture DrawAndReference(CInstRubyEdit& ruby, bool off)
{
    Picture picture;
    Gdiplus::Bitmap bitmap(Picture::kWidth, Picture::kHeight, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    graphics.Clear(Color(255, 255, 255, 255));
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    ruby.DrawAt(graphics, PointF(1.0f, 1.0f), 16.0f, 0);
    for (int y = 0; y < Picture::kHeight; ++y)
        for (int x = 0; x < Picture::kWidth; ++x) {
            Color c;
            bitmap.GetPixel(x, y, &c);
            unsigned char* p = &picture.drawn[static_cast<std::size_t>((y * Picture::kWidth + x) * 3)];
            p[0] = c.GetR();
            p[1] = c.GetG();
            p[2] = c.GetB();
        }
    picture.reference = ReadReference(off);
    return picture;
}

// Compares every pixel the reference cares about: a pixel is off when a
// channel differs by more than 48 (a sample grid of 8 x 8 against the
// renderer's exact coverage differs by a few levels; a misplaced edge
// differs by the full contrast).
void ExpectMatchesReference(const Picture& picture)
{
    ASSERT_EQ(picture.reference.size(), static_cast<std::size_t>(Picture::kWidth * Picture::kHeight * 4));
    int off = 0;
    std::string first;
    for (int y = 0; y < Picture::kHeight; ++y)
        for (int x = 0; x < Picture::kWidth; ++x) {
            const unsigned char* r = picture.Reference(x, y);
            if (r[3] == 0)
                continue;
            const unsigned char* d = picture.Drawn(x, y);
            for (int k = 0; k < 3; ++k)
                if (std::abs(d[k] - r[k]) > 48) {
                    if (off++ < 8)
                        first += " (" + std::to_string(x) + "," + std::to_string(y) + "): drawn " + std::to_string(d[0])
                                 + "/" + std::to_string(d[1]) + "/" + std::to_string(d[2]) + " expected "
                                 + std::to_string(r[0]) + "/" + std::to_string(r[1]) + "/" + std::to_string(r[2]);
                    break;
                }
        }
    EXPECT_EQ(off, 0) << first;
}

// The status message is centred in the text area (x 32..352, y 88..176):
// its darkest pixel is the message colour 0xb4 grey; answers the span of
// columns it covers.
std::pair<int, int> ExpectCentredGreyMessage(const Picture& picture)
{
    int darkest = 255;
    int left = Picture::kWidth, right = -1;
    for (int y = 88; y < 176; ++y)
        for (int x = 40; x < 300; ++x) {
            const unsigned char* d = picture.Drawn(x, y);
            EXPECT_TRUE(d[0] == d[1] && d[1] == d[2]) << "grey at " << x << "," << y;
            if (d[0] < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
            darkest = std::min<int>(darkest, d[0]);
        }
    EXPECT_NEAR(darkest, 0xb4, 6);
    // Centred on x = 192, within a pixel or two of rounding.
    EXPECT_NEAR((left + right + 1) / 2.0, 192.0, 4.0);
    return {left, right};
}

// The tab's label: white strokes inside the tab (x 302..353, y 150..176,
// its rounded corner left of x 314).
int TabLabelWhitePixels(const Picture& picture)
{
    int white = 0;
    for (int y = 150; y < 176; ++y)
        for (int x = 314; x < 352; ++x) {
            const unsigned char* d = picture.Drawn(x, y);
            white += d[0] > 230 && d[1] > 230 && d[2] > 230;
        }
    return white;
}

class RubyEditDrawingTest : public RubyEditSchematicTest {
protected:
    static void SetUpTestSuite() { WriteReferences(); }
};

TEST_F(RubyEditDrawingTest, BodyStatusPaneTabButtonAndBoxesMatchTheReferenceOnAndOff)
{
    CInstRubyEdit* ruby = MakeComponent(0, 0);
    ASSERT_EQ(ruby->GetCodeWidth(), 20.0f);
    ASSERT_EQ(ruby->GetCodeHeight(), 10.0f);
    ASSERT_EQ(ruby->GetStatusPaneHeight(), 6.0f);

    const Picture on = DrawAndReference(*ruby, false);
    ExpectMatchesReference(on);
    const auto onSpan = ExpectCentredGreyMessage(on);
    const int onLabel = TabLabelWhitePixels(on);
    EXPECT_GT(onLabel, 20);

    ruby->SetErrorState(true, false);
    ASSERT_TRUE(ruby->IsOff());
    const Picture off = DrawAndReference(*ruby, true);
    ExpectMatchesReference(off);
    // "Ruby Interpreter OFF" is wider than "No Errors Found"; "OFF" has more
    // strokes than "ON".
    const auto offSpan = ExpectCentredGreyMessage(off);
    EXPECT_GT(offSpan.second - offSpan.first, onSpan.second - onSpan.first + 20);
    EXPECT_GT(TabLabelWhitePixels(off), onLabel);
}

// The scroll marks of the code view (1, 0, 20, 4) at zoom 16, drawn at (1, 1):
// sides 0.625 z = 10 pixels, 0.5 z = 8 from the right edge x = 352; the
// lower one points down from y 62 (80 - 10 - 8), the upper one up to y 24.
TEST_F(RubyEditSchematicTest, ScrollMarksShowCodeAboveAndBelowTheView)
{
    CInstRubyEdit* ruby = MakeComponent(0, 0);
    std::string code;
    for (int line = 0; line < 20; ++line)
        code += "a = 1\r\n";
    auto grey = [&](int topLine, int x, int y) {
        CMultiLineStateData state = ruby->GetEditorState();
        state.text = code.c_str();
        state.topLine = topLine;
        ruby->SetData(&state);
        Gdiplus::Bitmap bitmap(400, 200, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&bitmap);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        ruby->DrawAt(graphics, PointF(1.0f, 1.0f), 16.0f, 0);
        Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetR() == 128 && c.GetG() == 128 && c.GetB() == 128;
    };
    // The centres of the two triangles: (339, 65) and (339, 30).
    EXPECT_TRUE(grey(0, 339, 65)) << "lines below";
    EXPECT_FALSE(grey(0, 339, 30)) << "no lines above at the top";
    EXPECT_TRUE(grey(3, 339, 30)) << "lines above";
    // Beside the marks, the view's own drawing.
    EXPECT_FALSE(grey(3, 330, 65));
    EXPECT_FALSE(grey(3, 348, 65));
}

TEST_F(RubyEditSchematicTest, StatusPaneLeavesTwoUnitsPerConnectorRow)
{
    struct Case {
        int inputs;
        float codeHeight;
        float expected;
    };
    // Stored height 6 throughout; rows: 2 per connector, at least 2.
    const Case cases[] = {{5, 12.0f, 2.0f}, {5, 10.0f, 0.0f}, {1, 18.0f, 6.0f}, {0, 7.0f, 5.0f}, {3, 11.0f, 5.0f}};
    for (const Case& c : cases) {
        CInstRubyEdit* ruby = MakeComponent(c.inputs, 1);
        ruby->Resize(24.0f, c.codeHeight + 2.0f);
        ASSERT_EQ(ruby->GetCodeHeight(), c.codeHeight);
        EXPECT_EQ(ruby->GetStatusPaneHeight(), c.expected) << c.inputs << " inputs, H " << c.codeHeight;
    }
    // Without a pane there is nothing to hit below the code view.
    CInstRubyEdit* full = MakeComponent(5, 1);
    full->Resize(24.0f, 12.0f);
    EXPECT_EQ(full->HitTestItem(PointF(0.0f, 10.5f)), nullptr) << "input box";
}

TEST_F(RubyEditSchematicTest, HitTestNamesTheItemUnderThePoint)
{
    CInstRubyEdit* ruby = MakeComponent(0, 0); // W 20, H 10, pane 6
    struct Case {
        PointF point;
        int kind; // -1: nothing
        const char* what;
    };
    const Case cases[] = {
        {PointF(20.5f, 9.0f), 3, "ON/OFF tab"},
        {PointF(18.0f, 0.5f), 3, "snippets button before the code view"},
        {PointF(5.0f, 2.0f), 1, "code view"},
        {PointF(5.0f, 4.2f), 9, "divider"},
        {PointF(0.0f, 0.5f), 7, "input box"},
        {PointF(22.0f, 0.5f), 7, "output box"},
        {PointF(5.0f, 7.0f), -1, "status text"},
        {PointF(20.6f, 7.0f), -1, "no scroll bar without text"},
        {PointF(-3.0f, -3.0f), -1, "outside"},
        {PointF(1.0f, 0.0f), 1, "code view's top-left corner"},
        {PointF(21.0f, 3.0f), -1, "right of the code view"},
    };
    for (const Case& c : cases) {
        CHitRecord* hit = ruby->HitTestItem(c.point);
        EXPECT_EQ(hit ? hit->m_item : -1, c.kind) << c.what;
    }
}

TEST_F(RubyEditSchematicTest, TabSwitchesTheComponentOffAndOn)
{
    CInstRubyEdit* ruby = MakeComponent(1, 1); // at (10, 10)
    ASSERT_FALSE(ruby->IsOff());
    Mouse(ruby, CViewMouseEvent::leftPressed, 30.5f, 19.0f);
    EXPECT_TRUE(ruby->IsOff());
    Mouse(ruby, CViewMouseEvent::leftPressed, 30.5f, 19.0f);
    EXPECT_FALSE(ruby->IsOff());
}

TEST_F(RubyEditSchematicTest, DraggingTheInputBoxAddsAndRemovesOneInputPerMove)
{
    CInstRubyEdit* ruby = MakeComponent(1, 1); // input box at y 12.25..13.25
    CInst* source = Add(CInstRubyEdit::kTypeId, 50, 10);
    Mouse(ruby, CViewMouseEvent::leftPressed, 9.8f, 12.5f); // grab offset 0.5
    EXPECT_EQ(synth.GetCapturingComponent(), ruby);
    // Pointer y - 10 - 0.5 against 2 per input: past 1.5 below adds one.
    struct Step {
        float pointerY;
        int inputs;
    };
    const Step down[] = {{13.9f, 1}, {14.1f, 2}, {14.1f, 2}, {15.7f, 2}, {16.2f, 3}, {30.0f, 4}, {40.0f, 4}};
    for (const Step& step : down) {
        Mouse(ruby, CViewMouseEvent::moved, 9.8f, step.pointerY);
        EXPECT_EQ(ruby->GetInputCount(), step.inputs) << "at y " << step.pointerY;
    }
    // Far below, one input per move only, and the box stops at the code
    // height - 1 (9 = 2 x 4 + 1).
    for (int i = 0; i < ruby->GetInputCount(); ++i) {
        EXPECT_EQ(ruby->GetInput(i)->GetType(), ctString);
        EXPECT_EQ(ruby->GetInput(i)->GetIndex(), i);
        EXPECT_EQ(ruby->GetInput(i)->GetYOffset(), 2 * i + 1);
    }

    // Up over a linked input: it goes with its link.
    CLink* link = Connect(source, 0, ruby, 3);
    ASSERT_NE(link, nullptr);
    const int links = Root()->GetContents().GetLinkCount();
    Mouse(ruby, CViewMouseEvent::moved, 9.8f, 17.2f); // 6.7 against 8: not yet
    EXPECT_EQ(ruby->GetInputCount(), 4);
    Mouse(ruby, CViewMouseEvent::moved, 9.8f, 16.8f); // 6.3 against 8
    EXPECT_EQ(ruby->GetInputCount(), 3);
    EXPECT_EQ(Root()->GetContents().GetLinkCount(), links - 1);
    EXPECT_FALSE(source->GetOutput(0)->HasLinks());
    Mouse(ruby, CViewMouseEvent::pressEnded, 9.8f, 16.8f);
    EXPECT_EQ(synth.GetCapturingComponent(), nullptr);
    // Released, moves do nothing.
    Mouse(ruby, CViewMouseEvent::moved, 9.8f, 10.0f);
    EXPECT_EQ(ruby->GetInputCount(), 3);
}

TEST_F(RubyEditSchematicTest, DraggingTheOutputBoxOfAComponentWithoutOutputs)
{
    CInstRubyEdit* ruby = MakeComponent(1, 0); // output box at x 31.5..32.625, y 10.25..11.25
    Mouse(ruby, CViewMouseEvent::leftPressed, 32.0f, 10.5f);
    Mouse(ruby, CViewMouseEvent::moved, 32.0f, 12.2f);
    ASSERT_EQ(ruby->GetOutputCount(), 1);
    EXPECT_EQ(ruby->GetInputCount(), 1);
    EXPECT_EQ(ruby->GetOutput(0)->GetType(), ctString);
    EXPECT_EQ(ruby->GetOutput(0)->GetXOffset(), 22); // code width + 2
    Mouse(ruby, CViewMouseEvent::moved, 32.0f, 10.0f);
    EXPECT_EQ(ruby->GetOutputCount(), 0);
    // No output left to delete.
    Mouse(ruby, CViewMouseEvent::moved, 32.0f, 0.0f);
    EXPECT_EQ(ruby->GetOutputCount(), 0);
    EXPECT_EQ(ruby->GetInputCount(), 1);
    Mouse(ruby, CViewMouseEvent::pressEnded, 32.0f, 0.0f);
}

TEST_F(RubyEditSchematicTest, DividerDragStopsAtThePinsAndDoubleClicksExchangeTheHeights)
{
    CInstRubyEdit* ruby = MakeComponent(1, 1); // at (10, 10), H 10, pane 6: divider at y 14..14.5
    Mouse(ruby, CViewMouseEvent::leftPressed, 15.0f, 14.2f);
    EXPECT_EQ(synth.GetCapturingComponent(), ruby);
    struct Step {
        float pointerY;
        float height;
    };
    // Height 10 + 10 - y, at least 0.5, at most 10 - 2.
    const Step steps[] = {{5.0f, 8.0f}, {16.0f, 4.0f}, {19.9f, 0.5f}, {16.5f, 3.5f}};
    for (const Step& step : steps) {
        Mouse(ruby, CViewMouseEvent::moved, 15.0f, step.pointerY);
        EXPECT_FLOAT_EQ(ruby->GetStatusPaneHeight(), step.height) << "at y " << step.pointerY;
    }
    Mouse(ruby, CViewMouseEvent::pressEnded, 15.0f, 16.5f);
    EXPECT_EQ(synth.GetCapturingComponent(), nullptr);
    EXPECT_EQ(ruby->GetAltStatusPaneHeight(), 0.5f);

    // Only the centred message (content height 0): the heights exchange.
    Mouse(ruby, CViewMouseEvent::leftDoubleClick, 15.0f, 16.7f);
    EXPECT_EQ(ruby->GetStatusPaneHeight(), 0.5f);
    EXPECT_EQ(ruby->GetAltStatusPaneHeight(), 3.5f);
    Mouse(ruby, CViewMouseEvent::leftDoubleClick, 15.0f, 19.7f);
    EXPECT_EQ(ruby->GetStatusPaneHeight(), 3.5f);
    EXPECT_EQ(ruby->GetAltStatusPaneHeight(), 0.5f);
    // Beside the divider nothing happens.
    Mouse(ruby, CViewMouseEvent::leftDoubleClick, 15.0f, 18.0f);
    EXPECT_EQ(ruby->GetStatusPaneHeight(), 3.5f);
}

TEST_F(RubyEditSchematicTest, DoubleClickOpensAPaneSmallerThanItsTextToTheTextsHeight)
{
    CInstRubyEdit* ruby = MakeComponent(1, 1);
    ruby->SetErrorText("a\nb\nc\nd\ne\nf\ng", 2); // guarded by the text mutex
    Gdiplus::Bitmap bitmap(400, 200, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    ruby->DrawAt(graphics, PointF(10.0f, 10.0f), 8.0f, 0);
    // Seven lines of 1.3 units and more: taller than the pane of 6.
    const float content = ruby->GetContentHeight();
    EXPECT_GT(content, 6.0f + 2.0f);
    EXPECT_LT(content, 8.0f + 7 * 2.0f);
    // The scroll strip names itself only now that the text is taller.
    ASSERT_NE(ruby->HitTestItem(PointF(20.7f, 7.0f)), nullptr);
    EXPECT_EQ(ruby->HitTestItem(PointF(20.7f, 7.0f))->m_item, 2);
    Mouse(ruby, CViewMouseEvent::leftDoubleClick, 15.0f, 14.2f);
    EXPECT_EQ(ruby->GetStatusPaneHeight(), std::min(content, 8.0f));
}

} // namespace
