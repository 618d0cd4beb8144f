// The knob example's schematic in-process: a press on the knob's centre
// and a drag up turn the value by the drag over the knob's travel, every
// step asks to repaint the knob's box only (not the panel), and a mouse
// move over the panel asks for no repaint at all.

#include "../../support/FakeModelEngine.h"
#include "GuiFixture.h"
#include "tools/qmexample/KnobExample.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/ViewMouseEvent.h"

#include <gtest/gtest.h>

namespace {

class KnobExampleTest : public ::testing::Test {
protected:
    KnobExampleTest()
    {
        module = static_cast<CInstCustom*>(
            root.GetContents().AddComponent(root.CreateComponent(CInstCustom::kTypeId, &engine, 10, 10)));
        CInst* in = module->GetContents().AddComponent(module->CreateComponent(CInstAllIn::kTypeId, &engine, 2, 10));
        CInst* out = module->GetContents().AddComponent(module->CreateComponent(CInstAllOut::kTypeId, &engine, 90, 10));
        in->SetOutputType(0, ctMono);
        out->SetInputType(0, ctMono);
        WireKnobExample(*module, engine, in, out);
        for (int i = 0; i < module->GetContents().GetComponentCount(); ++i)
            if (CInst* c = module->GetContents().GetComponent(i); !c)
                continue;
            else if (c->GetTypeId() == CInstModuleGui::kFrontPanelTypeId)
                port = static_cast<CInstModuleGui*>(c);
            else if (c->GetTypeId() == 20)
                gain = c;
        engine.viewWindow = reinterpret_cast<HWND>(1);
        engine.viewedModule = &root;
    }
    // The panel's point (grid units) as the window's mouse reaches the port.
    void Send(int kind, float x, float y)
    {
        CViewMouseEvent e;
        e.m_kind = kind;
        e.m_point = PointF(x, y);
        e.m_zoom = 8;
        port->GetOutput(0)->MouseEvent(engine.NewRunTimeId(), e);
    }
    float Gain() { return gain->GetInput(1)->GetFloat(engine.NewRunTimeId()); }

    qmtest::FakeModelEngine engine;
    CInstCustom root{CInstCustom::kTypeId, &engine, nullptr, 0, 0};
    CInstCustom* module = nullptr;
    CInstModuleGui* port = nullptr;
    CInst* gain = nullptr;
};

TEST_F(KnobExampleTest, DraggingUpRaisesTheValueAndRepaintsOnlyTheKnob)
{
    ASSERT_NE(port, nullptr);
    ASSERT_NE(gain, nullptr);
    EXPECT_FLOAT_EQ(Gain(), 0.5f);
    // The knob's box: (15, 10, 10, 10) of the panel, which lies at (1, 1) on
    // the module's body.
    const RectF knob(16, 11, 10, 10);
    Send(CViewMouseEvent::mouseMoved, 20, 15);
    EXPECT_TRUE(engine.dirtyRects.empty()) << "a plain move repaints nothing";
    Send(CViewMouseEvent::leftPressed, 20, 15);
    EXPECT_FLOAT_EQ(Gain(), 0.5f);
    engine.dirtyRects.clear();
    const struct {
        float y, gain;
    } steps[] = {{13.75f, 0.55f}, {11.25f, 0.65f}, {8.75f, 0.75f}, {-20, 1.0f}, {40, 0.0f}, {8.75f, 0.75f}};
    for (const auto& step : steps) {
        Send(CViewMouseEvent::moved, 30, step.y); // outside the knob: the drag holds the mouse
        EXPECT_NEAR(Gain(), step.gain, 1e-6) << step.y;
    }
    Send(CViewMouseEvent::pressEnded, 30, 8.75f);
    EXPECT_NEAR(Gain(), 0.75f, 1e-6);
    ASSERT_FALSE(engine.dirtyRects.empty());
    for (const auto& [owner, rect] : engine.dirtyRects) {
        EXPECT_EQ(owner, module);
        EXPECT_EQ(rect, knob);
    }
}

} // namespace
