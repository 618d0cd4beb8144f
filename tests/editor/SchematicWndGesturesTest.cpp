// The editor window's left-button gestures: the rubber band that selects
// what it holds (dragged right) or touches (dragged left) and how its
// outline looks, the resize handle, the synchronise painter and the key
// that enters it, and link proposals, accepted with "Link Selected" or
// while a component is held next to another.

#include "EditorFixture.h"
#include "TypedPart.h"

#include "editor/actions/Action.h"
#include "model/Link.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace qmtest {
namespace {

using namespace Gdiplus;

// src over an opaque dst, each channel rounded.
ARGB Over(ARGB src, ARGB dst)
{
    const double alpha = ((src >> 24) & 0xFF) / 255.0;
    ARGB out = 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const double sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        out |= static_cast<ARGB>(std::lround(sc * alpha + dc * (1 - alpha))) << shift;
    }
    return out;
}

// Each channel within one step (the blend's rounding).
bool Close(ARGB a, ARGB b)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

// The alpha channel of a picture that ImageMagick draws from an MVG text
// on a transparent canvas; empty when convert fails.
std::vector<unsigned char> DrawnByImageMagick(int width, int height, const std::string& stroke, double strokeWidth,
                                              const std::string& mvg)
{
    const std::string raw = "/tmp/qm-band-" + std::to_string(::getpid()) + ".rgba";
    std::ostringstream command;
    command << "convert -size " << width << "x" << height << " xc:none -fill none -stroke '" << stroke
            << "' -strokewidth " << strokeWidth << " -draw \"" << mvg << "\" -depth 8 rgba:" << raw;
    std::vector<unsigned char> alpha;
    if (std::system(command.str().c_str()) == 0) {
        std::ifstream in(raw, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t i = 3; i < bytes.size(); i += 4)
            alpha.push_back(bytes[i]);
    }
    std::remove(raw.c_str());
    return alpha;
}

// The pixels whose alpha is further than tolerance from every alpha of
// the reference in the pixels around them (radius 1: the 3 x 3 pixels).
int Mismatches(const Bitmap& actual, const std::vector<unsigned char>& reference, int tolerance, int radius)
{
    const int w = static_cast<int>(actual.GetWidth()), h = static_cast<int>(actual.GetHeight());
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c;
            actual.GetPixel(x, y, &c);
            int best = 256;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int rx = x + dx, ry = y + dy;
                    if (rx >= 0 && ry >= 0 && rx < w && ry < h)
                        best = std::min(best, std::abs(c.GetA() - reference[static_cast<std::size_t>(ry * w + rx)]));
                }
            bad += best > tolerance ? 1 : 0;
        }
    return bad;
}

class SchematicWndGesturesTest : public EditorTest {
protected:
    SchematicWndGesturesTest() { root->SetZoom(kZoom); }
    ~SchematicWndGesturesTest() override { qm::NoteModifiers(false, false, false); }

    static constexpr float kZoom = 8;

    void Message(UINT message, CPoint p, WPARAM keys = 0)
    {
        SendMessage(window.GetSafeHwnd(), message, keys, MAKELPARAM(p.x, p.y));
    }
    void Press(CPoint p, WPARAM keys = 0) { Message(WM_LBUTTONDOWN, p, MK_LBUTTON | keys); }
    void Move(CPoint p, WPARAM keys = 0) { Message(WM_MOUSEMOVE, p, MK_LBUTTON | keys); }
    void Release(CPoint p, WPARAM keys = 0) { Message(WM_LBUTTONUP, p, keys); }
    void Click(CPoint p)
    {
        Press(p);
        Release(p);
    }
    // A press, a move and a release; Shift held throughout when asked.
    void Band(CPoint from, CPoint to, bool shift = false)
    {
        qm::NoteModifiers(shift, false, false);
        const WPARAM keys = shift ? MK_SHIFT : 0;
        Press(from, keys);
        Move(to, keys);
        Release(to, keys);
        qm::NoteModifiers(false, false, false);
    }

