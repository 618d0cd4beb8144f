// The VLC audio input: its per-sample code as objdump decodes it, a sox
// sine played through libvlc arriving in the block buffer with the level
// and pitch numpy finds, a mono file on both channels, the ring length,
// and a location that does not resolve.

#include "../data/adaptive/AdaptiveFixture.h"
#include "../../support/CommandOutput.h"
#include "../../support/PythonScript.h"
#include "../../support/ScopedXdgFolders.h"
#include "MediaTestFiles.h"
#include "asm/RoutineLinker.h"
#include "components/media/InstVlcAudioStreamIn.h"
#include "engine/SyncEventQueue.h"
#include "platform/VlcLibrary.h"
#include "tests/asm/GnuBinutils.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace qmtest;

constexpr short kVlcAudio = CInstVlcAudioStreamIn::kTypeId;

class VlcAudioTest : public AdaptiveFixture {
protected:
    void SetUp() override
    {
        if (!GetVlc())
            GTEST_SKIP() << "libvlc 3 is not installed";
    }
    CInstVlcAudioStreamIn* Player(const std::string& location)
    {
        auto* vlc = Add<CInstVlcAudioStreamIn>(kVlcAudio);
        CSource* text = Source(ctString);
        text->s = location.c_str();
        Link(text, 0, vlc, 0);
        return vlc;
    }
    // Blocks of 512 frames taken at about the rate the audio side would,
    // until count frames that are not all silence arrived or a minute passed.
    std::vector<float> Record(CInstVlcAudioStreamIn* vlc, std::size_t count, std::vector<float>& right)
    {
        std::vector<float> left;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (left.size() < count && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::microseconds(11610));
            DrainSyncEvents();
            vlc->OnBlockStart(512);
            const float* block = vlc->GetBlockBuffer();
            bool sound = false;
            for (int i = 0; i < 512; ++i)
                sound = sound || block[i] != 0.0f;
            if (!sound)
                continue;
            left.insert(left.end(), block, block + 512);
            right.insert(right.end(), block + CInstVlcAudioStreamIn::kBlockFrames,
                         block + CInstVlcAudioStreamIn::kBlockFrames + 512);
        }
        return left;
    }

    // Whether blocks of silence on both channels come within half a minute.
    bool BecomesSilent(CInstVlcAudioStreamIn* vlc)
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            DrainSyncEvents();
            vlc->OnBlockStart(512);
            const float* left = vlc->GetBlockBuffer();
            const float* right = left + CInstVlcAudioStreamIn::kBlockFrames;
            if (std::all_of(left, left + 512, [](float x) { return x == 0.0f; })
                && std::all_of(right, right + 512, [](float x) { return x == 0.0f; }))
                return true;
        }
        return false;
    }

    ScopedXdgFolders folders;
};

// numpy: the strongest frequency (Hz, with parabolic interpolation) and the
// RMS level of the samples at 44.1 kHz.
std::vector<double> PitchAndLevel(const std::vector<float>& samples)
{
    return RunPython("import sys, numpy as np\n"
                     "x = np.loadtxt(sys.argv[1])\n"
                     "w = np.hanning(len(x))\n"
                     "s = np.abs(np.fft.rfft(x * w))\n"
                     "k = int(np.argmax(s[1:])) + 1\n"
                     "a, b, c = np.log(s[k - 1:k + 2])\n"
                     "p = 0.5 * (a - c) / (a - 2 * b + c)\n"
                     "print((k + p) * 44100 / len(x), np.sqrt(np.mean(x * x)))\n",
                     std::vector<double>(samples.begin(), samples.end()));
}

