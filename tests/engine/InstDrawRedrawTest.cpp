// The redraw pacing base: requests during external input wait for the next
// tick, requests while the engine is busy are dropped, and a plug-in with
// its editor closed draws nothing.

#include "GuiLoopFixture.h"

#include "../support/ScopedRunMode.h"
#include "engine/InstDrawRedraw.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "sound/ExternalInput.h"

namespace {

using qmtest::ScopedRunMode;

// Counts redraws instead of drawing, and brings RequestRedraw into the public part so that the
// tests can call it.
class CountingRedraw : public CInstDrawRedraw {
public:
    using CInstDrawRedraw::CInstDrawRedraw;
    void Redraw() override { ++redraws; }
    using CInstDrawRedraw::RequestRedraw;
    int redraws = 0;
};

class DrawRedrawTest : public GuiLoopFixture {
protected:
    // The root module's contents own the component, so the reference holds only until they are
    // cleared.
    CountingRedraw& Make()
    {
        auto made = std::make_unique<CountingRedraw>(CInstTicker10::kTypeId, &synth, root, 0, 0);
        return static_cast<CountingRedraw&>(*root->GetContents().AddComponent(std::move(made)));
    }
    void TearDown() override
    {
        // Removes the components while the manual clock is still set; the base then puts the
        // system clock back.
        root->GetContents().Clear();
        GuiLoopFixture::TearDown();
    }

    CManualClock engineClock{0};
    CSynth synth{nullptr, engineClock};
    CInstCustom* root = synth.GetRootModule();
};

} // namespace

TEST_F(DrawRedrawTest, AnIdleEngineRedrawsAtOnceAndLeavesNothingPending)
{
    ScopedRunMode mode(0);
    CountingRedraw& c = Make();
    c.RequestRedraw();
    EXPECT_EQ(c.redraws, 1);
    EXPECT_FALSE(c.IsRedrawPending());
    Step(10);
    EXPECT_EQ(c.redraws, 1);
}

TEST_F(DrawRedrawTest, RequestsDuringExternalInputCollapseIntoOneRedrawAtTheNextTick)
{
    ScopedRunMode mode(0);
    CountingRedraw& c = Make();
    {
        // Leaving the scope draws nothing by itself: the five requests leave one pending redraw,
        // which the next Step carries out.
        CExternalInputScope input;
        for (int i = 0; i < 5; ++i)
            c.RequestRedraw();
    }
    EXPECT_EQ(c.redraws, 0);
    EXPECT_TRUE(c.IsRedrawPending());
    Step(10);
    EXPECT_EQ(c.redraws, 1);
    EXPECT_FALSE(c.IsRedrawPending());
    Step(10);
    EXPECT_EQ(c.redraws, 1);
}

TEST_F(DrawRedrawTest, ABusyEngineDropsRequestsAndPendingRedraws)
{
    ScopedRunMode mode(0);
    CountingRedraw& c = Make();
    // Covers both moments of being busy: first at the request, which leaves nothing pending, then
    // at the tick, which discards a redraw that was already pending.
    synth.RaiseBusyCount();
    c.RequestRedraw();
    EXPECT_FALSE(c.IsRedrawPending());
    synth.LowerBusyCount();
    {
        CExternalInputScope input;
        c.RequestRedraw();
    }
    synth.RaiseBusyCount();
    Step(10);
    synth.LowerBusyCount();
    EXPECT_EQ(c.redraws, 0);
    EXPECT_FALSE(c.IsRedrawPending());
}

TEST_F(DrawRedrawTest, APendingRedrawDrawsInAPluginOnlyWhileItsEditorIsOpen)
{
    // With the editor closed, modes 0 and 1 still draw while 2 and 3 do not; mode 2 draws once the
    // editor is open.
    const struct {
        int runMode;
        bool editorOpen;
        int redraws;
    } rows[] = {{0, false, 1}, {1, false, 1}, {2, false, 0}, {2, true, 1}, {3, false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "run mode " << row.runMode << ", editor open " << row.editorOpen);
        ScopedRunMode mode(row.runMode);
        synth.SetEditorOpen(row.editorOpen);
        CountingRedraw& c = Make();
        {
            CExternalInputScope input;
            c.RequestRedraw();
        }
        Step(10);
        EXPECT_EQ(c.redraws, row.redraws);
        // The pending state is cleared even in the rows where nothing was drawn, so no late redraw
        // follows.
        EXPECT_FALSE(c.IsRedrawPending());
        // Destroys this row's component, so c must not be used after this and the next row starts
        // with a new count.
        root->GetContents().Clear();
    }
}