    // The component's rectangle in window pixels (no scroll at this zoom).
    static RectF OnWindow(const CInst* c) { return CModuleRef(const_cast<CInst*>(c)).GetViewRect(kZoom); }
    static CPoint Centre(const CInst* c)
    {
        const RectF r = OnWindow(c);
        return CPoint(static_cast<LONG>(r.X + r.Width / 2), static_cast<LONG>(r.Y + r.Height / 2));
    }

    std::set<CInst*> Selected()
    {
        std::set<CInst*> out;
        for (const CModuleRef& h : Model().GetSelection())
            out.insert(h.GetComponent());
        return out;
    }

    int LinkCount() { return root->GetContents().GetLinkCount(); }
    // A 4 x 4 part with one Float input and one Float output.
    CInst* FloatPart(int x, int y) { return AddTypedPart(root, x, y, {ctFloat}, {ctFloat}, 4, 4); }

    // Steps the test's clock in 10 ms steps for at most a second, until
    // the proposals are gone; records each blink count the window showed.
    std::vector<int> RunProposalTimers()
    {
        std::vector<int> shown;
        for (int t = 0; t < 1000 && !window.GetLinkProposals().empty(); t += 10) {
            loop.Step(10);
            const int blinks = window.GetProposalBlinks();
            if (blinks != 0 && (shown.empty() || shown.back() != blinks))
                shown.push_back(blinks);
        }
        return shown;
    }

    static std::vector<bool> JoinedFlags(const std::vector<CAction*>& actions)
    {
        std::vector<bool> flags;
        for (const CAction* a : actions)
            flags.push_back(a->GetFlag());
        return flags;
    }
};

// Two modules side by side, a band from above-left of the first to below
// the middle of the second, dragged in each of the four directions: only
// the sign of the band's width decides between "inside" and "touching".
TEST_F(SchematicWndGesturesTest, AMarqueeDraggedRightSelectsWhatItHoldsAndDraggedLeftWhatItTouches)
{
    CInst* a = AddModule(10, 10);
    CInst* b = AddModule(30, 10);
    const RectF ra = OnWindow(a), rb = OnWindow(b);
    ASSERT_LT(ra.GetRight(), rb.X) << "a gap between the two";
    const LONG left = static_cast<LONG>(ra.X) - 8, top = static_cast<LONG>(ra.Y) - 8;
    const LONG right = static_cast<LONG>(rb.X + rb.Width / 2), bottom = static_cast<LONG>(rb.GetBottom()) + 8;
    const struct {
        const char* direction;
        CPoint from, to;
        std::set<CInst*> selected;
    } cases[] = {
        {"right and down", CPoint(left, top), CPoint(right, bottom), {a}},
        {"right and up", CPoint(left, bottom), CPoint(right, top), {a}},
        {"left and down", CPoint(right, top), CPoint(left, bottom), {a, b}},
        {"left and up", CPoint(right, bottom), CPoint(left, top), {a, b}},
    };
    for (const auto& c : cases) {
        Model().ClearSelection();
        qm::NoteModifiers(false, false, false);
        Press(c.from);
        EXPECT_TRUE(window.IsMarqueeActive()) << c.direction;
        Move(c.to);
        EXPECT_EQ(Selected(), c.selected) << c.direction << ", while dragging";
        Release(c.to);
        EXPECT_FALSE(window.IsMarqueeActive()) << c.direction;
        EXPECT_EQ(Selected(), c.selected) << c.direction << ", after the release";
        EXPECT_EQ(window.GetMarqueeRect().Width, 0.0f) << "the band is gone";
    }
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u) << "selecting is no step to undo";
}

