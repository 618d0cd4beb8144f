// The Measurement Computing DAQ components against a fake Universal
// Library (tests/fixtures/fake_cbw32.cpp) loaded under the library's name:
// the calls that configuration texts, polls and writes make, as the fake
// logs them, the pin types that follow, and the status text.

#include "../FakeLibraryExports.h"
#include "../HardwareFixture.h"
#include "../LineMarks.h"
#include "components/hardware/mcc/InstMcDaq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qmtest;

// Drives the fake through its exported functions. Log() returns the calls logged since the last
// clear, and Calls() keeps those that begin with a prefix, so "cbC" selects counter calls while
// "cb" selects every library call.
struct FakeLibrary {
    FakeLibrary()
    {
        // The static handle keeps the fake loaded for the whole process, so whatever one test sets
        // in it would reach the next. That is why each construction ends with reset().
        static void* library =
            dlopen((std::string(QM_BINARY_DIR) + "/fixtures/libfake_cbw32.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        // A constructor cannot use the fatal ASSERT macros, which return from the enclosing
        // function with a value, so a failed load is only recorded here, with the loader's reason.
        EXPECT_NE(library, nullptr) << dlerror();
        ResolveExport(library, "fakecb_reset", reset);
        ResolveExport(library, "fakecb_set_boards", setBoards);
        ResolveExport(library, "fakecb_set_raw", setRaw);
        ResolveExport(library, "fakecb_set_celsius", setCelsius);
        ResolveExport(library, "fakecb_set_volts", setVolts);
        ResolveExport(library, "fakecb_set_port", setPort);
        ResolveExport(library, "fakecb_set_counter", setCounter);
        ResolveExport(library, "fakecb_clear_log", clearLog);
        ResolveExport(library, "fakecb_line", line);
        reset();
    }
    std::vector<std::string> Log() { return ReadFakeLog(line); }
    std::vector<std::string> Calls(const std::string& prefix) { return LinesBeginning(Log(), prefix); }

    void (*reset)() = nullptr;
    void (*setBoards)(int) = nullptr;
    void (*setRaw)(int, int) = nullptr;
    void (*setCelsius)(int, float) = nullptr;
    void (*setVolts)(int, float) = nullptr;
    void (*setPort)(int, int) = nullptr;
    void (*setCounter)(int) = nullptr;
    void (*clearLog)() = nullptr;
    int (*line)(int, char*, int) = nullptr;
};

using CallLines = std::vector<std::string>;
// The first three inputs, which the three boards have in common. Later pins differ by board, so
// the tests write them as a base plus an offset, such as 5 + bit on the USB-1208FS.
enum Pin { inBoard, inConfig, inApply };

class McDaqTest : public HardwareFixture {
protected:
    // Adds a board of type T with its configuration text linked, and clears the log so that a test
    // sees only the calls it causes itself. The config member follows the board made last, so
    // Apply must be given that one.
    template <class T>
    T* Board()
    {
        T* board = Add<T>(T::kTypeId);
        config = Text(board, inConfig, "");
        fake.clearLog();
        return board;
    }
    void Apply(CInstMCDAQ* board, const char* text)
    {
        config->s = text;
        board->L2R_TriggerId(Id(), inApply);
    }
    static int InType(CInst* c, int input) { return c->GetInput(input)->GetType(); }
    static int OutType(CInst* c, int output) { return c->GetOutput(output)->GetType(); }

    FakeLibrary fake;
    CSource* config = nullptr;
};

// Connector types written as runs: (count, type) pairs in pin order.
std::vector<int> Runs(std::initializer_list<std::pair<std::size_t, int>> runs)
{
    std::vector<int> pins;
    for (const auto& [count, type] : runs)
        pins.insert(pins.end(), count, type);
    return pins;
}

TEST_F(McDaqTest, PinsFollowTheSymbolsAndTheRecordsRoundTrip)
{
    const int I = ctInt, Txt = ctString, T = ctTrigger, GB = ctPlainBoolean, F = ctFloat, B = ctBoolean;
    // The runs give the pin numbers used below. On this board inputs 3 and 4 are the analog
    // outputs' values, 5 to 20 the digital bits and 21 the counter reset; outputs 1 to 8 are
    // analog values, 9 to 24 the bits and 25 the counter.
    ExpectPinsAndRecord(CInstMCDAQ1208FS::kTypeId,
                        Runs({{1, I}, {1, Txt}, {1, T}, {2, I}, {16, GB}, {1, T}, {1, Txt}, {8, F}, {16, B}, {1, I}}));
    // Eight bits instead of sixteen and no analog output values, so bit n is input 3 + n here,
    // while its output stays 9 + n.
    ExpectPinsAndRecord(CInstMCDAQ1608FS::kTypeId,
                        Runs({{1, I}, {1, Txt}, {1, T}, {8, GB}, {1, T}, {1, Txt}, {8, F}, {8, B}, {1, I}}));
    ExpectPinsAndRecord(CInstMCDAQUSBTEMP::kTypeId,
                        Runs({{1, I}, {1, Txt}, {1, T}, {8, GB}, {1, Txt}, {8, F}, {8, B}}));
}

TEST_F(McDaqTest, PortDirectionsAreSentOnlyWhenTheyChangeAndRetypeTheBits)
{
    auto* board = Board<CInstMCDAQ1208FS>();
    // Port A is given all ones although it becomes an output: if a poll read it by mistake, bit 0
    // would turn true and the check of its state below would fail.
    fake.setPort(10, 0xFF);
    // 0x81 sets bits 0 and 7 of port B, which are bits 8 and 15 of the board, so outputs 17 and 24
    // read true and output 18 reads false.
    fake.setPort(11, 0x81);
    Apply(board, "AO,BI");
    // Both ports start as inputs, so BI changes nothing and only port A is sent, with direction 1
    // for output.
    EXPECT_EQ(fake.Log(), CallLines{"cbDConfigPort 0 10 1"});
    for (int bit = 0; bit < 16; ++bit) {
        EXPECT_EQ(InType(board, 5 + bit), bit < 8 ? ctBoolean : ctPlainBoolean) << bit;
        EXPECT_EQ(OutType(board, 9 + bit), bit < 8 ? ctPlainBoolean : ctBoolean) << bit;
    }
    fake.clearLog();
    board->OnTick();
    EXPECT_EQ(fake.Calls("cbDIn"), CallLines{"cbDIn 0 11"}); // port A is an output: not read
    // Starts as true so that the false below must have been written by GetDigital.
    bool state = true;
    EXPECT_TRUE(board->GetBoard().GetDigital(0, state));
    EXPECT_FALSE(state);
    EXPECT_TRUE(board->R2L_GetBoolean(Id(), 9 + 8));  // bit 8: port B bit 0
    EXPECT_FALSE(board->R2L_GetBoolean(Id(), 9 + 9)); // bit 9
    EXPECT_TRUE(board->R2L_GetBoolean(Id(), 9 + 15));

    // Writes reach output bits only, through port A's numbering.
    Flag(board, 5, true);
    // Input 13 is 5 + 8, the first bit of port B. That port is an input, so its trigger must make
    // no call even though the linked value is true.
    Flag(board, 13, true);
    fake.clearLog();
    board->L2R_TriggerId(Id(), 5);
    board->L2R_TriggerId(Id(), 13);
    EXPECT_EQ(fake.Log(), CallLines{"cbDBitOut 0 10 0 1"});

    // Again: nothing changes; an empty text makes both ports inputs.
    fake.clearLog();
    // The added space must not count as a change: the text is compared by the directions it gives,
    // not by its characters.
    Apply(board, "AO, BI");
    EXPECT_TRUE(fake.Log().empty());
    // Port B was an input all along, so only port A is sent back, with direction 2 for input.
    Apply(board, "");
    EXPECT_EQ(fake.Log(), CallLines{"cbDConfigPort 0 10 2"});
    EXPECT_EQ(InType(board, 5), ctPlainBoolean);
    EXPECT_EQ(OutType(board, 9), ctBoolean);
}

TEST_F(McDaqTest, DifferentialModeReadsFourChannelsAtTheirRanges)
{
    auto* board = Board<CInstMCDAQ1208FS>();
    fake.setRaw(2, 3072); // (3072 - 2048) / 2048 x 2 V
    Apply(board, "D,R2:BIP2VOLTS");
    // The last number is the count of channels: 4 in differential mode, 8 in single-ended.
    EXPECT_EQ(fake.Log(), CallLines{"cbSetConfig 2 0 0 7 4"});
    // Differential channel c reports at analog value 2c, so the odd values have no source and
    // their pins go idle.
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_EQ(OutType(board, 1 + channel), channel % 2 ? ctPlainFloat : ctFloat) << channel;
    // Applying the same text twice must not lose the range: the poll below still reads channel 2
    // with range 14, and the other channels with 1.
    Apply(board, "D,R2:BIP2VOLTS");
    fake.clearLog();
    board->OnTick();
    EXPECT_EQ(fake.Calls("cbAIn"), (CallLines{"cbAIn 0 0 1", "cbAIn 0 1 1", "cbAIn 0 2 14", "cbAIn 0 3 1"}));
    EXPECT_FLOAT_EQ(board->R2L_GetFloat(Id(), 5), 1.0f); // channel 2 at analog value 4
    EXPECT_EQ(board->R2L_GetFloat(Id(), 2), 0.0f);       // odd values are refused

    // Back to single-ended: eight channels, every range +-10 V.
    fake.clearLog();
    // The text still names a range for channel 2, but single-ended mode does not use it. The same
    // raw value 3072 therefore reads as 5 V instead of 1 V.
    Apply(board, "S,R2:BIP2VOLTS");
    EXPECT_EQ(fake.Log(), CallLines{"cbSetConfig 2 0 0 7 8"});
    EXPECT_EQ(OutType(board, 2), ctFloat);
    fake.clearLog();
    board->OnTick();
    EXPECT_EQ(fake.Calls("cbAIn")[2], "cbAIn 0 2 1");
    EXPECT_FLOAT_EQ(board->R2L_GetFloat(Id(), 3), 5.0f); // (3072 - 2048) / 2048 x 10 V
}

TEST_F(McDaqTest, TheStatusShowsTheLastErrorOneTickLater)
{
    for (short typeId : {CInstMCDAQ1208FS::kTypeId, CInstMCDAQ1608FS::kTypeId, CInstMCDAQUSBTEMP::kTypeId}) {
        auto* board = Add<CInstMCDAQ>(typeId);
        CSink* status = Sink(board, 0);
        Number(board, inBoard, 3);
        board->L2R_TriggerId(Id(), inBoard);
        board->OnTick();
        // The first tick's poll already fails, but the status still shows the state before it. The
        // second tick publishes the error and triggers the output once.
        EXPECT_EQ(board->R2L_GetString(Id(), 0), "OK") << typeId;
        EXPECT_TRUE(status->triggers.empty()) << typeId;
        board->OnTick();
        EXPECT_EQ(board->R2L_GetString(Id(), 0), "NOBOARD") << typeId;
        // Output 0 is a string pin, yet read as an integer it gives the bare error code behind the
        // text.
        EXPECT_EQ(board->R2L_GetInt(Id(), 0), 1) << typeId;
        EXPECT_EQ(status->triggers.size(), 1u) << typeId;
    }
    const std::pair<int, const char*> texts[] = {{0, "OK"}, {1, "NOBOARD"}, {7, "ERROR (7)"}, {-1, "ERROR (-1)"}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(CInstMCDAQ::StatusText(code), text);
}

TEST_F(McDaqTest, AnalogOutputsAreClampedAndOnlyChannelsZeroAndOneWrite)
{
    auto* board = Board<CInstMCDAQ1208FS>();
    // The values are limited to 0 to 4095, the 12-bit range: 5000 is sent as 4095 and -3 as 0,
    // while 1234 passes unchanged.
    CSource* ao0 = Number(board, 3, 5000);
    Number(board, 4, -3);
    fake.clearLog();
    board->L2R_TriggerId(Id(), 3);
    board->L2R_TriggerId(Id(), 4);
    ao0->i = 1234;
    board->L2R_TriggerId(Id(), 3);
    // No input pin leads to channel 2, so the board object is called directly; the expected log
    // has no line for it.
    board->GetBoard().WriteAnalog(2, 100);
    EXPECT_EQ(fake.Log(), (CallLines{"cbAOut 0 0 114 4095", "cbAOut 0 1 114 0", "cbAOut 0 0 114 1234"}));
}

TEST_F(McDaqTest, ACounterResetLoadsZeroInsteadOfReading)
{
    auto* board = Board<CInstMCDAQ1208FS>();
    CSink* counter = Sink(board, 25);
    fake.setCounter(7);
    board->OnTick();
    EXPECT_EQ(board->R2L_GetInt(Id(), 25), 7);
    EXPECT_EQ(counter->triggers.size(), 1u);
    // The trigger only requests the reset. The log is cleared after it, so the cbCLoad found below
    // comes from the next tick, where it takes the place of the read.
    board->L2R_TriggerId(Id(), 21);
    fake.clearLog();
    board->OnTick();
    EXPECT_EQ(fake.Calls("cbC"), CallLines{"cbCLoad 0 1 0"});
    EXPECT_EQ(board->R2L_GetInt(Id(), 25), 0);
    EXPECT_EQ(counter->triggers.size(), 2u);
}

TEST_F(McDaqTest, BitsOfTheAuxiliaryPortTakeTheirDirectionOneByOne)
{
    auto* board = Board<CInstMCDAQ1608FS>();
    CSink* bit0 = Sink(board, 9);
    Apply(board, "DO2,DI9,DO0,R3:BIPPT5VOLTS");
    // The calls go out in bit order, 0 before 2, whatever the order in the text. DI9 names a bit
    // beyond the board's eight and causes no call.
    EXPECT_EQ(fake.Log(), (CallLines{"cbDConfigBit 0 1 0 1", "cbDConfigBit 0 1 2 1"}));
    EXPECT_EQ(InType(board, 3 + 2), ctBoolean);
    EXPECT_EQ(OutType(board, 9 + 2), ctPlainBoolean);
    EXPECT_EQ(InType(board, 3 + 1), ctPlainBoolean);
    Flag(board, 3 + 2, true);
    fake.clearLog();
    board->L2R_TriggerId(Id(), 3 + 2);
    EXPECT_EQ(fake.Log(), CallLines{"cbDBitOut 0 1 2 1"});

    // An output bit's state is not compared; the range reaches channel 3's reads.
    fake.setPort(1, 0x03);
    // Sets bits 0 and 1. Bit 0 is an output now, so its high level must not trigger the sink on
    // output 9.
    fake.clearLog();
    board->OnTick();
    EXPECT_TRUE(bit0->triggers.empty());
    EXPECT_EQ(fake.Calls("cbAIn")[3], "cbAIn 0 3 6");

    fake.clearLog();
    // Only bits 0 and 2 had been outputs, so only these two are switched back.
    Apply(board, "");
    EXPECT_EQ(fake.Log(), (CallLines{"cbDConfigBit 0 1 0 2", "cbDConfigBit 0 1 2 2"}));
    EXPECT_EQ(InType(board, 3 + 2), ctPlainBoolean);
    EXPECT_EQ(OutType(board, 9 + 2), ctBoolean);
}

TEST_F(McDaqTest, TheTemperatureBoardReadsScalesAndVolts)
{
    auto* board = Board<CInstMCDAQUSBTEMP>();
    fake.setCelsius(1, 20.0f);
    fake.setCelsius(3, 25.0f);
    fake.setVolts(4, 1.5f);
    // Some entries have no effect here: SX1 leaves channel 1 at scale 0, R2 names a channel that
    // reads temperature, and SK5 one that V has switched to volts. SF3 gives channel 3 scale 1,
    // and R4 gives channel 4 range 0 where its neighbours keep 1.
    Apply(board, "V,R4:BIP5VOLTS,R2:BIP5VOLTS,SX1,SF3,SK5");
    EXPECT_TRUE(fake.Log().empty()); // scales and ranges go with each read
    board->OnTick();
    EXPECT_EQ(fake.Calls("cb"),
              (CallLines{"cbDIn 0 1", "cbTIn 0 0 0 0", "cbTIn 0 1 0 0", "cbTIn 0 2 0 0", "cbTIn 0 3 1 0",
                         "cbVIn 0 4 0 0", "cbVIn 0 5 1 0", "cbVIn 0 6 1 0", "cbVIn 0 7 1 0"}));
    EXPECT_FLOAT_EQ(board->R2L_GetFloat(Id(), 2), 20.0f);
    // 25 x 9 / 5 + 32 = 77. Channel c is output 1 + c, so channel 3 is output 4.
    EXPECT_FLOAT_EQ(board->R2L_GetFloat(Id(), 4), 77.0f); // 25 degrees Celsius in Fahrenheit
    EXPECT_FLOAT_EQ(board->R2L_GetFloat(Id(), 5), 1.5f);

    // Without V, channels 4 to 7 read temperatures again, channel 5 in kelvin.
    Apply(board, "SK5");
    fake.clearLog();
    board->OnTick();
    EXPECT_EQ(fake.Calls("cbTIn 0 5"), CallLines{"cbTIn 0 5 2 0"});
    EXPECT_TRUE(fake.Calls("cbVIn").empty());
}

// The marks over the body: on the USB-1208FS a box over each idle pin, on
// every board its terminal numbers; against references drawn from the
// drawing rules (tests/drawing/reference/make_line_mark_references.py, an
// SVG rendered by rsvg-convert).
TEST_F(McDaqTest, TheTerminalMarksMatchTheirReferences)
{
    // Type, configuration, the symbol's width and output 1's y offset that
    // the reference was drawn for, the image and its size.
    const struct {
        short typeId;
        const char* config;
        float width, firstPin;
        const char* reference;
        // In these rows the image is 16 x (symbol width + 2) pixels wide: 304 for a width of 17
        // and 272 for 15.
        int w, h;
    } cases[] = {
        {CInstMCDAQ1208FS::kTypeId, "AO,BI,D", 17.0f, 11.0f, "mcc-1208fs-marks.png", 304, 1008},
        {CInstMCDAQ1608FS::kTypeId, "", 17.0f, 7.0f, "mcc-1608fs-marks.png", 304, 688},
        {CInstMCDAQUSBTEMP::kTypeId, "", 15.0f, 7.0f, "mcc-usbtemp-marks.png", 272, 656},
    };
    for (const auto& c : cases) {
        // The type is known only at run time here, so Board<T>() does not fit; the cast gives
        // access to the shared base class, and a failed one ends the test before use.
        auto* board = dynamic_cast<CInstMCDAQ*>(Add(c.typeId));
        ASSERT_NE(board, nullptr);
        config = Text(board, inConfig, c.config);
        board->L2R_TriggerId(Id(), inApply);
        // Checked before the image, so that a symbol whose size or pins have moved is reported as
        // such and not just as a picture that differs.
        EXPECT_EQ(board->GetSymbol()->GetWidth(), c.width) << c.reference;
        EXPECT_EQ(board->GetOutput(1)->GetYOffset(), c.firstPin) << c.reference;
        EXPECT_TRUE(MarksMatchReference(*board, c.reference, c.w, c.h));
    }
}

TEST_F(McDaqTest, TheMarksLieOverTheBody)
{
    auto* board = Board<CInstMCDAQ1208FS>();
    Apply(board, "D");
    // The 2 is an output index, 1 + channel 1.
    ExpectIdleBoxOverTheBody(*board, 2); // channel 1, idle in differential mode
}

} // namespace
