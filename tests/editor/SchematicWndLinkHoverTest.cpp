// The link under the idle pointer in the editor's window: which link is
// highlighted and when none is, the pulse that runs while it stays, and the
// presses on a link: a bend point grabbed or put in and dragged (one step
// to undo, clamped at the area's edge), Ctrl deleting the link and Shift
// straightening it.

#include "EditorFixture.h"
#include "TypedPart.h"

#include "editor/actions/LinkActions.h"
#include "model/Link.h"
#include "model/LinkRef.h"
#include "platform/WindowInput.h"

#include <cmath>
#include <cstdlib>

namespace qmtest {
namespace {

bool Empty(const Gdiplus::Rect& r)
{
    return r.Width <= 0 || r.Height <= 0;
}

class SchematicWndLinkHoverTest : public EditorTest {
protected:
    // Two straight links along grid rows 6 and 22, from x 9 to x 20.
    SchematicWndLinkHoverTest()
    {
        root->SetZoom(8);
        Model().SetViewOffset(PointF(0, 0));
        a = AddTypedPart(root, 5, 5, {}, {ctFloat});
        b = AddTypedPart(root, 20, 5, {ctFloat}, {});
        c = AddTypedPart(root, 5, 21, {}, {ctFloat});
        d = AddTypedPart(root, 20, 21, {ctFloat}, {});
        upper = CModuleRef(a).CreateLink(0, CModuleRef(b), 0);
        lower = CModuleRef(c).CreateLink(0, CModuleRef(d), 0);
    }
    ~SchematicWndLinkHoverTest() override { qm::NoteModifiers(false, false, false); }

    void Move(int x, int y, WPARAM keys = 0)
    {
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
    }
    void Press(int x, int y, WPARAM keys = 0)
    {
        SendMessage(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
    }
    void Release(int x, int y, WPARAM keys = 0)
    {
        SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, keys, MAKELPARAM(x, y));
    }
    // In grid units.
    static std::vector<PointF> Bends(CLink* link) { return CLinkRef(link).GetBendPoints(1); }
    std::size_t Steps() const { return window.GetUndoStack().GetUndoCount(); }
    const std::vector<CLink*>& Links() { return root->GetContents().GetLinks(); }

