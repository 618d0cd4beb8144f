#pragma once

// A schematic window of 800 x 400 pixels in the editor, headless, on the
// test's clock, showing an engine's root module into which the tests put
// empty modules.

#include "../support/GuiLoopScope.h"
#include "../support/ScopedRunMode.h"

#include "editor/SchematicWnd.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

namespace qmtest {

// A component with one Float input and one Float output and no symbol.
class CEditorTestPart : public CInst {
public:
    CEditorTestPart(CInstCustom* parent, int x, int y) : CInst(958, nullptr, parent, x, y)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctFloat);
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloat);
    }
};

class EditorTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 400;

    EditorTest()
    {
        synth.FocusModule(root);
        window.AttachSynth(&synth);
        EXPECT_TRUE(window.CreateWindowUnder(nullptr, kWidth, kHeight));
    }
    ~EditorTest() override
    {
        window.DestroyWindow();
        synth.SetClosing(true);
    }

    CInstCustom* AddModule(int x, int y, CInstCustom* into = nullptr)
    {
        CInstCustom* module = into ? into : root;
        return static_cast<CInstCustom*>(
            module->GetContents().AddComponent(module->CreateComponent(CInstCustom::kTypeId, &synth, x, y)));
    }

    CInst* AddPart(int x, int y)
    {
        return root->GetContents().AddComponent(std::make_unique<CEditorTestPart>(root, x, y));
    }

    CSchematicModifier& Model() { return window.GetModel(); }

    // A wheel notch (delta 120 per step) at a window point.
    void Wheel(short delta, CPoint point, WPARAM keys = 0)
    {
        SendMessage(window.GetSafeHwnd(), WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(static_cast<int>(keys), delta)),
                    MAKELPARAM(point.x, point.y));
    }

    ScopedRunMode runMode{0};
    CGuiLoopScope loop;
    CSynth synth{nullptr, loop.clock};
    CInstCustom* root = synth.GetRootModule();
    CSchematicWnd window;
};

} // namespace qmtest
