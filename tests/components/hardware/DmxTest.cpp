// The DMX512 output against a fake FTDI library: the adapter's set-up
// calls, the frames that follow (a break, the start code 0, 512 levels),
// the level texts, adapters that are missing, in use or fail their
// set-up, and a missing library.

#include "HardwareFixture.h"
#include "components/hardware/InstDMX.h"
#include "engine/OptionalDlls.h"
#include "platform/FtdiLibrary.h"
#include "platform/MessageBox.h"

#include "FakeLibraryExports.h"
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qmtest;

// The fake library (tests/fixtures/fake_ftdi.c) as the DMX output loads it
// and its control functions as the test finds them in the same file.
struct FakeFtdi {
    FakeFtdi()
    {
        UseFtdiLibraryFile(file.c_str());
        library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        ResolveExport(library, "fakeftdi_reset", reset);
        ResolveExport(library, "fakeftdi_set_adapters", setAdapters);
        ResolveExport(library, "fakeftdi_set_in_use", setInUse);
        ResolveExport(library, "fakeftdi_fail", fail);
        ResolveExport(library, "fakeftdi_clear_log", clearLog);
        ResolveExport(library, "fakeftdi_line_count", lineCount);
        ResolveExport(library, "fakeftdi_line", line);
        ResolveExport(library, "fakeftdi_frame_writes", frameWrites);
        reset();
    }
    ~FakeFtdi()
    {
        UseFtdiLibraryFile("libftdi1.so.2");
        dlclose(library);
    }
    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        char text[1200];
        for (int i = 0; line(i, text, sizeof text) >= 0; ++i)
            lines.emplace_back(text);
        return lines;
    }

    const std::string file = std::string(QM_BINARY_DIR) + "/fixtures/libfake_ftdi.so";
    void* library = nullptr;
    void (*reset)() = nullptr;
    void (*setAdapters)(int) = nullptr;
    void (*setInUse)(int, int) = nullptr;
    void (*fail)(const char*) = nullptr;
    void (*clearLog)() = nullptr;
    int (*lineCount)() = nullptr;
    int (*line)(int, char*, int) = nullptr;
    int (*frameWrites)() = nullptr;
};

enum DmxPin { dDevice, dConnect, dDisconnect, dLevels, dSend };

// The set-up of an FT232R adapter for DMX512: 250,000 baud, 8 data bits,
// 2 stop bits, no parity, no flow control, RTS low, buffers purged.
const std::vector<std::string> kSetUp = {
    "ftdi_new",
    "ftdi_usb_open_desc_index 0403 6001 - - 0",
    "ftdi_usb_reset",
    "ftdi_set_baudrate 250000",
    "ftdi_set_line_property2 8 2 0 0",
    "ftdi_setflowctrl 0",
    "ftdi_setrts 0",
    "ftdi_tcioflush",
};

// A frame's calls: break on, break off, the start code, the 512 levels.
std::vector<std::string> Frame(const std::vector<int>& levels)
{
    std::string channels;
    char pair[3];
    for (int i = 0; i < 512; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", i < static_cast<int>(levels.size()) ? levels[i] : 0);
        channels += pair;
    }
    return {"ftdi_set_line_property2 8 2 0 1", "ftdi_set_line_property2 8 2 0 0", "ftdi_write_data 1 00",
            "ftdi_write_data 512 " + channels};
}

class DmxTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        dmx = Add<CInstDMX>(CInstDMX::kTypeId);
        device = Number(dmx, dDevice, 0);
        levels = Text(dmx, dLevels, "");
        status = Sink(dmx, 0);
    }
    // The sender's thread calls into the fake: it ends before the fake goes.
    ~DmxTest() override { dmx->OnRemoved(); }
    void Trigger(int input) { dmx->L2R_TriggerId(Id(), static_cast<short>(input)); }
    std::string Status() { return dmx->R2L_GetString(0, 0).GetString(); }
    // Waits until the log holds a frame with the levels (after the log was
    // last cleared).
    bool WaitForFrame(const std::vector<int>& channels)
    {
        const std::string wanted = Frame(channels)[3];
        for (int i = 0; i < 2000; ++i) {
            for (const std::string& line : fake.Log())
                if (line == wanted)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static bool HasClosedCall(const std::vector<std::string>& log)
    {
        return std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("closed:", 0) == 0; });
    }

    FakeFtdi fake;
    CInstDMX* dmx = nullptr;
    CSource* device = nullptr;
    CSource* levels = nullptr;
    CSink* status = nullptr;
};

TEST_F(DmxTest, PinsFollowTheSymbolAndTheRecordRoundTrips)
{
    ExpectPinsAndRecord(CInstDMX::kTypeId, {ctInt, ctTrigger, ctTrigger, ctString, ctTrigger, ctString});
    EXPECT_EQ(dmx->GetRequiredDlls() & rdFtdi, rdFtdi); // exports warn about the library
    EXPECT_EQ(Status(), "Not Connected");
}

