// The LabJack U3 components against a fake UD driver
// (tests/fixtures/fake_labjackud.cpp) loaded under the driver's name: the
// calls an open, a line or timer configuration, a DAC or digital write and
// a poll make, as the fake logs them, and the pin types and outputs that
// follow.

#include "../FakeLibraryExports.h"
#include "../HardwareFixture.h"
#include "../LineMarks.h"
#include "components/hardware/labjack/InstLabJack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qmtest;

// The fake, loaded once by its path; the components' load of
// "liblabjackud.so" then finds it by its soname.
struct FakeDriver {
    FakeDriver()
    {
        static void* library =
            dlopen((std::string(QM_BINARY_DIR) + "/fixtures/libfake_labjackud.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        EXPECT_NE(library, nullptr) << dlerror();
        ResolveExport(library, "fakelj_reset", reset);
        ResolveExport(library, "fakelj_set_devices", setDevices);
        ResolveExport(library, "fakelj_set_analog", setAnalog);
        ResolveExport(library, "fakelj_set_digital", setDigital);
        ResolveExport(library, "fakelj_set_kelvin", setKelvin);
        ResolveExport(library, "fakelj_set_timer_counter", setTimerCounter);
        ResolveExport(library, "fakelj_clear_log", clearLog);
        ResolveExport(library, "fakelj_line", line);
        reset();
    }
    std::vector<std::string> Log() { return ReadFakeLog(line); }
    // The lines of the log that begin with prefix.
    std::vector<std::string> Calls(const std::string& prefix) { return LinesBeginning(Log(), prefix); }

    void (*reset)() = nullptr;
    void (*setDevices)(int) = nullptr;
    void (*setAnalog)(int, double) = nullptr;
    void (*setDigital)(int, int) = nullptr;
    void (*setKelvin)(double) = nullptr;
    void (*setTimerCounter)(int, double) = nullptr;
    void (*clearLog)() = nullptr;
    int (*line)(int, char*, int) = nullptr;
};

enum Pin { inOpen, inAddress, inLines, inApplyLines, inOffset, inTimers, inCounters, inApplyTimers, inReset, inDac0 };

class LabJackTest : public HardwareFixture {
protected:
    // A component of the type, its configuration inputs linked, opened.
    CInstLabJack* Opened(short typeId)
    {
        CInstLabJack* u3 = Add<CInstLabJack>(typeId);
        lines = Text(u3, inLines, "");
        timers = Text(u3, inTimers, "");
        counters = Number(u3, inCounters, 0);
        offset = Number(u3, inOffset, 4);
        reset = Number(u3, inReset, 0);
        u3->L2R_TriggerId(Id(), inOpen);
        EXPECT_TRUE(u3->R2L_GetBoolean(Id(), 0));
        fake.clearLog();
        return u3;
    }
    void ApplyLines(CInstLabJack* u3, const char* text)
    {
        lines->s = text;
        u3->L2R_TriggerId(Id(), inApplyLines);
    }
    void ApplyTimers(CInstLabJack* u3, const char* text, int counterCount, int pinOffset)
    {
        timers->s = text;
        counters->i = counterCount;
        offset->i = pinOffset;
        u3->L2R_TriggerId(Id(), inApplyTimers);
    }
    static int InType(CInst* c, int input) { return c->GetInput(input)->GetType(); }
    static int OutType(CInst* c, int output) { return c->GetOutput(output)->GetType(); }

    FakeDriver fake;
    CSource *lines = nullptr, *timers = nullptr, *counters = nullptr, *offset = nullptr, *reset = nullptr;
};

TEST_F(LabJackTest, PinsFollowTheSymbolsAndTheRecordsRoundTrip)
{
    const std::vector<int> settings = {ctTrigger, ctString,  ctString, ctTrigger, ctInt,  ctString,
                                       ctInt,     ctTrigger, ctInt,    ctFloat,   ctFloat};
    std::vector<int> u3 = settings, lv = settings;
    u3.insert(u3.end(), 16, ctPlainBoolean);
    u3.insert(u3.end(), {ctBoolean, ctFloat, ctFloat, ctFloat, ctFloat, ctFloat});
    u3.insert(u3.end(), 16, ctBoolean);
    lv.insert(lv.end(), 20, ctPlainBoolean);
    lv.insert(lv.end(), {ctBoolean, ctFloat});
    lv.insert(lv.end(), 20, ctBoolean);
    ExpectPinsAndRecord(CInstLabJack::kTypeId, u3);
    ExpectPinsAndRecord(CInstLabJackLV::kTypeId, lv);
    EXPECT_EQ(Add(CInstLabJack::kTypeId)->GetRequiredDlls(), rdLabJack);
}

TEST_F(LabJackTest, OpeningResetsThePinsAndSendsTheDacValuesOnce)
{
    CInstLabJack* u3 = Add<CInstLabJack>(CInstLabJack::kTypeId);
    CSink* connected = Sink(u3, 0);
    Into(u3, inDac0, ctFloat)->f = 7.5f;
    Into(u3, inDac0 + 1, ctFloat)->f = -1.0f;
    u3->L2R_TriggerId(Id(), inOpen);
    EXPECT_EQ(fake.Log(), (std::vector<std::string>{"OpenLabJack 3 1 1 1", "ePut 1 2017 0 0 0", "eDAC 1 0 5 0 0 0",
                                                    "eDAC 1 1 0 0 0 0"}));
    EXPECT_EQ(connected->triggers.size(), 1u);
    EXPECT_TRUE(u3->R2L_GetBoolean(Id(), 0));

    // A second open while connected changes nothing.
    fake.clearLog();
    u3->L2R_TriggerId(Id(), inOpen);
    EXPECT_TRUE(fake.Log().empty());
    EXPECT_EQ(connected->triggers.size(), 1u);
}

TEST_F(LabJackTest, AnAddressThatNoDeviceAnswersLeavesItClosed)
{
    CInstLabJack* u3 = Add<CInstLabJack>(CInstLabJack::kTypeId);
    CSink* connected = Sink(u3, 0);
    CSource* address = Text(u3, inAddress, "2");
    u3->L2R_TriggerId(Id(), inOpen);
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"OpenLabJack 3 1 2 0"});
    EXPECT_TRUE(connected->triggers.empty());
    EXPECT_FALSE(u3->R2L_GetBoolean(Id(), 0));
    // Closed, configuration triggers reach no driver; a later open tries again.
    fake.clearLog();
    u3->L2R_TriggerId(Id(), inApplyLines);
    u3->L2R_TriggerId(Id(), inDac0);
    u3->OnTick();
    EXPECT_TRUE(fake.Log().empty());
    fake.setDevices(2);
    u3->L2R_TriggerId(Id(), inOpen);
    EXPECT_EQ(fake.Calls("OpenLabJack"), std::vector<std::string>{"OpenLabJack 3 1 2 0"});
    EXPECT_TRUE(u3->R2L_GetBoolean(Id(), 0));
    (void)address;
}