// While the left button holds a module, and while a band holds the modules
// it selects, they look for no synchronised copies; the release gives them
// back, and a band moved back gives back what it no longer holds.
TEST_F(SchematicWndGesturesTest, APressAndABandHoldTheirModulesBackFromTheirCopiesUntilTheRelease)
{
    CInstCustom* a = AddModule(10, 10);
    CInstCustom* b = AddModule(30, 10);
    const CModuleRef ha(a), hb(b);
    const auto suspended = [&] {
        std::set<CInst*> modules;
        for (const CModuleRef& m : window.GetSyncSuspended())
            modules.insert(m.GetComponent());
        EXPECT_EQ(modules.size(), window.GetSyncSuspended().size()) << "each once";
        EXPECT_EQ(ha.IsSyncSuspended(), modules.count(a) == 1);
        EXPECT_EQ(hb.IsSyncSuspended(), modules.count(b) == 1);
        return modules;
    };
    Press(Centre(a));
    EXPECT_EQ(suspended(), std::set<CInst*>{a}) << "the pressed module";
    Release(Centre(a));
    EXPECT_TRUE(suspended().empty()) << "given back at the release";

    const RectF ra = OnWindow(a), rb = OnWindow(b);
    const CPoint from(static_cast<LONG>(ra.X) - 8, static_cast<LONG>(ra.Y) - 8);
    const CPoint overBoth(static_cast<LONG>(rb.GetRight()) + 8, static_cast<LONG>(rb.GetBottom()) + 8);
    const CPoint overFirst(static_cast<LONG>(ra.GetRight()) + 8, static_cast<LONG>(ra.GetBottom()) + 8);
    Press(from);
    ASSERT_TRUE(window.IsMarqueeActive());
    Move(overBoth);
    EXPECT_EQ(suspended(), (std::set<CInst*>{a, b})) << "the band's selection";
    Move(overFirst);
    EXPECT_EQ(suspended(), std::set<CInst*>{a}) << "the module the band left goes back";
    Release(overFirst);
    EXPECT_TRUE(suspended().empty());
    EXPECT_EQ(Selected(), std::set<CInst*>{a});
}

// A double click whose first click ran a command-bar button (here Delete,
// which takes the bar away) does nothing more: it does not leave the module
// as a double click on empty space does, which the next one then does.
TEST_F(SchematicWndGesturesTest, ADoubleClickAfterACommandBarClickIsIgnoredOnce)
{
    CInstCustom* outer = AddModule(10, 10);
    ASSERT_TRUE(Model().EnterModule(CModuleRef(outer)));
    CInstCustom* inner = AddModule(10, 10, outer);
    Model().SetSelected(CModuleRef(inner), true);
    ASSERT_EQ(Model().GetCommands().front(), CSchematicModifier::Delete);
    const RectF button = Model().SchematicToView(Model().GetCommandRect(0));
    const CPoint p(static_cast<LONG>(button.X + button.Width / 2), static_cast<LONG>(button.Y + button.Height / 2));
    Press(p);
    Release(p);
    ASSERT_EQ(outer->GetContents().GetComponentCount(), 0) << "the click deleted the module";
    Message(WM_LBUTTONDBLCLK, p, MK_LBUTTON);
    Release(p);
    EXPECT_EQ(Model().GetCurrentModule(), CModuleRef(outer)) << "the double click did nothing";
    Press(p);
    Release(p);
    Message(WM_LBUTTONDBLCLK, p, MK_LBUTTON);
    Release(p);
    EXPECT_EQ(Model().GetCurrentModule(), CModuleRef(root)) << "a double click on empty space leaves";
}

