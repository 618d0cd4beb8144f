// The Ximea camera component against a fake camera library loaded under
// the vendor library's name: the settings the camera gets on an open and
// on their own inputs, the mapping of their values, frames that become
// 8-bit grey bitmaps, a format change that reopens the camera, and
// cameras and frames that fail.

#include "HardwareFixture.h"
#include "components/hardware/InstXimea.h"
#include "engine/OptionalDlls.h"
#include "platform/MessageBox.h"

#include "FakeLibraryExports.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qmtest;

// The fake (tests/fixtures/fake_m3api.c), loaded once by its path; the
// component's load of "libm3api.so.2" then finds it by its soname.
struct FakeCamera {
    FakeCamera()
    {
        static void* library =
            dlopen((std::string(QM_BINARY_DIR) + "/fixtures/libfake_m3api.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        EXPECT_NE(library, nullptr) << dlerror();
        ResolveExport(library, "fakexi_reset", reset);
        ResolveExport(library, "fakexi_clear_log", clearLog);
        ResolveExport(library, "fakexi_set_cameras", setCameras);
        ResolveExport(library, "fakexi_fail_frames", failFrames);
        ResolveExport(library, "fakexi_line", line);
        ResolveExport(library, "fakexi_force_format", forceFormat);
        reset();
    }
    std::vector<std::string> Log() { return ReadFakeLog(line); }
    // The lines of the log that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) { return LinesBeginning(Log(), prefix); }

    void (*reset)() = nullptr;
    void (*clearLog)() = nullptr;
    void (*setCameras)(int) = nullptr;
    void (*failFrames)(int) = nullptr;
    int (*line)(int, char*, int) = nullptr;
    void (*forceFormat)(int, int) = nullptr;
};

enum CameraPin { xDevice, xOpen, xClose, xFrame, xWidth, xHeight, xFormat, xRate, xExposure, xGain, xDownsampling };

class XimeaTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        camera = Add<CInstXimea>(CInstXimea::kTypeId);
        frames = Sink(camera, 0);
    }
    void Trigger(int input) { camera->L2R_TriggerId(Id(), static_cast<short>(input)); }
    // Links every setting with the values of a 3 x 2 grey camera.
    void LinkSettings()
    {
        Number(camera, xDevice, 0);
        width = Number(camera, xWidth, 3);
        Number(camera, xHeight, 2);
        format = Number(camera, xFormat, 0);
        rate = Number(camera, xRate, 30);
        exposure = Number(camera, xExposure, 10000);
        gain = Into(camera, xGain, ctFloat);
        gain->f = 1.5f;
        downsampling = Number(camera, xDownsampling, 3);
    }

    FakeCamera fake;
    CInstXimea* camera = nullptr;
    CSink* frames = nullptr;
    CSource *width = nullptr, *format = nullptr, *rate = nullptr, *exposure = nullptr, *gain = nullptr,
            *downsampling = nullptr;
};

// Every linked setting, in its order, each a 4-byte value.
const std::vector<std::string> kSettings = {
    "xiSetParam width 3 int 4",         "xiSetParam height 2 int 4",
    "xiSetParam imgdataformat 0 int 4", "xiSetParam framerate 30.000 float 4",
    "xiSetParam exposure 10000 int 4",  "xiSetParam gain 1.500 float 4",
    "xiSetParam downsampling 2 int 4",
};

TEST_F(XimeaTest, PinsFollowTheSymbolAndTheRecordRoundTrips)
{
    ExpectPinsAndRecord(CInstXimea::kTypeId, {ctInt, ctTrigger, ctTrigger, ctTrigger, ctInt, ctInt, ctInt, ctInt, ctInt,
                                              ctFloat, ctInt, ctBitmap});
    EXPECT_EQ(camera->GetRequiredDlls() & rdXimea, rdXimea); // exports warn about the library
}