TEST_F(LabJackTest, OutputLinesTurnTheirInputPinsLiveAndTakeDigitalWrites)
{
    CInstLabJack* u3 = Opened(CInstLabJack::kTypeId);
    CSource* line4 = Into(u3, 11, ctBoolean);
    line4->b = true;
    CSource* line6 = Into(u3, 13, ctBoolean);
    line6->b = true;
    fake.clearLog();
    ApplyLines(u3, "DO4,DO5");
    // Lines 0 to 3 stay analog: the analog enable mask is 0xF.
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"ePut 1 2015 0 15 16"});
    for (int line : {4, 5}) {
        EXPECT_EQ(InType(u3, 11 + line - 4), ctBoolean) << line;
        EXPECT_EQ(OutType(u3, 2 + line), ctPlainBoolean) << line;
    }
    EXPECT_EQ(InType(u3, 13), ctPlainBoolean);
    EXPECT_EQ(OutType(u3, 8), ctBoolean);

    fake.clearLog();
    u3->L2R_TriggerId(Id(), 11); // line 4, an output
    u3->L2R_TriggerId(Id(), 13); // line 6, an input: ignored
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"eDO 1 4 1"});

    // The same text again changes nothing; an empty one restores the defaults.
    fake.clearLog();
    ApplyLines(u3, "DO4,DO5");
    EXPECT_TRUE(fake.Log().empty());
    ApplyLines(u3, "");
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"ePut 1 2015 0 15 16"});
    EXPECT_EQ(InType(u3, 11), ctPlainBoolean);
    EXPECT_EQ(OutType(u3, 6), ctBoolean);
}

