// The connector readout of a schematic that plays through a dummy JACK
// server: a sample counter feeds the module's mono output port, which the
// device plays. Hovering the port's mono input in the editor's window
// shows the scope of what the running engine counted, and its picture
// changes as the engine goes on counting. (The counter's own output stays
// a Stream connector, which has no readout: a stream takes its kind from
// what feeds it.)

#include "../editor/EditorFixture.h"
#include "../support/ScopedJackServer.h"

#include "model/InstAllOut.h"
#include "model/ModuleRef.h"
#include "sound/streams/InstStreamCounter.h"
#include "tools/common/DevicePlayback.h"

#include <array>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace qmtest {
namespace {

using namespace Gdiplus;

constexpr float kZoom = 8;
constexpr int kProbeLength = 256;
constexpr ARGB kWhite = 0xFFFFFFFF;

class LiveReadoutTest : public EditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.WaitUntilAnswering()) << "jackd (make.sh installs jackd2) did not start";
        module = AddModule(10, 10);
        module->SetZoom(kZoom);
        out = Add(CInstAllOut::kTypeId, 40, 10);
        out->SetInputType(0, ctMono);
        counter = Add(CInstStreamCounter::kTypeId, 20, 10);
        ASSERT_NE(module->CreateLink(counter, out, 0, 0), nullptr);
        playback = std::make_unique<CDevicePlayback>(synth, *module, std::string());
        Model().ShowModule(CModuleRef(module));
    }
    void TearDown() override
    {
        if (playback)
            playback->Stop();
    }

    CInst* Add(short type, int x, int y)
    {
        return module->GetContents().AddComponent(module->CreateComponent(type, &synth, x, y));
    }
    // The pointer on the connector, in window pixels.
    void Hover(CConnectorBase* connector)
    {
        const CPoint at = connector->GetPos();
        const PointF p = Model().SchematicToView(PointF(at.x * kZoom, at.y * kZoom));
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0,
                    MAKELPARAM(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y))));
    }
    // The probe of the connector once the audio side has filled it: at
    // most 60 s, as the engine runs under emulation on a loaded machine.
    bool WaitForProbe(CConnectorBase& connector, std::array<float, 4 * kProbeLength>& samples,
                      std::array<float, 4>& maximum)
    {
        std::array<float, 4> minimum{};
        for (int attempt = 0; attempt < 600; ++attempt) {
            if (connector.GetProbeSamples(samples.data(), minimum.data(), maximum.data()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The readout region of what the hover draws, onto white.
    std::unique_ptr<Bitmap> DrawHover()
    {
        auto image = std::make_unique<Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
        Graphics g(image.get());
        const SolidBrush white{Color(kWhite)};
        g.FillRectangle(&white, 0, 0, kWidth, kHeight);
        window.DrawConnectorHover(g);
        return image;
    }
    // Pixels of the readout rectangle that differ between the images, and
    // those that are not white in the first.
    void CompareReadouts(const Bitmap& a, const Bitmap& b, int& differing, int& drawn)
    {
        const RectF r = window.ConnectorReadoutRect();
        differing = drawn = 0;
        for (int y = std::max(0, static_cast<int>(r.Y)); y < std::min(kHeight, static_cast<int>(r.GetBottom())); ++y)
            for (int x = std::max(0, static_cast<int>(r.X)); x < std::min(kWidth, static_cast<int>(r.GetRight()));
                 ++x) {
                Color ca, cb;
                const_cast<Bitmap&>(a).GetPixel(x, y, &ca);
                const_cast<Bitmap&>(b).GetPixel(x, y, &cb);
                differing += ca.GetValue() != cb.GetValue();
                drawn += ca.GetValue() != kWhite;
            }
    }

    ScopedJackServer server;
    CInstCustom* module = nullptr;
    CInst* counter = nullptr;
    CInst* out = nullptr; // the module's output port
    std::unique_ptr<CDevicePlayback> playback;
};

// A sample counter's last 256 values count up by one from sample to
// sample, the newest is the highest the probe saw, and later the count is
// further on.
TEST_F(LiveReadoutTest, TheProbeHoldsTheCountOfTheRunningEngine)
{
    CConnectorBase* count = out->GetInput(0);
    EXPECT_EQ(count->GetType(), ctMono);
    std::array<float, 4 * kProbeLength> first{}, later{};
    std::array<float, 4> firstMaximum{}, laterMaximum{};
    ASSERT_TRUE(WaitForProbe(*count, first, firstMaximum)) << "the engine never filled the probe";
    for (int j = 1; j < kProbeLength; ++j)
        ASSERT_EQ(first[static_cast<std::size_t>(j)], first[static_cast<std::size_t>(j - 1)] + 1) << "sample " << j;
    EXPECT_EQ(firstMaximum[0], first[kProbeLength - 1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(WaitForProbe(*count, later, laterMaximum));
    EXPECT_GT(later[kProbeLength - 1], first[kProbeLength - 1]);
}

// The window's readout of the hovered port input is the scope of the
// engine's samples (not "not processed"), and it changes between two of
// the update timer's redraws as the count goes on.
TEST_F(LiveReadoutTest, TheHoveredReadoutFollowsTheRunningEngine)
{
    CConnectorBase* count = out->GetInput(0);
    Hover(count);
    ASSERT_EQ(window.GetHoveredConnector(), count);
    std::array<float, 4 * kProbeLength> samples{};
    std::array<float, 4> maximum{};
    ASSERT_TRUE(WaitForProbe(*count, samples, maximum)) << "the engine never filled the probe";
    for (int i = 0; i < 25; ++i) // half a second of the 20 ms update timer: fully shown
        loop.Step(20);

    // The scope's box, as tall as the plot and its value row.
    RectF area = window.ConnectorReadoutRect();
    Bitmap scratch(kWidth, kHeight, PixelFormat32bppARGB);
    Graphics g(&scratch);
    const RectF hit = window.ConnectorHitRect();
    window.DrawStreamScope(g, *count, 1.0f, PointF(hit.X + hit.Width / 2, hit.Y + hit.Height / 2), area);
    EXPECT_NEAR(area.Height, 10 * kZoom + 2 * 0.33f * kZoom, 1e-3) << "the scope, not \"not processed\"";

    const auto before = DrawHover();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < 5; ++i)
        loop.Step(20);
    const auto after = DrawHover();
    int differing = 0, drawn = 0;
    CompareReadouts(*before, *after, differing, drawn);
    EXPECT_GT(drawn, 1000) << "the readout is drawn";
    EXPECT_GT(differing, 0) << "the readout shows the newer count";
}

} // namespace
} // namespace qmtest