// The band's outline while it is dragged, against ImageMagick's drawing of
// the same dashed rectangle: 1.3 pixels wide, at 0x64 alpha; to the right
// dashes of half a zoom and gaps of a quarter, to the left dash, gap, dash,
// gap of a third, a sixth, a third and a half zoom, starting at the top left
// corner and running clockwise. Each direction's drawing is compared with
// the other's reference too, so that the pattern is what is compared.
TEST_F(SchematicWndGesturesTest, TheBandIsADashedOutlineWhosePatternAndColourFollowTheDirection)
{
    const struct {
        const char* direction;
        CPoint from, to;
        const char* stroke;
        const char* dashes; // pixels at zoom 8
    } cases[] = {
        {"rightwards", CPoint(100, 100), CPoint(300, 200), "rgba(0,0,0,0.392157)", "4 2"},
        {"leftwards", CPoint(300, 100), CPoint(100, 200), "rgba(0,50,0,0.392157)", "2.6666667 1.3333333 2.6666667 4"},
    };
    // ImageMagick puts pixel centres on whole coordinates, the window between them.
    const std::string path = "path 'M 99.5,99.5 L 299.5,99.5 L 299.5,199.5 L 99.5,199.5 Z'";
    std::vector<std::vector<unsigned char>> references;
    for (const auto& c : cases) {
        references.push_back(DrawnByImageMagick(kWidth, kHeight, c.stroke, 1.3,
                                                std::string("stroke-dasharray ") + c.dashes + " " + path));
        ASSERT_EQ(references.back().size(), static_cast<std::size_t>(kWidth * kHeight)) << "convert drew it";
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.direction);
        Press(c.from);
        Move(c.to);
        ASSERT_TRUE(window.IsMarqueeActive());
        Bitmap overlay(kWidth, kHeight, PixelFormat32bppARGB);
        {
            Graphics g(&overlay);
            window.DrawOverlay(g);
        }
        int inked = 0, darkest = 0;
        for (int x = 100; x < 300; ++x) {
            Color top;
            overlay.GetPixel(x, 100, &top);
            inked += top.GetA() > 50 ? 1 : 0;
            darkest = std::max(darkest, static_cast<int>(top.GetA()));
            if (top.GetA() > 50) {
                EXPECT_NEAR(top.GetG(), i == 0 ? 0 : 50, 3) << x;
                EXPECT_LE(top.GetR() + top.GetB(), 4) << x;
            }
        }
        EXPECT_LE(darkest, 0x64 + 2) << "translucent";
        EXPECT_GT(inked, 60) << "dashes along the top edge";
        EXPECT_LT(inked, 180) << "and gaps";
        // Within a pixel of the reference everywhere, and, pixel for pixel,
        // far nearer to its own reference than to the other direction's.
        EXPECT_LE(Mismatches(overlay, references[i], 40, 1), 20) << "as ImageMagick draws it";
        EXPECT_LE(Mismatches(overlay, references[i], 40, 0), 200);
        EXPECT_GE(Mismatches(overlay, references[1 - i], 40, 0), 400) << "not as the other direction's";
        Release(c.to);
        Bitmap after(kWidth, kHeight, PixelFormat32bppARGB);
        {
            Graphics g(&after);
            window.DrawOverlay(g);
        }
        Color gone;
        after.GetPixel(101, 100, &gone);
        EXPECT_EQ(gone.GetA(), 0) << "the release takes the band away";
    }
}

// Ctrl+Shift+P makes the one selected module the synchronise painter's
// source; without one selected module, or without both keys, it does not.
TEST_F(SchematicWndGesturesTest, CtrlShiftPEntersTheSyncPainterWithTheOneSelectedModule)
{
    CInstCustom* source = AddModule(10, 10);
    CInstCustom* same = AddModule(30, 10);
    CInst* part = AddPart(10, 40);
    const struct {
        const char* what;
        std::vector<CInst*> selected;
        bool shift, ctrl;
        bool enters;
    } rows[] = {
        {"nothing selected", {}, true, true, false},
        {"two modules selected", {source, same}, true, true, false},
        {"a component that is no module", {part}, true, true, false},
        {"Ctrl without Shift", {source}, false, true, false},
        {"Shift without Ctrl", {source}, true, false, false},
        {"one module with Ctrl and Shift", {source}, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Model().ClearSelection();
        for (CInst* c : row.selected)
            Model().SetSelected(CModuleRef(c), true);
        qm::NoteModifiers(row.shift, row.ctrl, false);
        SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, 'P', 0);
        qm::NoteModifiers(false, false, false);
        EXPECT_EQ(window.IsSyncPainting(), row.enters);
        EXPECT_EQ(window.GetSyncSource().GetComponent(), row.enters ? source : nullptr);
    }
    // The painter so entered paints: a module of the source's structure joins its group.
    Click(Centre(same));
    EXPECT_TRUE(CModuleRef(same).IsSyncedWith(CModuleRef(source)));
    SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(window.IsSyncPainting());
}

