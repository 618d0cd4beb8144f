// The JACK driver against a real server: the test starts jackd with its
// dummy back end on a private server name, waits until it answers, plays a
// sine schematic through the driver components and records our output
// port with a JACK client of its own, then stops the server by its
// process id.

#include "AsioDriverTestSupport.h"

#include "../StreamTestFixture.h"
#include "../../support/JackRecorder.h"
#include "../../support/ScopedJackServer.h"
#include "../../support/ScopedRunMode.h"

#include "platform/JackAsioDriver.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/InstStreamAsio.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace qmtest;

namespace {

const char* const kSineText =
    "float k=0.0628318530718;int cnt=0;mov eax,cnt[0];inc eax;cmp eax,100;jl keep;mov eax,0;keep:"
    "mov cnt[0],eax;fild cnt[0];fmul k[0];fsin;fst out0[0];fst out0[1];fst out0[2];fstp out0[3];";

int JackDriverIndex()
{
    std::vector<CString> names;
    AsioGetDriverNames(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == kJackDriverName)
            return static_cast<int>(i);
    return -1;
}

class JackDriverTest : public StreamTest {
protected:
    ScopedRunMode runMode{0};
};

} // namespace

TEST_F(JackDriverTest, ASineSchematicPlaysThroughTheServer)
{
    ScopedJackServer server;
    ASSERT_TRUE(server.WaitUntilAnswering()) << "jackd (make.sh installs jackd2) did not start";
    ASSERT_TRUE(IsJackAvailable());
    const int jack = JackDriverIndex();
    ASSERT_GE(jack, 0);

    auto* out = Add<CInstStreamAsioOut>(CInstStreamAsioOut::kTypeId, &synth, 200, 10);
    out->SelectOption(jack, 1);
    ASSERT_EQ(AudioDriverState.load(), adsAsio);
    EXPECT_EQ(AsioGetBufferSize(), 256);
    EXPECT_EQ(synth.GetSampleRate(), 44100.0f);
    ASSERT_EQ(out->GetInputCount(), kJackChannels);
    EXPECT_EQ(out->GetInput(0)->GetName(), CString("out_1"));

    CTextStream* sine = AddText("jack-sine-100", kSineText, {}, {ctStream});
    Connect(sine, 0, out, 0);
    ++engine.generation;
    synth.Rebuild();
    ASSERT_TRUE(out->IsCompiled());

    constexpr std::size_t kFrames = 16384;
    JackRecorder capture(kFrames, "capture");
    ASSERT_TRUE(capture.Connect("quillmere:out_1"));
    for (int i = 0; i < 2000 && capture.Written() < kFrames; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    out->DeselectOption(jack);
    EXPECT_EQ(AudioDriverState.load(), adsNone);
    ASSERT_EQ(capture.Written(), kFrames);

    // Every server cycle of 256 frames is silence (before the link, or a
    // cycle the loaded machine missed) or 256 samples of sin(2 pi n / 100)
    // at some phase; most of them are sound.
    const std::vector<float>& s = capture.Samples();
    int soundCycles = 0;
    for (std::size_t cycle = 0; cycle + 256 <= kFrames; cycle += 256) {
        const auto begin = s.begin() + static_cast<std::ptrdiff_t>(cycle);
        if (std::all_of(begin, begin + 256, [](float x) { return x == 0.0f; }))
            continue;
        double best = 1e9;
        for (int phase = 0; phase < 100; ++phase) {
            double worst = 0.0;
            for (int k = 0; k < 256; ++k) {
                const int n = (phase + k) % 100;
                const double expected = static_cast<float>(std::sin(static_cast<double>(0.0628318530718f) * n));
                worst = std::max(worst, std::abs(begin[k] - expected));
            }
            best = std::min(best, worst);
        }
        EXPECT_LT(best, 1e-6) << "cycle at frame " << cycle;
        ++soundCycles;
    }
    EXPECT_GE(soundCycles, 32) << "of 64 cycles";
}
