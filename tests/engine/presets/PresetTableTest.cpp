// The preset table text: written byte for byte, read back, the lines a
// reader skips or refuses, escaped texts, arrays, and the components that
// write, read and list it.

#include "PresetFixture.h"

#include "engine/presets/InstPresetText.h"

#include <random>

namespace {

using namespace qmtest;

// Checks the preset table against literal text in both directions: components hold values per
// program, the manager writes them as a table, and reading a table puts them back. The tests share
// gain and manager, which stay null until MakeGain, or the test itself, has built the components
// and then the manager over them. Values are changed between writing and reading, so a read that
// did nothing would fail. A refused read is checked by finding the earlier values still stored.
// The last test takes the same path through linked components and their triggers instead of direct
// calls.
class PresetTable : public PresetTest {
protected:
    // A two-program schematic with one float named Gain (0.5 and 0.75).
    void MakeGain()
    {
        gain = Make<CInstPresetFloat>();
        Named(gain, 2, "Gain");
        manager = Manager(2, {gain});
        // Turn stores into the program selected at that moment, so each value follows its own
        // SelectProgram. Program 1 is filled first so that the helper ends on program 0; the
        // single-program write of 0.500000 depends on that.
        manager->SelectProgram(1, true, true);
        Turn(gain, 0.75f);
        manager->SelectProgram(0, true, true);
        Turn(gain, 0.5f);
    }
    // Feeds the name through a string source linked to the given input. The input number depends
    // on the component type: 2 for a float or a string, 4 for a float array.
    void Named(CInst* component, int input, const char* name)
    {
        CValueSource* source = Source();
        source->stringValue = name;
        Link(source, CValueSource::String, component, input);
    }

    CInstPresetFloat* gain = nullptr;
    CInstPresetManager* manager = nullptr;
};

// Serves both as the exact output expected and as the input that puts 0.5 and 0.75 back. Lines end
// in CR LF, fields are split by single tabs and floats have six decimals.
const char kGainTable[] = "Preset Table Format\r\n"
                          "Number of programs = 2\r\n"
                          "Number of parameters = 1\r\n"
                          "\r\n"
                          "Parameter\tType\tProgram 0\tProgram 1\r\n"
                          "Gain\tFloat\t0.500000\t0.750000\r\n";

TEST_F(PresetTable, TheTableOfTwoProgramsOfOneFloat)
{
    MakeGain();
    CString text;
    CStringVector names;
    // The empty name list is filled with default names, one per program, and the result is the
    // number of programs written.
    EXPECT_EQ(manager->WritePresetTable(text, names, false), 2);
    EXPECT_EQ(text, kGainTable);
    EXPECT_EQ(names, (CStringVector{"Program 0", "Program 1"}));

    CString single;
    CStringVector one{"Solo"};
    // With true only the current program is written, here program 0 with 0.5, under the name the
    // caller supplied.
    EXPECT_EQ(manager->WritePresetTable(single, one, true), 1);
    EXPECT_EQ(single, "Preset Table Format\r\nNumber of programs = 1\r\nNumber of parameters = 1\r\n\r\n"
                      "Parameter\tType\tSolo\r\nGain\tFloat\t0.500000\r\n");
}

TEST_F(PresetTable, ReadingTheTableBackRestoresTheValuesAndOffersTheNames)
{
    MakeGain();
    // Replaces the 0.75 of program 1, so that only a read that really stores values can pass.
    manager->SelectProgram(1, true, true);
    Turn(gain, 0.1f);
    CStringVector names;
    EXPECT_TRUE(manager->ReadPresetTable(kGainTable, names, false));
    EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.5f, 0.75f}));
    EXPECT_EQ(names, (CStringVector{"Program 0", "Program 1"}));
}