// Line texts on the flexible U3, each from the defaults (every line a
// digital input, none analog): the analog enable mask sent, and the
// analog request of the line that the case names, as the next poll adds it.
struct LineCase {
    const char* text;
    const char* put; // null: nothing differs, nothing is sent
    int line;
    const char* request;
};

TEST_F(LabJackTest, LineTextsSetMasksAndNegativeChannels)
{
    const LineCase cases[] = {
        {"AI20-SE", "ePut 1 2015 0 32768 16", 15, "AddRequest 1 15 15 0 31 0"},
        {"AI20", nullptr, 0, "AddRequest 1 30 0 0 0 0"},
        {"AI5-", "ePut 1 2015 0 32 16", 5, "AddRequest 1 15 5 0 31 0"},
        {"AI3,", "ePut 1 2015 0 9 16", 0, "AddRequest 1 15 0 0 31 0"},
        {"AI2-3", "ePut 1 2015 0 4 16", 2, "AddRequest 1 15 2 0 3 0"},
        {"AI7-SP,AI8-VR", "ePut 1 2015 0 384 16", 8, "AddRequest 1 15 8 0 30 0"},
        {"AI7-SP", "ePut 1 2015 0 128 16", 7, "AddRequest 1 15 7 0 32 0"},
        {"DI12,AI12", "ePut 1 2015 0 4096 16", 12, "AddRequest 1 15 12 0 31 0"},
    };
    for (const LineCase& c : cases) {
        CInstLabJack* lv = Opened(CInstLabJackLV::kTypeId);
        ApplyLines(lv, c.text);
        EXPECT_EQ(fake.Log(), c.put ? std::vector<std::string>{c.put} : std::vector<std::string>{}) << c.text;
        fake.clearLog();
        lv->OnTick();
        const std::vector<std::string> requests = fake.Calls("AddRequest");
        ASSERT_EQ(requests.size(), 21u) << c.text; // 20 lines and the temperature
        EXPECT_EQ(requests[static_cast<std::size_t>(c.line)], c.request) << c.text;
        // An analog line's pins: the output reads volts, the input is idle.
        if (c.put) {
            EXPECT_EQ(OutType(lv, 2 + c.line), ctFloat) << c.text;
            EXPECT_EQ(InType(lv, 11 + c.line), ctPlainFloat) << c.text;
        }
    }
}

TEST_F(LabJackTest, ChangingOnlyANegativeChannelIsSent)
{
    CInstLabJack* lv = Opened(CInstLabJackLV::kTypeId);
    ApplyLines(lv, "AI3-SE");
    fake.clearLog();
    ApplyLines(lv, "AI3-5");
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"ePut 1 2015 0 8 16"});
    fake.clearLog();
    lv->OnTick();
    EXPECT_EQ(fake.Calls("AddRequest")[3], "AddRequest 1 15 3 0 5 0");
}

TEST_F(LabJackTest, APollReadsEveryInputLineAndTheTemperatureInOneBatch)
{
    CInstLabJack* u3 = Opened(CInstLabJack::kTypeId);
    ApplyLines(u3, "DO19");
    fake.clearLog();
    u3->OnTick();
    // Lines 0 to 3 analog single-ended, 4 to 18 digital; 19 an output, not read.
    std::vector<std::string> expected;
    for (int line = 0; line < 19; ++line)
        expected.push_back(line < 4 ? "AddRequest 1 15 " + std::to_string(line) + " 0 31 0"
                                    : "AddRequest 1 30 " + std::to_string(line) + " 0 0 0");
    expected.push_back("AddRequest 1 10 30 0 0 0");
    expected.push_back("GoOne 1");
    for (int line = 0; line < 19; ++line)
        expected.push_back((line < 4 ? "GetResult 1 15 " : "GetResult 1 30 ") + std::to_string(line));
    expected.push_back("GetResult 1 10 30");
    EXPECT_EQ(fake.Log(), expected);
}