TEST_F(XimeaTest, AnOpenSendsTheLinkedSettingsAndAFrameBecomesAGreyBitmap)
{
    // Before an open: links and frames reach no camera.
    LinkSettings();
    Trigger(xFrame);
    EXPECT_TRUE(fake.Log().empty());
    EXPECT_TRUE(frames->triggers.empty());

    Trigger(xOpen);
    std::vector<std::string> expected = {"xiOpenDevice 0"};
    expected.insert(expected.end(), kSettings.begin(), kSettings.end());
    EXPECT_EQ(fake.Log(), expected);

    fake.clearLog();
    Trigger(xFrame);
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"xiGetImage 1000 56 0"}); // the library's own buffer
    EXPECT_EQ(frames->triggers.size(), 1u);
    Gdiplus::Bitmap* bitmap = camera->R2L_GetBitmap(0, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->GetWidth(), 3u);
    ASSERT_EQ(bitmap->GetHeight(), 2u);
    // Byte k of the first frame is 7k modulo 256: grey of that level.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            Gdiplus::Color pixel;
            ASSERT_EQ(bitmap->GetPixel(x, y, &pixel), Gdiplus::Ok);
            const int level = (7 * (3 * y + x)) % 256;
            EXPECT_EQ(pixel.GetValue(), Gdiplus::Color(255, level, level, level).GetValue()) << x << "," << y;
        }

    // A close drops the frame: its consumers hear of it.
    Trigger(xClose);
    EXPECT_EQ(camera->R2L_GetBitmap(0, 0), nullptr);
    EXPECT_EQ(frames->triggers.size(), 2u);
    EXPECT_EQ(fake.Lines("xiCloseDevice"), std::vector<std::string>{"xiCloseDevice 0"});
}

TEST_F(XimeaTest, ASettingGoesOutOnItsOwnInputMapped)
{
    LinkSettings();
    Trigger(xOpen);
    const struct {
        CSource** source;
        int input, value;
        const char* sent;
    } cases[] = {
        {&width, xWidth, 640, "xiSetParam width 640 int 4"},
        {&rate, xRate, 25, "xiSetParam framerate 25.000 float 4"},
        {&exposure, xExposure, 0, "xiSetParam exposure 0 int 4"},
        {&downsampling, xDownsampling, 0, "xiSetParam downsampling 1 int 4"},
        {&downsampling, xDownsampling, 1, "xiSetParam downsampling 1 int 4"},
        {&downsampling, xDownsampling, 2, "xiSetParam downsampling 2 int 4"},
        {&downsampling, xDownsampling, 4, "xiSetParam downsampling 4 int 4"},
        {&downsampling, xDownsampling, 9, "xiSetParam downsampling 4 int 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        fake.clearLog();
        (*c.source)->i = c.value;
        Trigger(c.input);
        EXPECT_EQ(fake.Log(), std::vector<std::string>{c.sent});
    }
    fake.clearLog();
    gain->f = -2.25f;
    Trigger(xGain);
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"xiSetParam gain -2.250 float 4"});

    // A new link sends its value at once; the device index waits for an open.
    CInstXimea* second = Add<CInstXimea>(CInstXimea::kTypeId);
    Number(second, xDevice, 0);
    second->L2R_TriggerId(Id(), xOpen);
    fake.clearLog();
    CSource* height = Source(ctInt);
    height->i = 480;
    Link(height, 0, second, xHeight);
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"xiSetParam height 480 int 4"});
    fake.clearLog();
    Number(second, xDevice, 1);
    EXPECT_TRUE(fake.Log().empty());
}

