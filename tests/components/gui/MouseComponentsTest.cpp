// Scripted mouse sequences on a front panel: the mouse area's border and
// stop rules, drags that hold the mouse through the engine's capture list,
// and the value components' answers.

#include "GuiFixture.h"

#include "platform/Cursor.h"

namespace qmtest {
namespace {

// Type ids that Add hands to CreateComponent, so each number alone decides which component a test
// gets.
constexpr short kMouseArea = 65, kMouseCapture = 426, kMouseDrag = 55, kMouseDragAbs = 102;
constexpr short kLDown = 89, kLUp = 213, kLDouble = 334, kRDown = 209, kRUp = 333, kRDouble = 335;
constexpr short kMouseMove = 222, kMouseOverView = 225, kMouseOverMouse = 499, kMouseWheel = 1111;

using K = CViewMouseEvent::Kind;

// Wires small graphs onto the fixture's panel, sends events into the port's view output and reads
// the result from probes or straight from a component's outputs.
class MouseTest : public GuiTest {
protected:
    // A mouse area on the panel over (2, 2, 4, 4).
    CInst* Area(std::optional<RectF> area = RectF(2, 2, 4, 4), const char* tooltip = "")
    {
        CInst* a = Add(kMouseArea);
        // Areas join the port's output in the order of the calls to Area, and the overlap test
        // depends on that order.
        Link(port, 0, a, 0);
        // With nullopt, input 1 stays unlinked, which is how a test gets an area that has no
        // rectangle.
        if (area)
            Feed(a, 1, voArea)->area = *area;
        Feed(a, 2, voString)->text = tooltip;
        return a;
    }
    // The probe hangs on the area's view output, so its events list holds what the area let
    // through.
    CViewProbe* Behind(CInst* area)
    {
        CViewProbe* probe = Probe();
        Link(area, 0, probe, 0);
        return probe;
    }
    // A counter of the triggers of one output.
    CViewProbe* Count(CInst* from, int output)
    {
        CViewProbe* probe = Probe();
        // Input 1 is the probe's trigger pin; its view pin stays unlinked, so the count comes from
        // triggers alone.
        Link(from, output, probe, 1);
        return probe;
    }
    bool BooleanOf(CInst* c, int output) { return c->R2L_GetBoolean(Id(), static_cast<short>(output)); }
    int Id() { return synth.NewRunTimeId(); }
    // The event is a local copy, so m_handled is lost on return; tests that check it build their
    // own event and call Send.
    void Deliver(int kind, float x, float y, float wheel = 0)
    {
        CViewMouseEvent e = Event(kind, x, y);
        e.m_wheel = wheel;
        Send(e);
    }
};

TEST_F(MouseTest, AnAreaPassesPressesInsideItsLeftAndTopBordersOnly)
{
    struct Case {
        float x, y;
        bool passed;
    };
    // The area spans 2 to 6 on both axes with the right and bottom borders excluded: 5.99 passes,
    // while 6 and 1.99 do not.
    const Case cases[] = {
        {2, 2, true}, {5.99f, 5.99f, true}, {6, 3, false}, {3, 6, false}, {1.99f, 3, false}, {3, 1.99f, false},
    };
    for (const Case& c : cases) {
        // A new panel per case gives a probe with an empty list, so the expected size is exactly 1
        // or 0.
        NewPanel();
        CViewProbe* behind = Behind(Area());
        Deliver(K::leftPressed, c.x, c.y);
        EXPECT_EQ(behind->events.size(), c.passed ? 1u : 0u) << c.x << ", " << c.y;
    }
}

TEST_F(MouseTest, TheTooltipIsShownOnTheBordersToo)
{
    // The text holds a backslash followed by an n, two characters; the hint expected below has a
    // real line break in their place.
    CInst* area = Area(RectF(2, 2, 4, 4), "first\\nsecond");
    const struct {
        float x, y;
        bool answered;
    } cases[] = {{6, 6, true}, {2, 2, true}, {6.01f, 4, false}, {4, 1.99f, false}};
    // Here the right and bottom borders count as inside: (6, 6) answers although a press there
    // would not pass, and 6.01 is out.
    for (const auto& c : cases) {
        CHitRecord* info = port->GetOutput(0)->GetMousePositionInfo(Id(), PointF(c.x, c.y));
        ASSERT_EQ(info != nullptr, c.answered) << c.x << ", " << c.y;
        if (info) {
            EXPECT_EQ(info->m_cursor, 0);
            EXPECT_EQ(info->m_hint, CString("first\nsecond"));
        }
    }
    (void)area;
}

TEST_F(MouseTest, AnAreaWithoutItsAreaPassesOnlyCaptureEndsAndMoves)
{
    CViewProbe* behind = Behind(Area(std::nullopt));
    // Capture-end and drag events travel only over links that hold the
    // capture, which every press clears: the capture is taken before each.
    for (int kind = K::leftPressed; kind <= K::filesDropped; ++kind) {
        behind->GetInput(0)->SetCapture(Id());
        Deliver(kind, 3, 3);
    }
    // The loop sends the kinds in enum order, so the expected list also fixes the sequence in
    // which they arrive.
    std::vector<int> kinds;
    for (const auto& seen : behind->events)
        kinds.push_back(seen.kind);
    // A drag comes once more as a plain move.
    EXPECT_EQ(kinds, (std::vector<int>{K::pressEnded, K::mouseMoved, K::moved, K::mouseMoved}));
    EXPECT_EQ(port->GetOutput(0)->GetMousePositionInfo(Id(), PointF(3, 3)), nullptr);
}

TEST_F(MouseTest, OfTwoOverlappingAreasTheLastLinkedTakesThePressAndStopsIt)
{
    CInst* first = Area(RectF(0, 0, 10, 10));
    // Linked second, so it is the last one; (5, 6) lies in both rectangles, (1, 1) in the first
    // alone.
    CInst* last = Area(RectF(2, 2, 10, 10));
    CInst* firstDown = Add(kLDown);
    Link(first, 0, firstDown, 0);
    CInst* lastDown = Add(kLDown);
    Link(last, 0, lastDown, 0);
    // Output 2 of a button component is its trigger; outputs 0 and 1 give the x and y of the
    // press.
    CViewProbe* firstCount = Count(firstDown, 2);
    CViewProbe* lastCount = Count(lastDown, 2);
    Deliver(K::leftPressed, 5, 6);
    EXPECT_EQ(lastCount->triggers, 1);
    EXPECT_EQ(firstCount->triggers, 0);
    EXPECT_FLOAT_EQ(lastDown->R2L_GetFloat(Id(), 0), 5.0f);
    EXPECT_FLOAT_EQ(lastDown->R2L_GetFloat(Id(), 1), 6.0f);
    // Outside the last area the first one gets it.
    Deliver(K::leftPressed, 1, 1);
    // Still 1 in total, which also shows that the earlier press never reached the first area.
    EXPECT_EQ(firstCount->triggers, 1);
}

TEST_F(MouseTest, EachButtonComponentAnswersItsOwnKind)
{
    const struct {
        short type;
        int kind;
    } buttons[] = {{kLDown, K::leftPressed},  {kLUp, K::leftReleased},  {kLDouble, K::leftDoubleClick},
                   {kRDown, K::rightPressed}, {kRUp, K::rightReleased}, {kRDouble, K::rightDoubleClick}};
    for (const auto& b : buttons) {
        NewPanel();
        CInst* area = Area(RectF(0, 0, 20, 20));
        CInst* button = Add(b.type);
        Link(area, 0, button, 0);
        CViewProbe* count = Count(button, 2);
        for (int kind = K::leftPressed; kind <= K::rightDoubleClick; ++kind) {
            // Kept in a local so that m_handled can be read after Send: a button takes its own
            // kind and leaves the others unhandled.
            CViewMouseEvent e = Event(kind, 3, 4);
            Send(e);
            EXPECT_EQ(e.m_handled, kind == b.kind) << b.type << " kind " << kind;
        }
        // The count covers the whole run of kinds, so one trigger means that no other kind fired
        // it.
        EXPECT_EQ(count->triggers, 1) << b.type;
    }
}

TEST_F(MouseTest, ADragHoldsTheMouseOutsideItsAreaUntilTheCaptureEnds)
{
    CInst* area = Area();
    CInst* drag = Add(kMouseDrag);
    Link(area, 0, drag, 0);
    // Output 3 fires on each step of the drag; output 2 is true while the drag lasts.
    CViewProbe* steps = Count(drag, 3);
    Deliver(K::leftPressed, 3, 3);
    EXPECT_TRUE(drag->R2L_GetBoolean(Id(), 2));
    EXPECT_EQ(synth.GetCapturingComponent(), drag);
    // Outside the area, captured moves still reach the drag.
    Deliver(K::moved, 3, 12);
    EXPECT_FLOAT_EQ(drag->R2L_GetFloat(Id(), 1), 12.0f);
    EXPECT_EQ(drag->R2L_GetInt(Id(), 1), 12);
    Deliver(K::pressEnded, 3, 12);
    // The test ends the capture itself once the end event is delivered; the checks below need both
    // steps.
    synth.ReleaseMouseCaptures();
    EXPECT_FALSE(drag->R2L_GetBoolean(Id(), 2));
    EXPECT_EQ(synth.GetCapturingComponent(), nullptr);
    // Press, step and end: the step trigger fired three times.
    EXPECT_EQ(steps->triggers, 3);
    // No capture any more: a move outside reaches nothing.
    Deliver(K::moved, 3, 20);
    EXPECT_FLOAT_EQ(drag->R2L_GetFloat(Id(), 1), 12.0f);
}

TEST_F(MouseTest, TheCursorModeHidesTheCursorAndPutsItBack)
{
    const struct {
        int mode;
        int hiddenCount;
        POINT after;
    } cases[] = {{0, 0, {300, 200}}, {1, -1, {100, 50}}, {2, -1, {300, 200}}};
    // Mode 0 leaves the cursor visible, mode 1 hides it and returns it to the press position, mode
    // 2 hides it and leaves it where it was moved.
    for (const auto& c : cases) {
        NewPanel();
        CInst* drag = Add(kMouseDrag);
        Link(Area(), 0, drag, 0);
        Feed(drag, 1, voInt)->integer = c.mode;
        // Windows keeps the display state as a counter, so the test compares against the starting
        // value, not a fixed number.
        const int before = qm::GetCursorDisplayCount();
        SetCursorPos(100, 50);
        Deliver(K::leftPressed, 3, 3);
        EXPECT_EQ(qm::GetCursorDisplayCount() - before, c.hiddenCount) << "mode " << c.mode;
        // Moves the real cursor away from the press position; without this, modes 1 and 2 would
        // end at the same point.
        SetCursorPos(300, 200);
        Deliver(K::moved, 4, 4);
        Deliver(K::pressEnded, 4, 4);
        EXPECT_EQ(qm::GetCursorDisplayCount(), before) << "mode " << c.mode;
        POINT now{};
        GetCursorPos(&now);
        EXPECT_EQ(now.x, c.after.x) << "mode " << c.mode;
        EXPECT_EQ(now.y, c.after.y) << "mode " << c.mode;
        // The synth outlives NewPanel, so a capture left here would carry over into the next
        // mode's press.
        synth.ReleaseMouseCaptures();
    }
}

TEST_F(MouseTest, AnAbsoluteDragFollowsOnlyPressesNobodyClaimed)
{
    CInst* area = Area();
    CInst* follower = Add(kMouseDragAbs);
    Link(area, 0, follower, 0);
    CInst* capture = Add(kMouseCapture);
    Link(area, 0, capture, 0);
    // Someone else holds the mouse: no arming.
    synth.AddMouseCapture(capture);
    Deliver(K::leftPressed, 3, 3);
    synth.RemoveMouseCapture(capture);
    // Lets the drag event travel to the follower, so the 0 below shows that it was not armed, not
    // that the event failed to arrive.
    follower->GetInput(0)->SetCapture(Id());
    Deliver(K::moved, 4, 5);
    EXPECT_FLOAT_EQ(follower->R2L_GetFloat(Id(), 0), 0.0f);
    // Nobody does: it arms and follows captured drags.
    Deliver(K::pressEnded, 4, 5);
    Deliver(K::leftPressed, 3, 3);
    // Taken again because the press just before cleared the link's capture.
    follower->GetInput(0)->SetCapture(Id());
    Deliver(K::moved, 4, 5);
    EXPECT_FLOAT_EQ(follower->R2L_GetFloat(Id(), 0), 4.0f);
    EXPECT_FLOAT_EQ(follower->R2L_GetFloat(Id(), 1), 5.0f);
}

TEST_F(MouseTest, ACaptureMakesDragsPlainMovesAndItsEndAPlainRelease)
{
    CInst* area = Area();
    CInst* capture = Add(kMouseCapture);
    Link(area, 0, capture, 0);
    CViewProbe* behind = Probe();
    Link(capture, 0, behind, 0);
    // Value sources serve as buttons here: firing their trigger output makes the component take
    // the mouse (input 1) or let it go (input 2).
    CValues* grab = Feed(capture, 1, voTrigger);
    CValues* drop = Feed(capture, 2, voTrigger);
    behind->events.clear();
    grab->GetOutput(voTrigger)->Trigger(Id());
    EXPECT_EQ(synth.GetCapturingComponent(), capture);
    // (9, 9) lies outside the area's 2 to 6, so the events get through because of the capture.
    Deliver(K::moved, 9, 9);
    Deliver(K::pressEnded, 9, 9);
    drop->GetOutput(voTrigger)->Trigger(Id());
    EXPECT_EQ(synth.GetCapturingComponent(), nullptr);
    // The drag rewritten, the area's plain-move copy of it, the end rewritten.
    std::vector<int> kinds;
    for (const auto& seen : behind->events)
        kinds.push_back(seen.kind);
    EXPECT_EQ(kinds, (std::vector<int>{K::mouseMoved, K::mouseMoved, K::leftReleased}));
}

TEST_F(MouseTest, MovesOverAndWheelGiveTheirValues)
{
    CInst* area = Area(RectF(0, 0, 20, 20));
    CInst* move = Add(kMouseMove);
    Link(area, 0, move, 0);
    CInst* over = Add(kMouseOverMouse);
    Link(area, 0, over, 0);
    Feed(over, 1, voArea)->area = RectF(2, 2, 4, 4);
    CViewProbe* changes = Count(over, 0);
    CInst* wheel = Add(kMouseWheel);
    Link(area, 0, wheel, 0);
    CInst* overView = Add(kMouseOverView);
    // Linked straight to the port, so this one sees moves without an area in between.
    Link(port, 0, overView, 0);
    Feed(overView, 1, voArea)->area = RectF(2, 2, 4, 4);

    // The y of -0.5 is above the area's top, yet the plain move arrives; as an integer it becomes
    // 0, where rounding down would give -1.
    Deliver(K::mouseMoved, 7.5f, -0.5f);
    EXPECT_FLOAT_EQ(move->R2L_GetFloat(Id(), 0), 7.5f);
    EXPECT_EQ(move->R2L_GetInt(Id(), 1), 0); // toward zero
    // Three moves inside the rectangle change the state once, on the first.
    for (float x : {3.0f, 4.0f, 5.0f})
        Deliver(K::mouseMoved, x, 3);
    EXPECT_TRUE(BooleanOf(over, 0));
    EXPECT_TRUE(BooleanOf(overView, 0));
    Deliver(K::mouseMoved, 6, 3); // the right border lies outside
    EXPECT_FALSE(BooleanOf(over, 0));
    // One trigger for entering and one for leaving; the first move, outside the rectangle, adds
    // none.
    EXPECT_EQ(changes->triggers, 2);
    // A wheel delta of -240 is -2 notches.
    CViewMouseEvent turn = Event(K::wheel, 3, 3);
    // m_wheel carries notches, not the raw delta: -240 / 120 = -2.
    turn.m_wheel = -240 / 120.0f;
    Send(turn);
    EXPECT_TRUE(turn.m_handled);
    EXPECT_FLOAT_EQ(wheel->R2L_GetFloat(Id(), 0), -2.0f);
    EXPECT_EQ(wheel->R2L_GetInt(Id(), 0), -2);
}

} // namespace
} // namespace qmtest