// With Shift the band adds to the selection it began with; moving back
// gives up only what the band added. Without Shift a band starts afresh,
// and a click on the background clears the selection.
TEST_F(SchematicWndGesturesTest, AShiftMarqueeAddsToTheSelectionItBeganWithAndMovingBackKeepsThatSelection)
{
    CInst* a = AddModule(10, 10);
    CInst* b = AddModule(30, 10);
    CInst* kept = AddModule(10, 30);
    Click(Centre(kept));
    ASSERT_EQ(Selected(), std::set<CInst*>{kept});

    const RectF ra = OnWindow(a);
    const CPoint start(static_cast<LONG>(ra.X) - 8, static_cast<LONG>(ra.Y) - 8);
    const CPoint overA(static_cast<LONG>(ra.GetRight()) + 8, static_cast<LONG>(ra.GetBottom()) + 8);
    qm::NoteModifiers(true, false, false);
    Press(start, MK_SHIFT);
    Move(overA, MK_SHIFT);
    EXPECT_EQ(Selected(), (std::set<CInst*>{kept, a}));
    Move(CPoint(start.x + 4, start.y + 4), MK_SHIFT);
    EXPECT_EQ(Selected(), std::set<CInst*>{kept}) << "back over nothing: the selection it began with";
    Move(overA, MK_SHIFT);
    Release(overA, MK_SHIFT);
    qm::NoteModifiers(false, false, false);
    EXPECT_EQ(Selected(), (std::set<CInst*>{kept, a}));

    const RectF rb = OnWindow(b);
    Band(CPoint(static_cast<LONG>(rb.X) - 8, static_cast<LONG>(rb.Y) - 8),
         CPoint(static_cast<LONG>(rb.GetRight()) + 8, static_cast<LONG>(rb.GetBottom()) + 8));
    EXPECT_EQ(Selected(), std::set<CInst*>{b}) << "without Shift the band replaces the selection";

    Click(CPoint(static_cast<LONG>(rb.GetRight()) + 40, static_cast<LONG>(rb.GetBottom()) + 40));
    EXPECT_TRUE(Selected().empty()) << "a click on the background";
}

// The handle at the bottom-right corner: moving right inside the module
// grows nothing; past its right edge each whole grid unit of pointer
// travel is a unit of width; moving back shrinks at once. The release is
// one step to undo, from the width at the press to the width at the
// release. (A module's height follows its ports.)
TEST_F(SchematicWndGesturesTest, TheResizeHandleGrowsOnlyPastTheEdgeAndTheResizeIsOneStepToUndo)
{
    CInstCustom* module = AddModule(10, 10);
    const RectF start = CModuleRef(module).GetGridRect();
    const RectF r = OnWindow(module);
    const LONG right = static_cast<LONG>(r.GetRight()), y = static_cast<LONG>(r.GetBottom()) - 3;
    const auto width = [&] { return CModuleRef(module).GetGridRect().Width; };

    Press(CPoint(right - 3, y));
    ASSERT_TRUE(window.IsResizingSelection()) << "the press on the handle of the one selected module";
    Move(CPoint(right - 1, y));
    EXPECT_EQ(width(), start.Width) << "still inside: nothing grows";
    // From right - 1 (on the grid: right) to right + 15 (on the grid: right + 16).
    Move(CPoint(right + 15, y));
    EXPECT_EQ(width(), start.Width + 2);
    Move(CPoint(right - 1, y));
    EXPECT_EQ(width(), start.Width) << "moving back shrinks at once";
    Move(CPoint(right + 7, y));
    Release(CPoint(right + 7, y));
    EXPECT_FALSE(window.IsResizingSelection());
    ASSERT_EQ(width(), start.Width + 1);
    EXPECT_EQ(CModuleRef(module).GetGridRect().X, start.X) << "the place stays";

    ASSERT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    window.UndoStep();
    EXPECT_EQ(width(), start.Width);
    window.RedoStep();
    EXPECT_EQ(width(), start.Width + 1);
}

