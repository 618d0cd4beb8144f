// The editor window's mouse-move road: a component hears each move once,
// however many of the road's branches reach it, a repeated move not at
// all; a move goes to the gesture of the window's mouse mode, and the link
// hover runs only when no gesture does.

#include "EditorFixture.h"
#include "TypedPart.h"

#include "model/HitRecord.h"
#include "model/Link.h"
#include "model/LinkRef.h"
#include "model/ViewMouseEvent.h"

namespace qmtest {
namespace {

// Takes the mouse everywhere on it and keeps the kinds it heard.
class CListeningPart : public CInst {
public:
    CListeningPart(CInstCustom* parent, int x, int y) : CInst(99, nullptr, parent, x, y) {}
    CHitRecord* HitTestItem(const PointF&) override { return &hit; }
    void OnItemClick(CViewMouseEvent& event) override { kinds.push_back(event.m_kind); }
    CHitRecord hit;
    std::vector<int> kinds;
};

class SchematicWndMouseTest : public EditorTest {
protected:
    SchematicWndMouseTest()
    {
        root->SetZoom(8);
        Model().SetViewOffset(PointF(0, 0));
    }
    void Move(int x, int y, WPARAM keys = 0)
    {
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
    }
};

TEST_F(SchematicWndMouseTest, AComponentThatTakesTheMouseHearsEachMoveOnceAndARepeatNotAtAll)
{
    auto* part =
        static_cast<CListeningPart*>(root->GetContents().AddComponent(std::make_unique<CListeningPart>(root, 6, 3)));
    const RectF r = CModuleRef(part).GetViewRect(8);
    const int x = static_cast<int>(r.X + r.Width / 2), y = static_cast<int>(r.Y + r.Height / 2);
    Move(x, y);     // onto it: it becomes the hovered component
    Move(x + 1, y); // on it: hovered, and taking the mouse there
    Move(x + 1, y); // the same point again
    Move(x + 2, y);
    using K = CViewMouseEvent;
    EXPECT_EQ(part->kinds, (std::vector<int>{K::mouseMoved, K::mouseMoved, K::mouseMoved}));
}

TEST_F(SchematicWndMouseTest, EachMouseModeGetsTheMoveAndTheLinkHoverRunsOnlyWhenIdle)
{
    CTypedPart* a = AddTypedPart(root, 5, 5, {}, {ctFloat});
    CTypedPart* b = AddTypedPart(root, 20, 5, {ctFloat}, {});
    CTypedPart* c = AddTypedPart(root, 5, 21, {}, {ctFloat});
    CTypedPart* d = AddTypedPart(root, 20, 21, {ctFloat}, {});
    CLink* upper = CModuleRef(a).CreateLink(0, CModuleRef(b), 0);
    CLink* lower = CModuleRef(c).CreateLink(0, CModuleRef(d), 0);
    const HWND hwnd = window.GetSafeHwnd();

    // Idle: the hover follows.
    Move(116, 48);
    EXPECT_EQ(window.GetHoverLink().GetLink(), upper);

    // Dragging a link (from c's output): the band's end over the upper link
    // hovers nothing; over b's input, which a Float output may feed, it snaps.
    // The output's hit area where it lies on its component.
    RectF out = CModuleRef(c).GetConnectorViewRect(0, 8);
    RectF::Intersect(out, out, CModuleRef(c).GetViewRect(8));
    out = Model().SchematicToView(out);
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON,
                MAKELPARAM(static_cast<int>(out.X + out.Width / 2), static_cast<int>(out.Y + out.Height / 2)));
    ASSERT_EQ(window.GetMouseMode(), 3);
    Move(117, 48, MK_LBUTTON);
    EXPECT_FALSE(window.IsLinkHovered());
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(117, 48));
    EXPECT_EQ(window.GetMouseMode(), 0);
    EXPECT_EQ(c->GetOutput(0)->GetLinks().size(), 1u) << "nothing made over empty space";

    // Dragging a bend point: the move bends the link, the hover stays off.
    Move(116, 176);
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(116, 176));
    ASSERT_EQ(window.GetMouseMode(), 4);
    Move(116, 49, MK_LBUTTON); // over the upper link
    EXPECT_FALSE(window.IsLinkHovered());
    const std::vector<PointF> bends = CLinkRef(lower).GetBendPoints(1);
    ASSERT_EQ(bends.size(), 1u);
    EXPECT_TRUE(bends[0].Equals(PointF(15, 6))) << "(116, 49) / 8 rounded";
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(116, 49));
    EXPECT_EQ(window.GetMouseMode(), 0);
}

} // namespace
} // namespace qmtest
