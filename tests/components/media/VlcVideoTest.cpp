// The VLC video input: a 64 x 48 clip made with ffmpeg arrives as frames of
// four 8-bit channels whose pixels match what ffmpeg decodes, step mode
// lets exactly one picture through per request, and a path that does not
// exist creates no player.

#include "../data/adaptive/AdaptiveFixture.h"
#include "../../support/ScopedXdgFolders.h"
#include "../../support/Valgrind.h"
#include "MediaTestFiles.h"
#include "components/media/InstVlcVideoStreamIn.h"
#include "engine/SyncEventQueue.h"
#include "platform/GdiplusImage.h"
#include "platform/VlcLibrary.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace qmtest;

constexpr short kVlcVideo = CInstVlcVideoStreamIn::kTypeId;

class VlcVideoTest : public AdaptiveFixture {
protected:
    void SetUp() override
    {
        if (!GetVlc())
            GTEST_SKIP() << "libvlc 3 is not installed";
        if (!HaveTool("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
        // Two seconds of one colour at 10 pictures a second, losslessly coded.
        RunTool("ffmpeg -loglevel error -f lavfi -i color=c=0x2060C0:size=64x48:rate=10 -t 2 -c:v ffv1 -pix_fmt "
                "bgr0 "
                + clip);
    }
    CInstVlcVideoStreamIn* Player(const std::string& path, bool step)
    {
        auto* vlc = Add<CInstVlcVideoStreamIn>(kVlcVideo);
        location = Source(ctString);
        location->s = path.c_str();
        Link(location, 0, vlc, 0);
        stepMode = Source(ctBoolean);
        stepMode->b = step;
        Link(stepMode, 0, vlc, 7);
        return vlc;
    }
    // Handles sync events until done answers true or half a minute passed.
    // Gives up after 30 s (5 minutes under valgrind, where libvlc decodes
    // the clip some fifty times slower).
    void PumpUntil(const std::function<bool()>& done)
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(RunningOnValgrind() ? 300 : 30);
        while (!done() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            DrainSyncEvents();
        }
    }

    ScopedXdgFolders folders;
    std::string clip = folders.Path("clip.avi");
    CSource* location = nullptr;
    CSource* stepMode = nullptr;
};

TEST_F(VlcVideoTest, ClipArrivesAsFramesOfFourChannels)
{
    // ffmpeg's own decoding of the first picture, blue green red.
    const std::string raw = folders.Path("first.bgra");
    RunTool("ffmpeg -loglevel error -i " + clip + " -frames:v 1 -f rawvideo -pix_fmt bgra " + raw);
    const Bytes reference = ReadFile(raw);
    ASSERT_EQ(reference.size(), 64u * 48u * 4u);

    CInstVlcVideoStreamIn* vlc = Player(clip, false);
    CSink* pictures = Sink(vlc, 0);
    vlc->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(vlc->GetWidth(), 64);
    EXPECT_EQ(vlc->GetHeight(), 48);
    PumpUntil([&] { return pictures->triggers.size() >= 3; });
    ASSERT_GE(pictures->triggers.size(), 3u) << "libvlc showed no pictures";
    CVideoFrame* frame = vlc->R2L_GetMat(Id(), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Type(), CVideoFrame::kType8UC4);
    EXPECT_EQ(frame->Rows(), 48);
    EXPECT_EQ(frame->Cols(), 64);
    int worst = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(frame->Row(y)[4 * x + c] - reference[(64 * y + x) * 4 + c]));
        }
    }
    EXPECT_LE(worst, 2) << "blue, green and red as ffmpeg decodes them";
    ASSERT_NE(vlc->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(vlc->R2L_GetBitmap(Id(), 0)->GetWidth(), 64u);
    vlc->L2R_TriggerId(Id(), 6);
    DrainSyncEvents();
    EXPECT_EQ(vlc->R2L_GetInt(Id(), 1), 0);
}

TEST_F(VlcVideoTest, StepModeLetsOnePicturePerRequestThrough)
{
    CInstVlcVideoStreamIn* vlc = Player(clip, true);
    CSink* pictures = Sink(vlc, 0);
    vlc->L2R_TriggerId(Id(), 3);
    // Playing on for a while shows nothing without a request.
    PumpUntil([&] { return !pictures->triggers.empty() || vlc->GetPosition() > 0.3f; });
    ASSERT_GT(vlc->GetPosition(), 0.3f) << "the clip did not play";
    EXPECT_TRUE(pictures->triggers.empty());
    for (std::size_t request = 1; request <= 2; ++request) {
        vlc->L2R_TriggerId(Id(), 8);
        PumpUntil([&] { return pictures->triggers.size() >= request; });
        const float asked = vlc->GetPosition();
        // Several more pictures go by: none of them reaches the output.
        PumpUntil([&] { return pictures->triggers.size() > request || vlc->GetPosition() > asked + 0.15f; });
        EXPECT_EQ(pictures->triggers.size(), request);
    }
}

TEST_F(VlcVideoTest, TheClipOpensAgainAfterAPathThatFailed)
{
    CInstVlcVideoStreamIn* vlc = Player(clip, false);
    CSink* pictures = Sink(vlc, 0);
    vlc->L2R_TriggerId(Id(), 3);
    vlc->L2R_TriggerId(Id(), 6);
    location->s = folders.Path("missing.avi").c_str();
    vlc->L2R_TriggerId(Id(), 3);
    DrainSyncEvents();
    pictures->triggers.clear();

    location->s = clip.c_str();
    vlc->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(vlc->GetWidth(), 64);
    EXPECT_EQ(vlc->GetHeight(), 48);
    PumpUntil([&] { return !pictures->triggers.empty(); });
    EXPECT_FALSE(pictures->triggers.empty()) << "libvlc showed no pictures";
    ASSERT_NE(vlc->R2L_GetMat(Id(), 0), nullptr);
    EXPECT_EQ(vlc->R2L_GetMat(Id(), 0)->Cols(), 64);
    vlc->L2R_TriggerId(Id(), 6);
}

TEST_F(VlcVideoTest, PathThatDoesNotExistCreatesNoPlayer)
{
    CInstVlcVideoStreamIn* vlc = Player(folders.Path("missing.avi"), false);
    CSink* state = Sink(vlc, 1);
    vlc->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(vlc->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(vlc->R2L_GetMat(Id(), 0), nullptr);
    vlc->L2R_TriggerId(Id(), 4); // next frame without a player: nothing
    EXPECT_TRUE(state->triggers.empty());
    EXPECT_EQ(vlc->R2L_GetInt(Id(), 1), 0);
}

} // namespace