TEST_F(VlcAudioTest, SineFromSoxArrivesWithItsPitchAndLevel)
{
    const std::string wav = folders.Path("sine.wav");
    RunTool("sox -n -r 44100 -c 2 -b 16 " + wav + " synth 4 sine 440 sine 1000 remix 1v0.5 2v0.25");
    CInstVlcAudioStreamIn* vlc = Player(wav);
    CSink* state = Sink(vlc, 2);
    vlc->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(vlc->GetRingLength(), 44100) << "one second at 44.1 kHz without input 4";
    std::vector<float> right;
    const std::vector<float> left = Record(vlc, 16384, right);
    ASSERT_GE(left.size(), 16384u) << "libvlc delivered no audio";
    const std::vector<float> first(left.begin() + 4096, left.begin() + 16384);
    const std::vector<float> second(right.begin() + 4096, right.begin() + 16384);
    const std::vector<double> l = PitchAndLevel(first), r = PitchAndLevel(second);
    ASSERT_EQ(l.size(), 2u);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(l[0], 440.0, 4.4); // 1 %: a wrong rate is off by 8 % or more
    EXPECT_NEAR(l[1], 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(r[0], 1000.0, 10.0);
    EXPECT_NEAR(r[1], 0.25 / std::sqrt(2.0), 0.02);
    EXPECT_FALSE(state->triggers.empty());
    EXPECT_EQ(vlc->R2L_GetInt(Id(), 2), 1);

    // Stop: state 0 and position 0, each fired.
    CSink* position = Sink(vlc, 3);
    state->triggers.clear();
    vlc->L2R_TriggerId(Id(), 3);
    DrainSyncEvents();
    EXPECT_EQ(vlc->R2L_GetInt(Id(), 2), 0);
    EXPECT_EQ(state->triggers.size(), 1u);
    EXPECT_EQ(vlc->R2L_GetFloat(Id(), 3), 0.0f);
    EXPECT_EQ(position->triggers.size(), 1u);
    vlc->L2R_TriggerId(Id(), 2); // pause while stopped: nothing
    EXPECT_EQ(vlc->R2L_GetInt(Id(), 2), 0);
}

TEST_F(VlcAudioTest, MonoShortClipAndShortRing)
{
    // Two seconds of mono: both outputs carry it; then it ends.
    const std::string wav = folders.Path("mono.wav");
    RunTool("sox -n -r 44100 -c 1 -b 16 " + wav + " synth 2 sine 300 vol 0.5");
    CInstVlcAudioStreamIn* vlc = Player(wav);
    CSource* seconds = Source(ctFloat);
    seconds->f = 0.1f; // raised to a quarter second
    Link(seconds, 0, vlc, 4);
    vlc->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(vlc->GetRingLength(), 11025);
    std::vector<float> right;
    const std::vector<float> left = Record(vlc, 2048, right);
    ASSERT_GE(left.size(), 2048u) << "libvlc delivered no audio";
    EXPECT_EQ(left, right);
    // The clip stops by itself: what follows is silence, and stop reports 0.
    EXPECT_TRUE(BecomesSilent(vlc));
    vlc->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(vlc->R2L_GetInt(Id(), 2), 0);
}

TEST_F(VlcAudioTest, AFileCutInHalfPlaysWhatThereIsThenSilence)
{
    // The header still promises four seconds; the data stops after two.
    const std::string whole = folders.Path("whole.wav"), cut = folders.Path("cut.wav");
    RunTool("sox -n -r 44100 -c 1 -b 16 " + whole + " synth 4 sine 500 vol 0.5");
    const Bytes bytes = ReadFile(whole);
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    CInstVlcAudioStreamIn* vlc = Player(cut);
    vlc->L2R_TriggerId(Id(), 1);
    std::vector<float> right;
    const std::vector<float> left = Record(vlc, 4096, right);
    ASSERT_GE(left.size(), 4096u) << "libvlc delivered no audio";
    const std::vector<double> found = PitchAndLevel(std::vector<float>(left.begin() + 1024, left.begin() + 4096));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0], 500.0, 15.0);
    EXPECT_TRUE(BecomesSilent(vlc)) << "the missing half plays as silence";
    CSink* position = Sink(vlc, 3);
    vlc->L2R_TriggerId(Id(), 3);
    DrainSyncEvents();
    EXPECT_EQ(vlc->R2L_GetInt(Id(), 2), 0);
    EXPECT_EQ(vlc->R2L_GetFloat(Id(), 3), 0.0f);
    EXPECT_EQ(position->triggers.size(), 1u);
}

