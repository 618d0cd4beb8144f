// The symbols of type ids 1000 to 1199, in id order: the recipe, title, pins and
// flags of each.

#include "model/symbols/PrimitiveSymbolRecipes.h"

namespace {

// The hop and selective boxes: a grey box with a white letter; the poly
// input and a second input, the output and the String of the listing.
void AddLetterBox(CPrimitiveSymbol& symbol, const char* title, const char* letter, int secondInput, int output,
                  DWORD flags)
{
    // The caller has already created the symbol in the table, so this function only fills it in.
    // Title and letter are separate texts: 1165 and 1176 are titled "Hop" but show "H", while 1177
    // is titled "Select" and shows "S".
    symbol.SetTitleText(title);
    // The symbol spans x from -1 to 5 and y from 0 to 4. The grey box below covers x 0.5 to 3.5
    // and y 1 to 3, so both share the centre (2, 2). Changing one of the two rectangles alone puts
    // the box off centre between its pins.
    symbol.SetGeometry(-1.0f, 0.0f, 6.0f, 4.0f);
    symbol.AddFilledRect(RectF(0.5f, 1.0f, 3.0f, 2.0f), symbols::kGrey);
    // Shapes are added from back to front: the white letter must follow the grey rectangle, or the
    // fill would hide it. Its rectangle starts 0.1 below the box's top, a small downward shift of
    // the centred letter.
    symbol.AddText(RectF(0.5f, 1.1f, 3.0f, 2.0f), letter, symbols::kTextSize, symbols::kWhite, symbols::kCentred);
    symbol.AddInputConnectorSymbol(1.0f, ctPoly, CString(), CString());
    // The second input's type is what tells the boxes apart: ctInt for the hop of 1165 and 1176,
    // ctMono for the select of 1177. secondInput and output are both plain int, so swapping them
    // in a call still compiles and gives wrong pin types.
    symbol.AddInputConnectorSymbol(3.0f, secondInput, CString(), CString());
    symbol.AddOutputConnectorSymbol(1.0f, output, CString(), CString());
    // The lower output is fixed as a String for every caller; only the type of the upper one is
    // passed in, ctMono for 1165 and ctMono4 for 1176 and 1177.
    symbol.AddOutputConnectorSymbol(3.0f, ctString, CString(), CString());
    symbol.SetFlags(flags);
}

} // namespace

