// The view base between a view and the components drawn after it: every
// request towards the window arrives at the view above with its arguments,
// every drawing, mouse and collection wave at the component below.

#include "../support/FakeModelEngine.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstViewBase.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/ViewMouseEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmtest {
namespace {

// What arrived, as "operation id arguments".
using Calls = std::vector<std::string>;

// The value goes through std::to_string, which prints six decimals, so Call("Draw", 14, 6.0f)
// gives "Draw 14 6.000000". Expected and recorded entries are compared as text. This works because
// the tests use small whole numbers, which a float holds exactly. Recorders with no value to
// report leave the default 0, and the expectations leave it out too.
std::string Call(const char* operation, int id, float value = 0.0f)
{
    return std::string(operation) + " " + std::to_string(id) + " " + std::to_string(value);
}

// Made-up addresses, compared but not dereferenced here. They differ from each other and from
// null, so an answer that was dropped on the way back would show.
CWndArea* const kWndArea = reinterpret_cast<CWndArea*>(0x1000);
RectF* const kViewArea = reinterpret_cast<RectF*>(0x2000);
CInstModuleGui* const kModuleGui = reinterpret_cast<CInstModuleGui*>(0x3000);
CHitRecord* const kHit = reinterpret_cast<CHitRecord*>(0x4000);

// The view above: answers the requests that reach its output.
class CViewAbove : public CInst {
public:
    explicit CViewAbove(CInstCustom* parent) : CInst(971, nullptr, parent, 0, 0)
    {
        // Has to be output 0, because Connect joins output 0 of one component to input 0 of the
        // next.
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctView);
    }
    void R2L_SetCapture(int id, CLink*, short) override { calls.push_back(Call("SetCapture", id)); }
    void R2L_ReleaseCapture(int id, short) override { calls.push_back(Call("ReleaseCapture", id)); }
    void R2L_Redraw(int id, short) override { calls.push_back(Call("Redraw", id)); }
    void R2L_RedrawArea(int id, const RectF& area, short) override { calls.push_back(Call("RedrawArea", id, area.X)); }
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short) override
    {
        // One number stands for two arguments: X 2 at scale 3 is recorded as 6, so losing either
        // one changes the entry.
        calls.push_back(Call("GetWndArea", id, area.X * scale));
        return kWndArea;
    }
    RectF* R2L_GetViewArea(int id, short) override
    {
        calls.push_back(Call("GetViewArea", id));
        return kViewArea;
    }
    CInstModuleGui* R2L_GetModuleGui(int id, short) override
    {
        calls.push_back(Call("GetModuleGui", id));
        return kModuleGui;
    }
    Calls calls;
};

// The component drawn after the view base: takes the waves at its input.
class CViewBelow : public CInst {
public:
    explicit CViewBelow(CInstCustom* parent) : CInst(972, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctView);
    }
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short) override
    {
        calls.push_back(Call("GetMousePositionInfo", id, point.X));
        return kHit;
    }
    void L2R_GetGuiItems(int id, CGuiItemList*, short) override { calls.push_back(Call("GetGuiItems", id)); }
    void L2R_MouseEvent(int id, CViewMouseEvent&, short) override { calls.push_back(Call("MouseEvent", id)); }
    void L2R_Draw(int id, Gdiplus::Graphics&, float x, float, float zoom, short, const RectF*) override
    {
        calls.push_back(Call("Draw", id, x * zoom));
    }
    void L2R_GetWirelessOuts(int id, InstList& transmitters, short) override
    {
        // The list's size is recorded, so an empty or different-sized list in place of the
        // caller's two entries would be noticed.
        calls.push_back(Call("GetWirelessOuts", id, static_cast<float>(transmitters.size())));
    }
    void L2R_ViewAreaChanged(int id, short) override { calls.push_back(Call("ViewAreaChanged", id)); }
    Calls calls;
};

// Adds a view connector on each side and overrides no handler, so the calls made on it in the
// tests run the forwarding inherited from CInstViewBase.
class CPassThroughView : public CInstViewBase {
public:
    explicit CPassThroughView(CInstCustom* parent) : CInstViewBase(973, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctView);
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctView);
    }
};