// The painter with source S: a module of S's structure joins S's group,
// one of another structure does not, a copy already in the group leaves
// it, and S itself stays in it. Each change is a step to undo; Escape
// leaves the painter, and presses then only select.
TEST_F(SchematicWndGesturesTest, TheSyncPainterJoinsAndLeavesTheSourcesGroupUntilEscape)
{
    CInstCustom* source = AddModule(10, 10);
    CInstCustom* same = AddModule(30, 10);
    CInstCustom* other = AddModule(50, 10);
    other->GetContents().AddComponent(std::make_unique<CEditorTestPart>(other, 2, 2));
    const CModuleRef s(source), a(same), b(other);
    EXPECT_FALSE(window.EnterSyncPainter(CModuleRef(AddPart(10, 40)))) << "only a module is a source";
    ASSERT_TRUE(window.EnterSyncPainter(s));
    ASSERT_TRUE(window.IsSyncPainting());

    Click(Centre(same));
    ASSERT_GT(s.GetSyncId(), 0) << "the source got an id";
    EXPECT_TRUE(a.IsSyncedWith(s)) << "a module of the same structure joins";
    const int id = s.GetSyncId();
    Click(Centre(other));
    EXPECT_EQ(b.GetSyncId(), 0) << "another structure cannot follow the source";
    Click(Centre(source));
    EXPECT_EQ(s.GetSyncId(), id) << "the source stays in its group";
    EXPECT_TRUE(a.IsSyncedWith(s));
    Click(Centre(same));
    EXPECT_EQ(a.GetSyncId(), 0) << "a copy painted again leaves the group";
    EXPECT_EQ(s.GetSyncId(), id);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 2u) << "joining and leaving";

    window.UndoStep();
    EXPECT_TRUE(a.IsSyncedWith(s)) << "undo takes the leaving back";

    SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(window.IsSyncPainting());
    EXPECT_TRUE(window.GetSyncSource().IsEmpty());
    Click(Centre(same));
    EXPECT_TRUE(a.IsSyncedWith(s)) << "outside the painter a press only selects";
    EXPECT_EQ(Selected(), std::set<CInst*>{same});
}

// Deleting the selection that holds the painter's source leaves the
// painter without one: presses change nothing.
TEST_F(SchematicWndGesturesTest, DeletingThePaintersSourceLeavesThePainterWithoutOne)
{
    CInstCustom* source = AddModule(10, 10);
    CInstCustom* same = AddModule(30, 10);
    ASSERT_TRUE(window.EnterSyncPainter(CModuleRef(source)));
    Model().SetSelected(CModuleRef(source), true);
    ASSERT_TRUE(window.DeleteSelection());
    EXPECT_TRUE(window.GetSyncSource().IsEmpty());
    Click(Centre(same));
    EXPECT_EQ(CModuleRef(same).GetSyncId(), 0);
}

