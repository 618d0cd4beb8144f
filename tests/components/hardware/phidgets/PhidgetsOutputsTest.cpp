// The RFID reader, the infrared receiver and transmitter, the LED
// controller and the analog outputs on the fake library.

#include "FakePhidgets.h"

#include "components/hardware/phidgets/PhidgetsIrCode.h"

#include <cstring>

namespace {

using namespace qmtest;

// Checks both directions of these components. Device events are fired into the fake library,
// drained, and read from the outputs; input values are linked and the resulting library calls
// compared as text. Attached plugs and opens a component and leaves its handle in device, so later
// calls refer to the component attached last. The infrared tests also close the loop: a learned
// record becomes text, and that text is parsed and transmitted as the same record.
constexpr short kRfid = 580, kIr = 571, kLed = 576, kAnalog = 1029;

class PhidgetsOutputsTest : public PhidgetsFixture {
protected:
};

// Present must be triggered before the text, so that whatever reacts to the text already finds the
// tag present. Each byte becomes two lowercase hex digits with its leading zero kept, so 1 gives
// "01". Losing the tag clears both outputs, and the event carries no tag bytes.
TEST_F(PhidgetsOutputsTest, ATagArrivesPresentFirstThenItsTextAndLeaves)
{
    CInst* rfid = Attached(kRfid, 48);
    CSink* present = Sink(rfid, 2);
    CSink* tag = Sink(rfid, 3);
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    fake.fireTag(device, "CPhidgetRFID_set_OnTag2_Handler", bytes);
    DrainSyncEvents();
    ASSERT_EQ(present->triggers.size(), 1u);
    ASSERT_EQ(tag->triggers.size(), 1u);
    EXPECT_LT(present->triggers[0].first, tag->triggers[0].first); // fresh ids: present first
    EXPECT_TRUE(rfid->R2L_GetBoolean(Id(), 2));
    EXPECT_EQ(rfid->R2L_GetString(Id(), 3), "0102030405");
    const unsigned char high[] = {0xAB, 0xCD, 0xEF, 0x10, 0x00};
    fake.fireTag(device, "CPhidgetRFID_set_OnTag2_Handler", high);
    DrainSyncEvents();
    EXPECT_EQ(rfid->R2L_GetString(Id(), 3), "abcdef1000");
    fake.fireTag(device, "CPhidgetRFID_set_OnTagLost2_Handler", nullptr);
    DrainSyncEvents();
    EXPECT_FALSE(rfid->R2L_GetBoolean(Id(), 2));
    EXPECT_EQ(rfid->R2L_GetString(Id(), 3), "");
}

TEST_F(PhidgetsOutputsTest, TheAntennaFollowsItsInputAndTheDevice)
{
    // Set before the component attaches, because the antenna state is read from the device at that
    // point.
    fake.setValue("CPhidgetRFID_getAntennaOn", 0, 1);
    CInst* rfid = Attached(kRfid, 49);
    EXPECT_TRUE(rfid->R2L_GetBoolean(Id(), 1));
    CSink* antenna = Sink(rfid, 1);
    Flag(rfid, 2, false);
    EXPECT_EQ(fake.Calls(device, "CPhidgetRFID_setAntennaOn"),
              (std::vector<std::string>{"CPhidgetRFID_setAntennaOn 0"}));
    EXPECT_FALSE(rfid->R2L_GetBoolean(Id(), 1));
    EXPECT_EQ(antenna->triggers.size(), 1u);
    // After the detach the output reads true again although the input last switched the antenna
    // off. The flag on input 5 still goes out as output index 1, state 1.
    fake.detach(device);
    DrainSyncEvents();
    EXPECT_TRUE(rfid->R2L_GetBoolean(Id(), 1));
    Flag(rfid, 5, true);
    EXPECT_EQ(fake.Calls(device, "CPhidgetRFID_setOutputState"),
              (std::vector<std::string>{"CPhidgetRFID_setOutputState 1 1"}));
}

// The braces zero all other fields, and the tests depend on that: the repeat list ends after its
// third entry, which the text shows as "|", and the empty toggle mask leaves nothing between two
// commas.
PhidgetIrCodeInfo LearnedRecord()
{
    PhidgetIrCodeInfo info{};
    info.bitCount = 16;
    info.encoding = 2;
    info.length = 1;
    info.gap = 100;
    info.trail = 200;
    info.header[0] = 9000, info.header[1] = 4500;
    info.one[0] = 560, info.one[1] = 1690;
    info.zero[0] = 560, info.zero[1] = 560;
    info.repeat[0] = 9000, info.repeat[1] = 2250, info.repeat[2] = 560;
    info.minRepeat = 1;
    info.carrierFrequency = 38000;
    info.dutyCycle = 33;
    return info;
}

// Lists the whole record as 44 integers, so unused entries are compared too: 5 leading fields, 3
// pairs, 26 repeat entries, minRepeat, 4 words of toggle mask and the last 2 fields make 5 + 6 +
// 26 + 1 + 4 + 2 = 44. A change to the record's layout must be followed here.
std::string RecordText(const PhidgetIrCodeInfo& info)
{
    std::string text;
    int words[44];
    std::memcpy(words, &info, sizeof words);
    for (int i = 0; i < 44; ++i)
        text += (i ? "," : "") + std::to_string(words[i]);
    return text;
}

TEST_F(PhidgetsOutputsTest, ALearnedCodeTextSentBackTransmitsTheSameRecord)
{
    CInst* ir = Attached(kIr, 77);
    const unsigned char data[] = {0xAB, 0xCD};
    const PhidgetIrCodeInfo info = LearnedRecord();
    fake.fireIrLearn(device, data, 2, &info);
    DrainSyncEvents();
    EXPECT_EQ(ir->R2L_GetString(Id(), 1), "abcd");
    const CString learned = ir->R2L_GetString(Id(), 2);
    EXPECT_EQ(learned, "abcd,16,2,1,100,200,9000,4500,560,1690,560,560,9000,2250,560,|,1,,38000,33");

    // The learned text on input 2, sent with input 3.
    CSource* code = Text(ir, 2, learned.GetString());
    EXPECT_EQ(Sent(ir, 3, "CPhidgetIR_Transmit"),
              (std::vector<std::string>{"CPhidgetIR_Transmit abcd " + RecordText(info)}));
    // The plain code of output 1 holds no "," and sends nothing.
    code->s = ir->R2L_GetString(Id(), 1);
    EXPECT_TRUE(Sent(ir, 3, "CPhidgetIR_Transmit").empty());
}

TEST_F(PhidgetsOutputsTest, LearnedTextsWithAFullRepeatListAndBadTexts)
{
    PhidgetIrCodeInfo full = LearnedRecord();
    // Fills all 26 entries, leaving no zero to end the list, so the text has no "|" and the parser
    // must stop by count.
    for (int i = 0; i < 26; ++i)
        full.repeat[i] = 100 + i;
    std::memcpy(full.toggleMask, "01", 2);
    const unsigned char data[] = {0x12};
    const CString text = IrLearnedText(data, 1, full);
    EXPECT_EQ(text.Find('|'), -1);
    std::vector<unsigned char> bytes;
    PhidgetIrCodeInfo parsed;
    ASSERT_TRUE(ParseIrLearnedText(text, bytes, parsed));
    // Compares every byte, so the parser must also zero what the text does not mention, such as
    // the rest of the toggle mask after "01".
    EXPECT_EQ(std::memcmp(&parsed, &full, sizeof full), 0);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x12}));

    // A toggle mask of sixteen characters stays inside its field.
    PhidgetIrCodeInfo mask = LearnedRecord();
    std::memset(mask.toggleMask, 'f', sizeof mask.toggleMask);
    // The mask fills its field with no terminating zero. Finding the carrier frequency right after
    // the sixteenth f shows that the writer stops at the field's size.
    EXPECT_NE(IrLearnedText(data, 1, mask).Find(",ffffffffffffffff,38000,33"), -1);

    const char* bad[] = {
        "abcd",                                                           // no fields
        "abcd,16,2,1,100,200,9000,4500,560,1690,560",                     // too few parts
        "abcd,16,2,1,100,200,9000,4500,560,1690,560,560,9000,2250",       // the repeat list runs out
        "abcd,16,2,1,100,200,9000,4500,560,1690,560,560,9000,|,1,,38000", // one part short after "|"
    };
    for (const char* t : bad)
        EXPECT_FALSE(ParseIrLearnedText(t, bytes, parsed)) << t;
    // Line breaks separate like commas; hex digits of either case; a
    // pair that does not start with one reads 0; long data is cut.
    ASSERT_TRUE(ParseIrLearnedText("aBzz0\r\n16,2,1,100,200,9000,4500,560,1690,560,560,|,1,,38000,33", bytes, parsed));
    // "aB" gives 0xAB, "zz" gives 0, and the single "0" left over makes no byte.
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0xAB, 0x00}));
    // Still 16, so "\r\n" together did not leave an empty part in front of the bit count.
    EXPECT_EQ(parsed.bitCount, 16);
    ASSERT_TRUE(ParseIrLearnedText(std::string(40, 'e') + ",16,2,1,100,200,9000,4500,560,1690,560,560,|,1,,38000,33",
                                   bytes, parsed));
    // Forty digits would make 20 bytes; only kIrMaxCodeBytes of them are kept.
    EXPECT_EQ(bytes.size(), std::size_t(kIrMaxCodeBytes));
}

