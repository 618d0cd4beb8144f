// The stereo stream: its 16-bit conversions, suspension counting, the
// input component's code, and a sine schematic playing through PortAudio
// into an ALSA null device (named by an ALSA configuration of the test's
// own, as PortAudio does not list ALSA's own "null").

#include "../StreamTestFixture.h"
#include "../../support/ScopedRunMode.h"
#include "../../support/ScopedXdgFolders.h"

#include "sound/EngineMutex.h"
#include "sound/devices/DirectSoundHost.h"
#include "sound/devices/InstStreamDirectSound.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>
#include <vector>

using namespace qmtest;

namespace {

// The output component with its stereo buffer in reach.
class CTestDirectSoundOut : public CInstStreamDirectSoundOut {
public:
    using CInstStreamDirectSoundOut::CInstStreamDirectSoundOut;
    float* Buffer() { return m_buffer.data(); }
};

class DirectSoundTest : public StreamTest {
protected:
    ScopedRunMode runMode{0};
};

const char* const kSineText =
    "float k=0.0628318530718;int cnt=0;mov eax,cnt[0];inc eax;cmp eax,100;jl keep;mov eax,0;keep:"
    "mov cnt[0],eax;fild cnt[0];fmul k[0];fsin;fst out0[0];fst out0[1];fst out0[2];fstp out0[3];";

} // namespace

TEST_F(DirectSoundTest, SamplesConvertToAndFrom16Bits)
{
    auto* out = Add<CTestDirectSoundOut>(CInstStreamDirectSoundOut::kTypeId, &synth, 200, 10);
    const float values[] = {1.0f, -1.0f, 0.5f, 1.5f, -1.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.25f};
    std::copy(std::begin(values), std::end(values), out->Buffer());
    short samples[9];
    samples[8] = 0x5555;
    out->FetchOutput(samples, 4);
    // 1.5 clips to full scale where a plain conversion would wrap to -16386.
    EXPECT_EQ(std::vector<short>(samples, samples + 9),
              (std::vector<short>{32767, -32767, 16383, 32767, -32767, 0, 0, -8191, 0x5555}));

    auto* in = Add<CInstStreamDirectSoundIn>(CInstStreamDirectSoundIn::kTypeId, &synth, 1, 10);
    const short input[4] = {-32768, 32767, 16384, -1};
    in->ReceiveInput(input, 2);
    RunOnce(in, 700);
    const float* left = Lanes(in->R2L_GetOffset(700, 0));
    const float* right = Lanes(in->R2L_GetOffset(700, 1));
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(left[lane], -32768.0f / 32767.0f) << "slightly below -1";
        EXPECT_EQ(right[lane], 1.0f);
    }
    RunOnce(in, 701);
    EXPECT_EQ(Lanes(in->R2L_GetOffset(701, 0))[0], 16384.0f / 32767.0f);
    EXPECT_EQ(Lanes(in->R2L_GetOffset(701, 1))[3], -1.0f / 32767.0f);
}

TEST(DirectSoundHost, SuspensionIsCountedAndSilencesTheCallback)
{
    EXPECT_EQ(DirectSoundGetSuspendCount(), 0);
    DirectSoundSuspend();
    DirectSoundSuspend();
    DirectSoundResume();
    EXPECT_EQ(DirectSoundGetSuspendCount(), 1);
    short output[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DirectSoundRenderBuffer(nullptr, output, 2);
    EXPECT_EQ(std::vector<short>(output, output + 8), (std::vector<short>{0, 0, 0, 0, 5, 6, 7, 8}));
    DirectSoundResume();
    DirectSoundResume();
    EXPECT_EQ(DirectSoundGetSuspendCount(), 0) << "a resume at 0 stays at 0";
    DirectSoundSuspend();
    EXPECT_EQ(DirectSoundGetSuspendCount(), 1) << "so the next suspension takes effect at once";
    DirectSoundResume();
}

TEST_F(DirectSoundTest, ASineSchematicPlaysIntoTheNullDevice)
{
    ScopedXdgFolders folders;
    {
        std::ofstream config(folders.Path("asound.conf"));
        config << "pcm.qmnull {\n  type null\n}\n";
    }
    folders.Set("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + folders.Path("asound.conf"));

    auto* out = Add<CInstStreamDirectSoundOut>(CInstStreamDirectSoundOut::kTypeId, &synth, 200, 10);
    const auto& options = out->GetOptions();
    const auto found = std::find(options.begin(), options.end(), CString("qmnull"));
    ASSERT_NE(found, options.end()) << "PortAudio lists the test's null device";
    const int index = static_cast<int>(found - options.begin());
    CTextStream* sine = AddText("ds-sine-100", kSineText, {}, {ctStream});
    Connect(sine, 0, out, 0);

    DirectSoundSetActiveEngine(&synth);
    EXPECT_FALSE(DirectSoundIsOpen()) << "nothing chosen yet";
    ++engine.generation;
    out->SelectOption(index, 1);
    ASSERT_TRUE(DirectSoundIsOpen());
    EXPECT_EQ(AudioDriverState.load(), adsDirectSound);
    EXPECT_EQ(synth.GetSampleRate(), 44100.0f);
    ASSERT_TRUE(out->IsCompiled());
    // The null device takes blocks as fast as the library's timing allows;
    // wait until a few thousand samples have been rendered.
    // The index is the audio thread's, written under EngineMutex.
    auto rendered = [out] {
        CEngineLock lock;
        return out->GetSampleIndex();
    };
    for (int i = 0; i < 1000 && rendered() < 4096; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(rendered(), 4096);
    EXPECT_EQ(rendered() % 256, 0) << "whole blocks of 256 frames";

    out->DeselectOption(index);
    EXPECT_FALSE(DirectSoundIsOpen());
    EXPECT_EQ(AudioDriverState.load(), adsNone);
    DirectSoundSetActiveEngine(nullptr);
}