TEST_F(XimeaTest, AFormatChangeReopensTheCameraWithoutTheOldFrame)
{
    LinkSettings();
    Trigger(xOpen);
    Trigger(xFrame);
    ASSERT_NE(camera->R2L_GetBitmap(0, 0), nullptr);
    frames->triggers.clear();
    fake.clearLog();

    format->i = 7; // sent as 3
    Trigger(xFormat);
    EXPECT_EQ(camera->R2L_GetBitmap(0, 0), nullptr);
    EXPECT_EQ(frames->triggers.size(), 1u);
    std::vector<std::string> expected = {"xiCloseDevice 0", "xiOpenDevice 0"};
    expected.insert(expected.end(), kSettings.begin(), kSettings.end());
    expected[4] = "xiSetParam imgdataformat 3 int 4";
    EXPECT_EQ(fake.Log(), expected);

    // A 32-bit frame: the bytes are blue, green, red and a fourth unused.
    Trigger(xFrame);
    Gdiplus::Bitmap* bitmap = camera->R2L_GetBitmap(0, 0);
    ASSERT_NE(bitmap, nullptr);
    Gdiplus::Color pixel;
    ASSERT_EQ(bitmap->GetPixel(1, 0, &pixel), Gdiplus::Ok);
    // The second frame: byte k is 7k + 1; pixel 1 holds bytes 4 to 6.
    EXPECT_EQ(pixel.GetValue(), Gdiplus::Color(255, 7 * 6 + 1, 7 * 5 + 1, 7 * 4 + 1).GetValue());
}

TEST_F(XimeaTest, AFailedFrameKeepsTheLastAndAMissingCameraTakesNone)
{
    LinkSettings();
    Trigger(xOpen);
    Trigger(xFrame);
    Gdiplus::Bitmap* first = camera->R2L_GetBitmap(0, 0);
    ASSERT_NE(first, nullptr);
    fake.failFrames(1);
    Trigger(xFrame);
    EXPECT_EQ(camera->R2L_GetBitmap(0, 0), first);
    EXPECT_EQ(frames->triggers.size(), 2u);
    fake.failFrames(0);

    // No camera at the index: nothing opens, frames and settings go nowhere.
    fake.setCameras(0);
    Trigger(xOpen);
    EXPECT_EQ(camera->R2L_GetBitmap(0, 0), nullptr);
    fake.clearLog();
    frames->triggers.clear();
    Trigger(xFrame);
    Trigger(xWidth);
    EXPECT_TRUE(fake.Log().empty());
    EXPECT_TRUE(frames->triggers.empty());
}

TEST_F(XimeaTest, AFrameOfAFormatWithNoKnownPixelSizeIsDroppedAndTheLastKept)
{
    LinkSettings();
    Trigger(xOpen);
    Trigger(xFrame);
    Gdiplus::Bitmap* first = camera->R2L_GetBitmap(0, 0);
    ASSERT_NE(first, nullptr);
    // Formats past 32-bit RGB (the camera's raw and planar ones) and
    // negative ones: a bitmap of them would read past the frame buffer.
    for (int reported : {4, 5, 9, 100, -1, -7}) {
        fake.forceFormat(1, reported);
        Trigger(xFrame);
        EXPECT_EQ(camera->R2L_GetBitmap(0, 0), first) << reported;
    }
    fake.forceFormat(1, 3);
    fake.clearLog();
    format->i = 3;
    Trigger(xFormat);
    Trigger(xFrame);
    Gdiplus::Bitmap* rgb = camera->R2L_GetBitmap(0, 0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->GetPixelFormat(), Gdiplus::PixelFormat32bppRGB);
    fake.forceFormat(0, 0);
}

// Without the library (in a fresh process, where the fake is not loaded):
// the first open shows the missing-library message, nothing opens, and the
// component stays in the schematic doing nothing.
class XimeaWithoutTheLibraryTest : public HardwareFixture {};

TEST_F(XimeaWithoutTheLibraryTest, TheFirstOpenSaysSoOnceAndNothingOpens)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (void* real = dlopen("libm3api.so.2", RTLD_NOW)) { // a machine with the camera library
                dlclose(real);
                std::exit(0);
            }
            int boxes = 0;
            qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest&) {
                ++boxes;
                return IDOK;
            });
            ResetOptionalDllWarnings();
            auto* camera = Add<CInstXimea>(CInstXimea::kTypeId);
            CSink* frames = Sink(camera, 0);
            Number(camera, xDevice, 0);
            Number(camera, xWidth, 3);
            for (int input : {xOpen, xFrame, xOpen, xFrame, xClose})
                camera->L2R_TriggerId(Id(), static_cast<short>(input));
            const bool inert = !camera->R2L_GetBitmap(0, 0) && frames->triggers.empty();
            std::exit(boxes == 1 && inert ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