// A report with repeat 0 is a new key press and sets the count to 0; each one with repeat 1 adds
// one. The reports 0, 1, 1, 1, 0 therefore read 0, 1, 2, 3, 0.
TEST_F(PhidgetsOutputsTest, AHeldKeyCountsItsRepeats)
{
    CInst* ir = Attached(kIr, 77);
    const unsigned char code[] = {0x10, 0xEF};
    const int repeats[] = {0, 1, 1, 1, 0};
    const int counts[] = {0, 1, 2, 3, 0};
    for (std::size_t i = 0; i < std::size(repeats); ++i) {
        fake.fireIrCode(device, code, 2, 16, repeats[i]);
        DrainSyncEvents();
        EXPECT_EQ(ir->R2L_GetInt(Id(), 3), counts[i]) << i;
    }
    EXPECT_EQ(ir->R2L_GetString(Id(), 1), "10ef");
}

TEST_F(PhidgetsOutputsTest, LedAndAnalogValuesAreClampedAndMapped)
{
    fake.setValue("CPhidgetLED_getLEDCount", 0, 64);
    CInst* led = Attached(kLed, 74);
    EXPECT_EQ(led->R2L_GetInt(Id(), 1), 64);
    // Input 2 selects the LED, here 5, and output 2 shows its brightness with the fraction cut
    // off: 37.9 reads 37.
    fake.setValue("CPhidgetLED_getBrightness", 5, 37.9);
    Number(led, 2, 5);
    EXPECT_EQ(led->R2L_GetInt(Id(), 2), 37);
    CSource* brightness = Number(led, 3, 150);
    EXPECT_EQ(fake.Calls(device, "CPhidgetLED_setBrightness"),
              (std::vector<std::string>{"CPhidgetLED_setBrightness 5 100"}));
    EXPECT_EQ(led->R2L_GetInt(Id(), 2), 100);
    brightness->i = -4;
    EXPECT_EQ(Sent(led, 3, "CPhidgetLED_setBrightness"), (std::vector<std::string>{"CPhidgetLED_setBrightness 5 0"}));
    CSource* voltage = Number(led, 4, 0);
    // The input is limited to 0..3 and the library's code is one higher: 9 becomes 3 and so 4, -2
    // becomes 0 and so 1.
    const std::pair<int, int> codes[] = {{0, 1}, {3, 4}, {9, 4}, {-2, 1}, {1, 2}};
    for (const auto& [in, code] : codes) {
        voltage->i = in;
        EXPECT_EQ(Sent(led, 4, "CPhidgetLED_setVoltage"),
                  (std::vector<std::string>{"CPhidgetLED_setVoltage " + std::to_string(code)}));
    }

    // From here device is the analog unit's handle. Its inputs come in pairs from 2 on, enable and
    // then voltage, so input 5 is the voltage of channel 1 and input 8 enables channel 3.
    CInst* analog = Attached(kAnalog, 55);
    CSource* volts = Real(analog, 5, 0.0f);
    // Voltages are limited to -10..10, and values inside that range pass unchanged.
    const std::pair<float, const char*> cases[] = {{12.5f, "CPhidgetAnalog_setVoltage 1 10"},
                                                   {-11.0f, "CPhidgetAnalog_setVoltage 1 -10"},
                                                   {2.5f, "CPhidgetAnalog_setVoltage 1 2.5"}};
    for (const auto& [in, call] : cases) {
        volts->f = in;
        EXPECT_EQ(Sent(analog, 5, "CPhidgetAnalog_"), (std::vector<std::string>{call}));
    }
    Flag(analog, 8, true);
    EXPECT_EQ(fake.Calls(device, "CPhidgetAnalog_setEnabled"),
              (std::vector<std::string>{"CPhidgetAnalog_setEnabled 3 1"}));
}

} // namespace
