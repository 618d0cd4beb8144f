// The driver host over a fake driver: sample conversion both ways, the
// messages a driver sends, opening (clamped channel counts, no reopening,
// failure texts), suspension counting and the buffer switch.

#include "AsioDriverTestSupport.h"

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using qmtest::ScopedFakeAsioDriver;

namespace {

std::vector<float> ToFloat(int type, std::vector<unsigned char> bytes, int count)
{
    // The output starts at 123, which no case expects, so a sample the conversion skips fails the
    // comparison instead of passing as silence.
    std::vector<float> out(static_cast<std::size_t>(count), 123.0f);
    AsioConvertToFloat(type, bytes.data(), out.data(), count);
    return out;
}

std::vector<unsigned char> FromFloat(int type, std::vector<float> samples, std::size_t bytes)
{
    // Bytes the conversion leaves alone keep 0xAB, which shows where writing stopped.
    std::vector<unsigned char> out(bytes, 0xAB);
    AsioConvertFromFloat(type, samples.data(), out.data(), static_cast<int>(samples.size()));
    return out;
}

// Keeps the id of each WM_COMMAND the loop delivers; other messages are dropped.
struct RecordingWindow : IWindowProc {
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_COMMAND)
            commands.push_back(static_cast<int>(wParam));
        return 0;
    }
    // The object's own address serves as a unique handle; no real window is behind it.
    HWND Handle() { return reinterpret_cast<HWND>(this); }
    std::vector<int> commands;
};

} // namespace

TEST(AsioConversion, DriverSamplesToFloat)
{
    // Little-endian integers scaled by 2^-15, 2^-31 (24 bits in the top three bytes).
    EXPECT_EQ(ToFloat(AsioInt16LSB, {0x00, 0x80, 0x00, 0x40, 0xFF, 0x7F}, 3),
              (std::vector<float>{-1.0f, 0.5f, 32767.0f / 32768.0f}));
    // Three bytes per sample, lowest first: 00 00 80 is -8388608, which divided by 8388608 gives
    // -1; 00 00 C0 is -4194304, so -0.5.
    EXPECT_EQ(ToFloat(AsioInt24LSB, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, 3),
              (std::vector<float>{-1.0f, 0.5f, -0.5f}));
    EXPECT_EQ(ToFloat(AsioInt32LSB, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, 2),
              (std::vector<float>{-1.0f, 0.5f}));
    float f[2] = {0.25f, -3.0f};
    std::vector<unsigned char> raw(8);
    std::memcpy(raw.data(), f, 8);
    EXPECT_EQ(ToFloat(AsioFloat32LSB, raw, 2), (std::vector<float>{0.25f, -3.0f}));
    // The 0x3F bytes form two nonzero doubles, so the zeros expected here mean that this type is
    // answered with silence, not converted.
    EXPECT_EQ(ToFloat(AsioFloat64LSB, std::vector<unsigned char>(16, 0x3F), 2), (std::vector<float>{0.0f, 0.0f}));
}

TEST(AsioConversion, FloatToDriverSamplesClipsAtFullScale)
{
    // 1.0 x 32767.49999 truncates to 32767, 0.5 to 16383; 1.5 and -2 clip
    // to full scale instead of wrapping.
    EXPECT_EQ(FromFloat(AsioInt16LSB, {1.0f, 0.5f, -1.0f, 1.5f, -2.0f}, 10),
              (std::vector<unsigned char>{0xFF, 0x7F, 0xFF, 0x3F, 0x01, 0x80, 0xFF, 0x7F, 0x01, 0x80}));
    // 8388607 x 1.0, x 0.5 = 4194303.5 -> 4194303, x -1.0.
    EXPECT_EQ(FromFloat(AsioInt24LSB, {1.0f, 0.5f, -1.0f}, 9),
              (std::vector<unsigned char>{0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x3F, 0x01, 0x00, 0x80}));
    // The integer range used is symmetric: -1.0 becomes 0x80000001, not 0x80000000, and 4.0 stops
    // at 0x7FFFFFFF.
    EXPECT_EQ(FromFloat(AsioInt32LSB, {1.0f, -1.0f, 4.0f}, 12),
              (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}));
    // Types the host cannot write: silence of their width, or nothing.
    const std::pair<int, std::size_t> silent[] = {{AsioInt16MSB, 2},   {AsioInt24MSB, 3},   {AsioInt32MSB, 4},
                                                  {AsioFloat32MSB, 4}, {AsioFloat64MSB, 8}, {AsioInt32MSB24, 4},
                                                  {AsioFloat64LSB, 8}, {AsioInt32LSB16, 4}, {AsioInt32LSB24, 4}};
    for (auto [type, width] : silent) {
        std::vector<unsigned char> expected(3 * width, 0x00);
        // One extra byte after the three samples must keep its 0xAB: a 3-byte type gives nine
        // zeros, then the untouched byte.
        expected.resize(3 * width + 1, 0xAB);
        EXPECT_EQ(FromFloat(type, {0.5f, 0.5f, 0.5f}, 3 * width + 1), expected) << "type " << type;
    }
    EXPECT_EQ(FromFloat(5, {0.5f}, 4), (std::vector<unsigned char>(4, 0xAB)));
    EXPECT_EQ(FromFloat(28, {0.5f}, 4), (std::vector<unsigned char>(4, 0xAB)));
}

