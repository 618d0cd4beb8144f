// The interface kits, the touch sensor and the text LCD on the fake
// library: reports reaching their outputs through sync events, the change
// triggers set on attach, and the display's layout, sizes and settings.

#include "FakePhidgets.h"

#include "components/hardware/phidgets/InstPhidgetsTextLCD.h"

namespace {

using namespace qmtest;

// Drives components in both directions against a scripted device. In the kit tests a report is
// fired into the fake library, DrainSyncEvents delivers it, and sinks show which output it
// reached. In the LCD tests linked values go in and the fake's log of library calls is compared,
// so SetUp clears the log once the attach is over. LayOut, ParseScreenSize, RowsOf and ColumnsOf
// are static and are also checked directly, with no device.
constexpr short k004 = 566, k01616 = 564, k222 = 1026, k888 = 645, kLcd = 567, kTouch = 568;

class PhidgetsIfKitTest : public PhidgetsFixture {};

// Output 0 tells whether the device is attached, so report outputs start at 1. On the 645 kit
// sensors come first and digital inputs after them: sensor 3 reaches output 3 + 1 = 4 and input 2
// reaches 9 + 2 = 11. The touch kit has them the other way round, with input 1 on output 2 and
// sensor 0 on output 3. An index past the kit's own range must be dropped, as sensor 8 is here.
TEST_F(PhidgetsIfKitTest, ReportsReachTheirOutputsThroughSyncEvents)
{
    // Kit, device id, the handler, report index, value, the output it
    // reaches (-1: dropped).
    struct Case {
        short typeId;
        int deviceId;
        const char* handler;
        int index;
        int value;
        int output;
    };
    const char* sensor = "CPhidgetInterfaceKit_set_OnSensorChange_Handler";
    const char* input = "CPhidgetInterfaceKit_set_OnInputChange_Handler";
    const Case cases[] = {
        {k888, 69, sensor, 3, 512, 4},    {k888, 69, sensor, 7, 999, 8},   {k888, 69, sensor, 8, 1, -1},
        {k888, 69, input, 2, 1, 11},      {k888, 69, input, 7, 1, 16},     {k888, 69, input, 8, 1, -1},
        {k222, 54, sensor, 1, 77, 2},     {k222, 54, sensor, 2, 77, -1},   {k222, 54, input, 1, 1, 4},
        {k01616, 68, input, 15, 1, 16},   {k01616, 68, input, 16, 1, -1},  {k01616, 68, sensor, 0, 5, -1},
        {kTouch, 119, sensor, 0, 321, 3}, {kTouch, 119, sensor, 1, 5, -1}, {kTouch, 119, input, 1, 1, 2},
        {k004, 64, input, 0, 1, -1},
    };
    int serial = 1;
    for (const Case& c : cases) {
        fake.plug(serial, c.deviceId);
        // The serial moves on only after this call has used it, so the component gets the device
        // just plugged and the next case gets a new one.
        CInst* kit = Component(c.typeId, std::to_string(serial++).c_str());
        PhidgetHandle device = OpenAttached(kit);
        std::vector<CSink*> sinks;
        for (int output = 1; output < kit->GetOutputCount(); ++output)
            sinks.push_back(Sink(kit, output));
        fake.fire(device, c.handler, c.index, c.value, 0);
        // The handler only queues the report; without this drain no sink would have fired yet.
        DrainSyncEvents();
        // Looks at every report output, so a value that also leaks to a neighbour fails. For a
        // dropped report c.output is -1, which matches no output, and all counts must be 0.
        for (int output = 1; output < kit->GetOutputCount(); ++output) {
            const std::size_t fired = sinks[static_cast<std::size_t>(output - 1)]->triggers.size();
            EXPECT_EQ(fired, output == c.output ? 1u : 0u) << c.typeId << " " << c.handler << " " << c.index;
        }
        if (c.output < 0)
            continue;
        // Compares the text of the handler name, not the pointer, to choose between the integer
        // and the boolean read.
        if (std::string(c.handler) == sensor)
            EXPECT_EQ(kit->R2L_GetInt(Id(), static_cast<short>(c.output)), c.value);
        else
            EXPECT_TRUE(kit->R2L_GetBoolean(Id(), static_cast<short>(c.output)));
    }
}

// The calls must come in index order, each with trigger 1, and their number must match the sensors
// the kit reports: 8, 2, 1, and none for the kit without sensors.
TEST_F(PhidgetsIfKitTest, AttachSetsTheChangeTriggerOfEveryReportedSensor)
{
    const std::pair<short, int> kits[] = {{k888, 125}, {k222, 54}, {kTouch, 118}, {k004, 64}};
    const std::size_t expected[] = {8, 2, 1, 0};
    int serial = 1;
    for (std::size_t k = 0; k < std::size(kits); ++k) {
        fake.plug(serial, kits[k].second);
        CInst* kit = Component(kits[k].first, std::to_string(serial++).c_str());
        const std::vector<std::string> calls =
            fake.Calls(OpenAttached(kit), "CPhidgetInterfaceKit_setSensorChangeTrigger");
        // Stops here on a wrong count, since the loop below runs over the calls found and would
        // pass on an empty list.
        ASSERT_EQ(calls.size(), expected[k]) << kits[k].first;
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls[i], "CPhidgetInterfaceKit_setSensorChangeTrigger " + std::to_string(i) + " 1");
    }
}

