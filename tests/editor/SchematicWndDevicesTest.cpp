// The schematic window and the stand-alone audio devices: the window that
// takes the focus makes its engine the one the multichannel driver plays,
// and the driver's reset request, posted to the window, reopens it.

#include "../sound/devices/AsioDriverTestSupport.h"
#include "../support/ScopedRunMode.h"

#include "editor/SchematicWnd.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/InstStreamAsio.h"

#include <gtest/gtest.h>

#include <memory>

namespace qmtest {
namespace {

// An engine with a window and a multichannel output that chose the fake driver.
struct EngineWithWindow {
    EngineWithWindow()
    {
        CInstCustom& root = *synth.GetRootModule();
        output = static_cast<CInstStreamAsioOut*>(root.GetContents().AddComponent(
            std::make_unique<CInstStreamAsioOut>(CInstStreamAsioOut::kTypeId, &synth, &root, 200, 10)));
        window.AttachSynth(&synth);
        EXPECT_TRUE(window.CreateWindowUnder(nullptr, 200, 100));
    }
    ~EngineWithWindow()
    {
        window.DestroyWindow();
        synth.SetClosing(true);
    }

    CManualClock clock{0};
    CSynth synth{nullptr, clock};
    CSchematicWnd window;
    CInstStreamAsioOut* output = nullptr;
};

class SchematicWndDevicesTest : public ::testing::Test {
protected:
    ScopedRunMode runMode{0};
    ScopedFakeAsioDriver fake;
};

TEST_F(SchematicWndDevicesTest, TheFocusedWindowsEngineTakesTheDriver)
{
    auto first = std::make_unique<EngineWithWindow>();
    auto second = std::make_unique<EngineWithWindow>();
    first->output->SelectOption(0, 1);
    ASSERT_EQ(AsioGetActiveEngine(), &first->synth);
    // The second engine chose the driver too; it does not play it yet.
    second->output->SetSelection(0);
    const int starts = fake.setup.starts;

    SetFocus(second->window.GetSafeHwnd());
    EXPECT_EQ(CSchematicWnd::GetCurrent(), &second->window);
    EXPECT_EQ(AsioGetActiveEngine(), &second->synth);
    EXPECT_EQ(fake.setup.starts, starts + 1);
    EXPECT_EQ(fake.setup.stops, 1) << "the first engine's stream stopped";

    // The focus coming back to the same window changes nothing.
    SetFocus(nullptr);
    SetFocus(second->window.GetSafeHwnd());
    EXPECT_EQ(fake.setup.starts, starts + 1);

    SetFocus(first->window.GetSafeHwnd());
    EXPECT_EQ(AsioGetActiveEngine(), &first->synth);
    EXPECT_EQ(fake.setup.starts, starts + 2);
    SetFocus(nullptr);
    second.reset();
    EXPECT_EQ(CSchematicWnd::GetCurrent(), &first->window);
    first.reset();
    EXPECT_EQ(CSchematicWnd::GetCurrent(), nullptr) << "a closed window is not the current one";
}

TEST_F(SchematicWndDevicesTest, TheDriversResetRequestReopensTheDriverOfThePlayingEngine)
{
    EngineWithWindow engine;
    fake.setup.bufferSize = 64;
    engine.output->SelectOption(0, 1);
    ASSERT_EQ(AudioDriverState.load(), adsAsio);
    const int opened = fake.setup.opened;

    // The driver's block size changes; it asks to be reset.
    fake.setup.bufferSize = 128;
    fake.setup.rate = 44100.0;
    EXPECT_EQ(fake.setup.callbacks->message(AsioResetRequest, 0, nullptr, nullptr), 1);
    EXPECT_EQ(fake.setup.opened, opened) << "the request only posts the command";
    GetGuiLoop().Pump();
    EXPECT_EQ(fake.setup.opened, opened + 1);
    EXPECT_EQ(AudioDriverState.load(), adsAsio);
    EXPECT_EQ(engine.synth.GetSampleRate(), 44100.0f);

    // An engine that does not play the driver leaves it alone.
    engine.output->DeselectOption(0);
    ASSERT_EQ(AudioDriverState.load(), adsNone);
    SendMessage(engine.window.GetSafeHwnd(), WM_COMMAND, kAsioResetCommand, 0);
    EXPECT_EQ(fake.setup.opened, opened + 1);
    EXPECT_EQ(AudioDriverState.load(), adsNone);
}

} // namespace
} // namespace qmtest