TEST(AsioHost, AnswersTheDriversMessagesAndPostsTheResetCommand)
{
    const std::pair<long, long> supported[] = {{2, 1}, {3, 1}, {5, 1}, {6, 1}, {1, 0}, {4, 0}, {7, 0}};
    for (auto [value, answer] : supported)
        EXPECT_EQ(AsioHandleMessage(AsioSelectorSupported, value), answer) << value;
    EXPECT_EQ(AsioHandleMessage(AsioEngineVersion, 0), 2);
    EXPECT_EQ(AsioHandleMessage(AsioResyncRequest, 0), 1);
    EXPECT_EQ(AsioHandleMessage(AsioLatenciesChanged, 0), 1);
    EXPECT_EQ(AsioHandleMessage(AsioBufferSizeChange, 0), 0);
    EXPECT_EQ(AsioHandleMessage(99, 0), 0);

    ScopedFakeAsioDriver fake;
    RecordingWindow window;
    GetGuiLoop().AttachWindow(window.Handle(), &window);
    ASSERT_TRUE(AsioOpenDriver(0, window.Handle()));
    // Calls through the callback table the host passed to CreateBuffers, as a driver would. The
    // command is posted, not sent, so it reaches the window only in the Pump below.
    EXPECT_EQ(fake.setup.callbacks->message(AsioResetRequest, 0, nullptr, nullptr), 1);
    GetGuiLoop().Pump();
    // The loop was given a pointer to a local object, so it is detached before that object goes
    // away.
    GetGuiLoop().DetachWindow(window.Handle());
    EXPECT_EQ(window.commands, (std::vector<int>{static_cast<int>(kAsioResetCommand)}));
}

TEST(AsioHost, OpensOnceClampsItsChannelsAndReportsEachFailure)
{
    ScopedFakeAsioDriver fake;
    std::vector<CString> names;
    AsioGetDriverNames(names);
    EXPECT_EQ(names, (std::vector<CString>{"Fake Driver", "Second Fake"}));

    fake.setup.inputs = 40;
    fake.setup.outputs = 40;
    ASSERT_TRUE(AsioOpenDriver(0, nullptr));
    EXPECT_EQ(AsioGetInputCount(), 32);
    EXPECT_EQ(AsioGetOutputCount(), 32);
    // 32 inputs + 32 outputs after clamping, one buffer record per channel.
    EXPECT_EQ(fake.setup.infoCount, 64);
    EXPECT_EQ(AsioGetInputName(31), CString("In 32"));
    EXPECT_EQ(AsioGetOutputName(0), CString("Out 1"));
    EXPECT_EQ(AsioGetOutputName(32), CString());
    EXPECT_EQ(AsioGetSampleRate(), 48000.0f);
    ASSERT_TRUE(AsioOpenDriver(0, nullptr));
    EXPECT_EQ(fake.setup.opened, 1) << "the same driver and window are not opened again";
    // Both list entries build their driver on the same setup, so opened counts openings of either
    // one.
    ASSERT_TRUE(AsioOpenDriver(1, nullptr));
    EXPECT_EQ(fake.setup.opened, 2);

    // The fake accepts 44100 and 48000 only.
    EXPECT_FALSE(AsioSetSampleRate(96000));
    EXPECT_EQ(AsioGetSampleRate(), 48000.0f) << "the rate the driver kept";
    EXPECT_TRUE(AsioSetSampleRate(44100));
    EXPECT_EQ(AsioGetSampleRate(), 44100.0f);

    const std::pair<const char*, const char*> failures[] = {
        {"init", "ASIO Error: Couldn't initialise driver"},      {"channels", "ASIO Error: getChannels call failed"},
        {"buffersize", "ASIO Error: getBufferSize call failed"}, {"rate", "ASIO Error: getSampleRate call failed"},
        {"create", "ASIO Error: Failed to create buffers"},
    };
    for (auto [step, text] : failures) {
        std::vector<std::string> shown;
        qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& r) {
            shown.push_back(r.text);
            return IDOK;
        });
        // Each attempt really opens: driver 1 is open before the first, and each failure leaves
        // none open, so the same-driver shortcut does not apply.
        fake.setup.failAt = step;
        EXPECT_FALSE(AsioOpenDriver(0, nullptr)) << step;
        EXPECT_EQ(shown, (std::vector<std::string>{text}));
        EXPECT_EQ(AsioGetDriverIndex(), -1) << "no driver stays open";
        EXPECT_EQ(AsioGetOutputCount(), 0);
    }
    // Starting is a separate step from opening, so this failure shows up in AsioStart and not in
    // AsioOpenDriver.
    fake.setup.failAt = "start";
    std::vector<std::string> shown;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK;
    });
    ASSERT_TRUE(AsioOpenDriver(0, nullptr));
    EXPECT_FALSE(AsioStart());
    EXPECT_EQ(shown, (std::vector<std::string>{"ASIO Error : Couldn't start audio stream"}));
    EXPECT_EQ(AsioGetDriverIndex(), 0) << "a failed start leaves the driver open";
    AsioCloseDriver();
    AsioShowControlPanel();
    EXPECT_EQ(shown.back(), "ASIO Error: No driver open");
}