TEST_F(PhidgetsIfKitTest, TextLayoutOverTheScreenRows)
{
    const CString thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const CString fifty = thirty + "ABCDEFGHIJKLMNOPQRST";
    struct Case {
        CString text;
        int rows, columns;
        std::vector<CString> lines;
    };
    // A row ends at a line break or when its columns are full, and unused rows come back empty.
    // The last row takes all that is left, uncut and with its line breaks: fifty on 2x20 gives 20
    // characters and then 30. With a single row nothing is split, even at 8 columns.
    const Case cases[] = {
        {thirty, 2, 20, {"abcdefghijklmnopqrst", "uvwxyz0123"}},
        {fifty, 2, 20, {"abcdefghijklmnopqrst", "uvwxyz0123ABCDEFGHIJKLMNOPQRST"}},
        {"short", 2, 20, {"short", ""}},
        {"one\ntwo\nthree", 2, 20, {"one", "two\nthree"}},
        {thirty, 1, 8, {thirty}},
        {fifty, 4, 16, {"abcdefghijklmnop", "qrstuvwxyz0123AB", "CDEFGHIJKLMNOPQR", "ST"}},
        {"\nrest", 4, 20, {"", "rest", "", ""}},
        {"a\n\nb\nc\nd", 4, 20, {"a", "", "b", "c\nd"}},
        {"a\nb", 4, 20, {"a", "b", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInstPhidgetsTextLCD::LayOut(c.text, c.rows, c.columns), c.lines) << c.text.GetString();
}

TEST_F(PhidgetsIfKitTest, ScreenSizeTexts)
{
    // Outer blanks and the case of the x do not matter, but inner blanks, swapped numbers and
    // sizes outside the table give 0.
    const std::pair<const char*, int> cases[] = {
        {"1x8", 2},  {"2x8", 3},    {"1x16", 4},  {"2x16", 5},  {"4x16", 6},  {"2x20", 7},
        {"4x20", 8}, {"2x24", 9},   {"1x40", 10}, {"2x40", 11}, {"4x40", 12}, {" 4X20 ", 8},
        {"20x4", 0}, {"4 x 20", 0}, {"3x20", 0},  {"2x21", 0},  {"", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(CInstPhidgetsTextLCD::ParseScreenSize(text), code) << '"' << text << '"';
    // Rows and columns of every code.
    const int rows[] = {1, 2, 1, 2, 4, 2, 4, 2, 1, 2, 4};
    // Codes start at 2, so code 8 reads entry 6 of both arrays: 4 rows and 20 columns, in line
    // with "4x20" above.
    const int columns[] = {8, 8, 16, 16, 16, 20, 20, 24, 40, 40, 40};
    for (int code = 2; code <= 12; ++code) {
        EXPECT_EQ(CInstPhidgetsTextLCD::RowsOf(code), rows[code - 2]) << code;
        EXPECT_EQ(CInstPhidgetsTextLCD::ColumnsOf(code), columns[code - 2]) << code;
    }
}

class PhidgetsLcdTest : public PhidgetsIfKitTest {
protected:
    // The text, number and flag inputs are still unlinked here. Clearing the log afterwards keeps
    // the calls made during attach out of what the tests compare.
    void SetUp() override
    {
        fake.plug(1, 125);
        lcd = Component(kLcd, "1");
        device = OpenAttached(lcd);
        fake.clearLog(device);
    }
    // Hides the fixture's function of the same name, hence the qualified call; it fills in the
    // display under test.
    std::vector<std::string> Sent(int input, const std::string& prefix)
    {
        return PhidgetsFixture::Sent(lcd, input, prefix);
    }
    CInst* lcd = nullptr;
};

TEST_F(PhidgetsLcdTest, AThirtyCharacterTextFillsTwoRowsOfTwenty)
{
    Text(lcd, 2, "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(Sent(2, "CPhidgetTextLCD_"),
              (std::vector<std::string>{"CPhidgetTextLCD_setDisplayString 0 [abcdefghijklmnopqrst]",
                                        "CPhidgetTextLCD_setDisplayString 1 [uvwxyz0123]"}));
}

TEST_F(PhidgetsLcdTest, APositionWritesTheFirstCharacterOnly)
{
    CSource* text = Text(lcd, 2, "Hello");
    // Position 25 on rows of 20 is row 1, column 5, because 25 = 1 * 20 + 5. Position 40 is the
    // first one past the 2 * 20 cells and sends nothing.
    CSource* position = Number(lcd, 3, 25);
    EXPECT_EQ(Sent(2, "CPhidgetTextLCD_"), (std::vector<std::string>{"CPhidgetTextLCD_setDisplayCharacter 1 5 H"}));
    position->i = 40;
    EXPECT_TRUE(Sent(2, "CPhidgetTextLCD_").empty());
    // A linked 0 is a position too.
    position->i = 0;
    text->s = "Yes";
    EXPECT_EQ(Sent(2, "CPhidgetTextLCD_"), (std::vector<std::string>{"CPhidgetTextLCD_setDisplayCharacter 0 0 Y"}));
}

// The size has to be sent first so that the display counts as four rows; even then the empty text
// writes to rows 0 and 1 only, and rows 2 and 3 get no call.
TEST_F(PhidgetsLcdTest, AnEmptyTextClearsRowsZeroAndOneOnAFourRowScreen)
{
    Text(lcd, 9, "4x20");
    lcd->L2R_TriggerId(Id(), 9);
    Text(lcd, 2, "");
    EXPECT_EQ(Sent(2, "CPhidgetTextLCD_"), (std::vector<std::string>{"CPhidgetTextLCD_setDisplayString 0 []",
                                                                     "CPhidgetTextLCD_setDisplayString 1 []"}));
}

TEST_F(PhidgetsLcdTest, SettingsAreClampedAndMapped)
{
    CSource* value = Number(lcd, 6, 0);
    // Input value -> the library's contrast.
    const std::pair<int, int> contrast[] = {{0, 255}, {255, 0}, {300, 0}, {-10, 255}, {100, 155}};
    for (const auto& [in, out] : contrast) {
        value->i = in;
        EXPECT_EQ(Sent(6, "CPhidgetTextLCD_"),
                  (std::vector<std::string>{"CPhidgetTextLCD_setContrast " + std::to_string(out)}));
    }
    CSource* brightness = Number(lcd, 7, 300);
    EXPECT_EQ(Sent(7, "CPhidgetTextLCD_"), (std::vector<std::string>{"CPhidgetTextLCD_setBrightness 255"}));
    brightness->i = -3;
    EXPECT_EQ(Sent(7, "CPhidgetTextLCD_"), (std::vector<std::string>{"CPhidgetTextLCD_setBrightness 0"}));
    // Any of the nonzero values tried shows the cursor, but only 2 makes it blink; -1 gives a
    // steady one. Both calls go out each time, so an earlier blink is switched off again.
    CSource* cursor = Number(lcd, 4, -1);
    EXPECT_EQ(Sent(4, "CPhidgetTextLCD_"),
              (std::vector<std::string>{"CPhidgetTextLCD_setCursorOn 1", "CPhidgetTextLCD_setCursorBlink 0"}));
    cursor->i = 2;
    EXPECT_EQ(Sent(4, "CPhidgetTextLCD_"),
              (std::vector<std::string>{"CPhidgetTextLCD_setCursorOn 1", "CPhidgetTextLCD_setCursorBlink 1"}));
    cursor->i = 0;
    EXPECT_EQ(Sent(4, "CPhidgetTextLCD_"),
              (std::vector<std::string>{"CPhidgetTextLCD_setCursorOn 0", "CPhidgetTextLCD_setCursorBlink 0"}));
    CSource* size = Text(lcd, 9, "3x20");
    EXPECT_TRUE(Sent(9, "CPhidgetTextLCD_").empty());
    size->s = " 4X40";
    EXPECT_EQ(Sent(9, "CPhidgetTextLCD_"), (std::vector<std::string>{"CPhidgetTextLCD_setScreenSize 12"}));
}

// The inputs are linked after SetUp's attach, so the attach event is fired again to make the
// component send them. Screen and size go first because the text is laid out for that size: "2x16"
// is code 5 with two rows, so "hi" is followed by an empty row 1. The screen and size calls are
// then repeated after the text.
TEST_F(PhidgetsLcdTest, AttachSendsScreenAndSizeBeforeTheText)
{
    Number(lcd, 8, 1);
    Text(lcd, 9, "2x16");
    Text(lcd, 2, "hi");
    fake.clearLog(device);
    fake.fire(device, "CPhidget_set_OnAttach_Handler", 0, 0, 0);
    DrainSyncEvents();
    EXPECT_EQ(
        fake.Calls(device, "CPhidgetTextLCD_"),
        (std::vector<std::string>{"CPhidgetTextLCD_setScreen 1", "CPhidgetTextLCD_setScreenSize 5",
                                  "CPhidgetTextLCD_setDisplayString 0 [hi]", "CPhidgetTextLCD_setDisplayString 1 []",
                                  "CPhidgetTextLCD_setScreen 1", "CPhidgetTextLCD_setScreenSize 5"}));
}

TEST_F(PhidgetsLcdTest, NothingIsWrittenWhileDetached)
{
    Text(lcd, 2, "text");
    fake.detach(device);
    // The detach also arrives through the queue, so the component learns of it only here, before
    // the text is triggered.
    DrainSyncEvents();
    EXPECT_TRUE(Sent(2, "CPhidgetTextLCD_").empty());
}

} // namespace