TEST_F(VlcAudioTest, LocationsThatDoNotResolvePlayNothing)
{
    for (const char* location : {"http://nothing.invalid/stream.mp3", "", "/no/such/file.wav"}) {
        SCOPED_TRACE(location);
        CInstVlcAudioStreamIn* vlc = Player(location);
        vlc->L2R_TriggerId(Id(), 1);
        std::vector<float> right;
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            DrainSyncEvents();
            vlc->OnBlockStart(512);
            const float* block = vlc->GetBlockBuffer();
            ASSERT_TRUE(std::all_of(block, block + 512, [](float x) { return x == 0.0f; }));
        }
        vlc->L2R_TriggerId(Id(), 3);
        DrainSyncEvents();
        EXPECT_EQ(vlc->R2L_GetInt(Id(), 2), 0);
    }
}

bool ThisProcessMapsLibvlc()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("libvlc.so") != std::string::npos)
            return true;
    }
    return false;
}

// libvlc is loaded by the first play, never with the library (a fixture
// of its own: the other tests load libvlc to see whether it is there).
class VlcLoadTest : public AdaptiveFixture {};

TEST_F(VlcLoadTest, LibvlcIsMappedOnTheFirstPlayOnly)
{
    const std::string plugin = std::string(QM_BINARY_DIR) + "/quillmere.so";
    const std::string ldd = CommandOutput("ldd " + plugin + " 2>&1");
    ASSERT_NE(ldd.find("libc.so"), std::string::npos) << ldd;
    EXPECT_EQ(ldd.find("vlc"), std::string::npos) << ldd;
    if (ThisProcessMapsLibvlc())
        GTEST_SKIP() << "libvlc was mapped before this test: an earlier test of this process loaded it";
    auto* vlc = Add<CInstVlcAudioStreamIn>(kVlcAudio);
    EXPECT_FALSE(ThisProcessMapsLibvlc());
    vlc->L2R_TriggerId(Id(), 1);
    if (!GetVlc())
        GTEST_SKIP() << "libvlc 3 is not installed";
    EXPECT_TRUE(ThisProcessMapsLibvlc());
}

std::string Hex(const void* address, int plus = 0)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address)) + plus);
    return text;
}

TEST_F(VlcAudioTest, PerSampleCodeDecodesAsWritten)
{
    auto* vlc = Add<CInstVlcAudioStreamIn>(kVlcAudio);
    ASSERT_FALSE(vlc->HasError());
    int offset = 0x40; // out0 at 0x40, out1 at 0x50
    vlc->R2L_AllocateOffsets(Id(), offset, 0);
    std::vector<BYTE> code(512);
    int position = 0;
    {
        CRoutineLinkScope scope(code.data(), static_cast<int>(code.size()));
        for (int stage = 1; stage <= 3; ++stage)
            vlc->R2L_Compile(Id(), stage, code.data(), position, 0);
    }
    code.resize(static_cast<std::size_t>(position));
    if (!GnuBinutilsAvailable())
        GTEST_SKIP() << "GNU binutils not installed";
    std::vector<std::string> decoded;
    for (const auto& [at, text] : GnuDisassemble(code, false))
        decoded.push_back(text);
    // Left and right at the counter into the four lanes of out0 and out1; the
    // counter wraps at 8,192.
    const std::string buffer = Hex(vlc->GetBlockBuffer()), right = Hex(vlc->GetBlockBuffer(), 0x8000),
                      counter = Hex(vlc->GetBlockCounter());
    const std::vector<std::string> expected = {
        "mov eax,DWORD PTR ds:" + counter,
        "push ecx",
        "fld DWORD PTR [eax*4+" + buffer + "]",
        "fst DWORD PTR [ebp+0x40]",
        "fst DWORD PTR [ebp+0x44]",
        "fst DWORD PTR [ebp+0x48]",
        "fstp DWORD PTR [ebp+0x4c]",
        "fld DWORD PTR [eax*4+" + right + "]",
        "fst DWORD PTR [ebp+0x50]",
        "fst DWORD PTR [ebp+0x54]",
        "fst DWORD PTR [ebp+0x58]",
        "fstp DWORD PTR [ebp+0x5c]",
        "pop ecx",
        "inc eax",
        "and eax,0x1fff",
        "mov DWORD PTR ds:" + counter + ",eax",
    };
    EXPECT_EQ(decoded, expected);
}

} // namespace
