// A Ruby component on a front panel answers the panel's mouse: the
// isInMousePoint gate, cursor names and tooltips, claiming events, mouse
// capture, hover, file drags and drops, view size changes and the views
// linked below it. Events go in through the panel's port as the panel
// window sends them; what the handlers saw is read back from Ruby.

#include "RubyPanelFixture.h"

#include <string>

namespace qmtest {
namespace {

using Kind = CViewMouseEvent::Kind;

// Handlers that note their calls in @calls as [name, connector index,
// x, y, extra...] and answer from @answers (by name). Each takes all its
// arguments: a handler that takes fewer is called without the connector.
const char kRecorder[] = "def note(name, c, *rest)\n"
                         " (@calls ||= []) << [name, c.index, *rest]\n"
                         " (@answers || {})[name]\n"
                         "end\n";

// Gives the parameter list a recorder handler is defined with, which is also the argument list it
// passes on to note. The tests run in order: mouseDragLeave is not an exact match for mouseLeave,
// so it falls through to the Drag test and gets its files, and mouseWheelCaptured gets its notches
// through the Wheel test.
std::string ParametersOf(const std::string& name)
{
    if (name == "mouseEnter" || name == "mouseLeave")
        return "c";
    if (name == "viewSize")
        return "c, x, y, w, h";
    if (name.find("Wheel") != std::string::npos)
        return "c, x, y, d";
    if (name.find("Drag") != std::string::npos || name == "mouseDrop")
        return "c, x, y, f";
    return "c, x, y";
}

// Builds the recorder plus one handler for each name; mouseWheel becomes "def mouseWheel(c, x, y,
// d); note('mouseWheel', c, x, y, d); end". The handler's result is that of note, so it is the
// value set with Answer, or nil when none was set.
std::string WithHandlers(std::initializer_list<const char*> names)
{
    std::string code = kRecorder;
    for (const std::string name : names) {
        const std::string parameters = ParametersOf(name);
        code += "def " + name + "(" + parameters + "); note('" + name + "', " + parameters + "); end\n";
    }
    return code;
}

// Drives the fixture's component through recorder code: a test installs handlers, sets their
// answers, sends events, then compares the recorded calls as inspect text.
class RubyPanelMouseTest : public RubyPanelTest {
protected:
    void Code(const std::string& code) { SetCode(ruby, code.c_str()); }
    // Reading also empties the record, so each comparison covers only the calls since the previous
    // one.
    std::string Calls() { return EvalIn(ruby, "c = @calls || []; @calls = []; c"); }
    // The value is Ruby source, not text: a string answer needs its own quotes, as in "'Gain'". An
    // answer stays until it is replaced.
    void Answer(const std::string& name, const std::string& value)
    {
        EvalIn(ruby, "(@answers ||= {})['" + name + "'] = " + value);
    }
};

// The gate opens for true and for any of the non-zero integers tried, even -1. Zero, false and nil
// close it, and so do a string and the float 1.0, although Ruby itself treats those two as true.
TEST_F(RubyPanelMouseTest, ThePointGateDecidesWhichPressesArrive)
{
    Code(WithHandlers({"isInMousePoint", "mouseLDown", "mouseLUp", "mouseRDown", "mouseLDouble"}));
    const struct {
        const char* inside;
        bool arrives;
    } cases[] = {{"true", true},   {"2", true},    {"-1", true},     {"0", false},
                 {"false", false}, {"nil", false}, {"'yes'", false}, {"1.0", false}};
    for (const auto& c : cases) {
        Answer("isInMousePoint", c.inside);
        Send(Kind::leftPressed, 3, 4);
        // A closed gate still leaves its own record, so the expected text always starts with the
        // isInMousePoint call.
        const std::string expected =
            std::string("[[\"isInMousePoint\", 0, 3.0, 4.0]") + (c.arrives ? ", [\"mouseLDown\", 0, 3.0, 4.0]]" : "]");
        EXPECT_EQ(Calls(), expected) << "isInMousePoint answered " << c.inside;
    }
    // The loop ended with the answer 1.0, which closes the gate; it has to be opened again for the
    // other buttons.
    Answer("isInMousePoint", "true");
    Send(Kind::leftReleased, 1, 2);
    Send(Kind::rightPressed, 1, 2);
    Send(Kind::leftDoubleClick, 1, 2);
    EXPECT_EQ(Calls(), "[[\"isInMousePoint\", 0, 1.0, 2.0], [\"mouseLUp\", 0, 1.0, 2.0], "
                       "[\"isInMousePoint\", 0, 1.0, 2.0], [\"mouseRDown\", 0, 1.0, 2.0], "
                       "[\"isInMousePoint\", 0, 1.0, 2.0], [\"mouseLDouble\", 0, 1.0, 2.0]]");
}

// Claiming is stricter than the gate: 2 lets a press in but does not claim it. The result is read
// from m_handled in the copy of the event that Send returns.
TEST_F(RubyPanelMouseTest, OnlyOneOrTrueClaimsAnEvent)
{
    Code(WithHandlers({"isInMousePoint", "mouseLDown"}));
    Answer("isInMousePoint", "true");
    const struct {
        const char* answer;
        bool taken;
    } cases[] = {{"1", true}, {"true", true}, {"0", false}, {"2", false}, {"nil", false}, {"'1'", false}};
    for (const auto& c : cases) {
        Answer("mouseLDown", c.answer);
        EXPECT_EQ(Send(Kind::leftPressed, 5, 5).m_handled, c.taken) << "mouseLDown answered " << c.answer;
    }
}

// A cursor can be given by name or as an integer: 12 comes back as 12, while an unknown name, nil
// and the float 2.5 all give 0. Three different names, Hidden, none and null, share kind 14.
TEST_F(RubyPanelMouseTest, CursorNamesAndTooltipsOfThePointsInside)
{
    Code(WithHandlers({"isInMousePoint", "mouseCursor", "mouseTooltip"}));
    Answer("isInMousePoint", "true");
    const struct {
        const char* cursor;
        int kind;
    } cases[] = {{"'HandPointer'", 3}, {"'ibeam'", 1}, {"'resizeNS'", 9}, {"'deny'", 13},
                 {"'Hidden'", 14},     {"'none'", 14}, {"'null'", 14},    {"'foo'", 0},
                 {"12", 12},           {"nil", 0},     {"2.5", 0}};
    for (const auto& c : cases) {
        Answer("mouseCursor", c.cursor);
        CHitRecord* hit = Query(6, 7);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->m_cursor, c.kind) << c.cursor;
    }
    Answer("mouseTooltip", "'Gain'");
    CHitRecord* hit = Query(6, 7);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->m_hint, "Gain");
    // A tooltip that is not a string gives an empty hint, yet the query still returns a record
    // because the point is inside.
    Answer("mouseTooltip", "5");
    EXPECT_EQ(Query(6, 7)->m_hint, "");
    // Throws away the calls recorded by the queries above, so that the last comparison sees the
    // outside query alone.
    Calls();
    Answer("isInMousePoint", "false");
    EXPECT_EQ(Query(6, 7), nullptr);
    EXPECT_EQ(Calls(), "[[\"isInMousePoint\", 0, 6.0, 7.0]]") << "outside, neither cursor nor tooltip is asked";
}