// Lines a reader takes, skips or refuses; a refused table changes nothing.
TEST_F(PresetTable, WhatAReaderTakesSkipsAndRefuses)
{
    // In refused rows the expected values are those of MakeGain. Where a Bend or a faulty Shape
    // line is the cause, a good Gain line stands before it, so 0.25 and 0.125 would show up if
    // values were stored before the whole text was accepted.
    const struct {
        const char* what;
        const char* text;
        bool read;
        std::vector<float> values;
    } cases[] = {
        {"keywords in capitals, and counts that are not the schematic's",
         "PRESET TABLE FORMAT\r\nNUMBER OF PROGRAMS = 3\r\nnumber of parameters = 7\r\n\r\nPARAMETER\tTYPE\ta\tb\r\n"
         "Gain\tFloat\t0.25\t0.125\r\n",
         true,
         {0.25f, 0.125f}},
        {"an unknown float is skipped",
         "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\nParameter\tType\ta\tb\r\n"
         "Volume\tFloat\t9\t9\r\nGain\tFloat\t0.25\t0.125\r\n",
         true,
         {0.25f, 0.125f}},
        {"an unknown array is skipped, every row of it",
         "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\nParameter\tType\ta\tb\r\n"
         "Shape\tFloat Array\t(2)\r\n1\t\t9\t9\r\n2\t\t9\t9\r\nGain\tFloat\t0.25\t0.125\r\n",
         true,
         {0.25f, 0.125f}},
        {"an unknown array whose row count runs far past the text",
         "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\nParameter\tType\ta\tb\r\n"
         "Gain\tFloat\t0.25\t0.125\r\nShape\tFloat Array\t(2000000000)\r\n1\t\t9\t9\r\n",
         true,
         {0.25f, 0.125f}},
        {"the ordering form",
         "Preset Table Format with Ordering\r\nNumber of programs = 2\r\nNumber of parameters = 1\r\n\r\n"
         "Parameter\tType\tOrder\ta\tb\r\nGain\tFloat\t4\t0.25\t0.125\r\n",
         true,
         {0.25f, 0.125f}},
        {"missing values take the default",
         "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 1\r\n\r\nParameter\tType\r\n"
         "Gain\tFloat\t0.25\r\n",
         true,
         {0.25f, 0.0f}},
        {"a type that is no preset kind",
         "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\nParameter\tType\ta\tb\r\n"
         "Gain\tFloat\t0.25\t0.125\r\nBend\tCurve\t1\t2\r\n",
         false,
         {0.5f, 0.75f}},
        {"a program count of 0",
         "Preset Table Format\r\nNumber of programs = 0\r\nNumber of parameters = 1\r\n\r\nParameter\tType\r\n"
         "Gain\tFloat\t0.25\t0.125\r\n",
         false,
         {0.5f, 0.75f}},
        {"another first line", "Preset Table\r\n", false, {0.5f, 0.75f}},
        {"an array without its count",
         "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\nParameter\tType\ta\tb\r\n"
         "Gain\tFloat\t0.25\t0.125\r\nShape\tFloat Array\t2)\r\n",
         false,
         {0.5f, 0.75f}},
        {"empty", "", false, {0.5f, 0.75f}},
    };
    MakeGain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStringVector names;
        EXPECT_EQ(manager->ReadPresetTable(c.text, names, false), c.read);
        EXPECT_EQ(gain->GetStored(), c.values);
        // Puts 0.5 and 0.75 back, so that each case starts from the same values whatever the one
        // before it stored.
        ASSERT_TRUE(manager->ReadPresetTable(kGainTable, names, false));
    }
}

// Random bytes, alone and after a valid start, never read and never crash;
// a valid start leaves the values it reached as they were.
TEST_F(PresetTable, RandomTextsAreRefused)
{
    MakeGain();
    // The last 10 characters are "0.750000" and CR LF, so the start breaks off just before the
    // value of program 1.
    const std::string start(kGainTable, std::strlen(kGainTable) - 10);
    // A fixed seed gives the same texts on every run, so the round number in a failure message is
    // enough to find the text again.
    std::mt19937 random(7);
    for (int round = 0; round < 1000; ++round) {
        std::string text = round % 2 ? start.substr(0, random() % start.size()) : std::string();
        // Adds 0 to 63 bytes, each from 1 to 255, so the text never contains a null character.
        const std::size_t length = random() % 64;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(random() % 255 + 1);
        CStringVector names;
        const bool read = manager->ReadPresetTable(CString(text), names, round % 3 == 0);
        // Values are compared only after a refusal. A text that happens to be read may change
        // them, and the reload below undoes that.
        if (!read) {
            EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.5f, 0.75f})) << round;
        }
        ASSERT_TRUE(manager->ReadPresetTable(kGainTable, names, false));
    }
}