TEST_F(DmxTest, AConnectSetsTheAdapterUpAndFramesFollowUntilTheDisconnect)
{
    // Levels sent before the connect wait for the first frame.
    levels->s = "FF00";
    Trigger(dSend);
    EXPECT_EQ(fake.lineCount(), 0);
    Trigger(dConnect);
    EXPECT_EQ(Status(), "Connected");
    EXPECT_EQ(status->triggers.size(), 1u);
    for (int i = 0; i < 2000 && fake.frameWrites() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(fake.frameWrites(), 3);

    std::vector<std::string> expected = kSetUp;
    for (int frame = 0; frame < 3; ++frame)
        for (const std::string& call : Frame({0xFF}))
            expected.push_back(call);
    std::vector<std::string> log = fake.Log();
    ASSERT_GE(log.size(), expected.size());
    log.resize(expected.size());
    EXPECT_EQ(log, expected);

    // A disconnect ends the frames before the adapter closes; a second one
    // changes nothing.
    Trigger(dDisconnect);
    EXPECT_EQ(Status(), "Not Connected");
    log = fake.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "ftdi_usb_close");
    EXPECT_EQ(log.back(), "ftdi_free");
    EXPECT_FALSE(HasClosedCall(log));
    const int lines = fake.lineCount();
    Trigger(dDisconnect);
    EXPECT_EQ(Status(), "Not Connected");
    EXPECT_EQ(status->triggers.size(), 3u);
    EXPECT_EQ(fake.lineCount(), lines);
}

TEST_F(DmxTest, TheLevelTextGivesTwoHexDigitsPerChannel)
{
    Trigger(dConnect);
    ASSERT_EQ(Status(), "Connected");
    const std::string long1030(1030, '1'); // 515 pairs "11": channels past 512 are not read
    const struct {
        std::string text;
        std::vector<int> channels; // from channel 1; the rest are 0
    } cases[] = {
        {"FF00", {0xFF, 0}},
        {"0a1B2", {0x0A, 0x1B}}, // either case; the odd last digit is not read
        {"", {}},
        {"7", {}},
        {"7g01", {7, 1}}, // a pair read as "%X" reads it: up to the first non-digit
        {"zz80", {0, 0x80}},
        {long1030, std::vector<int>(512, 0x11)},
        {"000000000000000000FE", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fake.clearLog();
        levels->s = c.text.c_str();
        Trigger(dSend);
        EXPECT_TRUE(WaitForFrame(c.channels));
    }
}

TEST_F(DmxTest, AnAdapterThatDoesNotOpenOrSetUpShowsNotFoundAndLeavesNothingOpen)
{
    const struct {
        const char* what;
        int adapters, inUse, number;
        const char* failing;
    } cases[] = {
        {"no adapter", 0, -1, 0, ""},
        {"the adapter in use", 1, 0, 0, ""},
        {"a number past the adapters", 1, -1, 1, ""},
        {"a negative number", 1, -1, -1, ""},
        {"the open fails", 1, -1, 0, "ftdi_usb_open_desc_index"},
        {"the reset fails", 1, -1, 0, "ftdi_usb_reset"},
        {"the baud rate fails", 1, -1, 0, "ftdi_set_baudrate"},
        {"the line settings fail", 1, -1, 0, "ftdi_set_line_property2"},
        {"the flow control fails", 1, -1, 0, "ftdi_setflowctrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.reset();
        fake.setAdapters(c.adapters);
        if (c.inUse >= 0)
            fake.setInUse(c.inUse, 1);
        fake.fail(c.failing);
        device->i = c.number;
        Trigger(dConnect);
        EXPECT_EQ(Status(), "Not found or In Use");
        Trigger(dDisconnect);
        const std::vector<std::string> log = fake.Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "ftdi_new"), std::count(log.begin(), log.end(), "ftdi_free"));
        EXPECT_EQ(fake.frameWrites(), 0);
        EXPECT_FALSE(HasClosedCall(log));
    }
    // The adapter of the last failed set-up was let go: it opens now.
    fake.fail("");
    device->i = 0;
    Trigger(dConnect);
    EXPECT_EQ(Status(), "Connected");
}

TEST_F(DmxTest, WithoutTheLibraryTheComponentSaysSoOnceAndStaysInert)
{
    UseFtdiLibraryFile("libfake_ftdi_not_installed.so");
    ResetOptionalDllWarnings();
    int boxes = 0;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest&) {
        ++boxes;
        return IDOK;
    });
    for (int input : {dConnect, dSend, dConnect, dDisconnect})
        Trigger(input);
    EXPECT_EQ(Status(), GetOptionalDllGroupRow(OptionalDllGroup::Ftdi).message);
    EXPECT_EQ(status->triggers.size(), 1u);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(fake.lineCount(), 0);
    ResetOptionalDllWarnings();
}

} // namespace