TEST_F(RubyPanelMouseTest, WithoutAPointGateOnlyCapturedEventsArrive)
{
    Code(WithHandlers({"mouseLDown", "mouseMoveCaptured", "mouseLUpCaptured", "mouseWheelCaptured", "mouseWheel"}));
    Send(Kind::leftPressed, 3, 3);
    Send(Kind::moved, 4, 4); // nothing holds the mouse: the link passes no captured move
    Send(Kind::wheel, 4, 4, 1);
    EXPECT_EQ(Calls(), "[]");
    // From here the component holds the mouse, and the events arrive although their points lie
    // outside the 40 x 30 view and no gate is defined.
    EvalIn(ruby, "captureMouse");
    Send(Kind::moved, 50, -3);
    Send(Kind::wheelCaptured, 50, -3, -2);
    Send(Kind::pressEnded, 51, -4);
    EXPECT_EQ(Calls(), "[[\"mouseMoveCaptured\", 0, 50.0, -3.0], [\"mouseWheelCaptured\", 0, 50.0, -3.0, -2.0], "
                       "[\"mouseLUpCaptured\", 0, 51.0, -4.0]]");
}

// The count of notches is a float and arrives unrounded, here as 1.5.
TEST_F(RubyPanelMouseTest, TheWheelPassesItsNotches)
{
    Code(WithHandlers({"isInMousePoint", "mouseWheel"}));
    Answer("isInMousePoint", "true");
    Send(Kind::wheel, 2, 3, 1.5f);
    EXPECT_EQ(Calls(), "[[\"isInMousePoint\", 0, 2.0, 3.0], [\"mouseWheel\", 0, 2.0, 3.0, 1.5]]");
}