class InstViewBaseTest : public ::testing::Test {
protected:
    template <class T>
    T* Add()
    {
        // The module receives the component through the unique_ptr; the fixture keeps a plain
        // pointer, to be used while root lives.
        return static_cast<T*>(root->GetContents().AddComponent(std::make_unique<T>(root.get())));
    }
    void Connect(CInst* from, CInst* to)
    {
        // Both ends are set before the module lists the link. "from" is the side nearer the
        // window, "to" the one drawn after it.
        auto* link = new CLink(root.get());
        link->SetFrom(from->GetOutput(0));
        link->SetTo(to->GetInput(0));
        root->GetContents().AddLink(link);
    }

    // Members initialise in declaration order, and the order matters: root takes the engine's
    // address, and the three Add calls need root. Destruction runs in reverse, so root goes before
    // the engine.
    FakeModelEngine engine;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    CViewAbove* above = Add<CViewAbove>();
    CPassThroughView* view = Add<CPassThroughView>();
    CViewBelow* below = Add<CViewBelow>();
};

// Each call carries its own id, and the whole list is compared, so a missing, repeated or
// reordered call fails.
TEST_F(InstViewBaseTest, RequestsGoUpThroughInputZeroAndWavesDownThroughOutputZero)
{
    Connect(above, view);
    Connect(view, below);
    const RectF area(2.0f, 0.0f, 1.0f, 1.0f);
    view->R2L_SetCapture(1, nullptr, 0);
    view->R2L_ReleaseCapture(2, 0);
    view->R2L_Redraw(3, 0);
    view->R2L_RedrawArea(4, area, 0);
    EXPECT_EQ(view->R2L_GetWndArea(5, area, 3.0f, 0), kWndArea);
    EXPECT_EQ(view->R2L_GetViewArea(6, 0), kViewArea);
    EXPECT_EQ(view->R2L_GetModuleGui(7, 0), kModuleGui);
    EXPECT_EQ(above->calls,
              (Calls{Call("SetCapture", 1), Call("ReleaseCapture", 2), Call("Redraw", 3), Call("RedrawArea", 4, 2.0f),
                     Call("GetWndArea", 5, 6.0f), Call("GetViewArea", 6), Call("GetModuleGui", 7)}));

    int canvas = 0; // stands for the graphics, which the base only passes on
    Gdiplus::Graphics& g = *reinterpret_cast<Gdiplus::Graphics*>(&canvas);
    // Two entries, so the recorded count is 2 rather than the default 0.
    InstList transmitters(2);
    CGuiItemList* items = nullptr;
    EXPECT_EQ(view->L2R_GetMousePositionInfo(11, PointF(4.0f, 0.0f), 0), kHit);
    view->L2R_GetGuiItems(12, items, 0);
    CViewMouseEvent press;
    press.m_kind = CViewMouseEvent::leftPressed;
    view->L2R_MouseEvent(13, press, 0);
    view->L2R_Draw(14, g, 3.0f, 0.0f, 2.0f, 0, nullptr);
    view->L2R_GetWirelessOuts(15, transmitters, 0);
    view->L2R_ViewAreaChanged(16, 0);
    EXPECT_EQ(below->calls,
              (Calls{Call("GetMousePositionInfo", 11, 4.0f), Call("GetGuiItems", 12), Call("MouseEvent", 13),
                     Call("Draw", 14, 6.0f), Call("GetWirelessOuts", 15, 2.0f), Call("ViewAreaChanged", 16)}));
}

// The fixture adds the three components but joins none, so the view has no neighbour on either
// side.
TEST_F(InstViewBaseTest, WithoutLinksNothingArrivesAndRequestsAnswerNull)
{
    EXPECT_EQ(view->R2L_GetWndArea(1, RectF(), 1.0f, 0), nullptr);
    EXPECT_EQ(view->R2L_GetViewArea(2, 0), nullptr);
    EXPECT_EQ(view->R2L_GetModuleGui(3, 0), nullptr);
    EXPECT_EQ(view->L2R_GetMousePositionInfo(4, PointF(), 0), nullptr);
    // These return nothing, so the empty call lists below are the check: being in the same module
    // is not enough to receive a call.
    view->R2L_Redraw(5, 0);
    view->L2R_ViewAreaChanged(6, 0);
    EXPECT_TRUE(above->calls.empty());
    EXPECT_TRUE(below->calls.empty());
}

} // namespace
} // namespace qmtest