TEST(AsioHost, SuspensionIsCountedAndStopsAndStartsTheDriverOnce)
{
    ScopedFakeAsioDriver fake;
    ASSERT_TRUE(AsioOpenDriver(0, nullptr));
    ASSERT_TRUE(AsioStart());
    EXPECT_EQ(fake.setup.starts, 1);
    // The count goes 0, 1, 2; only the step from 0 stops the driver.
    AsioSuspend();
    AsioSuspend();
    EXPECT_EQ(fake.setup.stops, 1);
    EXPECT_FALSE(AsioIsRunning());
    EXPECT_TRUE(AsioStart()) << "while suspended a start succeeds without starting";
    EXPECT_EQ(fake.setup.starts, 1);
    // Down to 1: still suspended. The next resume reaches 0 and starts the driver a second time.
    AsioResume();
    EXPECT_FALSE(AsioIsRunning());
    AsioResume();
    EXPECT_TRUE(AsioIsRunning());
    EXPECT_EQ(fake.setup.starts, 2);
    // One resume too many must not take the count below 0, or a later suspension would be
    // swallowed.
    AsioResume();
    EXPECT_EQ(AsioGetSuspendCount(), 0);
    EXPECT_EQ(fake.setup.starts, 2);
    AsioSuspend();
    EXPECT_FALSE(AsioIsRunning()) << "after a resume at 0 the next suspension takes effect at once";
    // Pairs with the suspension above so that the count ends at 0.
    AsioResume();
}

TEST(AsioHost, BufferSwitchWithoutAnEngineWritesSilenceOfTheDriversType)
{
    ScopedFakeAsioDriver fake;
    fake.setup.sampleType = AsioInt16LSB;
    // 16 frames of 2 bytes make a block of 32 bytes; the fake allots 16 * 8 = 128 per half, so
    // bytes past the block can be inspected.
    fake.setup.bufferSize = 16;
    ASSERT_TRUE(AsioOpenDriver(0, nullptr));
    ASSERT_EQ(AsioGetActiveEngine(), nullptr);
    // The fake's memory starts as zeros, so it is first filled with 0x55; otherwise silence could
    // not be told from no write at all.
    for (auto& half : fake.setup.memory)
        std::fill(half.begin(), half.end(), 0x55);
    // The first argument picks the half to fill, here the second one.
    fake.setup.callbacks->bufferSwitch(1, 1);
    // Records 0 and 1 are the inputs, 2 and 3 the outputs; record b has its halves at memory[2b]
    // and memory[2b + 1].
    for (int b = 2; b < 4; ++b) {
        const auto& written = fake.setup.memory[std::size_t(2 * b + 1)];
        EXPECT_EQ(std::vector<unsigned char>(written.begin(), written.begin() + 32), std::vector<unsigned char>(32, 0))
            << "output buffer " << b;
        EXPECT_EQ(written[32], 0x55) << "nothing past the block";
        EXPECT_EQ(fake.setup.memory[std::size_t(2 * b)][0], 0x55) << "the other half is left alone";
    }
}