// Fills t with one symbol per call or block. Ids are written out because the range has gaps (1001
// is followed by 1004, 1093 by 1110), so a position in the code can't stand for an id. Most
// symbols are a single recipe call. Where rows must be skipped or labelled, a block starts from
// Box or BadgedBox, adds numbered rows and closes with Finish. A symbol with its own geometry
// starts from CreatePrimitiveSymbol and sets its flags directly. The drawing context g is handed
// just to PinBox, TitledBox and Finish.
void BuildPrimitiveSymbols3(PrimitiveSymbolTable& t, Gdiplus::Graphics* g)
{
    using namespace symbols;

    // The double oscillators: frequency and phase offset as doubles, the sync.
    const std::vector<SymbolPinRow> kDoubleOscillatorInputs = {
        {ctStreamDouble, "Freq", "Frequency / (sample rate / 2)"},
        {ctStreamDouble, "Phase", "Phase offset in cycles"},
        {ctStreamBoolean, "Sync", "Restarts the phase as it turns true"},
    };
    // A pin row is type, name and help text, and the help may be left out as here. The two
    // oscillator lists are shared by 1148, 1149 and 1150, so an edit to either changes all three
    // symbols.
    const std::vector<SymbolPinRow> kDoubleOscillatorOutputs = {{ctStreamDouble, "Out"}};
    // The preset texts and files (1159 to 1164): output 0 links to the
    // preset components like the manager's.
    const SymbolPinRow kPresetsLink = {ctPreset, "Presets", "Link to the preset components"};
    // These rows are copied into the braced pin lists further down, so one definition keeps name,
    // type and help equal across the preset symbols. The three option values are separate bits, so
    // one integer can carry several: 5 is 1 + 4, no mute together with re-evaluate.
    const SymbolPinRow kPresetOptions = {ctInt, "Options", "1 no mute, 2 keep poly code, 4 re-evaluate"};
    // Used by the text pair 1159 and 1160 and by the file pair 1163 and 1164. 1161 and 1162 do not
    // have it.
    const SymbolPinRow kSingleProgram = {ctBoolean, "Single", "The current program only"};
    // Shared by load (1163) and save (1164), so both describe the id the same way. A two-letter id
    // such as "AB" is filled up with two spaces to reach four characters.
    const SymbolPinRow kPluginId = {ctString, "Plug-in Id", "Four characters, padded with spaces"};

    // Both conversions go from String to String, so the types do not show the direction; only the
    // label tells 1000 from 1001.
    Converter(t, 1000, ctString, ctString, "B2Hex", kToolbox, 8.0f);
    Converter(t, 1001, ctString, ctString, "Hex2B", kToolbox, 8.0f);
    PinBox(t, g, 1004, "ASIO Panel", {{ctTrigger, "Open", "Open the driver's control panel"}},
           {{ctBoolean, "Chosen", "A driver is chosen"}}, kToolbox);
    // Status values are explained in the help text because the pins are plain integers. Send State
    // mixes its own codes 0 to 2 with values passed on from the modem, so a reader must test for
    // those three first and take anything else as a modem status. Texts and Senders are two arrays
    // side by side, one for the message and one for its origin.
    PinBox(t, g, 1005, "Emacsys GSM",
           {{ctInt, "Board", "The board component's number"},
            {ctString, "Text"},
            {ctString, "Number", "Phone number to send to"},
            {ctTrigger, "Queue"},
            {ctTrigger, "Remove", "Remove the oldest received message"},
            {ctTrigger, "Clear", "Clear the received messages"}},
           {{ctInt, "Status", "0 no board, 1 open, 2 modem ready"},
            {ctInt, "Signal", "-1 until known"},
            {ctInt, "Send State", "0 idle, 1 sending, 2 failed, else the modem's status"},
            {ctInt, "Waiting", "Messages waiting to be sent"},
            {ctStringArray, "Texts"},
            {ctStringArray, "Senders"}},
           kToolbox);
    // Cases and Results belong together by position. As the help texts have it, with an equality
    // Op, Cases "1", "2" and Results "a", "b", a Value of "2" gives "b" and a Value of "3" falls
    // through to Default. Kind decides how the texts are compared: as numbers "10" is above "9",
    // as text it sorts before it.
    PinBox(t, g, 1006, "If Then Else",
           {{ctString, "Kind", "int, float, or text otherwise"},
            {ctString, "Value", "The value to test"},
            {ctString, "Op", "<, <=, >=, > or equality"},
            {ctStringArray, "Cases", "Candidate values"},
            {ctStringArray, "Results", "Results paired with the candidates"},
            {ctString, "Default", "Result when nothing matches"}},
           {{ctString, "Result"}}, kToolbox);

    // LabJack U3, lines 0 to 3 analog only.
    {
        // The first argument of a pin call is its row, counted from 1. Inputs use rows 1 to 9, 11
        // and 12, leaving row 10 free as a gap between the timer settings and the analog outputs.
        // The line rows start at 13 on both sides, so each line's input faces its output.
        CPrimitiveSymbol& s = Box(t, 1013, "LabJack U3");
        s.AddInputPin(1, ctTrigger, "Open", "Open the device");
        s.AddInputPin(2, ctString, "Address", "Device address; empty: the first U3");
        s.AddInputPin(3, ctString, "Lines", "Line configuration");
        s.AddInputPin(4, ctTrigger, "Set Lines", "Apply the line configuration");
        s.AddInputPin(5, ctInt, "Offset", "Timer and counter pin offset");
        s.AddInputPin(6, ctString, "Timers", "Timer configuration");
        s.AddInputPin(7, ctInt, "Counters", "Number of counters");
        s.AddInputPin(8, ctTrigger, "Set Timers", "Apply the timer configuration");
        // One integer pin serves four resets. The numbers start at 1, so the value for a timer or
        // counter is not its own index: 1 is timer 0 and 3 is counter 0.
        s.AddInputPin(9, ctInt, "Reset", "Reset 1 timer 0, 2 timer 1, 3 counter 0, 4 counter 1", 2.0f);
        s.AddInputPin(11, ctFloat, "DAC0", "Analog output 0, volts", 2.0f);
        s.AddInputPin(12, ctFloat, "DAC1", "Analog output 1, volts", 2.0f);
        AddInputRows(s, 13, 16, ctPlainBoolean, "IO%d", 4, "Line value when the line is an output", 2.0f);
        s.AddOutputPin(1, ctBoolean, "Open", "The device is open");
        s.AddOutputPin(2, ctFloat, "Temp", "Internal temperature, degrees Celsius");
        // Four rows from 9 give AIN0 to AIN3 on rows 9 to 12, directly above IO4 on row 13. Down
        // the right side the lines thus read 0 to 19 without a break. Moving one of the two calls
        // needs the other moved with it.
        AddOutputRows(s, 9, 4, ctFloat, "AIN%d", 0, "Analog input, volts");
        AddOutputRows(s, 13, 16, ctBoolean, "IO%d", 4, "Line state or value");
        Finish(s, g, kToolbox);
    }

    // LabJack U3 with every line flexible.
    {
        // Rows 1 to 12 on the input side match 1013, row 10 again left free. The difference is in
        // the lines: every one is flexible here, so there are no separate analog rows.
        CPrimitiveSymbol& s = Box(t, 1014, "LabJack U3-LV");
        s.AddInputPin(1, ctTrigger, "Open", "Open the device");
        s.AddInputPin(2, ctString, "Address", "Device address; empty: the first U3");
        s.AddInputPin(3, ctString, "Lines", "Line configuration");
        s.AddInputPin(4, ctTrigger, "Set Lines", "Apply the line configuration");
        s.AddInputPin(5, ctInt, "Offset", "Timer and counter pin offset");
        s.AddInputPin(6, ctString, "Timers", "Timer configuration");
        s.AddInputPin(7, ctInt, "Counters", "Number of counters");
        s.AddInputPin(8, ctTrigger, "Set Timers", "Apply the timer configuration");
        s.AddInputPin(9, ctInt, "Reset", "Reset 1 timer 0, 2 timer 1, 3 counter 0, 4 counter 1");
        s.AddInputPin(11, ctFloat, "DAC0", "Analog output 0, volts");
        s.AddInputPin(12, ctFloat, "DAC1", "Analog output 1, volts");
        // Twenty rows from 13 end at row 32, and the labels start at 0, giving IO0 to IO19. The
        // output call below uses the same first row, count and first label; the three must stay
        // equal for each line's value and state to share a row.
        AddInputRows(s, 13, 20, ctPlainBoolean, "IO%d", 0, "Line value when the line is an output", 2.0f);
        s.AddOutputPin(1, ctBoolean, "Open", "The device is open");
        s.AddOutputPin(2, ctFloat, "Temp", "Internal temperature, degrees Celsius");
        AddOutputRows(s, 13, 20, ctBoolean, "IO%d", 0, "Line state or value");
        Finish(s, g, kToolbox);
    }

    TitledBox(t, g, 1018, "", kToolbox);
    // A data glyph takes two input types, then the output type, then the label. 1020 and 1021
    // carry the same "Xor" label and differ just in type: Boolean on the first, integer on the
    // second, where the operation works on the bits.
    DataGlyph(t, 1020, ctBoolean, ctBoolean, ctBoolean, "Xor", kToolbox);
    DataGlyph(t, 1021, ctInt, ctInt, ctInt, "Xor", kToolbox);
    DataGlyph(t, 1022, ctInt, ctInt, ctInt, "BitOr", kToolbox);
    Converter(t, 1023, ctInt, ctInt, "Not", kToolbox);
    // "Frame" names both the trigger that takes a picture and the bitmap that comes out. Names may
    // repeat within a symbol, so a pin is identified by its side and position rather than by its
    // text.
    PinBox(t, g, 1024, "Ximea Camera",
           {{ctInt, "Device", "Index of the camera"},
            {ctTrigger, "Open"},
            {ctTrigger, "Close"},
            {ctTrigger, "Frame", "Take a frame"},
            {ctInt, "Width"},
            {ctInt, "Height"},
            {ctInt, "Format", "0 8-bit grey, 1 16-bit grey, 2 24-bit RGB, 3 32-bit RGB"},
            {ctInt, "Frame Rate"},
            {ctInt, "Exposure", "Microseconds"},
            {ctFloat, "Gain", "Decibels"},
            {ctInt, "Downsampling", "1, 2 or 4"}},
           {{ctBitmap, "Frame"}}, kToolbox);

    // Measurement Computing USB-1208FS.
    {
        // Rows are chosen so that related pins face each other: AO0 and AI0 start at row 5, D0 at
        // row 13, and the counter's Reset and Count meet at row 29. Input rows 4 and 7 to 12 stay
        // empty for this.
        CPrimitiveSymbol& s = BadgedBox(t, 1025, "USB-1208FS");
        s.AddInputPin(1, ctInt, "Board", "Board number");
        s.AddInputPin(2, ctString, "Config", "Configuration text");
        s.AddInputPin(3, ctTrigger, "Apply", "Apply the configuration");
        // The value is a raw converter step, not volts: 4095 is 2^12 - 1, the top of a 12-bit
        // range. The analog inputs on the other side are given in volts, so the two can't be
        // linked without scaling.
        s.AddInputPin(5, ctInt, "AO0", "Analog output 0, 0 to 4095", 2.0f);
        s.AddInputPin(6, ctInt, "AO1", "Analog output 1, 0 to 4095", 2.0f);
        // Sixteen rows from 13 end at row 28, which is why the counter sits on row 29. A change to
        // this count has to move Reset and Count as well, or their rows would overlap the bits.
        AddInputRows(s, 13, 16, ctPlainBoolean, "D%d", 0, "Bit value when its port is an output", 2.0f);
        s.AddInputPin(29, ctTrigger, "Reset", "Reset the counter", 2.0f);
        s.AddOutputPin(1, ctString, "Status", "Status text");
        AddOutputRows(s, 5, 8, ctFloat, "AI%d", 0, "Analog input, volts");
        AddOutputRows(s, 13, 16, ctBoolean, "D%d", 0, "Bit state");
        s.AddOutputPin(29, ctInt, "Count", "Counter");
        Finish(s, g, kToolbox);
    }

    // Phidgets frequency counter, two channels.
    {
        // Both channels use the same four input names, so the group labels are what tells them
        // apart. A label takes its first row and the number of rows it spans: rows 3 to 6 for
        // channel 0 and rows 7 to 10 for channel 1.
        CPrimitiveSymbol& s = Box(t, 1028, "Phidgets Frequency");
        s.AddInputPin(1, ctTrigger, "Open", "Open the device");
        s.AddInputPin(2, ctString, "Serial", "Serial number; empty: the first found");
        s.AddInputGroupLabel(3, 4, "0");
        s.AddInputPin(3, ctBoolean, "On", "Channel enabled");
        s.AddInputPin(4, ctInt, "Filter", "Filter type");
        s.AddInputPin(5, ctInt, "Timeout", "Time-out in microseconds");
        s.AddInputPin(6, ctTrigger, "Reset", "Reset the totals");
        s.AddInputGroupLabel(7, 4, "1");
        s.AddInputPin(7, ctBoolean, "On", "Channel enabled");
        s.AddInputPin(8, ctInt, "Filter", "Filter type");
        s.AddInputPin(9, ctInt, "Timeout", "Time-out in microseconds");
        s.AddInputPin(10, ctTrigger, "Reset", "Reset the totals");
        s.AddOutputPin(1, ctBoolean, "Open", "The device is attached");
        // The outputs have no group label, so their help texts name the channel. Each channel
        // fills three rows against four on the input side. Row 6 is left empty so that channel 1
        // starts at row 7, level with its inputs.
        s.AddOutputPin(3, ctFloat, "Freq", "Channel 0 frequency, Hz");
        s.AddOutputPin(4, ctInt, "Time", "Channel 0 total time, microseconds");
        s.AddOutputPin(5, ctInt, "Count", "Channel 0 total count");
        s.AddOutputPin(7, ctFloat, "Freq", "Channel 1 frequency, Hz");
        s.AddOutputPin(8, ctInt, "Time", "Channel 1 total time, microseconds");
        s.AddOutputPin(9, ctInt, "Count", "Channel 1 total count");
        Finish(s, g, kToolbox);
    }

    // Measurement Computing USB-1608FS.
    {
        // Here the analog inputs take rows 3 to 10 and the bits rows 11 to 18, which puts Reset
        // and Count together on row 19. On the input side rows 4 to 10 stay empty, so that each D
        // input keeps the row of its D output.
        CPrimitiveSymbol& s = BadgedBox(t, 1031, "USB-1608FS");
        s.AddInputPin(1, ctInt, "Board", "Board number");
        s.AddInputPin(2, ctString, "Config", "Configuration text");
        s.AddInputPin(3, ctTrigger, "Apply", "Apply the configuration", 2.0f);
        AddInputRows(s, 11, 8, ctPlainBoolean, "D%d", 0, "Bit value when the port is an output", 2.0f);
        s.AddInputPin(19, ctTrigger, "Reset", "Reset the counter", 2.0f);
        s.AddOutputPin(1, ctString, "Status", "Status text");
        AddOutputRows(s, 3, 8, ctFloat, "AI%d", 0, "Analog input, volts");
        AddOutputRows(s, 11, 8, ctBoolean, "D%d", 0, "Bit state");
        s.AddOutputPin(19, ctInt, "Count", "Counter");
        Finish(s, g, kToolbox);
    }

    // The OWL bridge: the selected id sits apart from the two triggers.
    {
        CPrimitiveSymbol& s = Box(t, 1032, "OWL");
        s.AddInputPin(1, ctTrigger, "Start", "Start the bridge");
        s.AddInputPin(2, ctTrigger, "Read", "Read the device's values");
        // Row 5 is also the row of the Value output, so the id that is asked for faces the value
        // it selects. Ids and Values on rows 3 and 4 carry the whole list, whatever is selected.
        s.AddInputPin(5, ctInt, "Id", "The id whose value is selected; 0: the first");
        s.AddOutputPin(1, ctBoolean, "Started");
        s.AddOutputPin(2, ctString, "Status");
        s.AddOutputPin(3, ctIntArray, "Ids");
        s.AddOutputPin(4, ctFloatArray, "Values");
        s.AddOutputPin(5, ctFloat, "Value", "The selected id's value");
        Finish(s, g, kToolbox);
    }
    // The two conversions mirror each other: 1033 goes from ctValue to ctMono, 1034 from ctMono to
    // ctValue.
    SmallOperator(t, 1033, ctValue, ctMono, "ToMono", kToolbox);
    SmallOperator(t, 1034, ctMono, ctValue, "ToFrame", kToolbox);
    // Ruby to mono that asks for each block's samples, and mono to Ruby
    // frames on request.
    PinBox(t, g, 1035, "Ruby To Mono", {}, {{ctMono, ""}, {ctValue, "Request", "Number of samples asked for"}},
           kToolbox);
    // The request runs against the samples. 1035 receives its samples on demand, so Request is an
    // output there, telling the source how many are needed. 1036 sends on demand, so Request is an
    // input and the frame answers it.
    PinBox(t, g, 1036, "To Ruby", {{ctMono, ""}, {ctValue, "Request", "Number of samples to send"}},
           {{ctValue, "Frame", "The newest samples"}}, kToolbox);

    // The ZigBee coordinator and devices: a device's address, find and
    // check, its status and power level, then its own pins.
    {
        // Builds one device symbol from its id, title and pin lists. It captures t and g by
        // reference, which is sound because it is called only inside this block. The rows are
        // numbered by their order in the lists, so a row inserted in the shared lists below shifts
        // the pins after it in each device that uses them.
        const auto netvox = [&](int id, const char* title, std::vector<SymbolPinRow> inputs,
                                std::vector<SymbolPinRow> outputs) {
            CPrimitiveSymbol& s = BadgedBox(t, id, title);
            AddPinRows(s, inputs, outputs);
            Finish(s, g, kToolbox);
        };
        // The coordinator has its own pins and does not use the shared device and state lists,
        // having no address to find. Setting 2 has a lower limit of 1, so an unset 0 is outside
        // its range.
        netvox(1037, "Netvox USB",
               {{ctTrigger, "Open", "Open the ZigBee network"},
                {ctInt, "Setting 1", "Word 1 of the coordinator's settings"},
                {ctInt, "Setting 2", "Word 2 of the coordinator's settings; at least 1"}},
               {{ctBoolean, "Up", "The network is open"}, {ctString, "Status"}});
        // These three rows open the input side of 1038 to 1041, so a device's own inputs begin at
        // row 4.
        const std::vector<SymbolPinRow> device = {{ctString, "IEEE", "The device's IEEE address"},
                                                  {ctTrigger, "Find", "Find the device on the network"},
                                                  {ctTrigger, "Check", "Find the device and check that it answers"}};
        // These two rows open the output side of the same four devices, so their own outputs begin
        // at row 3.
        const std::vector<SymbolPinRow> state = {{ctString, "Status"},
                                                 {ctInt, "Power Level", "The device's power source level"}};
        // Joins a shared list and a device's own rows. The first parameter is taken by value, so
        // the insert works on a copy and device and state stay unchanged for the next call. For
        // 1039 the three device rows and the three report settings give six inputs.
        const auto with = [](std::vector<SymbolPinRow> rows, std::initializer_list<SymbolPinRow> more) {
            rows.insert(rows.end(), more);
            return rows;
        };
        // An initializer_list does not own its elements in the way a vector does. They live as
        // long as this variable, to the end of the block, and copying the list copies no rows.
        // That suits its two uses in 1039 and 1041, where the insert copies the rows, but it must
        // not be kept or returned beyond the block.
        const std::initializer_list<SymbolPinRow> reportSettings = {{ctInt, "Min", "Shortest report interval, seconds"},
                                                                    {ctInt, "Max", "Longest report interval, seconds"},
                                                                    {ctInt, "Change", "Change that is reported"}};
        // The outlet takes two rows of its own after the shared ones, making five inputs and seven
        // outputs. On appears on both sides: the input switches the outlet, the output reports it.
        netvox(
            1038, "Netvox Power Outlet",
            with(device, {{ctBoolean, "On", "Switch the outlet on or off"}, {ctTrigger, "Toggle"}}),
            with(state,
                 {{ctBoolean, "On"}, {ctInt, "Current"}, {ctInt, "Voltage"}, {ctInt, "Power"}, {ctFloat, "Energy"}}));
        netvox(1039, "Netvox Temp Sensor", with(device, reportSettings),
               with(state, {{ctFloat, "Temp"}, {ctFloat, "Humidity"}, {ctInt, "UV", "Ultraviolet"}}));
        // Heartbeat also appears twice, as the period to write on the input side and the period in
        // force on the output side. This device has no report settings, so its inputs end at row
        // 4.
        netvox(1040, "Netvox Alarm Security", with(device, {{ctInt, "Heartbeat", "Heartbeat period to write"}}),
               with(state, {{ctString, "Zone Type"},
                            {ctInt, "Heartbeat", "Heartbeat period"},
                            {ctBoolean, "Alarm 1"},
                            {ctBoolean, "Alarm 2"},
                            {ctBoolean, "Alarm 3"}}));
        netvox(1041, "Netvox Light Sensor", with(device, reportSettings), with(state, {{ctInt, "Brightness"}}));
    }
    // From here to 1047 both inputs and the output are ctTemplate. The labels of 1046 and 1047
    // differ by case alone, "M" and "m", so a case-insensitive search or replace would mix them
    // up.
    DataGlyph(t, 1042, ctTemplate, ctTemplate, ctTemplate, "Add", kToolbox);
    DataGlyph(t, 1043, ctTemplate, ctTemplate, ctTemplate, "Sub", kToolbox);
    DataGlyph(t, 1044, ctTemplate, ctTemplate, ctTemplate, "Mult", kToolbox);
    DataGlyph(t, 1045, ctTemplate, ctTemplate, ctTemplate, "Div", kToolbox);
    DataGlyph(t, 1046, ctTemplate, ctTemplate, ctTemplate, "M", kToolbox);
    DataGlyph(t, 1047, ctTemplate, ctTemplate, ctTemplate, "m", kToolbox);
    // The comparisons 1048 to 1052 take two ctTemplate inputs but give a ctBoolean, which can feed
    // the selector of 1057 or the condition of 1060.
    DataGlyph(t, 1048, ctTemplate, ctTemplate, ctBoolean, "=", kToolbox);
    DataGlyph(t, 1049, ctTemplate, ctTemplate, ctBoolean, "<", kToolbox);
    DataGlyph(t, 1050, ctTemplate, ctTemplate, ctBoolean, "<=", kToolbox);
    DataGlyph(t, 1051, ctTemplate, ctTemplate, ctBoolean, ">", kToolbox);
    DataGlyph(t, 1052, ctTemplate, ctTemplate, ctBoolean, ">=", kToolbox);
    // The one glyph in this run whose second input is a trigger and not a second operand.
    DataGlyph(t, 1053, ctTemplate, ctTrigger, ctTemplate, "T", kToolbox);
    DataGlyph(t, 1054, ctTemplate, ctTemplate, ctTemplate, "L", kToolbox);
    Converter(t, 1056, ctTemplate, ctTemplate, "Block", kToolbox, 8.0f);

    // The data select: a green circle with a white "S".
    {
        // The circle's centre is x 0.5 + 1.5 = 2 and y 1.5 + 1.5 = 3, level with the middle input
        // and the output at height 3. The inputs stand at 1, 3 and 5 in the order false, true,
        // selector. Swapping the first two types or helps would go unnoticed by the compiler,
        // since both are ctTemplate.
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1057);
        s.SetTitleText("Select");
        s.SetGeometry(-1.0f, 0.0f, 6.0f, 6.0f);
        s.AddFilledEllipse(RectF(0.5f, 1.5f, 3.0f, 3.0f), kGreen);
        s.AddText(RectF(0.5f, 2.1f, 3.0f, 2.0f), "S", kTextSize, kWhite, kCentred);
        s.AddInputConnectorSymbol(1.0f, ctTemplate, CString(), "Taken while the selector is false");
        s.AddInputConnectorSymbol(3.0f, ctTemplate, CString(), "Taken while the selector is true");
        s.AddInputConnectorSymbol(5.0f, ctBoolean, CString(), "Selector");
        s.AddOutputConnectorSymbol(3.0f, ctTemplate, CString(), CString());
        s.SetFlags(kToolbox);
    }

    Converter(t, 1058, ctTemplate, ctTemplate, "Change", kToolbox, 8.0f);

    // Array builder: one input per element and a spare one; it draws its own body.
    {
        // Just the first input is declared, as the number of inputs follows the elements. No shape
        // is added, since the body is drawn elsewhere. The title and size still have to be set
        // here.
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1059);
        s.SetTitleText("Array");
        s.SetGeometry(-1.0f, 0.0f, 6.0f, 4.0f);
        s.AddInputConnectorSymbol(3.0f, ctTemplate, CString(), CString());
        s.AddOutputConnectorSymbol(3.0f, ctTemplate, CString(), CString());
        s.SetFlags(kToolbox);
    }

    // Trigger switch: a green box with ">>".
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1060);
        s.SetTitleText("Switch");
        s.SetGeometry(-1.0f, 0.0f, 6.0f, 4.0f);
        // The box covers y 0.4 to 3.6 and is centred on the symbol's height of 4. The text sits in
        // its upper half, y 0.5 to 2.1, on the line between the input and output at height 1. The
        // condition enters below, at height 3.
        s.AddFilledRect(RectF(0.0f, 0.4f, 4.0f, 3.2f), kGreen);
        s.AddText(RectF(0.0f, 0.5f, 4.0f, 1.6f), ">>", kSmallTextSize, kWhite, kCentred);
        s.AddInputConnectorSymbol(1.0f, ctTemplate, CString(), CString());
        s.AddInputConnectorSymbol(3.0f, ctBoolean, CString(), "Passes while true");
        s.AddOutputConnectorSymbol(1.0f, ctTemplate, CString(), CString());
        s.SetFlags(kToolbox);
    }

    // The array position in Devices is the number that 1062 takes as its Index. 1062 gives an
    // Index back as well, so the choice actually made can be compared with the one asked for.
    PinBox(t, g, 1061, "DirectSound Inputs", {},
           {{ctInt, "Count", "Number of input devices"}, {ctStringArray, "Devices", "Their names"}}, kToolbox);
    PinBox(t, g, 1062, "DirectSound Input", {{ctInt, "Index", "Index in the input device list"}},
           {{ctInt, "Index", "Index of the chosen input device"}}, kToolbox);

    // Array split: the array in, one output per element and a spare one; it
    // draws its own body.
    {
        // The counterpart of 1059 with the roles of the sides exchanged: here the outputs grow. It
        // too declares one pin per side at height 3 and adds no shapes, but it is 8 wide where
        // 1059 is 6.
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1063);
        s.SetTitleText("Split");
        s.SetGeometry(-1.0f, 0.0f, 8.0f, 4.0f);
        s.AddInputConnectorSymbol(3.0f, ctTemplate, CString(), CString());
        s.AddOutputConnectorSymbol(3.0f, ctTemplate, CString(), CString());
        s.SetFlags(kToolbox);
    }

    // Levels are text, two digits for a channel with no separator named. "FF80" sets channel 1 to
    // 255 and channel 2 to 128. Setting the text and sending it are separate steps, the second
    // being the Send trigger.
    PinBox(t, g, 1064, "DMX",
           {{ctInt, "Device", "Number of the FTDI adapter"},
            {ctTrigger, "Connect"},
            {ctTrigger, "Disconnect"},
            {ctString, "Levels", "Two hexadecimal digits per channel, channel 1 first"},
            {ctTrigger, "Send", "Send the levels"}},
           {{ctString, "Status"}}, kToolbox);
    // Index is a place in the three arrays on the output side, which describe the same devices in
    // the same order. A Refresh can therefore change which device an index means. Report uses
    // hexadecimal text, so "0A1F" stands for the bytes 10 and 31.
    PinBox(t, g, 1065, "HID",
           {{ctInt, "Index", "Place of the device in the lists"},
            {ctTrigger, "Open"},
            {ctTrigger, "Close"},
            {ctString, "Report", "Two hexadecimal digits per byte"},
            {ctTrigger, "Send"},
            {ctTrigger, "Refresh"}},
           {{ctBoolean, "Connected"},
            {ctStringArray, "Products"},
            {ctStringArray, "Manufacturers"},
            {ctStringArray, "Hardware Ids"},
            {ctString, "Received"}},
           kToolbox);
    PinBox(t, g, 1066, "Schematic Folder", {}, {{ctString, "Folder"}, {ctString, "File", "The schematic's file name"}},
           kToolbox);
    // The two sides form a handshake: Closing announces the close, and with Hold true the close
    // waits for the Done trigger. Work started by Closing must therefore end in Done whenever Hold
    // is set.
    PinBox(t, g, 1068, "About To Close",
           {{ctBoolean, "Hold", "Hold the close until Done"}, {ctTrigger, "Done", "The closing work is done"}},
           {{ctTrigger, "Closing", "The plug-in is closing"}}, kToolbox);

    {
        // The one symbol in this function finished with kHidden; the others get kToolbox. Anyone
        // copying this block for a visible symbol has to change the flag.
        CPrimitiveSymbol& s = Box(t, 1069, "Frame DLL");
        s.AddInputPin(1, ctValue, "Frame", "The audio frame");
        s.AddInputPin(2, ctString, "DLL", "Path of the library");
        s.AddInputPin(3, ctString, "Function", "Name of the function");
        s.AddInputPin(4, ctFloatArray, "Params", "Parameters");
        s.AddOutputPin(1, ctValue, "Frame", "The frame the function returned");
        Finish(s, g, kHidden);
    }

    {
        // Six inputs face six outputs. The last three outputs are invisible and unnamed, and stand
        // opposite Unload, Call and Value Call. The first three report back on the inputs beside
        // them: the library, the function and the memory mode.
        CPrimitiveSymbol& s = Box(t, 1070, "External DLL");
        AddPinRows(s,
                   {{ctString, "DLL", "Path of the library"},
                    {ctString, "Function", "Name of the function"},
                    {ctBoolean, "Memory", "Keep the library in the schematic"},
                    {ctTrigger, "Unload", "Free the library"},
                    {ctTrigger, "Call", "Call the function"},
                    {ctValue, "Value Call", "Call the function for the Value parameters"}},
                   {{ctBoolean, "Found", "The library is there"},
                    {ctBoolean, "Function", "The function was found"},
                    {ctBoolean, "Memory", "Memory mode is on"},
                    {ctInvisible, ""},
                    {ctInvisible, ""},
                    {ctInvisible, ""}});
        Finish(s, g, kToolbox);
    }
    InputTag(t, 1071, ctTrigger, "Goal", kToolbox);
    PinBox(t, g, 1072, "Goal Progress", {{ctTrigger, "Reset", "Start every goal over"}},
           {{ctInt, "Goals", "Number of teaching goals"},
            {ctInt, "Completed", "Number of completed goals"},
            {ctString, "Report", "One line per goal"}},
           kToolbox);

    // Measurement Computing USB-TEMP.
    {
        // The layout follows 1031: eight measured values on rows 3 to 10 and eight bits on rows 11
        // to 18. There is no counter, so nothing follows on row 19. The bits keep the same rows on
        // both sides.
        CPrimitiveSymbol& s = BadgedBox(t, 1073, "USB-TEMP");
        s.AddInputPin(1, ctInt, "Board", "Board number");
        s.AddInputPin(2, ctString, "Config", "Configuration text");
        s.AddInputPin(3, ctTrigger, "Apply", "Apply the configuration");
        AddInputRows(s, 11, 8, ctPlainBoolean, "D%d", 0, "Bit value when the port is an output", 2.0f);
        s.AddOutputPin(1, ctString, "Status", "Status text");
        AddOutputRows(s, 3, 8, ctFloat, "T%d", 0, "Temperature in the chosen scale, or volts");
        AddOutputRows(s, 11, 8, ctBoolean, "D%d", 0, "Bit state");
        Finish(s, g, kToolbox);
    }

    // The I/O board hub. Outputs whose names begin with "Unique" answer an
    // integer pull with the hub's own number (the port ids the modules use).
    {
        CPrimitiveSymbol& s = Box(t, 1074, "Grisbox");
        // Rows are numbered by list order, from 1. The inputs end at row 15 with Level. On the
        // output side the status and digital inputs fill rows 1 to 6, the analog values 7 to 10,
        // the flags 11 to 14, an invisible pin row 15 and the claws 16 to 19. The invisible pin
        // takes a row of its own and so separates the claws from the flags.
        AddPinRows(s,
                   {{ctTrigger, "Reconnect"},
                    {ctString, "Board", "Empty: the first board; a digit: its place; COMn: Bluetooth; or a board id"},
                    {ctBoolean, "Out 1", "Digital output"},
                    {ctBoolean, "Out 2", "Digital output"},
                    {ctBoolean, "Out 3", "Digital output"},
                    {ctBoolean, "Out 4", "Digital output"},
                    {ctInt, "Ch 1", "Channel value, 0 to 999"},
                    {ctInt, "Ch 2", "Channel value, 0 to 999"},
                    {ctInt, "Ch 3", "Channel value, 0 to 999"},
                    {ctInt, "Ch 4", "Channel value, 0 to 999"},
                    {ctInt, "Ch 5", "Channel value, 0 to 999"},
                    {ctInt, "Ch 6", "Channel value, 0 to 999"},
                    {ctInt, "Ch 7", "Channel value, 0 to 999"},
                    {ctInt, "Ch 8", "Channel value, 0 to 999"},
                    {ctInt, "Level", "0 to 100; 99 unlinked"}},
                   {{ctBoolean, "Connected"},
                    {ctString, "Unique Status", "Board and version; link to the internal module"},
                    {ctBoolean, "In 1", "Digital input"},
                    {ctBoolean, "In 2", "Digital input"},
                    {ctBoolean, "In 3", "Digital input"},
                    {ctBoolean, "In 4", "Digital input"},
                    {ctInt, "Analog 1"},
                    {ctInt, "Analog 2"},
                    {ctInt, "Analog 3"},
                    {ctInt, "Analog 4"},
                    {ctBoolean, "Unique Flag 1", "Board flag; as an integer the fifth analog value"},
                    {ctBoolean, "Flag 2"},
                    {ctBoolean, "Flag 3"},
                    {ctBoolean, "Flag 4"},
                    {ctInvisible, ""},
                    {ctInt, "Claw 1", "Link to a module"},
                    {ctInt, "Claw 2", "Link to a module"},
                    {ctInt, "Claw 3", "Link to a module"},
                    {ctInt, "Claw 4", "Link to a module"}});
        // Spans rows 16 to 19, the four claws. The numbers are not derived from the list above, so
        // inserting or removing an output before the claws means changing the 16 here as well.
        s.AddOutputGroupLabel(16, 4, "Claws");
        Finish(s, g, kToolbox);
    }

    // The board's plug-in modules: input 0 links to a claw of the hub.
    const SymbolPinRow claw{ctInt, "Claw", "Link to a claw of the Grisbox hub"};
    // An invisible output that takes the first place on a module's output side, opposite the claw.
    // Visible outputs therefore start at row 2: in 1075, In 1 faces Out 1. Leaving it out would
    // move every visible output up by one place.
    const SymbolPinRow attached{ctInvisible, ""};
    PinBox(t, g, 1075, "Gbx Digital IO",
           {claw, {ctBoolean, "Out 1"}, {ctBoolean, "Out 2"}, {ctBoolean, "Out 3"}, {ctBoolean, "Out 4"}},
           {attached, {ctBoolean, "In 1"}, {ctBoolean, "In 2"}, {ctBoolean, "In 3"}}, kToolbox);
    PinBox(t, g, 1076, "Gbx Temp IR", {claw},
           {attached, {ctFloat, "Object", "Degrees"}, {ctFloat, "Ambient", "Degrees"}}, kToolbox);
    PinBox(t, g, 1077, "Gbx Cap Sense", {claw},
           {attached, {ctBoolean, "Touch 1"}, {ctBoolean, "Touch 2"}, {ctInt, "Value"}}, kToolbox);
    PinBox(t, g, 1078, "Gbx Relay", {claw, {ctBoolean, "Relay 1"}, {ctBoolean, "Relay 2"}}, {attached}, kToolbox);
    PinBox(t, g, 1079, "Gbx 7 Seg LED", {claw, {ctInt, "Number"}, {ctBoolean, "Flag"}}, {attached}, kToolbox);
    // Unlike the neighbouring modules this one has no invisible first output, so Sounding is
    // output 0. Two inputs are named Beep, an integer and a trigger, told apart by type and order.
    // The limits meet without overlap: a Tone of 49 is still silent, and 49 is the highest Beep.
    PinBox(t, g, 1080, "Gbx Buzzer",
           {claw, {ctInt, "Tone", "Below 50: silent"}, {ctInt, "Beep", "Up to 49"}, {ctTrigger, "Beep"}},
           {{ctBoolean, "Sounding"}}, kToolbox);
    PinBox(t, g, 1081, "Gbx 8 x 8 LED", {claw, {ctInt, "Mode"}, {ctString, "Content"}, {ctTrigger, "Show"}}, {attached},
           kToolbox);
    PinBox(t, g, 1082, "Gbx Proximity", {claw}, {attached, {ctFloat, "Distance"}}, kToolbox);
    PinBox(t, g, 1083, "Gbx Accel", {claw}, {attached, {ctFloat, "X"}, {ctFloat, "Y"}, {ctFloat, "Z"}}, kToolbox);
    PinBox(t, g, 1084, "Gbx Speakup", {claw}, {attached, {ctInt, "Value", "-1 before the first"}}, kToolbox);

    // Trigger to index: it draws its own body.
    {
        // Created without Box, so there is no Finish and the geometry and flags are set by hand.
        // It still uses the row-numbered pin calls, which lets its pins carry names and help.
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1085);
        s.SetTitleText("Trigger Index");
        s.SetGeometry(-1.0f, 0.0f, 6.0f, 4.0f);
        // The first of its growing row of inputs, and its output.
        s.AddInputPin(1, ctTrigger, "Trig", "A trigger here sends this input's index");
        s.AddOutputPin(1, ctInt, "Index", "The index of the input last triggered");
        s.SetFlags(kToolbox);
    }

    PinBox(t, g, 1086, "Gbx Gyro", {claw}, {attached, {ctInt, "X"}, {ctInt, "Y"}, {ctInt, "Z"}}, kToolbox);
    PinBox(t, g, 1087, "Gbx RFID", {claw}, {attached, {ctString, "Tag"}}, kToolbox);
    // Its first input is a String and links to the hub's status output, not to a claw, so the
    // shared claw row can't be used. The three Send triggers share name and type and have no help;
    // their order on rows 12 to 14 is the sole difference. Adding a value above them would shift
    // them.
    PinBox(t, g, 1088, "Gbx Segway",
           {{ctString, "Hub", "Link to the Grisbox hub's status"},
            {ctInt, "Value 1"},
            {ctInt, "Value 2"},
            {ctFloat, "Value 3"},
            {ctFloat, "Value 4"},
            {ctFloat, "Value 5"},
            {ctInt, "Value 6"},
            {ctInt, "Value 7"},
            {ctFloat, "Value 8", "0 to 1, sent"},
            {ctFloat, "Value 9"},
            {ctInt, "Value 10", "0 to 255, sent"},
            {ctTrigger, "Send"},
            {ctTrigger, "Send"},
            {ctTrigger, "Send"}},
           {attached, {ctFloat, "Value"}}, kToolbox);
    PinBox(t, g, 1089, "Gbx LED Strip",
           {claw,
            {ctInt, "Value 1"},
            {ctInt, "Value 2"},
            {ctInt, "Value 3"},
            {ctInt, "Value 4"},
            {ctInt, "Value 5"},
            {ctTrigger, "Send"}},
           {attached}, kToolbox);
    PinBox(t, g, 1090, "Racing Telemetry", {{ctBoolean, "On", "Read the telemetry while true"}},
           {{ctBoolean, "Active", "Data is arriving"}, {ctString, "Data", "The last data set"}}, kToolbox);
    // Device takes one of the texts that 1092 lists under Devices. The buttons share one array,
    // while each axis has a pin of its own. For the POV pins -1 means centred because 0 degrees is
    // a real direction, so a test for "not zero" would miss that direction.
    PinBox(t, g, 1091, "Joystick",
           {{ctString, "Device", "Instance GUID text; empty for the first game controller"},
            {ctBoolean, "Open", "Open while true"}},
           {{ctBoolean, "Open", "The device is open"},
            {ctIntArray, "Buttons", "The 32 button states, 0 or 1"},
            {ctFloat, "X", "-1 to 1"},
            {ctFloat, "Y", "-1 to 1"},
            {ctFloat, "Z", "-1 to 1"},
            {ctFloat, "X Rot", "-1 to 1"},
            {ctFloat, "Y Rot", "-1 to 1"},
            {ctFloat, "Z Rot", "-1 to 1"},
            {ctFloat, "Slider 1", "-1 to 1"},
            {ctFloat, "Slider 2", "-1 to 1"},
            {ctFloat, "POV 1", "Degrees, -1 centred"},
            {ctFloat, "POV 2", "Degrees, -1 centred"},
            {ctFloat, "POV 3", "Degrees, -1 centred"},
            {ctFloat, "POV 4", "Degrees, -1 centred"}},
           kToolbox);
    // Both arrays follow the same order: Names is for showing, and the entry at the same position
    // in Devices goes to the Device input of 1091.
    PinBox(t, g, 1092, "Joystick List", {{ctTrigger, "Refresh"}},
           {{ctStringArray, "Names", "Product names"}, {ctStringArray, "Devices", "Instance GUID texts"}}, kToolbox);
    // Here every button has its own Boolean pin, rows 2 to 15, in contrast to the array of 1091.
    // The analog values follow on rows 16 to 21. Sticks run from -1 to 1 around a centre, triggers
    // and motors from 0 to 1 with rest at 0.
    PinBox(t, g, 1093, "XBox 360",
           {{ctInt, "Pad", "Pad number, 0 to 3"},
            {ctBoolean, "Connect", "Connected while true"},
            {ctFloat, "Left Motor", "0 to 1"},
            {ctFloat, "Right Motor", "0 to 1"}},
           {{ctBoolean, "Connected"},
            {ctBoolean, "A"},
            {ctBoolean, "B"},
            {ctBoolean, "X"},
            {ctBoolean, "Y"},
            {ctBoolean, "Up"},
            {ctBoolean, "Down"},
            {ctBoolean, "Left"},
            {ctBoolean, "Right"},
            {ctBoolean, "Left Shoulder"},
            {ctBoolean, "Right Shoulder"},
            {ctBoolean, "Start"},
            {ctBoolean, "Back"},
            {ctBoolean, "Left Thumb"},
            {ctBoolean, "Right Thumb"},
            {ctFloat, "Left X", "-1 to 1"},
            {ctFloat, "Left Y", "-1 to 1, up positive"},
            {ctFloat, "Right X", "-1 to 1"},
            {ctFloat, "Right Y", "-1 to 1, up positive"},
            {ctFloat, "Left Trigger", "0 to 1"},
            {ctFloat, "Right Trigger", "0 to 1"}},
           kToolbox);

    {
        // The body is a named area rather than filled shapes and text. One unnamed String pin
        // stands on each side at height 1.
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1110);
        s.SetTitleText("Ruby");
        s.SetGeometry(-1.0f, 0.0f, 22.0f, 18.0f);
        s.SetArea(RectF(2.0f, 2.0f, 32.0f, 38.0f), "editArea");
        s.AddInputConnectorSymbol(1.0f, ctString, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctString, CString(), CString());
        s.SetFlags(kToolbox);
    }

    // Poly to mono minimum and maximum: operators whose second output is the
    // String of the voice source's listing.
    Operator(t, 1112, ctPoly, ctMono, "m", kToolbox);

    // The call names one output type, ctMono; the second output, the String, comes with the
    // Operator recipe. As in the data glyphs, case alone separates this "M" from the "m" of 1112.
    Operator(t, 1113, ctPoly, ctMono, "M", kToolbox);
    StreamGlyph(t, 1114, ctStreamDouble, ctStreamDouble, ctStreamDouble, "Div", kToolbox);
    // Setting values and acting on them are separate: address, port and protocol are plain inputs,
    // and Start, Stop and Send are triggers. Log is a Boolean on the input side and a String on
    // the output side, so the switch and the text it concerns share a name.
    PinBox(t, g, 1115, "Network Server",
           {{ctString, "Address"},
            {ctInt, "Port"},
            {ctString, "Protocol", "udp or tcp"},
            {ctTrigger, "Start"},
            {ctTrigger, "Stop"},
            {ctString, "Data"},
            {ctBoolean, "Hex"},
            {ctTrigger, "Send"},
            {ctBoolean, "Log"},
            {ctTrigger, "Clear"}},
           {{ctBoolean, "Running"}, {ctString, "IP"}, {ctString, "Received"}, {ctTrigger, "Sent"}, {ctString, "Log"}},
           kToolbox);
    // Close to 1115 but not the same row for row: the client adds Local Port and has no IP output.
    // Protocol is therefore input 3 on the server and input 4 on the client, which matters when
    // links are copied from one to the other.
    PinBox(t, g, 1116, "Network Client",
           {{ctString, "Host"},
            {ctInt, "Port"},
            {ctInt, "Local Port", "0 for any"},
            {ctString, "Protocol", "udp or tcp"},
            {ctTrigger, "Connect"},
            {ctTrigger, "Disconnect"},
            {ctString, "Data"},
            {ctBoolean, "Hex"},
            {ctTrigger, "Send"},
            {ctBoolean, "Log"},
            {ctTrigger, "Clear"}},
           {{ctBoolean, "Connected"}, {ctString, "Received"}, {ctTrigger, "Sent"}, {ctString, "Log"}}, kToolbox);
    PinBox(t, g, 1117, "VST Host Info", {{ctString, "Vendor"}, {ctString, "Product"}, {ctInt, "Version"}},
           {{ctString, "Vendor"}, {ctString, "Product"}, {ctInt, "Version"}}, kToolbox);
    StreamGlyph(t, 1118, ctStreamDouble, ctStreamDouble, ctStreamDouble, "m", kToolbox);
    StreamGlyph(t, 1119, ctStreamDouble, ctStreamDouble, ctStreamDouble, "M", kToolbox);
    // The stream converters come in a ctStream and a ctStreamDouble form with the same label, here
    // 1122 and 1120 for "Floor". Pin type is the visible difference, so check it before changing
    // an entry found by its label.
    Converter(t, 1120, ctStreamDouble, ctStreamDouble, "Floor", kToolbox);
    Converter(t, 1121, ctStream, ctStream, "Round", kToolbox);
    Converter(t, 1122, ctStream, ctStream, "Floor", kToolbox);
    // The stream comparisons give ctStreamBoolean, the type of the condition input of 1139 and
    // 1140 and of the oscillators' Sync. 1123 compares ctStream values; 1124 to 1128 compare
    // ctStreamDouble values.
    StreamGlyph(t, 1123, ctStream, ctStream, ctStreamBoolean, "=", kToolbox);
    StreamGlyph(t, 1124, ctStreamDouble, ctStreamDouble, ctStreamBoolean, "=", kToolbox);
    StreamGlyph(t, 1125, ctStreamDouble, ctStreamDouble, ctStreamBoolean, "<", kToolbox);
    StreamGlyph(t, 1126, ctStreamDouble, ctStreamDouble, ctStreamBoolean, "<=", kToolbox);
    StreamGlyph(t, 1127, ctStreamDouble, ctStreamDouble, ctStreamBoolean, ">", kToolbox);
    StreamGlyph(t, 1128, ctStreamDouble, ctStreamDouble, ctStreamBoolean, ">=", kToolbox);
    // Input past the limit is not read: of an array of 3000 values, the last 952 have no effect on
    // the output.
    PinBox(t, g, 1129, "Array Read", {{ctFloatArray, "Array", "The first 2048 values are read"}, {ctStream, "Index"}},
           {{ctStream, "Value"}}, kToolbox);

    {
        // Lane n is input n, and 1131 gives it back as output n. The output type ctMono4Double is
        // the input type of 1131, so the two can be linked directly and each lane returns on its
        // own row.
        CPrimitiveSymbol& s = Box(t, 1130, "Pack");
        s.AddInputPin(1, ctMonoDouble, "1", "Lane 1");
        s.AddInputPin(2, ctMonoDouble, "2", "Lane 2");
        s.AddInputPin(3, ctMonoDouble, "3", "Lane 3");
        s.AddInputPin(4, ctMonoDouble, "4", "Lane 4");
        s.AddOutputPin(1, ctMono4Double, "The four lanes in one stream");
        Finish(s, g, kToolbox);
    }

    {
        CPrimitiveSymbol& s = Box(t, 1131, "Unpack");
        s.AddInputPin(1, ctMono4Double, "Four lanes in one stream");
        s.AddOutputPin(1, ctMonoDouble, "1", "Lane 1");
        s.AddOutputPin(2, ctMonoDouble, "2", "Lane 2");
        s.AddOutputPin(3, ctMonoDouble, "3", "Lane 3");
        s.AddOutputPin(4, ctMonoDouble, "4", "Lane 4");
        Finish(s, g, kToolbox);
    }

    Converter(t, 1132, ctStreamDouble, ctStreamDouble, "1/x", kToolbox);
    // 1133 to 1138 are three pairs with equal labels, ctStream first and ctStreamDouble second.
    // The "1/x" of 1132 stands alone in this run, for doubles.
    Converter(t, 1133, ctStream, ctStream, "Abs", kToolbox);
    Converter(t, 1134, ctStreamDouble, ctStreamDouble, "Abs", kToolbox);
    Converter(t, 1135, ctStream, ctStream, "-x", kToolbox);
    Converter(t, 1136, ctStreamDouble, ctStreamDouble, "-x", kToolbox);
    Converter(t, 1137, ctStream, ctStream, "Sqrt", kToolbox);
    Converter(t, 1138, ctStreamDouble, ctStreamDouble, "Sqrt", kToolbox);

    // The stream select: a white circle with a blue "S".
    {
        // Same size, shape and pin heights as the data select 1057; the colours are exchanged to
        // mark the stream form. The condition is itself a stream, so the choice is made where it
        // is true or false along the signal, while 1057 follows a single Boolean.
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1139);
        s.SetTitleText("Select");
        s.SetGeometry(-1.0f, 0.0f, 6.0f, 6.0f);
        s.AddFilledEllipse(RectF(0.5f, 1.5f, 3.0f, 3.0f), kWhite);
        s.AddText(RectF(0.5f, 2.1f, 3.0f, 2.0f), "S", kTextSize, kBlue, kCentred);
        s.AddInputConnectorSymbol(1.0f, ctStream, CString(), "Taken where the condition is false");
        s.AddInputConnectorSymbol(3.0f, ctStream, CString(), "Taken where the condition is true");
        s.AddInputConnectorSymbol(5.0f, ctStreamBoolean, CString(), "Condition");
        s.AddOutputConnectorSymbol(3.0f, ctStream, CString(), CString());
        s.SetFlags(kToolbox);
    }

    // The stream select of doubles: a white circle with a blue "S".
    {
        // Looks exactly like 1139. The two signal inputs and the output are ctStreamDouble, but
        // the condition stays ctStreamBoolean, so a comparison of either precision can drive it.
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1140);
        s.SetTitleText("Select");
        s.SetGeometry(-1.0f, 0.0f, 6.0f, 6.0f);
        s.AddFilledEllipse(RectF(0.5f, 1.5f, 3.0f, 3.0f), kWhite);
        s.AddText(RectF(0.5f, 2.1f, 3.0f, 2.0f), "S", kTextSize, kBlue, kCentred);
        s.AddInputConnectorSymbol(1.0f, ctStreamDouble, CString(), "Taken where the condition is false");
        s.AddInputConnectorSymbol(3.0f, ctStreamDouble, CString(), "Taken where the condition is true");
        s.AddInputConnectorSymbol(5.0f, ctStreamBoolean, CString(), "Condition");
        s.AddOutputConnectorSymbol(3.0f, ctStreamDouble, CString(), CString());
        s.SetFlags(kToolbox);
    }

    // Len makes the delay adjustable in samples. 1143 has no such pin, just the signal in and out.
    PinBox(t, g, 1141, "Delay", {{ctStreamDouble, "In"}, {ctInt, "Len", "Delay in samples"}}, {{ctStreamDouble, "Out"}},
           kToolbox);
    PinBox(t, g, 1142, "Is Playing", {}, {{ctStreamBoolean, "Playing", "True while the host plays"}}, kToolbox);
    PinBox(t, g, 1143, "Sample Delay", {{ctStreamDouble, "In"}}, {{ctStreamDouble, "Out"}}, kToolbox);
    // The count is a stream of doubles. A 64-bit double holds whole numbers exactly up to 2^53,
    // whereas a 32-bit float stops at 2^24 = 16777216, reached after about 350 seconds at 48000
    // samples per second.
    PinBox(t, g, 1144, "Counter", {{ctTrigger, "Reset"}},
           {{ctStreamDouble, "Out", "Samples since the start or the reset"}}, kToolbox);
    Converter(t, 1145, ctStreamDouble, ctStreamDouble, "Sin1", kToolbox);
    Converter(t, 1146, ctStreamDouble, ctStreamDouble, "Cos1", kToolbox);
    Converter(t, 1147, ctStreamDouble, ctStreamDouble, "Tan1", kToolbox);
    // Freq is relative to half the sample rate, not in hertz: 440 Hz at 44100 is 440 / 22050,
    // about 0.01995. Phase is in cycles, so 0.25 is a quarter turn.
    PinBox(t, g, 1148, "Sine", kDoubleOscillatorInputs, kDoubleOscillatorOutputs, kToolbox);
    PinBox(t, g, 1149, "Saw", kDoubleOscillatorInputs, kDoubleOscillatorOutputs, kToolbox);
    PinBox(t, g, 1150, "Triangle", kDoubleOscillatorInputs, kDoubleOscillatorOutputs, kToolbox);
    Converter(t, 1151, ctStreamDouble, ctStreamDouble, "P-F", kToolbox);
    // 1152 and 1153 give the same position in different units. At a steady 120 beats per minute
    // and a sample rate of 48000, a quarter note lasts 24000 frames, so a song position of 4 is
    // frame 96000. After a tempo change that simple factor no longer holds.
    PinBox(t, g, 1152, "Sample Position", {}, {{ctStreamDouble, "Pos", "Frames since the start of the song"}},
           kToolbox);
    PinBox(t, g, 1153, "Song Position", {}, {{ctStreamDouble, "PPQ", "Quarter notes since the start of the song"}},
           kToolbox);
    // Given in quarter notes like 1153, so the two can be subtracted: in 4/4 a song position of 9
    // lies in the bar that starts at 8, one quarter note into it.
    PinBox(t, g, 1154, "Bar Start", {}, {{ctStreamDouble, "Bar", "Quarter notes to the start of the bar"}}, kToolbox);
    // Numerator and denominator are separate streams. The bar's length in quarter notes is Num * 4
    // / Den, so 6/8 gives 3, not 6.
    PinBox(t, g, 1155, "Time Signature", {},
           {{ctStreamDouble, "Num", "Numerator"}, {ctStreamDouble, "Den", "Denominator"}}, kToolbox);
    PinBox(t, g, 1156, "Tempo", {}, {{ctStreamDouble, "BPM", "Beats per minute"}}, kToolbox);
    // The five coefficients are in the order in which 1158 puts them out, but one row lower
    // because the signal comes first: output 1 of 1158 goes to input 2 here. There is no a0 pin,
    // so the coefficients are those already divided by a0.
    PinBox(t, g, 1157, "Biquad",
           {{ctStreamDouble, "x", "Signal"},
            {ctStreamDouble, "b0"},
            {ctStreamDouble, "b1"},
            {ctStreamDouble, "b2"},
            {ctStreamDouble, "a1"},
            {ctStreamDouble, "a2"}},
           {{ctStreamDouble, "y", "Filtered signal"}}, kToolbox);
    // Cutoff uses the same scale as the oscillators' Freq: 1000 Hz at a sample rate of 48000 is
    // 1000 / 24000, about 0.0417. Passing hertz would be far outside the range, as 1 already means
    // half the sample rate.
    PinBox(t, g, 1158, "Biquad Coefficients",
           {{ctStreamDouble, "Cutoff", "Cutoff / (sample rate / 2)"}, {ctStreamDouble, "Q", "Resonance"}},
           {{ctStreamDouble, "b0"},
            {ctStreamDouble, "b1"},
            {ctStreamDouble, "b2"},
            {ctStreamDouble, "a1"},
            {ctStreamDouble, "a2"}},
           kToolbox);
    // The Read input starts the work; the Read and Failed outputs tell how it ended, so what
    // follows should hang on those and not on the input trigger. The link to the preset components
    // stays first on the output side, as the preset managers expect it at output 0.
    PinBox(
        t, g, 1159, "Preset From Plain Text",
        {{ctString, "Text", "The preset table"}, kPresetOptions, kSingleProgram, {ctTrigger, "Read", "Read the table"}},
        {kPresetsLink,
         {ctString, "Names", "Program names read"},
         {ctTrigger, "Read", "The table was read"},
         {ctTrigger, "Failed", "The table was refused"}},
        kToolbox);
    // The reverse of 1159. Names is an input here and an output there, and there is neither an
    // options pin nor a Failed output.
    PinBox(t, g, 1160, "Preset To Plain Text",
           {{ctString, "Names", "Program names"}, kSingleProgram, {ctTrigger, "Write", "Write the table"}},
           {kPresetsLink, {ctString, "Text", "The preset table"}, {ctTrigger, "Written", "The table was written"}},
           kToolbox);
    PinBox(t, g, 1161, "Preset Show Order",
           {{ctBoolean, "Host Order", "Host parameters first"}, {ctTrigger, "List", "List the names"}},
           {kPresetsLink, {ctString, "Names", "Parameter names in order"}}, kToolbox);
    // It falls within the preset ids but takes no part in them: no inputs, no link to the preset
    // components, just the two lists of channel names.
    PinBox(t, g, 1162, "Audio In Outs", {},
           {{ctStringArray, "Inputs", "Input channel names"}, {ctStringArray, "Outputs", "Output channel names"}},
           kToolbox);
    // The version limits are inclusive: with Min 2 and Max 4 a file of version 4 is accepted and
    // one of version 5 is refused. The Version output shows what the file carried. Apart from File
    // in place of Text, options and single program have the same places as in 1159.
    PinBox(t, g, 1163, "Preset Load",
           {{ctString, "File", "Path of the program or bank file"},
            kPresetOptions,
            kSingleProgram,
            kPluginId,
            {ctInt, "Min Version", "Lowest accepted version"},
            {ctInt, "Max Version", "Highest accepted version"},
            {ctTrigger, "Load", "Load the file"}},
           {kPresetsLink,
            {ctString, "Names", "Program names read"},
            {ctTrigger, "Loaded", "The file was loaded"},
            {ctTrigger, "Failed", "The file was refused"},
            {ctInt, "Version", "Version of the loaded file"}},
           kToolbox);
    // The Version and the id written here are what 1163 later checks, so a file saved with a
    // version outside the loader's limits will be refused there. Saving takes no options, so the
    // id is input 4 in both symbols but by different neighbours: Names stands where 1163 has
    // Options.
    PinBox(t, g, 1164, "Preset Save",
           {{ctString, "File", "Path of the program or bank file"},
            {ctString, "Names", "Program names"},
            kSingleProgram,
            kPluginId,
            {ctInt, "Version", "Version the file carries"},
            {ctTrigger, "Save", "Save the file"}},
           {kPresetsLink,
            {ctTrigger, "Saved", "The file was saved"},
            {ctTrigger, "Failed", "The file could not be saved"}},
           kToolbox);

    // Poly to mono hop: poly and the hop in, mono and the listing out.
    AddLetterBox(CreatePrimitiveSymbol(t, 1165), "Hop", "H", ctInt, ctMono, kToolbox);

    Converter(t, 1166, ctTemplate, ctTemplate, "Abs", kToolbox);
    // The opposite direction to the poly to mono operators: one mono signal in, poly out.
    SmallOperator(t, 1167, ctMono, ctPoly, "ToPoly", kToolbox);
    Converter(t, 1168, ctTemplate, ctTemplate, "Sum", kToolbox);
    Converter(t, 1169, ctTemplate, ctTemplate, "Sort", kToolbox);
    DataGlyph(t, 1170, ctTemplate, ctTemplate, ctTemplate, "Mod", kToolbox);
    DataGlyph(t, 1171, ctTemplate, ctTemplate, ctTemplate, "a", kToolbox);
    // The output is a fixed ctInt, unlike "Sum" and "Sort" above, where input and output are both
    // ctTemplate.
    Converter(t, 1172, ctTemplate, ctInt, "Len", kToolbox);

    // 1173 to 1176: the packed forms of 8, 1112, 1113 and 1165 (Mono4 out).
    SmallOperatorWithText(t, 1173, ctPoly, ctMono4, "Poly", kToolbox);

    // Same recipe and labels as 1112 and 1113, with ctMono4 in place of ctMono as output. A change
    // to the look of one pair should be made to the other.
    Operator(t, 1174, ctPoly, ctMono4, "m", kToolbox);
    Operator(t, 1175, ctPoly, ctMono4, "M", kToolbox);
    // Differs from 1165 in one argument, the output type, so the two boxes look the same apart
    // from their pins.
    AddLetterBox(CreatePrimitiveSymbol(t, 1176), "Hop", "H", ctInt, ctMono4, kToolbox);

    // Poly to mono select: poly and the mono select in, one voice group out.
    AddLetterBox(CreatePrimitiveSymbol(t, 1177), "Select", "S", ctMono, ctMono4, kToolbox);

    // Harmonics holds one entry per table, so its length sets how many tables are made: 512, 256,
    // 128 asks for three. The result is a ctMem and not a float array; 1179 turns such memory back
    // into floats.
    PinBox(t, g, 1178, "Create Wave Table",
           {{ctFloatArray, "Wave", "One cycle"},
            {ctBoolean, "DC", "Keep the mean"},
            {ctIntArray, "Harmonics", "Highest harmonic of each table"},
            {ctTrigger, "Create"}},
           {{ctMem, "Tables"}, {ctTrigger, "Done"}}, kToolbox);
    // First and Count are in floats, while Offset and Length of 1180 are in bytes. With 4-byte
    // floats, First 100 here corresponds to Offset 400 there. In both a length of 0 means up to
    // the end and not an empty result.
    PinBox(t, g, 1179, "Mem To Float Array",
           {{ctMem, "Mem"},
            {ctInt, "First", "First float"},
            {ctInt, "Count", "Floats (0: to the end)"},
            {ctTrigger, "Read"}},
           {{ctFloatArray, "Floats"}}, kToolbox);
    PinBox(t, g, 1180, "Mem Section",
           {{ctMem, "Mem"}, {ctInt, "Offset", "Bytes"}, {ctInt, "Length", "Bytes (0: to the end)"}, {ctTrigger, "Cut"}},
           {{ctMem, "Section"}}, kToolbox);
    // There is no output at all: the copy is written into the memory linked to To. Both memory
    // inputs have the type ctMem, so a swapped link is accepted and copies the wrong way.
    PinBox(t, g, 1181, "Mem Copy",
           {{ctMem, "To", "Destination"}, {ctInt, "Offset", "Bytes"}, {ctMem, "From", "Source"}, {ctTrigger, "Copy"}},
           {}, kToolbox);
    // A 64-bit address does not fit into one 32-bit integer, so it is split over two pins:
    // 0x120000000 gives High 1 and Address 0x20000000. Channels uses 0 for "not stated", so 0 must
    // not be taken as a channel count.
    PinBox(t, g, 1182, "Mem Info", {{ctMem, "Mem"}},
           {{ctInt, "High", "Upper word of the address"},
            {ctInt, "Address"},
            {ctInt, "Size", "Bytes"},
            {ctInt, "Channels", "1 mono, 2 stereo, 0 not stated"}},
           kToolbox);
    // Wave and Pos are both streams, so the wave as well as the position can change along the
    // signal. Mem is an array of memories, unlike the single ctMem of 1184.
    PinBox(
        t, g, 1183, "Wave Array Read",
        {{ctMemArray, "Mem", "The waves"}, {ctStream, "Wave", "Index of the wave"}, {ctStream, "Pos", "Frame index"}},
        {{ctStream, "L", "Left"}, {ctStream, "R", "Right"}}, kToolbox);
    // The table size fixes W: W tables of 2W samples make 2 * W * W samples in all, so W = 1024
    // needs 2097152. Freq is again relative to half the sample rate, 0.5 being 12000 Hz at 48000.
    PinBox(t, g, 1184, "Table Read",
           {{ctMem, "Mem", "W tables of 2W samples"},
            {ctStream, "Freq", "Fraction of half the sample rate"},
            {ctStream, "Phase", "Offset in cycles"},
            {ctStreamBoolean, "Sync", "Restart the cycle"}},
           {{ctStream, "Out"}}, kToolbox);
    // Low and High are the values at the ends of the controller's range, so Low 0 and High 1 give
    // 0 at controller value 0 and 1 at 127. Initial bridges the time until a first message arrives
    // and is a separate pin, so it need not equal Low.
    PinBox(t, g, 1186, "MIDI CC",
           {{ctMidi, "Midi"},
            {ctInt, "CC", "Controller number"},
            {ctFloat, "Low", "Value at 0"},
            {ctFloat, "High", "Value at 127"},
            {ctFloat, "Initial", "Value before the first message"}},
           {{ctStream, "Value"}}, kToolbox);
    PinBox(t, g, 1187, "MIDI Aftertouch", {{ctMidi, "Midi"}}, {{ctStream, "Value", "Channel pressure, 0 to 1"}},
           kToolbox);
    // Bend goes both ways from a centre, hence -1 to 1, while the channel pressure of 1187 starts
    // from rest and runs 0 to 1. Scaling made for one does not fit the other.
    PinBox(t, g, 1188, "MIDI Pitch Bend", {{ctMidi, "Midi"}}, {{ctStream, "Value", "-1 to 1"}}, kToolbox);

    {
        // A view comes in on the first row and a view goes out on the first row. 1192 below has
        // the same first two inputs but lacks No Frame.
        CPrimitiveSymbol& s = Box(t, 1191, "Front Panel");
        s.AddInputPin(1, ctView, "Parent view");
        s.AddInputPin(2, ctBoolean, "Mouse", "Pass mouse moves to the panel");
        s.AddInputPin(3, ctBoolean, "No Frame", "Draw the panel without its title frame");
        s.AddOutputPin(1, ctView, CString());
        Finish(s, g, kToolbox);
    }

    {
        CPrimitiveSymbol& s = Box(t, 1192, "Properties Panel");
        s.AddInputPin(1, ctView, "Parent view");
        s.AddInputPin(2, ctBoolean, "Mouse", "Pass mouse moves to the panel");
        s.AddOutputPin(1, ctView, CString());
        Finish(s, g, kToolbox);
    }

    // Chosen and Cancelled report the two ways the dialog can end, so a reaction to a new folder
    // belongs on Chosen.
    PinBox(t, g, 1193, "Folder Dialog",
           {{ctTrigger, "Open"}, {ctString, "Title"}, {ctString, "Start", "The folder to start in"}},
           {{ctString, "Folder", "The chosen folder"}, {ctTrigger, "Chosen"}, {ctTrigger, "Cancelled"}}, kToolbox);
    DataGlyph(t, 1194, ctTemplate, ctTemplate, ctTemplate, "Atan2", kToolbox);
    // Real and Imag have the same order on both sides here and in 1196, so the outputs of the one
    // link straight to the inputs of the other. The arrays alone start nothing; the Go trigger
    // does.
    PinBox(t, g, 1195, "Float Array FFT", {{ctFloatArray, "Real"}, {ctFloatArray, "Imag"}, {ctTrigger, "Go"}},
           {{ctFloatArray, "Real"}, {ctFloatArray, "Imag"}}, kToolbox);
    PinBox(t, g, 1196, "Float Array IFFT", {{ctFloatArray, "Real"}, {ctFloatArray, "Imag"}, {ctTrigger, "Go"}},
           {{ctFloatArray, "Real"}, {ctFloatArray, "Imag"}}, kToolbox);
    // Turns each pair into length and angle: Real 3 and Imag 4 give Mag 5 and Phase about 0.927
    // radians. The phase is not in cycles, unlike the oscillators' phase inputs.
    PinBox(t, g, 1197, "Float Array To Mag Phase", {{ctFloatArray, "Real"}, {ctFloatArray, "Imag"}, {ctTrigger, "Go"}},
           {{ctFloatArray, "Mag"}, {ctFloatArray, "Phase", "Radians"}}, kToolbox);
    // The inverse of 1197: Mag 5 and Phase 0.927 give back 5 * cos = 3 and 5 * sin = 4. Phase must
    // be in radians here as well, so the pair can be chained without conversion.
    PinBox(t, g, 1198, "Float Array From Mag Phase",
           {{ctFloatArray, "Mag"}, {ctFloatArray, "Phase", "Radians"}, {ctTrigger, "Go"}},
           {{ctFloatArray, "Real"}, {ctFloatArray, "Imag"}}, kToolbox);
    // Gives the length of a right triangle's long side, so 3 and 4 yield 5, the same magnitude
    // that 1197 computes over whole arrays.
    DataGlyph(t, 1199, ctTemplate, ctTemplate, ctTemplate, "Hypot", kToolbox);
}