    CTypedPart *a, *b, *c, *d;
    CLink* upper;
    CLink* lower;
};

TEST_F(SchematicWndLinkHoverTest, TheLinkUnderThePointerIsHighlightedAndItsPulseRunsWhileItStays)
{
    Move(116, 48); // the middle of the upper link
    ASSERT_TRUE(window.IsLinkHovered());
    EXPECT_EQ(window.GetHoverLink().GetLink(), upper);
    for (int tick = 0; tick < 20; ++tick)
        window.TickLinkHover();
    EXPECT_NEAR(window.GetLinkHoverPhase(), 0.4f, 1e-4f) << "20 ticks of 0.02 s";
    EXPECT_FALSE(Empty(window.TickLinkHover()));

    Move(140, 49); // further along the same link
    EXPECT_EQ(window.GetHoverLink().GetLink(), upper);
    EXPECT_NEAR(window.GetLinkHoverPhase(), 0.42f, 1e-4f) << "the pulse goes on";

    Move(116, 176); // the lower link
    EXPECT_EQ(window.GetHoverLink().GetLink(), lower);
    EXPECT_EQ(window.GetLinkHoverPhase(), 0.0f) << "another link starts afresh";

    Move(116, 110); // between them
    EXPECT_FALSE(window.IsLinkHovered());
    EXPECT_TRUE(window.GetHoverLink().IsEmpty());
    EXPECT_TRUE(Empty(window.TickLinkHover()));
}

TEST_F(SchematicWndLinkHoverTest, ALinkTakenOutWhileHoveredIsNoLongerHighlightedOrDrawn)
{
    Move(116, 48);
    ASSERT_EQ(window.GetHoverLink().GetLink(), upper);
    // Taken out by a step made elsewhere (a menu, a key): the step holds it now.
    window.DoAction(
        std::make_unique<CActionDeleteLink>(&Model(), CModuleRef(a), CModuleRef(a).GetInputCount(), CModuleRef(b), 0));
    ASSERT_EQ(Links(), (std::vector<CLink*>{lower}));
    EXPECT_TRUE(Empty(window.TickLinkHover()));
    EXPECT_TRUE(Empty(window.LinkHoverRect()));
    Gdiplus::Bitmap image(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&image);
    window.DrawLinkHover(g);
    Gdiplus::Color onLink;
    image.GetPixel(116, 48, &onLink);
    EXPECT_EQ(onLink.GetValue(), 0u) << "nothing drawn of a link the module no longer holds";
    Move(117, 48);
    EXPECT_FALSE(window.IsLinkHovered());
}

TEST_F(SchematicWndLinkHoverTest, NoLinkIsHighlightedAtAConnectorUnderASelectedComponentOrWithLeftAlt)
{
    // A component over the upper link's middle, selected.
    CTypedPart* cover = AddTypedPart(root, 13, 4, {}, {});
    Model().SetSelected(CModuleRef(cover), true);
    Move(116, 48);
    EXPECT_FALSE(window.IsLinkHovered()) << "over a selected component";
    Model().ClearSelection();
    Move(117, 48);
    EXPECT_TRUE(window.IsLinkHovered()) << "an unselected component lets it through";

    const RectF in = Model().SchematicToView(CModuleRef(d).GetConnectorViewRect(0, 8));
    Move(static_cast<int>(in.X + in.Width / 2), static_cast<int>(in.Y + in.Height / 2));
    EXPECT_FALSE(window.IsLinkHovered()) << "at the lower link's input";

    qm::NoteModifiers(false, false, true);
    Move(116, 176);
    EXPECT_FALSE(window.IsLinkHovered()) << "Left Alt pans";
    qm::NoteModifiers(false, false, false);
    Move(117, 176);
    EXPECT_TRUE(window.IsLinkHovered());
}

TEST_F(SchematicWndLinkHoverTest, APressPutsABendPointInAndDragsItAsOneStep)
{
    Move(116, 176);
    Press(116, 176);
    EXPECT_EQ(window.GetMouseMode(), 4);
    EXPECT_EQ(window.GetGrabbedLinkPoint(), 0);
    ASSERT_EQ(Bends(lower).size(), 1u) << "a new point where the press met the curve";
    Move(200, 120, MK_LBUTTON);
    Release(200, 120);
    EXPECT_EQ(window.GetMouseMode(), 0);
    ASSERT_EQ(Bends(lower).size(), 1u);
    EXPECT_TRUE(Bends(lower)[0].Equals(PointF(25, 15))) << "(200, 120) / 8";
    ASSERT_EQ(Steps(), 1u);
    EXPECT_NE(dynamic_cast<CActionChangeLinkPoints*>(window.GetUndoStack().GetUndoActions().back()), nullptr);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_TRUE(Bends(lower).empty());
    ASSERT_TRUE(window.RedoStep());
    ASSERT_EQ(Bends(lower).size(), 1u);

    // The point itself is grabbed again; dragged past the area's corner it stops at 0.
    Move(200, 120);
    Press(200, 120);
    EXPECT_EQ(window.GetGrabbedLinkPoint(), 0);
    ASSERT_EQ(Bends(lower).size(), 1u) << "no second point";
    Move(-40, -24, MK_LBUTTON);
    Release(-40, -24);
    ASSERT_EQ(Bends(lower).size(), 1u);
    EXPECT_TRUE(Bends(lower)[0].Equals(PointF(0, 0)));
    EXPECT_EQ(Steps(), 2u);

    // A press and release without a move still records the new point.
    Move(116, 48);
    Press(116, 48);
    Release(116, 48);
    EXPECT_EQ(Bends(upper).size(), 1u);
    EXPECT_EQ(Steps(), 3u);
}

TEST_F(SchematicWndLinkHoverTest, CtrlPressDeletesTheLinkAndShiftPressStraightensIt)
{
    Move(116, 48);
    qm::NoteModifiers(false, true, false);
    Press(116, 48, MK_CONTROL);
    Release(116, 48, MK_CONTROL);
    qm::NoteModifiers(false, false, false);
    EXPECT_EQ(Links(), (std::vector<CLink*>{lower}));
    EXPECT_TRUE(b->GetInput(0)->GetLinks().empty());
    ASSERT_EQ(Steps(), 1u);
    EXPECT_NE(dynamic_cast<CActionDeleteLink*>(window.GetUndoStack().GetUndoActions().back()), nullptr);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(b->GetInput(0)->GetLinks().size(), 1u);

    // Shift on a link without bend points does nothing; with them it removes them.
    Press(116, 176, MK_SHIFT);
    Release(116, 176, MK_SHIFT);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(Bends(lower).empty());
    CLinkRef(lower).SetBendPoints({PointF(120, 152)}, 8);
    Move(120, 152);
    Press(120, 152, MK_SHIFT);
    Release(120, 152, MK_SHIFT);
    EXPECT_TRUE(Bends(lower).empty());
    EXPECT_EQ(Steps(), 1u);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(Bends(lower).size(), 1u);
}

// A hovered link shows the readout its source's type has, once it has
// stayed 0.3 s: a Float or Mono source a box, a Stream or Poly source
// (which have no readout) none.
TEST_F(SchematicWndLinkHoverTest, TheLinkReadoutIsTheOneOfItsSourcesType)
{
    const struct {
        int type;
        bool readout;
    } cases[] = {{ctFloat, true}, {ctMono, true}, {ctStream, false}, {ctPoly, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        a->GetOutput(0)->SetType(c.type);
        Move(4, 4);
        Move(116, 48);
        ASSERT_EQ(window.GetHoverLink().GetLink(), upper);
        for (int tick = 0; tick < 25; ++tick)
            window.TickLinkHover();
        Gdiplus::Bitmap image(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(&image);
        const Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
        g.FillRectangle(&white, 0, 0, kWidth, kHeight);
        window.DrawLinkHover(g);
        // What is drawn in the readout's area away from the link (rows 6
        // +- 1 grid units): the box reaches out of that band, the wire and
        // the arrow to it do not.
        const RectF r = window.LinkReadoutRect();
        int drawn = 0;
        for (int y = static_cast<int>(r.Y); y < static_cast<int>(r.GetBottom()); ++y)
            for (int x = static_cast<int>(r.X); x < static_cast<int>(r.GetRight()); ++x) {
                Gdiplus::Color p;
                image.GetPixel(x, y, &p);
                drawn += std::abs(y - 48) > 8 && p.GetValue() != 0xFFFFFFFF;
            }
        if (c.readout)
            EXPECT_GT(drawn, 100) << "the readout box";
        else
            EXPECT_EQ(drawn, 0) << "no readout";
    }
}

// Over a link the status line says what a click does, the cursor tells a
// bend point from the rest of the link and Shift's straightening; a link
// frozen in an endless loop shows why in a tooltip 6 pixels square around
// the pointer.
TEST_F(SchematicWndLinkHoverTest, OverALinkTheHintCursorsAndTheFrozenLinksTipFollowTheLink)
{
    const CString hint = "Click and drag to bend the link; CTRL + click to delete; SHIFT + click to straighten";
    Move(116, 48);
    ASSERT_TRUE(window.IsLinkHovered());
    EXPECT_EQ(window.GetHintText(), hint);
    EXPECT_EQ(window.GetCursorId(), 5003) << "on the link, away from any bend point";
    EXPECT_FALSE(window.GetToolTip().IsActive());

    CLinkRef(upper).AddBendPoint(PointF(140, 48), 8);
    const struct {
        const char* state;
        int x;
        bool shift, ctrl;
        int cursor;
    } cases[] = {
        {"within half a zoom of the bend point", 142, false, false, 5002},
        {"elsewhere on the bent link", 116, false, false, 5003},
        {"Shift over a link with bend points", 116, true, false, 5024},
        {"Ctrl over the link", 116, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        qm::NoteModifiers(c.shift, c.ctrl, false);
        Move(c.x, 48 + (c.x == 116 ? 1 : 0));
        Move(c.x, 48);
        EXPECT_EQ(window.GetCursorId(), c.cursor);
        EXPECT_EQ(window.GetHintText(), hint);
    }
    qm::NoteModifiers(false, false, false);

    upper->SetOverflowFlag(true, false); // frozen: a trigger wave went round too often
    Move(100, 49);
    ASSERT_TRUE(window.GetToolTip().IsActive());
    ASSERT_FALSE(window.GetToolTip().GetLines().empty());
    EXPECT_EQ(window.GetToolTip().GetLines().front(), CString("Frozen Link"));
    const RECT r = window.GetToolTip().GetToolRect();
    EXPECT_EQ(r.left, 97);
    EXPECT_EQ(r.top, 46);
    EXPECT_EQ(r.right - r.left, 6);
    EXPECT_EQ(r.bottom - r.top, 6);
    Move(300, 300);
    EXPECT_EQ(window.GetHintText(), CString());
}

} // namespace
} // namespace qmtest