// "Link Selected" on four components in a row: the three proposals start
// at two blinks counted and blink to the fifth, then become three link actions, the
// second and third joined to the first, so one undo takes all three.
TEST_F(SchematicWndGesturesTest, LinkSelectedBlinksTheProposalsAndLinksThemAsOneStep)
{
    std::vector<CInst*> parts;
    for (int i = 0; i < 4; ++i)
        parts.push_back(FloatPart(10 * i, 10));
    for (CInst* p : parts)
        Model().SetSelected(CModuleRef(p), true);
    int button = -1;
    for (int i = 0; i < static_cast<int>(Model().GetCommands().size()); ++i)
        if (Model().GetCommandAt(i) == CSchematicModifier::LinkSelected)
            button = i;
    ASSERT_GE(button, 0) << "the bar has the button";
    const RectF bar = Model().SchematicToView(Model().GetCommandRect(button));
    Click(CPoint(static_cast<LONG>(bar.X + bar.Width / 2), static_cast<LONG>(bar.Y + bar.Height / 2)));
    EXPECT_EQ(window.GetLinkProposals().size(), 3u);
    EXPECT_EQ(LinkCount(), 0) << "nothing is linked before the blinks";

    EXPECT_EQ(RunProposalTimers(), (std::vector<int>{2, 3, 4, 5}));
    ASSERT_EQ(LinkCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CLink* link = root->GetContents().GetLinks()[i];
        EXPECT_EQ(link->GetSource()->GetOwner(), parts[i]) << i;
        EXPECT_EQ(link->GetTarget()->GetOwner(), parts[i + 1]) << i;
    }
    EXPECT_EQ(JoinedFlags(window.GetUndoStack().GetUndoActions()), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(window.GetProposalBlinks(), 0);

    window.UndoStep();
    EXPECT_EQ(LinkCount(), 0) << "one step takes the three links";
    window.RedoStep();
    EXPECT_EQ(LinkCount(), 3);
}

// A component held still next to another whose output is level with its
// input: the proposal blinks and links while the button is down, and the
// link becomes a step to undo only at the release. A release before the
// proposal was linked drops it.
TEST_F(SchematicWndGesturesTest, AProposalLinkedDuringADragBecomesAStepToUndoAtTheRelease)
{
    FloatPart(0, 10);
    CInst* held = FloatPart(6, 10);
    Model().SetSelected(CModuleRef(held), true);

    Press(Centre(held));
    ASSERT_EQ(window.GetLinkProposals().size(), 1u) << "the left neighbour's output to the held input";
    EXPECT_EQ(RunProposalTimers(), (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(LinkCount(), 1) << "linked while held";
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);
    EXPECT_EQ(window.GetPendingLinkActions().size(), 1u);
    Release(Centre(held));
    EXPECT_TRUE(window.GetPendingLinkActions().empty());
    ASSERT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    window.UndoStep();
    EXPECT_EQ(LinkCount(), 0);
    window.RedoStep();
    EXPECT_EQ(LinkCount(), 1);
    window.UndoStep();

    Press(Centre(held));
    ASSERT_EQ(window.GetLinkProposals().size(), 1u);
    loop.Step(10);
    Release(Centre(held));
    EXPECT_TRUE(window.GetLinkProposals().empty()) << "the release drops what was not linked";
    for (int t = 0; t < 100; ++t)
        loop.Step(10);
    EXPECT_EQ(LinkCount(), 0);
}

// A proposal between two parts far apart is a line from pin to pin drawn
// over the window's picture: on odd blinks solid in the output's colour,
// on even ones dashed in translucent black (some pixels darkened by it,
// others left as they were).
TEST_F(SchematicWndGesturesTest, ProposalsAreDashedOnEvenBlinksAndInTheOutputsColourOnOddOnes)
{
    const CModuleRef from(FloatPart(2, 10)), to(FloatPart(60, 10));
    const LinkProposal proposal(from, 1, to, 0);
    const PointF a = Model().SchematicToView(proposal.GetFirstPinPos(kZoom));
    const PointF b = Model().SchematicToView(proposal.GetSecondPinPos(kZoom));
    ASSERT_EQ(a.Y, b.Y) << "a level line";
    const auto render = [&] {
        auto image = std::make_unique<Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
        Graphics g(image.get());
        window.RebuildBackBuffers();
        window.Render(&g, nullptr);
        return image;
    };
    const auto pixel = [](const Bitmap& image, int x, int y) {
        Color c;
        image.GetPixel(x, y, &c);
        return c.GetValue();
    };
    const auto plain = render();
    window.SetLinkProposals({proposal});
    // The line's pen is z x 2 x 0.125 = 2 pixels wide: the row just above its centre is wholly under it.
    const int row = static_cast<int>(a.Y) - 1;
    const int first = static_cast<int>(a.X) + 8, last = static_cast<int>(b.X) - 8;
    const auto dashed = render();
    int darkened = 0, untouched = 0;
    for (int x = first; x <= last; ++x) {
        const ARGB under = pixel(*plain, x, row), now = pixel(*dashed, x, row);
        const ARGB over = Over(0x64000000, under);
        darkened += Close(now, over) ? 1 : 0;
        untouched += now == under ? 1 : 0;
    }
    EXPECT_GT(darkened, (last - first) / 4) << "dashes";
    EXPECT_GT(untouched, (last - first) / 8) << "gaps";

    // Timer 1 (the "Complete Delay", 350 ms), then the first blink 100 ms later.
    for (int t = 0; t < 450 && window.GetProposalBlinks() == 0; t += 10)
        loop.Step(10);
    ASSERT_EQ(window.GetProposalBlinks(), 1);
    const auto solid = render();
    const ARGB colour = from.GetOutputColour(1, 0.0f);
    int coloured = 0;
    for (int x = first; x <= last; ++x)
        coloured += Close(pixel(*solid, x, row), Over(colour, pixel(*plain, x, row))) ? 1 : 0;
    EXPECT_EQ(coloured, last - first + 1) << "solid all along, in " << std::hex << colour;
}

} // namespace
} // namespace qmtest