TEST_F(RubyPanelMouseTest, HoverEntersAndLeavesTheViewOnce)
{
    Code(WithHandlers({"mouseEnter", "mouseLeave", "mouseMove"}));
    Send(Kind::mouseMoved, 5, 5);
    Send(Kind::mouseMoved, 6, 5);
    Send(Kind::mouseMoved, 40, 5); // the view is 40 wide: x = 40 is outside
    Send(Kind::mouseMoved, 41, 5);
    Send(Kind::mouseMoved, 39.5f, 29.5f);
    EXPECT_EQ(Calls(), "[[\"mouseEnter\", 0], [\"mouseLeave\", 0], [\"mouseEnter\", 0]]")
        << "without isInMousePoint, mouseMove never arrives";
}

TEST_F(RubyPanelMouseTest, FilesDraggedOverAndDroppedInsideTheView)
{
    Code(WithHandlers({"mouseDragOver", "mouseDragLeave", "mouseDrop"}));
    Answer("mouseDragOver", "true");
    Answer("mouseDrop", "1");
    // Send has no way to attach files, so the event is built here; the result tells whether a
    // handler claimed it.
    const auto drag = [&](int kind, float x, float y) {
        CViewMouseEvent e;
        e.m_kind = kind;
        e.m_point = PointF(x, y);
        e.m_droppedFiles = {CString("/tmp/a.wav"), CString("/tmp/b c.wav")};
        port->GetOutput(0)->MouseEvent(synth.NewRunTimeId(), e);
        return e.m_handled;
    };
    EXPECT_TRUE(drag(Kind::filesDraggedOver, 5, 5));
    EXPECT_FALSE(drag(Kind::filesDraggedOver, 45, 5)) << "leaving the view while dragging";
    EXPECT_FALSE(drag(Kind::filesDraggedOver, 46, 5)) << "still outside: no second leave";
    EXPECT_TRUE(drag(Kind::filesDropped, 10, 10));
    EXPECT_FALSE(drag(Kind::filesDropped, 50, 10)) << "a drop outside the view calls nothing";
    EXPECT_EQ(Calls(), "[[\"mouseDragOver\", 0, 5.0, 5.0, [\"/tmp/a.wav\", \"/tmp/b c.wav\"]], "
                       "[\"mouseDragLeave\", 0, 45.0, 5.0, [\"/tmp/a.wav\", \"/tmp/b c.wav\"]], "
                       "[\"mouseDrop\", 0, 10.0, 10.0, [\"/tmp/a.wav\", \"/tmp/b c.wav\"]]]");
    // An explicit end of the drag calls mouseDragLeave even with no new drag-over since the drop.
    // It is not claimed, since no answer was set for that handler.
    EXPECT_FALSE(drag(Kind::fileDragLeft, 10, 10));
    EXPECT_EQ(Calls(), "[[\"mouseDragLeave\", 0, 10.0, 10.0, [\"/tmp/a.wav\", \"/tmp/b c.wav\"]]]");
}