TEST_F(LabJackTest, PolledValuesReachTheirOutputsOnlyWhenTheyChange)
{
    CInstLabJack* lv = Opened(CInstLabJackLV::kTypeId);
    CSink* temperature = Sink(lv, 1);
    CSink* line0 = Sink(lv, 2);
    CSink* line1 = Sink(lv, 3);
    ApplyLines(lv, "AI1");
    fake.setKelvin(298.15);
    fake.setDigital(0, 1);
    fake.setAnalog(1, 1.25);
    lv->OnTick();
    // Kelvin to degrees Celsius with 273.
    EXPECT_NEAR(lv->R2L_GetFloat(Id(), 1), 25.15f, 1e-4f);
    EXPECT_TRUE(lv->R2L_GetBoolean(Id(), 2));
    EXPECT_FLOAT_EQ(lv->R2L_GetFloat(Id(), 3), 1.25f);
    EXPECT_FALSE(lv->R2L_GetBoolean(Id(), 3)); // an analog line has no digital state
    EXPECT_EQ(temperature->triggers.size(), 1u);
    EXPECT_EQ(line0->triggers.size(), 1u);
    EXPECT_EQ(line1->triggers.size(), 1u);
    lv->OnTick();
    EXPECT_EQ(temperature->triggers.size(), 1u);
    EXPECT_EQ(line0->triggers.size(), 1u);
    EXPECT_EQ(line1->triggers.size(), 1u);
    fake.setDigital(0, 0);
    lv->OnTick();
    EXPECT_EQ(line0->triggers.size(), 2u);
    EXPECT_FALSE(lv->R2L_GetBoolean(Id(), 2));
}

// Timer texts, counters and pin offsets, and the timer set-up they send.
struct TimerCase {
    const char* text;
    int counters;
    int offset;
    const char* config;
};

TEST_F(LabJackTest, TimerTextsGiveTheirTimerSetUp)
{
    const TimerCase cases[] = {
        {"2, 48/10, PWM16, 32768, FREQOUT, 5", 1, 4, "eTCConfig 1 [1,1] [0,1] 4 26 10 [0,7] [32768,5] 0 0"},
        {"2,4,PWM16,100", 0, 4, "eTCConfig 1 [1,0] [0,0] 4 20 0 [0,0] [100,0] 0 0"},
        {"1,4", 0, 4, "eTCConfig 1 [0,0] [0,0] 4 20 0 [0,0] [0,0] 0 0"},
        {"1,4/2,FIRMCOUNTERDEBOUNCE,3", 2, 9, "eTCConfig 1 [1,0] [0,1] 8 24 2 [6,0] [3,0] 0 0"},
        {"1,12,FIRMCOUNTER,0", 2, 3, "eTCConfig 1 [1,0] [1,1] 4 21 0 [5,0] [0,0] 0 0"},
        {"1,1/,QUADX,7", 5, 4, "eTCConfig 1 [1,0] [1,1] 4 23 0 [8,0] [7,0] 0 0"},
        {"1,1,SYSTIMERHIGH,1", 0, 4, "eTCConfig 1 [1,0] [0,0] 4 20 0 [11,0] [1,0] 0 0"},
        {"3,7,NONE,2,FALLINGEDGES16,9", -1, 4, "eTCConfig 1 [1,1] [0,0] 4 20 0 [0,13] [2,9] 0 0"},
        {"", 1, 4, "eTCConfig 1 [0,0] [1,0] 4 20 0 [0,0] [0,0] 0 0"},
    };
    for (const TimerCase& c : cases) {
        CInstLabJack* u3 = Opened(CInstLabJack::kTypeId);
        ApplyTimers(u3, c.text, c.counters, c.offset);
        const std::vector<std::string> sent = fake.Log();
        ASSERT_EQ(sent.size(), 2u) << c.text;
        EXPECT_EQ(sent[0], "ePut 1 2015 0 15 16") << c.text;
        EXPECT_EQ(sent[1], c.config) << c.text;
    }
}

