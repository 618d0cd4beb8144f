// qmedit --jack under an X server of the test's own, playing through a
// dummy JACK server of its own: a module whose sample counter feeds its
// mono output port. With the pointer resting on the port's input (moved
// there by xdotool) the readout box beside it shows the engine's count,
// and two pictures of the box taken a second apart differ. Closing the
// window stops the device: the JACK client goes and qmedit exits 0.

#include "tests/support/ScopedJackServer.h"
#include "tests/tools/QmeditSession.h"

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "platform/File.h"
#include "sound/streams/InstStreamCounter.h"
#include "tools/common/SchematicFiles.h"

#include <jack/jack.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr float kZoom = 8;
// The readout box beside an input (grid units from the connector).
constexpr float kBoxX = -24, kBoxY = -6, kBoxWidth = 20, kBoxHeight = 12;

// Where the test finds the output port's input in the window.
struct Placement {
    PointF connector; // window pixels
    int boxX, boxY, boxWidth, boxHeight;
};

// Writes the module file: a sample counter into the output port, whose
// input is mono. Answers where that input is shown.
Placement WriteCounterSchematic(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    CInstCustom* root = engine.GetRootModule();
    auto* module = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 10, 10)));
    module->SetZoom(kZoom);
    CInst* out = module->GetContents().AddComponent(module->CreateComponent(CInstAllOut::kTypeId, &engine, 40, 10));
    out->SetInputType(0, ctMono);
    CInst* counter =
        module->GetContents().AddComponent(module->CreateComponent(CInstStreamCounter::kTypeId, &engine, 20, 10));
    EXPECT_NE(module->CreateLink(counter, out, 0, 0), nullptr);
    const CPoint at = out->GetInput(0)->GetPos();
    const PointF offset(std::round(module->GetViewOffset().X), std::round(module->GetViewOffset().Y));
    const std::string bytes = ModuleFileBytes(*module);
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    engine.SetClosing(true);
    const auto px = [&](float grid, float o) { return static_cast<int>(std::lround(grid * kZoom - o)); };
    return {PointF(static_cast<float>(at.x) * kZoom - offset.X, static_cast<float>(at.y) * kZoom - offset.Y),
            px(static_cast<float>(at.x) + kBoxX, offset.X), px(static_cast<float>(at.y) + kBoxY, offset.Y),
            static_cast<int>(kBoxWidth * kZoom), static_cast<int>(kBoxHeight * kZoom)};
}

bool PortExists(const char* name)
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open("qmedit-test-probe", JackNoStartServer, &status);
    if (!client)
        return false;
    const bool found = jack_port_by_name(client, name) != nullptr;
    jack_client_close(client);
    return found;
}

class QmeditLiveReadout : public QmeditSession {
protected:
    qmtest::ScopedJackServer server;
};

TEST_F(QmeditLiveReadout, TheReadoutOfAPlayingCounterChangesAndTheDeviceStopsOnClose)
{
    ASSERT_TRUE(server.WaitUntilAnswering()) << "jackd (make.sh installs jackd2) did not start";
    const std::string schematic = folder / "counter.qms";
    const Placement place = WriteCounterSchematic(schematic);
    ASSERT_GE(place.boxX, 0);
    ASSERT_GE(place.boxY, 0);

    Start(schematic, {"--jack"});
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    EXPECT_TRUE(WaitFor([] { return PortExists("quillmere:out_1"); })) << "qmedit's JACK client has no port";
    // Playing changes nothing of the document: its title has no " *".
    char* name = nullptr;
    ASSERT_NE(XFetchName(display, window, &name), 0);
    const std::string title = name;
    XFree(name);
    EXPECT_EQ(title, "qmedit - " + schematic);

    // The background where the box will be, once the window shows the
    // schematic (the grid is not black) and stays the same.
    std::vector<std::uint32_t> empty;
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::uint32_t> before = Grab(place.boxX, place.boxY, place.boxWidth, place.boxHeight);
        usleep(200 * 1000);
        empty = Grab(place.boxX, place.boxY, place.boxWidth, place.boxHeight);
        return !empty.empty() && empty == before && std::count(empty.begin(), empty.end(), 0u) == 0;
    })) << "the schematic was not shown";
    // Then the pointer on the connector; the box fades in once the pointer
    // has rested 0.3 s and is opaque 0.12 s later.
    Do(At(place.connector.X - 3, place.connector.Y) + " sleep 0.2 " + At(place.connector.X, place.connector.Y));
    const auto changedFrom = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        int count = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i];
        return count;
    };
    std::vector<std::uint32_t> first;
    EXPECT_TRUE(WaitFor([&] {
        first = Grab(place.boxX, place.boxY, place.boxWidth, place.boxHeight);
        return changedFrom(empty, first) > 1000;
    })) << "no readout box beside the connector";

    // The count goes on: a later picture of the box, taken well after the
    // box has faded in, differs (the pointer stays where it is).
    usleep(2000 * 1000);
    first = Grab(place.boxX, place.boxY, place.boxWidth, place.boxHeight);
    std::vector<std::uint32_t> later;
    EXPECT_TRUE(WaitFor([&] {
        later = Grab(place.boxX, place.boxY, place.boxWidth, place.boxHeight);
        return changedFrom(first, later) > 0 && changedFrom(empty, later) > 1000;
    })) << "the readout did not change while the engine played";
    if (HasFailure())
        RunShell("DISPLAY=" + x.Display() + " import -window root " + std::string(QM_BINARY_DIR)
                     + "/tests/output/qmedit-live-readout.png",
                 folder);

    // Closing the window stops the device and ends qmedit.
    ASSERT_EQ(CloseAndWait(), 0) << "qmedit did not end cleanly within a minute of closing";
    EXPECT_FALSE(PortExists("quillmere:out_1"));
}

} // namespace