TEST_F(RubyPanelMouseTest, AViewAreaChangeReportsItsPositionAndSize)
{
    Code(WithHandlers({"viewSize"}));
    const RectF* area = ruby->GetInput(0)->GetViewArea(synth.NewRunTimeId());
    ASSERT_NE(area, nullptr);
    // Copied before the change is reported, so the expectation does not depend on what the pointer
    // refers to afterwards.
    const RectF expected = *area;
    ruby->L2R_ViewAreaChanged(synth.NewRunTimeId(), 0);
    char text[160];
    // One decimal matches how Ruby prints floats such as 40.0; an area with finer fractions would
    // need another format.
    std::snprintf(text, sizeof text, "[[\"viewSize\", 0, %.1f, %.1f, %.1f, %.1f]]", expected.X, expected.Y,
                  expected.Width, expected.Height);
    EXPECT_EQ(Calls(), text);
}

// A second Ruby component drawn below the first (through its View output)
// is asked first: its claim keeps the event from the first, and its answer
// to a position query is the answer.
TEST_F(RubyPanelMouseTest, TheViewsBelowAreAskedFirstAndDrawnAfter)
{
    // The output has to be a view before the second component is linked to it: the chain runs from
    // the port to ruby and from there to below.
    ruby->SetOutputType(0, ctView);
    CInstRubyEdit* below = AddRubyOnPanel(ruby, 0);
    Code(WithHandlers({"isInMousePoint", "mouseLDown", "mouseCursor"})
         + "def draw(v); (@draws ||= 0); @draws += 1; "
           "v.drawRectangle(Brush.new(Color.new(255, 0, "
           "0)), [0, 0, 2, 2]); end\n");
    // This one answers by itself instead of recording. Its gate ends at x = 10, so 5 falls to it
    // and 15 to the component above.
    SetCode(below, "def isInMousePoint(c, x, y); x < 10; end\n"
                   "def mouseCursor(c, x, y); 'move'; end\n"
                   "def mouseLDown(c, x, y); @down = [x, y]; true; end\n"
                   "def draw(v); v.drawRectangle(Brush.new(Color.new(0, 0, 255)), [1, 1, 2, 2]); end\n");
    Answer("isInMousePoint", "true");
    Answer("mouseCursor", "'crosshair'");
    EXPECT_TRUE(Send(Kind::leftPressed, 5, 5).m_handled);
    EXPECT_EQ(EvalIn(below, "@down"), "[5.0, 5.0]");
    // Not even the gate of the component above was asked.
    EXPECT_EQ(Calls(), "[]") << "the claim below keeps the event from the component above";
    CHitRecord* hit = Query(5, 5);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->m_cursor, 4) << "the answer below";
    hit = Query(15, 5);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->m_cursor, 12) << "outside the one below, the component's own";
    Send(Kind::leftPressed, 15, 5);
    // The query at 15 and the gate left records too, so only the last call is compared.
    EXPECT_EQ(EvalIn(ruby, "@calls.last"), "[\"mouseLDown\", 0, 15.0, 5.0]");

    // At zoom 8 the red square covers pixels 0 to 16 and the blue one 8 to 24. Pixel 4 is
    // therefore red alone, while 12 lies in both and shows which was drawn last.
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(8);
    EXPECT_EQ(Pixel(*picture, 4, 4), 0xFFFF0000) << "the component's own drawing";
    EXPECT_EQ(Pixel(*picture, 12, 12), 0xFF0000FF) << "the one below draws over it";
    EXPECT_EQ(EvalIn(ruby, "@draws"), "1");
    // Comes after the probes, because the picture is kept only if one of them has failed.
    KeepOnFailure(*picture, "panel-chain");
}

} // namespace
} // namespace qmtest