TEST_F(LabJackTest, TimersAndCountersTakeTheirLinesAndReportTheirValues)
{
    CInstLabJack* u3 = Opened(CInstLabJack::kTypeId);
    ApplyTimers(u3, "2,48/10,PWM16,32768,FREQOUT,5", 1, 4);
    // Timers 0 and 1 on lines 4 and 5, counter 1 (the divisor takes counter 0) on line 6.
    for (int line : {4, 5, 6}) {
        EXPECT_EQ(InType(u3, 11 + line - 4), ctPlainBoolean) << line;
        EXPECT_EQ(OutType(u3, 2 + line), ctInt) << line;
    }
    EXPECT_EQ(OutType(u3, 9), ctBoolean);
    CSink* counter = Sink(u3, 8);
    fake.setTimerCounter(0, 11);
    fake.setTimerCounter(3, 42);
    fake.clearLog();
    u3->OnTick();
    // The block's lines are not read as lines.
    const std::vector<std::string> requests = fake.Calls("AddRequest");
    EXPECT_EQ(requests.size(), 18u);
    EXPECT_EQ(fake.Calls("eTCValues"), std::vector<std::string>{"eTCValues 1 [1,1] [0,0] [0,1] [0,0] 0 0"});
    EXPECT_EQ(u3->R2L_GetInt(Id(), 6), 11);
    EXPECT_EQ(u3->R2L_GetInt(Id(), 8), 42);
    EXPECT_EQ(u3->R2L_GetInt(Id(), 9), 0);
    EXPECT_EQ(counter->triggers.size(), 1u);

    // Reset selectors: 4 resets counter 1 at the next poll only; 0 and 5 none.
    const std::pair<int, const char*> resets[] = {
        {4, "eTCValues 1 [1,1] [0,0] [0,1] [0,1] 0 0"},
        {5, "eTCValues 1 [1,1] [0,0] [0,1] [0,0] 0 0"},
        {0, "eTCValues 1 [1,1] [0,0] [0,1] [0,0] 0 0"},
        {1, "eTCValues 1 [1,1] [1,0] [0,1] [0,0] 0 0"},
    };
    for (const auto& [selector, values] : resets) {
        reset->i = selector;
        u3->L2R_TriggerId(Id(), inReset);
        fake.clearLog();
        u3->OnTick();
        EXPECT_EQ(fake.Calls("eTCValues"), std::vector<std::string>{values}) << selector;
    }
    fake.clearLog();
    u3->OnTick();
    EXPECT_EQ(fake.Calls("eTCValues"), std::vector<std::string>{"eTCValues 1 [1,1] [0,0] [0,1] [0,0] 0 0"});
}

TEST_F(LabJackTest, RemovalClosesWithoutTellingAndTicksStopPolling)
{
    CInstLabJack* u3 = Opened(CInstLabJack::kTypeId);
    CSink* connected = Sink(u3, 0);
    u3->OnRemoved();
    u3->OnTick();
    EXPECT_TRUE(fake.Log().empty());
    EXPECT_TRUE(connected->triggers.empty());
    EXPECT_FALSE(u3->R2L_GetBoolean(Id(), 0));
}

// The marks over the body: a box over each line's idle pin, the timer and
// counter tabs, the line numbers; against references drawn from the
// drawing rules (tests/drawing/reference/make_line_mark_references.py, an
// SVG rendered by rsvg-convert).
TEST_F(LabJackTest, TheLineMarksMatchTheirReferences)
{
    // Type, configuration, the symbol's width and first line input's y
    // offset that the reference was drawn for, the image and its size.
    const struct {
        short typeId;
        const char *lines, *timers;
        int counters, offset;
        float width, firstPin;
        const char* reference;
        int w, h;
    } cases[] = {
        {CInstLabJack::kTypeId, "DO4,DO5", "2,48/10,PWM16,32768,FREQOUT,5", 1, 6, 17.0f, 27.0f, "labjack-u3-marks.png",
         304, 976},
        {CInstLabJackLV::kTypeId, "DO19", "1,4,PWM8,7", 2, 4, 16.0f, 27.0f, "labjack-lv-marks.png", 288, 1104},
    };
    for (const auto& c : cases) {
        CInstLabJack* u3 = Opened(c.typeId);
        ApplyLines(u3, c.lines);
        ApplyTimers(u3, c.timers, c.counters, c.offset);
        EXPECT_EQ(u3->GetSymbol()->GetWidth(), c.width) << c.reference;
        EXPECT_EQ(u3->GetInput(11)->GetYOffset(), c.firstPin) << c.reference;
        EXPECT_TRUE(MarksMatchReference(*u3, c.reference, c.w, c.h));
    }
}

TEST_F(LabJackTest, TheMarksLieOverTheBody)
{
    CInstLabJack* u3 = Opened(CInstLabJack::kTypeId);
    ApplyLines(u3, "DO4");
    ExpectIdleBoxOverTheBody(*u3, 6); // line 4
}

} // namespace