TEST_F(PresetTable, TextsAreEscapedAndArraysTakeARowPerElement)
{
    CInstPresetString* title = Make<CInstPresetString>();
    // The tab in the name has to be escaped, or it would be taken for a field separator.
    Named(title, 2, "Ti\ttle");
    CInstPresetFloatArray* shape = Make<CInstPresetFloatArray>();
    Named(shape, 4, "Shape");
    CValueSource* order = Source();
    Link(order, CValueSource::Float, shape, 13);
    order->floatValue = 1.0f; // before the title, whose order is the default, the largest float
    order->Fire(CValueSource::Float);
    manager = Manager(2, {title, shape});
    CValueSource* values = Source();
    Link(values, CValueSource::Int, shape, 1);
    Link(values, CValueSource::Floats, shape, 10);
    Link(values, CValueSource::String, title, 1);
    // No program is selected here, so the values land in program 0, and program 1 keeps zeros and
    // an empty text.
    values->intValue = 2;
    values->Fire(CValueSource::Int);
    values->floats = {0.1f, 0.2f};
    values->Fire(CValueSource::Floats);
    values->stringValue = "a\\b\tc\r\n";
    values->Fire(CValueSource::String);

    CString text;
    CStringVector names{"One"};
    manager->WritePresetTable(text, names, false);
    // Shape comes first because its order 1 is below the title's default. Its line carries the row
    // count (2), then each element has a row with its number from 1, an empty type field and one
    // value per program. The empty text of program 1 leaves a bare tab before the line end.
    EXPECT_EQ(text, "Preset Table Format\r\nNumber of programs = 2\r\nNumber of parameters = 2\r\n\r\n"
                    "Parameter\tType\tOne\tProgram 1\r\n"
                    "Shape\tFloat Array\t(2)\r\n1\t\t0.100000\t0.000000\r\n2\t\t0.200000\t0.000000\r\n"
                    "Ti\\ttle\tString\ta\\\\b\\tc\\r\\n\t\r\n");

    // Clears the title and overwrites both floats, so that the comparisons below can only pass
    // through the read.
    title->L2R_ClearCurrentProg(0, false);
    values->floats = {0.7f, 0.7f};
    values->Fire(CValueSource::Floats);
    CStringVector read;
    ASSERT_TRUE(manager->ReadPresetTable(text, read, false));
    EXPECT_EQ(title->GetStored()[0], "a\\b\tc\r\n");
    EXPECT_EQ(shape->GetStored(), (std::vector<FloatArray>{{0.1f, 0.2f}, {0.0f, 0.0f}}));
    EXPECT_EQ(read, (CStringVector{"One", "Program 1"}));
}

TEST_F(PresetTable, TheTextComponentsWriteReadAndList)
{
    MakeGain();
    CInstPresetToPlainText* writer = Make<CInstPresetToPlainText>();
    CInstPresetFromPlainText* reader = Make<CInstPresetFromPlainText>();
    CInstPresetShowOrder* lister = Make<CInstPresetShowOrder>();
    // Each component is linked to gain alone, yet the writer is expected to give the manager's
    // whole table.
    for (CInst* component : std::initializer_list<CInst*>{writer, reader, lister})
        Link(component, 0, gain, 0);
    CTriggerRecorder* written = Record(writer, {1, 2});
    // Output 2 fires after a table was read and output 3 after one was refused; output 1 fires in
    // both cases.
    CTriggerRecorder* read = Record(reader, {1, 2, 3});

    writer->L2R_TriggerId(engine.NewRunTimeId(), 2);
    EXPECT_EQ(written->received, (std::vector<int>{1, 2}));
    EXPECT_EQ(writer->R2L_GetString(0, 1), kGainTable);

    CValueSource* text = Source();
    Link(text, CValueSource::String, reader, 0);
    // Program 1 is made current and set to 0, so the live value shows whether the read also
    // reloads the current program.
    manager->SelectProgram(1, true, true);
    Turn(gain, 0.0f);
    text->stringValue = kGainTable;
    reader->L2R_TriggerId(engine.NewRunTimeId(), 3);
    EXPECT_EQ(read->received, (std::vector<int>{1, 2}));
    EXPECT_EQ(reader->R2L_GetString(0, 1), "Program 0\r\nProgram 1");
    EXPECT_EQ(gain->GetLive(), 0.75f);                  // program 1 reloaded
    EXPECT_EQ(manager->GetProgramName(0), "Program 1"); // the manager's names stay

    // The recorder keeps adding to its list, so without this the outputs of the first read would
    // still stand in front.
    read->received.clear();
    text->stringValue = "no table";
    reader->L2R_TriggerId(engine.NewRunTimeId(), 3);
    EXPECT_EQ(read->received, (std::vector<int>{1, 3}));
    EXPECT_EQ(reader->R2L_GetString(0, 1), "");

    lister->L2R_TriggerId(engine.NewRunTimeId(), 1);
    EXPECT_EQ(lister->R2L_GetString(0, 1), "Gain");
}

} // namespace
