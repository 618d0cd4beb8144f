// The symbols of type ids 303 to 663, in id order: the recipe, title, pins and
// flags of each.

#include "model/symbols/PrimitiveSymbolRecipes.h"

namespace {

using namespace symbols;

// Badged boxes with their pins on rows 1, 2, ... in connector order.
struct BadgedPinRow {
    // Rows are turned into symbols in the order of their table, so the ids rise from row to row to
    // keep the id order of the whole build.
    int id;
    // A plain pointer that owns nothing. The tables fill it with string literals, which live as
    // long as the program; text from a temporary string would leave it dangling.
    const char* title;
    // Handed unchanged to Finish, so a row takes the same flags as a symbol written out in
    // BuildPrimitiveSymbols2.
    DWORD flags;
    std::vector<SymbolPinRow> inputs;
    std::vector<SymbolPinRow> outputs;
};

// Takes each row through the steps that ids 603 and 661 write out by hand: BadgedBox creates the
// symbol, AddPinRows adds both lists, Finish closes it with the row's flags.
// BuildPrimitiveSymbols2 calls it once per table, at the point where the table's ids fit between
// their neighbours. An empty table adds no symbol.
void BadgedPinBoxes(PrimitiveSymbolTable& t, Gdiplus::Graphics* g, const std::vector<BadgedPinRow>& rows)
{
    // Bound by reference, since a copy of a row would also copy its two pin vectors and their
    // contents.
    for (const BadgedPinRow& row : rows) {
        CPrimitiveSymbol& s = BadgedBox(t, row.id, row.title);
        AddPinRows(s, row.inputs, row.outputs);
        Finish(s, g, row.flags);
    }
}

// Has to be defined above the tables that copy it: objects at namespace scope in one source file
// are initialised in the order they are written. From another source file that order would not be
// guaranteed, and the tables could copy an unfilled row.
const SymbolPinRow kFrame{ctBitmap, "Frame"};

// The vision components that look for things in frames.
const std::vector<BadgedPinRow> kDetectionSymbols = {
    // clang-format off
    {597, "Cam Shift", kToolbox,
     {kFrame, {ctArea, "Region", "The object when tracking starts"}, {ctTrigger, "Track", "Start, then track one frame"}, {ctTrigger, "Stop"}, {ctInt, "MinS", "Least saturation"}, {ctInt, "MinV", "Least brightness"}},
     {{ctArea, "Box", "Around the object"}, {ctFloat, "Angle", "Of the box, in degrees"}, {ctBoolean, "Tracking"}}},
    {598, "Color Detect", kToolbox,
     {kFrame, {ctString, "Low", "Lower hue (degrees), saturation, value"}, {ctString, "High", "Upper hue (degrees), saturation, value"}, {ctInt, "Area", "Least region area"}},
     {{ctBitmap, "Mask", "The regions in white"}, {ctArea, "Box", "The largest region"}, {ctInt, "Count", "Number of regions"}, {ctInt, "X", "Centre of the largest"}, {ctInt, "Y", "Centre of the largest"}}},
    {599, "Motion Detect", kToolbox,
     {kFrame, {ctInt, "Threshold", "Least change (unlinked: 30)"}, {ctFloat, "Duration", "History in seconds (unlinked: 1)"}, {ctFloat, "MinDelta", "Unlinked: 0.05"}, {ctFloat, "MaxDelta", "Unlinked: 0.5"}},
     {{ctBitmap, "History", "The motion history in blue"}, {ctBoolean, "Motion"}, {ctFloatArray, "X", "Region centres"}, {ctFloatArray, "Y", "Region centres"}, {ctFloatArray, "W", "Region widths"}, {ctFloatArray, "H", "Region heights"}, {ctFloatArray, "Angle", "Directions in degrees"}}},
    {600, "Video Save", kToolbox,
     {kFrame, {ctString, "File", "Written as .avi"}, {ctString, "Codec", "Four characters (empty: IYUV)"}, {ctInt, "FPS", "Frames per second (0: 30)"}, {ctTrigger, "Start"}, {ctTrigger, "Stop"}},
     {{ctBoolean, "Recording"}}},
    {602, "Video Delay", kToolbox, {kFrame, {ctInt, "Frames", "Delay length"}}, {{ctBitmap, "Out", "The delayed frame"}}},
    // clang-format on
};

// The camera, the display window and the edge filter.
const std::vector<BadgedPinRow> kCameraSymbols = {
    // clang-format off
    {648, "Web Cam", kToolbox,
     {{ctInt, "Camera", "Camera index"}, {ctTrigger, "Open"}, {ctTrigger, "Close"}, {ctTrigger, "Grab", "Grab a frame"}, {ctBoolean, "Mirror", "Left to right"}},
     {{ctBitmap, "Frame", "The camera's frame"}}},
    {649, "Image Show", kSuperseded, {kFrame, {ctString, "Window", "Window name"}}, {{ctBitmap, "Out", "The shown frame"}}},
    {650, "Canny Edge", kToolbox,
     {kFrame, {ctFloat, "Low", "Lower threshold"}, {ctFloat, "High", "Upper threshold"}, {ctInt, "Aperture", "0: 3, 1: 5, 2: 7"}},
     {{ctBitmap, "Edges", "The edge frame"}}},
    // clang-format on
};

} // namespace

// Runs through the higher ids from top to bottom without branches, one recipe call or one block
// per symbol. The badged symbols are split between the tables above and blocks of their own, so a
// search for an id has to cover both places. The pin lists are read during the calls, and the ones
// built here are gone when the function returns.
void BuildPrimitiveSymbols2(PrimitiveSymbolTable& t, Gdiplus::Graphics* g)
{
    using namespace symbols;

    // The stereo stream components' channels.
    const std::vector<SymbolPinRow> kStereoPins = {{ctMono, "L", "Left"}, {ctMono, "R", "Right"}};

    // Ids 303 and 305 show the same label for Int and Float; the types of their connectors are the
    // visible difference.
    Converter(t, 303, ctInt, ctInt, "Inv", kToolbox);
    Converter(t, 305, ctFloat, ctFloat, "Inv", kToolbox);
    Converter(t, 306, ctFloat, ctFloat, "1/x", kToolbox);
    // Here the third type differs from the first two: two streams are compared and a
    // ctStreamBoolean comes out, the type that the Sync and Reset inputs of the oscillators and
    // the ramp take.
    StreamGlyph(t, 318, ctStream, ctStream, ctStreamBoolean, "<", kToolbox);
    StreamGlyph(t, 319, ctStream, ctStream, ctStreamBoolean, "<=", kToolbox);
    StreamGlyph(t, 320, ctStream, ctStream, ctStreamBoolean, ">", kToolbox);
    StreamGlyph(t, 321, ctStream, ctStream, ctStreamBoolean, ">=", kToolbox);
    // This counter counts triggers and gives an Int. Id 343 has the same title, but it counts
    // samples and gives a stream.
    PinBox(t, g, 326, "Counter", {{ctTrigger, "Count"}, {ctTrigger, "Reset"}}, {{ctInt, "Count"}}, kToolbox);
    PinBox(t, g, 327, "Custom Timer",
           {{ctInt, "Period", "Milliseconds between ticks"}, {ctTrigger, "Start"}, {ctTrigger, "Stop"}},
           {{ctTrigger, "Tick"}}, kToolbox);
    // The sign of Step is ignored because the target already decides the direction. From 0 to 1
    // with a Step of 0.1 and an Interval of 20 ms takes 10 steps, about 200 ms, and -0.1 does the
    // same.
    PinBox(t, g, 328, "Float Slide",
           {{ctFloat, "Target"},
            {ctInt, "Interval", "Milliseconds between steps"},
            {ctFloat, "Step", "Change per step; its sign is ignored"},
            {ctFloat, "Set", "Set the current value"}},
           {{ctFloat, "Value"}}, kToolbox);
    PinBox(t, g, 330, "MIDI Output Selector", {{ctMidi, "Midi", "To the marked devices"}}, {}, kToolbox);

    // The schematic's MIDI, to the host: its own title drawn in the box.
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 331);
        // Must come before the AddText call below, which reads the title back with GetTitle. Set
        // later, the new title would not be in the drawn text.
        s.SetTitleText("MIDIX");
        s.SetGeometry(-1.0f, 0.0f, 9.0f, 2.0f);
        s.AddFilledRect(RectF(0.0f, 0.0f, 7.0f, 2.0f), kDarkRed);
        s.AddText(RectF(0.0f, 0.1f, 6.0f, 2.0f), s.GetTitle(), kTextSize, kWhite, kCentred);
        s.AddInputConnectorSymbol(1.0f, ctMidi, CString(), CString());
        s.SetFlags(kSuperseded);
    }

    // Index serves three actions, and the trigger fired decides which: Set overwrites, Insert puts
    // the value in front, Remove takes the element out. Inserting 15 at index 1 of 10, 20 gives
    // 10, 15, 20. Ids 338 and 350 have the same rows in the same order for String and Float, so
    // edit the three together.
    PinBox(t, g, 336, "Int Array",
           {{ctInt, "Value", "Value to set or insert"},
            {ctInt, "Index", "Position to set, insert or remove"},
            {ctTrigger, "Set", "Store the value at the index"},
            {ctTrigger, "Clear", "Remove every element"},
            {ctIntArray, "Array", "Replace the contents"},
            {ctTrigger, "Insert", "Insert the value before the index"},
            {ctTrigger, "Remove", "Remove the element at the index"}},
           {{ctIntArray, "Array"},
            {ctTrigger, "Changed", "An element was set, inserted or removed"},
            {ctInt, "Size", "Element count"}},
           kToolbox);
    // An index outside the array yields zero, which an element may hold too. Compare the index
    // with the Size output of id 336 where the difference matters.
    PinBox(t, g, 337, "Int Get At", {{ctIntArray, "Array"}, {ctInt, "Index"}, {ctTrigger, "Get", "Read the element"}},
           {{ctInt, "Element", "Outside the array: zero or empty"}, {ctTrigger, "Done", "The element was read"}},
           kToolbox);
    PinBox(t, g, 338, "String Array",
           {{ctString, "Value", "Value to set or insert"},
            {ctInt, "Index", "Position to set, insert or remove"},
            {ctTrigger, "Set", "Store the value at the index"},
            {ctTrigger, "Clear", "Remove every element"},
            {ctStringArray, "Array", "Replace the contents"},
            {ctTrigger, "Insert", "Insert the value before the index"},
            {ctTrigger, "Remove", "Remove the element at the index"}},
           {{ctStringArray, "Array"},
            {ctTrigger, "Changed", "An element was set, inserted or removed"},
            {ctInt, "Size", "Element count"}},
           kToolbox);
    PinBox(t, g, 339, "MIDI Buffer", {{ctMidi, "Midi"}, {ctTrigger, "Flush"}, {ctTrigger, "Clear"}},
           {{ctMidi, "Midi"}, {ctTrigger, "Done", "After a flush"}}, kToolbox);
    // Channel numbers start at 1 because 0 is taken for all of them: for a stereo file 2 takes the
    // second channel alone, and -1 turns samples of 0.4 and 0.2 into 0.3. Status has two failure
    // codes, 4 for a file that can't be opened and 3 for one that opens but can't be read.
    PinBox(t, g, 340, "Wave Load",
           {{ctString, "File", "WAV or MP3 file"},
            {ctTrigger, "Load"},
            {ctTrigger, "Clear"},
            {ctInt, "Channel", "0 all, k channel k alone, -1 the mean"}},
           {{ctMem, "Wave"},
            {ctInt, "Rate", "Sample rate in Hz"},
            {ctInt, "Channels"},
            {ctInt, "Frames"},
            {ctInt, "Status", "0 none, 1 loading, 2 loaded, 3 unreadable, 4 not opened"}},
           kToolbox);
    // The output is a stream, so the count can differ from sample to sample, which the Int of id
    // 326 can't express.
    PinBox(t, g, 343, "Counter", {{ctTrigger, "Reset"}}, {{ctStream, "Out", "Samples since the start or the reset"}},
           kToolbox);
    // Size is in bytes, not in samples or frames. One second of stereo at 44100 Hz in 32-bit
    // floats needs 44100 x 2 x 4 = 352800. Clear leaves no block at all, unlike Create, which
    // makes one filled with zeros.
    PinBox(t, g, 344, "Mem Create",
           {{ctInt, "Size", "Bytes"},
            {ctTrigger, "Create", "A new zero-filled block"},
            {ctTrigger, "Clear", "No block"},
            {ctBoolean, "Stereo", "Two channels, interleaved"}},
           {{ctMem, "Mem"}}, kToolbox);
    // Pos counts frames, not single values. In an interleaved stereo block frame 100 is the pair
    // of values 200 and 201.
    PinBox(t, g, 345, "Write Wave Stereo",
           {{ctMem, "Mem"}, {ctStream, "Pos", "Frame index"}, {ctStream, "L", "Left"}, {ctStream, "R", "Right"}},
           {{ctStream, "L", "Left"}, {ctStream, "R", "Right"}}, kToolbox);
    // Pins for an index outside the array give no block, so whatever is linked to Mem has to cope
    // with its absence. Id 361 reads from the same kind of array without a trigger.
    PinBox(t, g, 346, "Mem Get At", {{ctMemArray, "Array"}, {ctInt, "Index"}, {ctTrigger, "Fetch"}},
           {{ctMem, "Mem", "None outside the array"}, {ctTrigger, "Fetched"}}, kToolbox);
    // Each point keeps the lowest and highest value of its frames, so a short peak survives the
    // reduction. 44100 frames at 100 frames per point make 441 points in each of the four arrays.
    PinBox(t, g, 347, "Mem Stereo To Float Array", {{ctMem, "Wave"}, {ctInt, "Frames", "Frames per point"}},
           {{ctFloatArray, "Min L"},
            {ctFloatArray, "Max L"},
            {ctFloatArray, "Min R"},
            {ctFloatArray, "Max R"},
            {ctInt, "Points"}},
           kToolbox);
    PinBox(t, g, 348, "Float Get At",
           {{ctFloatArray, "Array"}, {ctInt, "Index"}, {ctTrigger, "Get", "Read the element"}},
           {{ctFloat, "Element", "Outside the array: zero or empty"}, {ctTrigger, "Done", "The element was read"}},
           kToolbox);
    PinBox(t, g, 350, "Float Array",
           {{ctFloat, "Value", "Value to set or insert"},
            {ctInt, "Index", "Position to set, insert or remove"},
            {ctTrigger, "Set", "Store the value at the index"},
            {ctTrigger, "Clear", "Remove every element"},
            {ctFloatArray, "Array", "Replace the contents"},
            {ctTrigger, "Insert", "Insert the value before the index"},
            {ctTrigger, "Remove", "Remove the element at the index"}},
           {{ctFloatArray, "Array"},
            {ctTrigger, "Changed", "An element was set, inserted or removed"},
            {ctInt, "Size", "Element count"}},
           kToolbox);
    // The value is passed on so that the writer can sit in the middle of a stream chain instead of
    // at its end.
    PinBox(t, g, 355, "Write Wave Mono", {{ctMem, "Mem"}, {ctStream, "Pos", "Frame index"}, {ctStream, "Value"}},
           {{ctStream, "Value", "The value passed on"}}, kToolbox);
    {
        // The biquad responses: coefficients, the frequencies, then the flags.
        std::vector<SymbolPinRow> inputs = {{ctFloat, "b0"},
                                            {ctFloat, "b1"},
                                            {ctFloat, "b2"},
                                            {ctFloat, "a0"},
                                            {ctFloat, "a1"},
                                            {ctFloat, "a2"},
                                            {ctFloat, "Start", "First frequency (Hz)"},
                                            {ctFloat, "End", "Frequency not reached (Hz)"},
                                            {ctInt, "Count", "Number of points"},
                                            {ctFloat, "Rate", "Sample rate (Hz)"}};
        // Kept apart from the common rows because it goes to a different place in the two symbols:
        // row 12 of id 356, after dB, and row 11 of id 357.
        const SymbolPinRow logarithmic = {ctBoolean, "Log", "Logarithmic spacing"};
        // The copy must be taken before Log is appended to the common list further down; taken
        // after that, id 356 would show Log twice. The ten common rows become twelve here.
        std::vector<SymbolPinRow> frequency = inputs;
        frequency.push_back({ctBoolean, "dB", "Decibels"});
        frequency.push_back(logarithmic);
        // End is not one of the points: with linear spacing, 10 points from 0 to 1000 Hz lie at 0,
        // 100 and so on up to 900. The response is a squared magnitude, so 0.25 stands for a gain
        // of one half.
        PinBox(t, g, 356, "Biquad Freq", frequency, {{ctFloatArray, "Response", "Squared magnitude at each frequency"}},
               kToolbox);
        // The common list is extended only now that id 356 has its copy. The phase has no use for
        // decibels, so it gets Log alone and ends with eleven rows.
        inputs.push_back(logarithmic);
        PinBox(t, g, 357, "Biquad Phase", inputs, {{ctFloatArray, "Phase", "Phase lag in radians at each frequency"}},
               kToolbox);
    }

    {
        CPrimitiveSymbol& s = Box(t, 361, "Mem Array Get At");
        s.AddInputPin(1, ctMemArray, "Memory blocks");
        s.AddInputPin(2, ctInt, "Index");
        s.AddOutputPin(1, ctMem, "The block at the index");
        Finish(s, g, kExperimental);
    }

    {
        // The section length counts floats, not bytes: a block of 1024 floats cut into sections of
        // 256 gives four array elements.
        CPrimitiveSymbol& s = Box(t, 362, "Mem To Mem Array");
        s.AddInputPin(1, ctMem, "Memory block");
        s.AddInputPin(2, ctInt, "Section length in floats");
        s.AddOutputPin(1, ctMemArray, "The sections");
        Finish(s, g, kExperimental);
    }

    // Count takes effect with Resize, not when its value changes. Index picks the entry for both
    // Load and Clear, so it has to be set before either trigger fires. Element i of Rates and of
    // Frames belongs to wave i, while Channels is a single number because Mono applies to every
    // entry.
    PinBox(t, g, 364, "Wave File Array",
           {{ctInt, "Count", "Entry count"},
            {ctTrigger, "Resize", "Apply the count"},
            {ctTrigger, "Clear", "Clear the entry at the index"},
            {ctInt, "Index"},
            {ctString, "File", "WAV or MP3 file"},
            {ctTrigger, "Load", "Load the file into the entry at the index"},
            {ctBoolean, "Mono", "Every entry mono (else stereo)"},
            {ctTrigger, "Clear All"},
            {ctBoolean, "No Store", "Keep the samples out of the schematic"}},
           {{ctMemArray, "Waves"},
            {ctIntArray, "Rates", "Sample rate of each entry"},
            {ctIntArray, "Frames", "Frames of each entry"},
            {ctInt, "Channels"}},
           kToolbox);
    // The Booleans are separate answers to two events: running out of voices (Remember, Steal
    // Attack, Resume Attack) and a note that is played again (Cut, Sustain Cut). Id 492 offers the
    // same five after its zone arrays.
    PinBox(t, g, 365, "MIDI To Voices",
           {{ctMidi, "Midi"},
            {ctInt, "Limit", "Voice limit"},
            {ctBoolean, "Remember", "Remember stolen notes while their key is held"},
            {ctBoolean, "Steal Attack", "A stolen voice attacks again"},
            {ctBoolean, "Resume Attack", "A resumed note attacks again"},
            {ctBoolean, "Cut", "A repeated note cuts its voices"},
            {ctBoolean, "Sustain Cut", "A repeated note cuts its voices while sustained"}},
           {{ctVoices, "Voices"}}, kToolbox);
    PinBox(t, g, 367, "MIDI Channel Filter", {{ctMidi, "Midi"}, {ctInt, "Chan"}}, {{ctMidi, "Midi"}}, kExperimental);
    // Both error values lie outside what a byte can hold, so they can't be taken for data: 9999
    // means that the position is wrong, -9999 that there is no block to read.
    PinBox(t, g, 378, "Mem Read Byte", {{ctMem, "Mem"}, {ctInt, "Pos", "Byte position"}, {ctTrigger, "Read"}},
           {{ctInt, "Byte", "9999 outside the block, -9999 without one"}}, kExperimental);
    // Higher bits are dropped: 256 writes 0, 511 writes 255, and -1 writes 255 as well.
    PinBox(
        t, g, 380, "Mem Write Byte",
        {{ctMem, "Mem"}, {ctInt, "Pos", "Byte position"}, {ctInt, "Value", "Low 8 bits written"}, {ctTrigger, "Write"}},
        {}, kExperimental);

    {
        // The pins match those of id 16 except for No Frame, which is missing here, so Mouse is
        // input 4 in place of 5. A link list can't be carried over from one to the other by
        // number.
        CPrimitiveSymbol& s = Box(t, 400, "Properties Panel");
        s.AddInputPin(1, ctView, "Parent view");
        s.AddInputPin(2, ctFloat, "X", "Panel x in the parent panel");
        s.AddInputPin(3, ctFloat, "Y", "Panel y in the parent panel");
        s.AddInputPin(4, ctBoolean, "Mouse", "Pass mouse moves to the panel");
        s.AddOutputPin(1, ctView, CString());
        s.AddOutputPin(2, ctFloat, "Panel width");
        s.AddOutputPin(3, ctFloat, "Panel height");
        Finish(s, g, kSuperseded);
    }

    // Wireless links: the transmitter, the receiver, and the transmitter that
    // reaches the module above.
    InputTag(t, 401, ctTemplate, "Link", kToolbox);

    // The receiving end has its connector on the output side, since the value leaves it into the
    // schematic. The transmitter at id 401 uses the opposite tag with the same label.
    OutputTag(t, 402, ctTemplate, "Link", kToolbox);
    TitledBox(t, g, 405, "Low Level", kSuperseded);
    EditBox(t, 406, ctBoolean, ctBoolean, "Boolean", 10.0f, kToolbox);
    // The format needs exactly one conversion, because one number is passed: %.2f turns 3.14159
    // into 3.14. In a printf format a second conversion would read an argument that isn't there.
    PinBox(t, g, 407, "Format String",
           {{ctString, "Value", "Link a Float or Int output"},
            {ctString, "Format", "printf-style format with one number conversion, e.g. %.2f"}},
           {{ctString, "Text"}}, kToolbox);
    // Commas separate the items, so an item can't contain one. With Sort on, an index follows the
    // sorted order: in "b,a" item a comes first.
    PinBox(t, g, 408, "Index Selector",
           {{ctString, "Items", "Comma-separated items"},
            {ctBoolean, "Sort", "Sort the items"},
            {ctString, "Select", "Select the item with this text"}},
           {{ctInt, "Index", "The selected item's index"}, {ctString, "Item", "The selected item"}}, kToolbox);
    // Index and Value reach a single element, Array reaches the whole set in one go. Count is
    // meant for the editor: the number of elements decides how many parameters the host sees. The
    // remaining rows have the meaning they have at id 189, applied to all elements, so one Name,
    // Default and Order covers the array.
    PinBox(t, g, 409, "Preset Float Array",
           {
               {ctPreset, "Preset", "Link to the preset manager"},
               {ctInt, "Count", "Element count (in the editor)"},
               {ctInt, "Index", "Selected element"},
               {ctFloat, "Value", "Value of the selected element"},
               {ctString, "Name", "Parameter name"},
               {ctString, "Display", "Text the host shows for the values"},
               {ctString, "Label", "Unit the host shows"},
               {ctBoolean, "Host", "Host parameters (unlinked: yes)"},
               {ctBoolean, "In Preset", "Kept in programs (unlinked: yes)"},
               {ctFloat, "Default", "Value of new and reset elements"},
               {ctFloatArray, "Array", "All elements at once"},
               {ctTrigger, "Reset", "Every element to the default"},
               {ctBoolean, "Edit", "The host's automation gesture"},
               {ctFloat, "Order", "Sort key of chunks, texts and host parameters"},
           },
           {
               {ctFloatArray, "Array", "The live elements"},
               {ctFloat, "Value", "Live value of the selected element"},
               {ctInt, "Index", "Selected element"},
               {ctTrigger, "Begin", "A change begins"},
               {ctTrigger, "Done", "A change is done"},
           },
           kToolbox);
    // Ids 410 to 418 work on Floats. The labels Sin1, Cos1 and Tan1 at ids 42 to 44 belong to the
    // stream versions.
    Converter(t, 410, ctFloat, ctFloat, "Sin", kToolbox);
    Converter(t, 411, ctFloat, ctFloat, "Cos", kToolbox);
    Converter(t, 412, ctFloat, ctFloat, "Tan", kToolbox);
    Converter(t, 413, ctFloat, ctFloat, "Asin", kToolbox);
    Converter(t, 414, ctFloat, ctFloat, "Acos", kToolbox);
    Converter(t, 415, ctFloat, ctFloat, "Atan", kToolbox);
    Converter(t, 416, ctFloat, ctFloat, "Sinh", kToolbox);
    Converter(t, 417, ctFloat, ctFloat, "Cosh", kToolbox);
    Converter(t, 418, ctFloat, ctFloat, "Tanh", kToolbox);
    // The last of the three wireless links announced above id 401. It shares the label Out and the
    // recipe with the module's output port, id 139.
    InputTag(t, 419, ctTemplate, "Out", kToolbox);
    // Pixel and Grid each come for a Float and for an area, with the label repeated and the
    // connector types telling the pair apart.
    Converter(t, 422, ctFloat, ctFloat, "Pixel", kToolbox);
    Converter(t, 423, ctArea, ctArea, "Pixel", kToolbox);
    Converter(t, 424, ctFloat, ctFloat, "Grid", kToolbox);
    Converter(t, 425, ctArea, ctArea, "Grid", kToolbox);

    {
        CPrimitiveSymbol& s = Box(t, 429, "");
        s.AddOutputPin(1, ctBoolean, "State");
        Finish(s, g, kToolbox);
    }

    {
        CPrimitiveSymbol& s = Box(t, 430, "");
        s.AddOutputPin(1, ctBoolean, "State");
        Finish(s, g, kToolbox);
    }

    // Chr and Asc run in opposite directions between a character and its code: 65 gives A, and A
    // gives 65.
    Converter(t, 431, ctInt, ctString, "Chr", kToolbox);
    Converter(t, 432, ctString, ctInt, "Asc", kToolbox);
    PinBox(t, g, 433, "String Sub Str", {{ctString, "Text"}, {ctInt, "Start"}, {ctInt, "Count"}}, {{ctString, "Out"}},
           kToolbox);
    // -1 is used for a miss because 0 is a real position, the start of the text. Test for it
    // before handing Pos to a split or a replace.
    PinBox(t, g, 435, "String Find",
           {{ctString, "Text"},
            {ctString, "Find", "Searched text"},
            {ctBoolean, "Case", "Case sensitive"},
            {ctBoolean, "Last", "The last occurrence"}},
           {{ctInt, "Pos", "-1 when not found"}}, kToolbox);
    // The character at the position goes to the right part, so nothing is lost: counted from 0,
    // "Hello" at 2 gives "He" and "llo".
    PinBox(t, g, 436, "String Split", {{ctString, "Text"}, {ctInt, "Pos"}},
           {{ctString, "Left", "Before the position"}, {ctString, "Right", "From the position on"}}, kToolbox);
    // The new text overwrites instead of replacing a found piece: counted from 0, "XY" at 2 in
    // "abcdef" gives "abXYef", with the length unchanged.
    PinBox(t, g, 437, "String Replace",
           {{ctString, "Text"}, {ctInt, "Pos"}, {ctString, "With", "Overwrites from the position"}},
           {{ctString, "Out"}}, kToolbox);
    SmallOperator(t, 438, ctString, ctStringArray, "S2SA", kToolbox);
    DataGlyph(t, 439, ctBoolean, ctBoolean, ctBoolean, "&&", kToolbox);
    DataGlyph(t, 440, ctBoolean, ctBoolean, ctBoolean, "Or", kToolbox);
    SmallOperator(t, 441, ctStringArray, ctString, "SA2S", kToolbox);
    // The list isn't refreshed by itself when a font is installed; the trigger reads it again.
    PinBox(t, g, 445, "System Fonts", {{ctTrigger, "Read", "Read the fonts again"}},
           {{ctStringArray, "Fonts", "Font family names"}}, kToolbox);
    // Waves is one block holding several cycles, so its size and Length give the number of waves:
    // 6144 samples at 2048 per wave are three. Levels comes out with all waves of level 0 first,
    // which makes the level the outer order and the wave the inner one.
    PinBox(t, g, 448, "Mem To Mipmap",
           {{ctMem, "Waves", "Single-cycle waves one after another"},
            {ctInt, "Length", "Samples per wave"},
            {ctFloat, "Freq", "Filter frequency in Hz"},
            {ctFloat, "Per Octave", "Levels per octave"},
            {ctInt, "Stages", "Low-pass stages, 0 to 5"},
            {ctBoolean, "Spectral", "Filter by zeroing a band of the spectrum"}},
           {{ctMemArray, "Levels", "Level 0's waves first"}, {ctInt, "Zero"}}, kExperimental);
    // Once Length values are held, the oldest has to go for each new one. With Length 3, after
    // adding 1, 2, 3, 4, the output is 4, 3, 2, or 2, 3, 4 with Oldest on. Ids 611 and 612 repeat
    // these rows for Int and String.
    PinBox(t, g, 449, "Float Array History",
           {{ctInt, "Length", "Values kept"},
            {ctFloat, "Value"},
            {ctTrigger, "Add", "Add the value as the newest"},
            {ctBoolean, "Oldest", "Oldest first (else newest first)"}},
           {{ctFloatArray, "History"}}, kToolbox);
    PinBox(t, g, 451, "Wave Read", {{ctMem, "Mem"}, {ctStream, "Pos", "Frame index"}},
           {{ctStream, "L", "Left"}, {ctStream, "R", "Right"}}, kToolbox);
    // The latency is in samples, so a look-ahead of 5 ms at 48000 Hz has to be given as 240. The
    // component has no outputs, as it reports to the host.
    PinBox(t, g, 453, "VST Delay Compensation", {{ctInt, "Latency", "Latency in samples"}}, {}, kToolbox);
    // Shift names both the Int and the trigger, so look at the type. Elements pushed off the end
    // come back at the front: 1, 2, 3, 4 shifted by 1 becomes 4, 1, 2, 3.
    PinBox(t, g, 454, "Float Array Shift",
           {{ctFloatArray, "Array"}, {ctInt, "Shift", "Places to rotate right"}, {ctTrigger, "Shift"}},
           {{ctFloatArray, "Array"}}, kToolbox);
    PinBox(t, g, 455, "Web URL", {{ctString, "URL", "The address"}, {ctTrigger, "Open"}}, {}, kToolbox);
    PinBox(t, g, 456, "Plugin Folder", {{ctString, "Folder", "Used in the editor when linked"}},
           {{ctString, "Folder", "The plug-in's folder"}}, kToolbox);
    PinBox(t, g, 457, "Float Array To Float Mem", {{ctFloatArray, "Array"}}, {{ctMem, "Mem"}}, kToolbox);
    // The values are converted to floats, whereas id 490 stores them as 32-bit integers. The bytes
    // differ, 1 being 0x3F800000 in one and 0x00000001 in the other, so the reader of the block
    // has to match.
    PinBox(t, g, 458, "Int Array To Float Mem", {{ctIntArray, "Array"}}, {{ctMem, "Mem", "The values as floats"}},
           kToolbox);

    {
        CPrimitiveSymbol& s = Box(t, 459, "Ticker 25");
        s.AddOutputPin(1, ctTrigger, "Tick", "A trigger every 25 ms");
        Finish(s, g, kToolbox);
    }

    {
        CPrimitiveSymbol& s = Box(t, 460, "Ticker 10");
        s.AddOutputPin(1, ctTrigger, "Tick", "A trigger every 10 ms");
        Finish(s, g, kToolbox);
    }

    // The position is in quarter notes and thus depends on tempo: at a steady 120 beats per
    // minute, 4 seconds are 8 quarters. Id 180 gives the position in frames instead.
    PinBox(t, g, 467, "Song Position", {}, {{ctStream, "PPQ", "Quarter notes since the start of the song"}}, kToolbox);
    PinBox(t, g, 468, "Bar Start", {}, {{ctStream, "Bar", "Quarter notes to the start of the bar"}}, kToolbox);
    // The stream and the Float form of the same host value share a title: Time Signature is id 469
    // and 495, Tempo is id 470 and 474. Check the id and the output type before editing one of
    // them.
    PinBox(t, g, 469, "Time Signature", {}, {{ctStream, "Num", "Numerator"}, {ctStream, "Den", "Denominator"}},
           kToolbox);
    PinBox(t, g, 470, "Tempo", {}, {{ctStream, "BPM", "Beats per minute"}}, kToolbox);
    PinBox(t, g, 472, "Sample Rate", {}, {{ctFloat, "Rate", "Samples per second"}}, kToolbox);
    PinBox(t, g, 473, "Offline Mode", {}, {{ctBoolean, "Offline", "The host renders offline"}}, kToolbox);
    PinBox(t, g, 474, "Tempo", {}, {{ctFloat, "BPM", "Beats per minute"}}, kToolbox);
    PinBox(t, g, 475, "Is Playing Bool", {},
           {{ctBoolean, "Playing"},
            {ctValue, "Event", "Each start and stop"},
            {ctTrigger, "Reset", "All sound off after a stop"}},
           kToolbox);
    PinBox(t, g, 476, "VST Editor Open", {}, {{ctBoolean, "Open"}}, kToolbox);
    Converter(t, 478, ctTrigger, ctTrigger, "Limit", kToolbox);

    {
        // The connections run both ways between the stage and the voice: Stage and Release go out
        // to the schematic, and Done comes back from it to say where the envelope has finished.
        // Wait decides whether voices are held until then.
        CPrimitiveSymbol& s = Box(t, 481, "Envelope");
        s.AddInputPin(1, ctStreamBoolean, "Done", "True where the envelope has finished");
        s.AddInputPin(2, ctBoolean, "Wait", "Voices wait for the envelope to finish");
        s.AddOutputPin(1, ctStream, "Stage", "The envelope stage");
        s.AddOutputPin(2, ctStreamBoolean, "Release", "Fast-release mask");
        Finish(s, g, kToolbox);
    }

    // Seed 0 takes the clock, so its sequence can't be repeated on purpose; another seed is needed
    // for that. The value is an Int, and dividing it by 32767 gives 0 to 1.
    PinBox(t, g, 483, "Float Rand", {{ctTrigger, "Next", "Draw a new value"}, {ctInt, "Seed", "0: the clock"}},
           {{ctInt, "Value", "0 to 32767"}}, kToolbox);
    // The eight values belong to one moment, the last Read, so they don't contradict each other at
    // a change of minute or day. Weekday starts at 0, but Month starts at 1.
    PinBox(t, g, 484, "System Time", {{ctTrigger, "Read"}},
           {{ctInt, "Weekday", "0 Sunday to 6 Saturday"},
            {ctInt, "Day"},
            {ctInt, "Month", "1 to 12"},
            {ctInt, "Year"},
            {ctInt, "Hour"},
            {ctInt, "Minute"},
            {ctInt, "Second"},
            {ctInt, "Milli", "Milliseconds"}},
           kToolbox);
    // The five Int arrays are parallel: element i of each describes layer i. A note of 60 and
    // velocity of 100 falls into a layer with notes 48 to 60 and velocities 64 to 127, as both
    // limits belong to the range.
    PinBox(t, g, 488, "Voice Filter Layer",
           {{ctVoices, "Voices"},
            {ctIntArray, "Low Note", "Lowest note of each layer"},
            {ctIntArray, "High Note", "Highest note of each layer"},
            {ctIntArray, "Low Vel", "Lowest velocity of each layer"},
            {ctIntArray, "High Vel", "Highest velocity of each layer"},
            {ctIntArray, "Layer", "Tag of each layer"}},
           {{ctVoices, "Voices", "The voices tagged with their layer"}}, kExperimental);
    // Here 0 means success, whereas the Status of id 340 reports 0 for nothing loaded and 2 for
    // loaded. The two codes can't be tested in the same way.
    PinBox(t, g, 489, "SFZ", {{ctString, "File", "SFZ instrument file"}, {ctTrigger, "Load"}},
           {{ctInt, "Status", "0 loaded, 1 not opened, 2 too many regions, 3 include error"},
            {ctBus, "Regions", "One array per region field"}},
           kToolbox);
    PinBox(t, g, 490, "Int Array To Int Mem", {{ctIntArray, "Array"}},
           {{ctMem, "Mem", "The values as 32-bit integers"}}, kToolbox);
    // Zones are given by four parallel arrays like the layers of id 488, with one element per zone
    // in each. They sit between Limit and the Booleans, which moves the Booleans four rows further
    // down than at id 365.
    PinBox(t, g, 492, "MIDI To Multi Voice",
           {{ctMidi, "Midi"},
            {ctInt, "Limit", "Voice limit"},
            {ctIntArray, "Low Note", "Lowest note of each zone"},
            {ctIntArray, "High Note", "Highest note of each zone"},
            {ctIntArray, "Low Vel", "Lowest velocity of each zone"},
            {ctIntArray, "High Vel", "Highest velocity of each zone"},
            {ctBoolean, "Remember", "Remember stolen notes"},
            {ctBoolean, "Steal Attack", "A stolen voice attacks again"},
            {ctBoolean, "Resume Attack", "A resumed note attacks again"},
            {ctBoolean, "Cut", "A repeated note cuts its voices"},
            {ctBoolean, "Sustain Cut", "A repeated note cuts its voices while sustained"}},
           {{ctVoices, "Voices"}}, kToolbox);
    // The text has to equal a whole element: searching for "ab" doesn't find "abc". Id 435 is the
    // one that searches inside a text.
    PinBox(t, g, 493, "String Array Find",
           {{ctStringArray, "Array"},
            {ctString, "Find", "The whole element"},
            {ctBoolean, "Case", "Case sensitive"},
            {ctBoolean, "Last", "The last match"}},
           {{ctInt, "Index", "-1 when none matches"}}, kToolbox);
    // The element at the position opens the second part, the rule that id 436 follows for
    // characters.
    PinBox(t, g, 494, "String Array Split", {{ctStringArray, "Array"}, {ctInt, "Pos"}},
           {{ctStringArray, "First", "Before the position"}, {ctStringArray, "Rest", "From the position on"}},
           kToolbox);
    PinBox(t, g, 495, "Time Signature", {}, {{ctFloat, "Num", "Numerator"}, {ctFloat, "Den", "Denominator"}}, kToolbox);
    PinBox(t, g, 501, "Clear Audio", {{ctTrigger, "Clear", "Rebuild the audio processing"}}, {}, kToolbox);
    PinBox(t, g, 505, "MIDI Sysex To String", {{ctMidi, "Midi"}},
           {{ctString, "Hex", "The bytes in hexadecimal"}, {ctTrigger, "Trig"}}, kToolbox);
    PinBox(t, g, 506, "MIDI String To Sysex", {{ctString, "Hex", "The bytes in hexadecimal"}, {ctTrigger, "Send"}},
           {{ctMidi, "Midi"}}, kToolbox);
    DataGlyph(t, 507, ctInt, ctInt, ctInt, "&&", kToolbox);
    // Shifting left by n multiplies by 2 to the power of n as long as the result fits: 3 << 2 is
    // 12, and 12 >> 2 is 3 again.
    DataGlyph(t, 508, ctInt, ctInt, ctInt, "<<", kToolbox);
    DataGlyph(t, 509, ctInt, ctInt, ctInt, ">>", kToolbox);
    // Ids 510 and 511 are inverse steps between a number and its hexadecimal text: 255 and FF. Ids
    // 592 and 593 also deal in hexadecimal, but have a String on both sides.
    Converter(t, 510, ctInt, ctString, "I2Hex", kToolbox, 8.0f);
    Converter(t, 511, ctString, ctInt, "Hex2I", kToolbox, 8.0f);
    // The Index output is what is really held, which can differ from the Index asked for, for
    // example when a device can't be taken. Real entries start at 0 or above, so -1 is free to
    // mean none.
    PinBox(t, g, 512, "MIDI In Select", {{ctInt, "Index", "Entry of the input table"}},
           {{ctMidi, "Midi"}, {ctInt, "Index", "The entry held, -1 for none"}, {ctTrigger, "Failed"}}, kToolbox);
    PinBox(t, g, 513, "MIDI Out Select", {{ctMidi, "Midi"}, {ctInt, "Index", "Entry of the output table"}},
           {{ctInt, "Index", "The entry held, -1 for none"}, {ctTrigger, "Failed"}}, kToolbox);
    // Names and Free are parallel to the input table, and the position in them is the Index that
    // id 512 expects. Id 515 stands in the same relation to id 513 for outputs.
    PinBox(t, g, 514, "MIDI In Devices", {},
           {{ctInt, "Count", "Entries of the input table"},
            {ctStringArray, "Names"},
            {ctIntArray, "Free", "1 for each device free to take"}},
           kToolbox);
    PinBox(t, g, 515, "MIDI Out Devices", {},
           {{ctInt, "Count", "Entries of the output table"},
            {ctStringArray, "Names"},
            {ctIntArray, "Free", "1 for each device free to take"}},
           kToolbox);
    // Ids 520 and 521 are the way into and out of ctStreamDouble. The arithmetic of ids 522 to 525
    // takes and gives that type alone, so a calculation in double starts with one and ends with
    // the other.
    SmallOperator(t, 520, ctStream, ctStreamDouble, "ToDouble", kToolbox);
    SmallOperator(t, 521, ctStreamDouble, ctStream, "ToStream", kToolbox);
    StreamGlyph(t, 522, ctStreamDouble, ctStreamDouble, ctStreamDouble, "Add", kToolbox);
    Converter(t, 523, ctStreamDouble, ctStreamDouble, "Round", kToolbox);
    StreamGlyph(t, 524, ctStreamDouble, ctStreamDouble, ctStreamDouble, "Sub", kToolbox);
    StreamGlyph(t, 525, ctStreamDouble, ctStreamDouble, ctStreamDouble, "Mult", kToolbox);
    // Wrap matters at the ends: when the array is one period, the neighbour after the last element
    // is the first. Without it, a resampled cycle could get a step where it repeats.
    PinBox(t, g, 529, "Float Array Resample",
           {{ctFloatArray, "Array"},
            {ctInt, "Size"},
            {ctInt, "Mode", "0 nearest, 1 linear, 2 cubic"},
            {ctBoolean, "Wrap", "The array is one period"}},
           {{ctFloatArray, "Array"}}, kToolbox);
    PinBox(t, g, 530, "MAC", {{ctTrigger, "Read"}}, {{ctString, "MAC", "Addresses joined by commas"}}, kToolbox);
    PinBox(t, g, 531, "HD Serial", {{ctTrigger, "Read"}}, {{ctString, "Serial", "Hexadecimal"}}, kToolbox);
    // Hop is an exponent, not a distance: 0 reads at every sample, 3 at every 8th. Larger values
    // save reads and update the outputs less often.
    PinBox(t, g, 532, "Wave Read Hop",
           {{ctMem, "Mem"}, {ctStream, "Pos", "Frame index"}, {ctInt, "Hop", "Read every 2^hop samples"}},
           {{ctStream, "L", "Left"}, {ctStream, "R", "Right"}}, kToolbox);
    // Time is a stream of samples here but a Float of milliseconds at id 535 below. 10 ms at 44100
    // Hz is 441 for this component and 10 for the other.
    PinBox(t, g, 533, "Glide", {{ctStream, "In", "Target"}, {ctStream, "Time", "Glide time in samples"}},
           {{ctStream, "Out"}}, kToolbox);
    PinBox(t, g, 535, "De-zip",
           {{ctStream, "In", "The stream smoothed"}, {ctFloat, "Time", "Smoothing time in milliseconds (0: 40)"}},
           {{ctStream, "Out"}}, kToolbox);
    // Compared with id 189 there are no Host, Display, Label or Edit inputs: a text is kept in
    // programs and chunks, but isn't offered to the host as a parameter.
    PinBox(t, g, 536, "Preset String",
           {
               {ctPreset, "Preset", "Link to the preset manager"},
               {ctString, "Value", "The live text"},
               {ctString, "Name", "Parameter name"},
               {ctString, "Default", "Text of new and reset programs"},
               {ctFloat, "Order", "Sort key of chunks and texts"},
               {ctBoolean, "In Preset", "Kept in programs (unlinked: yes)"},
           },
           {
               {ctString, "Value", "The live text"},
               {ctTrigger, "Begin", "A change begins"},
               {ctTrigger, "Done", "A change is done"},
           },
           kToolbox);
    // Resize, Clear and Store act when triggered, and the latter two use the slot at Index. Frames
    // and Waves are parallel, one element per slot. Id 364 is the version that loads its entries
    // from files.
    PinBox(t, g, 537, "Mem Array Set At",
           {{ctInt, "Slots", "Slot count"},
            {ctTrigger, "Resize"},
            {ctTrigger, "Clear", "Empty the slot at the index"},
            {ctInt, "Index", "Slot"},
            {ctMem, "Wave"},
            {ctTrigger, "Store", "Store the wave at the index"},
            {ctBoolean, "Mono", "All slots mono (else stereo)"}},
           {{ctMemArray, "Waves"}, {ctIntArray, "Frames", "Frames per slot"}, {ctInt, "Channels"}}, kToolbox);
    // A Format that isn't one of the four listed falls back to 16-bit, which includes a misspelt
    // one. The extension is fixed too, so a File ending in something else still becomes a .wav.
    PinBox(t, g, 539, "Wave Save",
           {{ctMem, "Wave"},
            {ctTrigger, "Save"},
            {ctString, "File", "Always written as .wav"},
            {ctInt, "Rate", "Sample rate in Hz"},
            {ctString, "Format", "int8, int24, int32, float32; else 16-bit"}},
           {{ctTrigger, "Saved"}, {ctTrigger, "Failed"}}, kToolbox);

    // The modulation matrix draws its own body.
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 541);
        s.SetTitleText("Mod Matrix");
        s.SetGeometry(-1.0f, 0.0f, 8.0f, 7.0f);
        // Routes are read in pairs: "0, 1, 2, 0" would be two of them, from input 0 to output 1
        // and from input 2 to output 0. An odd number leaves a value without a partner.
        s.AddInputConnectorSymbol(3.0f, ctString, CString(), "Routes: input, output pairs");
        s.AddInputConnectorSymbol(5.0f, ctTemplate, CString(), CString());
        s.AddOutputConnectorSymbol(3.0f, ctTemplate, CString(), CString());
        s.SetFlags(kExperimental);
    }

    // -1 lies outside the numbered folders, so it can stand for the program's own. Docs and
    // AppData don't depend on the number.
    PinBox(t, g, 544, "System Folders", {{ctInt, "Folder", "Shell folder number; -1: the program's folder"}},
           {{ctString, "Docs", "Documents folder"},
            {ctString, "AppData", "Application data folder"},
            {ctString, "Folder", "The numbered shell folder"}},
           kToolbox);
    PinBox(t, g, 545, "Audio Devices", {},
           {{ctInt, "Count", "Number of devices and drivers"}, {ctStringArray, "Devices", "Their names"}}, kToolbox);
    // Index refers to the Devices list of id 545, so it depends on what is installed. Keep the
    // name when a choice has to last, and look its index up again.
    PinBox(t, g, 546, "Audio Select", {{ctInt, "Index", "Index in the device list"}},
           {{ctInt, "Index", "Index of the chosen device"}}, kToolbox);
    PinBox(t, g, 550, "Float Array Min", {{ctFloatArray, "Array"}},
           {{ctInt, "Index", "Position of the first smallest element"}, {ctFloat, "Value"}}, kToolbox);
    PinBox(t, g, 551, "After Duplicate", {}, {{ctTrigger, "Duplicated", "Copied, pasted or inserted"}}, kToolbox);
    // The list serves as outputs here. For id 169 the equal list of the first build function
    // serves as inputs.
    PinBox(t, g, 552, "DirectSound In", {}, kStereoPins, kToolbox);
    // Arrays are numbered like the inputs, so Array2 holds what came in at In2. One Capture fills
    // them together, which keeps equal positions in the arrays at the same moment. 44100 samples
    // are one second at 44100 Hz.
    PinBox(t, g, 553, "Stream To Array",
           {{ctMono, "In1"},
            {ctMono, "In2"},
            {ctInt, "Length", "Samples kept, 1 to 44100"},
            {ctTrigger, "Capture", "Copy the samples kept into the arrays"}},
           {{ctFloatArray, "Array1", "Oldest sample first"}, {ctFloatArray, "Array2", "Oldest sample first"}},
           kToolbox);
    PinBox(t, g, 554, "Stream To Array",
           {{ctMono, "In1"},
            {ctMono, "In2"},
            {ctMono, "In3"},
            {ctMono, "In4"},
            {ctInt, "Length", "Samples kept, 1 to 44100"},
            {ctTrigger, "Capture", "Copy the samples kept into the arrays"}},
           {{ctFloatArray, "Array1", "Oldest sample first"},
            {ctFloatArray, "Array2", "Oldest sample first"},
            {ctFloatArray, "Array3", "Oldest sample first"},
            {ctFloatArray, "Array4", "Oldest sample first"}},
           kToolbox);
    // Length and Capture follow the stream inputs, so their rows move with the number of channels:
    // 9 and 10 here, 5 and 6 at id 554, 3 and 4 at id 553.
    PinBox(t, g, 555, "Stream To Array",
           {{ctMono, "In1"},
            {ctMono, "In2"},
            {ctMono, "In3"},
            {ctMono, "In4"},
            {ctMono, "In5"},
            {ctMono, "In6"},
            {ctMono, "In7"},
            {ctMono, "In8"},
            {ctInt, "Length", "Samples kept, 1 to 44100"},
            {ctTrigger, "Capture", "Copy the samples kept into the arrays"}},
           {{ctFloatArray, "Array1", "Oldest sample first"},
            {ctFloatArray, "Array2", "Oldest sample first"},
            {ctFloatArray, "Array3", "Oldest sample first"},
            {ctFloatArray, "Array4", "Oldest sample first"},
            {ctFloatArray, "Array5", "Oldest sample first"},
            {ctFloatArray, "Array6", "Oldest sample first"},
            {ctFloatArray, "Array7", "Oldest sample first"},
            {ctFloatArray, "Array8", "Oldest sample first"}},
           kToolbox);
    // The one output reports failure. No trigger tells of success, so id 472 is the place to read
    // the rate in use.
    PinBox(t, g, 556, "Set Sample Rate", {{ctInt, "Rate", "Samples per second"}, {ctTrigger, "Set"}},
           {{ctTrigger, "Not Set", "The rate was limited or refused"}}, kToolbox);
    PinBox(t, g, 558, "Quit Exe", {{ctTrigger, "Quit"}}, {}, kToolbox);
    // The rows match the stack at id 238 except that Front stands for Top. After pushing 1, 2, 3
    // the queue lists 1, 2, 3 and pops 1, while the stack lists 3, 2, 1 and pops 3.
    PinBox(t, g, 559, "Float Queue",
           {{ctFloat, "Value"},
            {ctTrigger, "Push"},
            {ctTrigger, "Pop"},
            {ctTrigger, "Clear"},
            {ctFloatArray, "Contents", "Replace the contents"}},
           {{ctFloat, "Front", "Zero or empty when empty"},
            {ctInt, "Count"},
            {ctFloatArray, "Contents", "Next out first"}},
           kToolbox);
    // There are two ways to cut, at a separator or into pieces of fixed length: "abcdef" with a
    // Chunk of 2 gives "ab", "cd", "ef".
    PinBox(t, g, 572, "String To String Array 2",
           {{ctString, "Text"}, {ctString, "Sep", "Separator"}, {ctInt, "Chunk", "Chunk length (0: none)"}},
           {{ctStringArray, "Array"}}, kToolbox);
    // Empty elements are skipped: "a", "" and "b" joined by a comma give "a,b". Splitting that
    // again yields two elements, so positions are not kept on the way there and back.
    PinBox(t, g, 573, "String Array To String 2", {{ctStringArray, "Array"}, {ctString, "Sep", "Separator"}},
           {{ctString, "Text", "The non-empty elements, separated"}}, kToolbox);
    // Remote is the last output because it is the link to ids 584 and 585, which take this number
    // to know which remote they read. Real remotes start at 1, which leaves 0 for not connected.
    PinBox(t, g, 583, "Wiimote",
           {{ctTrigger, "Connect", "Connect the first available remote"},
            {ctBoolean, "LED 1"},
            {ctBoolean, "LED 2"},
            {ctBoolean, "LED 3"},
            {ctBoolean, "LED 4"},
            {ctBoolean, "Rumble"}},
           {{ctBoolean, "Connected"},
            {ctBoolean, "A"},
            {ctBoolean, "B"},
            {ctBoolean, "Up"},
            {ctBoolean, "Down"},
            {ctBoolean, "Left"},
            {ctBoolean, "Right"},
            {ctBoolean, "Minus"},
            {ctBoolean, "Plus"},
            {ctBoolean, "Home"},
            {ctBoolean, "One"},
            {ctBoolean, "Two"},
            {ctFloat, "Pitch", "Degrees"},
            {ctFloat, "Roll", "Degrees"},
            {ctFloat, "Accel X", "g"},
            {ctFloat, "Accel Y", "g"},
            {ctFloat, "Accel Z", "g"},
            {ctInt, "Remote", "Number of the remote, 0 while not connected"}},
           kToolbox);

    {
        CPrimitiveSymbol& s = Box(t, 584, "Wiimote IR");
        s.AddInputPin(1, ctInt, "Remote", "Number of the remote");
        s.AddOutputPin(1, ctBoolean, "On", "A remote is selected");
        // The label's numbers are the first row and the count, so Dot1 spans rows 2 to 4. Dot n
        // starts at row 3n - 1, which puts Dot4 at 11 to 13; inserting a row above means moving
        // every label and pin below it.
        s.AddOutputGroupLabel(2, 3, "Dot1");
        // Test Seen before using X and Y: the position says something only while the camera has
        // the dot. The three names repeat for each dot, and the group label is what tells them
        // apart.
        s.AddOutputPin(2, ctBoolean, "Seen", "The camera sees the dot");
        s.AddOutputPin(3, ctFloat, "X", "Dot x, 0 to 1");
        s.AddOutputPin(4, ctFloat, "Y", "Dot y, 0 to 1");
        s.AddOutputGroupLabel(5, 3, "Dot2");
        s.AddOutputPin(5, ctBoolean, "Seen", "The camera sees the dot");
        s.AddOutputPin(6, ctFloat, "X", "Dot x, 0 to 1");
        s.AddOutputPin(7, ctFloat, "Y", "Dot y, 0 to 1");
        s.AddOutputGroupLabel(8, 3, "Dot3");
        s.AddOutputPin(8, ctBoolean, "Seen", "The camera sees the dot");
        s.AddOutputPin(9, ctFloat, "X", "Dot x, 0 to 1");
        s.AddOutputPin(10, ctFloat, "Y", "Dot y, 0 to 1");
        s.AddOutputGroupLabel(11, 3, "Dot4");
        s.AddOutputPin(11, ctBoolean, "Seen", "The camera sees the dot");
        s.AddOutputPin(12, ctFloat, "X", "Dot x, 0 to 1");
        s.AddOutputPin(13, ctFloat, "Y", "Dot y, 0 to 1");
        Finish(s, g, kToolbox);
    }

    // The accessory has no connection of its own: it is read through the remote whose number comes
    // from the Remote output of id 583, and On tells whether one is selected.
    PinBox(t, g, 585, "Wii Nunchuck", {{ctInt, "Remote", "Number of the remote"}},
           {{ctBoolean, "On", "A remote is selected"},
            {ctBoolean, "C"},
            {ctBoolean, "Z"},
            {ctFloat, "Joy X"},
            {ctFloat, "Joy Y"},
            {ctFloat, "Pitch", "Degrees"},
            {ctFloat, "Roll", "Degrees"},
            {ctFloat, "Accel X", "g"},
            {ctFloat, "Accel Y", "g"},
            {ctFloat, "Accel Z", "g"}},
           kToolbox);
    // Stop Bits and Parity are codes, not amounts: Stop Bits 1 means one and a half, and two needs
    // a 2. They match the constants of the Windows serial API. End Byte 10 delivers a message at
    // each line feed; -1 is no possible byte value and so can switch that off. Port 3 is COM3.
    // Open and Log occur on both sides with different types.
    PinBox(t, g, 586, "Com Port String",
           {{ctInt, "Port", "n of COMn"},
            {ctInt, "Baud", "9600 when unlinked"},
            {ctInt, "Stop Bits", "0 one, 1 one and a half, 2 two"},
            {ctInt, "Parity", "0 none, 1 odd, 2 even, 3 mark, 4 space"},
            {ctInt, "Data Bits", "8 when unlinked"},
            {ctTrigger, "Open"},
            {ctTrigger, "Close"},
            {ctString, "Text"},
            {ctInt, "End Byte", "Ends a received message; -1 delivers every byte"},
            {ctTrigger, "Send"},
            {ctBoolean, "Hex"},
            {ctBoolean, "Log"},
            {ctTrigger, "Clear Log"},
            {ctBoolean, "No Zero", "Send text without its terminating zero"},
            {ctTrigger, "Refresh Ports"},
            {ctTrigger, "Empty Queue"}},
           {{ctBoolean, "Open"},
            {ctString, "Received"},
            {ctTrigger, "Sent"},
            {ctString, "Log"},
            {ctIntArray, "Ports"},
            {ctBoolean, "Connecting"},
            {ctInt, "Queued", "Bytes waiting to be sent"}},
           kToolbox);
    // Ids 587 to 590 are the queue and stack pairs for Int and String; the Float pair is ids 559
    // and 238. Popping to the end leaves a zero in Front, so Count is the test for empty.
    PinBox(t, g, 587, "Int Queue",
           {{ctInt, "Value"},
            {ctTrigger, "Push"},
            {ctTrigger, "Pop"},
            {ctTrigger, "Clear"},
            {ctIntArray, "Contents", "Replace the contents"}},
           {{ctInt, "Front", "Zero or empty when empty"}, {ctInt, "Count"}, {ctIntArray, "Contents", "Next out first"}},
           kToolbox);
    PinBox(t, g, 588, "Int Stack",
           {{ctInt, "Value"},
            {ctTrigger, "Push"},
            {ctTrigger, "Pop"},
            {ctTrigger, "Clear"},
            {ctIntArray, "Contents", "Replace the contents"}},
           {{ctInt, "Top", "Zero or empty when empty"}, {ctInt, "Count"}, {ctIntArray, "Contents", "Next out first"}},
           kToolbox);
    PinBox(t, g, 589, "String Queue",
           {{ctString, "Value"},
            {ctTrigger, "Push"},
            {ctTrigger, "Pop"},
            {ctTrigger, "Clear"},
            {ctStringArray, "Contents", "Replace the contents"}},
           {{ctString, "Front", "Zero or empty when empty"},
            {ctInt, "Count"},
            {ctStringArray, "Contents", "Next out first"}},
           kToolbox);
    PinBox(t, g, 590, "String Stack",
           {{ctString, "Value"},
            {ctTrigger, "Push"},
            {ctTrigger, "Pop"},
            {ctTrigger, "Clear"},
            {ctStringArray, "Contents", "Replace the contents"}},
           {{ctString, "Top", "Zero or empty when empty"},
            {ctInt, "Count"},
            {ctStringArray, "Contents", "Next out first"}},
           kToolbox);
    // S2Hex and Hex2S are inverse to each other: the text "A" has the code 0x41 and becomes "41".
    Converter(t, 592, ctString, ctString, "S2Hex", kToolbox, 8.0f);
    Converter(t, 593, ctString, ctString, "Hex2S", kToolbox, 8.0f);
    TitledBox(t, g, 594, "", kToolbox);

    {
        CPrimitiveSymbol& s = BadgedBox(t, 595, "Gaussian Blur");
        s.AddInputPin(1, ctBitmap, "Frame", "The frame to blur");
        // The two sizes set how many pixels the kernel covers, the two sigmas how fast the weights
        // fall off inside it. In a Gaussian kernel the size is odd, such as 5, so that it has a
        // centre pixel.
        s.AddInputPin(2, ctInt, "W", "Kernel width");
        s.AddInputPin(3, ctInt, "H", "Kernel height");
        s.AddInputPin(4, ctFloat, "SX", "Sigma x");
        s.AddInputPin(5, ctFloat, "SY", "Sigma y");
        s.AddOutputPin(1, ctBitmap, "Out", "The blurred frame");
        Finish(s, g, kSuperseded);
    }

    {
        CPrimitiveSymbol& s = BadgedBox(t, 596, "Face Detect");
        s.AddInputPin(1, ctBitmap, "Frame", "The frame to search");
        s.AddInputPin(2, ctString, "Cascade", "Path of the cascade file");
        s.AddInputPin(3, ctInt, "Size", "Smallest object size");
        s.AddInputPin(4, ctBoolean, "Prune", "Pruning and rough search");
        s.AddInputPin(5, ctBoolean, "Biggest", "Biggest object only");
        s.AddInputPin(6, ctBoolean, "Read", "Read the detections");
        // Area holds one detection even when Count is higher. Without Biggest, the first detection
        // need not be the largest.
        s.AddOutputPin(1, ctArea, "Area", "The first detection");
        s.AddOutputPin(2, ctInt, "Count", "Number of detections");
        Finish(s, g, kToolbox);
    }

    // Adds ids 597 to 602. The call stands here, and not beside the one for the cameras, to keep
    // the ids rising between 596 and 603.
    BadgedPinBoxes(t, g, kDetectionSymbols);
    {
        CPrimitiveSymbol& s = BadgedBox(t, 603, "VLC Audio In");
        // The blocks for ids 603 and 661 use the same row helper as BadgedPinBoxes. The first list
        // is the inputs and the second the outputs; rows are numbered from 1 on either side.
        AddPinRows(s,
                   {{ctString, "Location", "File path or URL"},
                    {ctTrigger, "Play", "Play from the beginning"},
                    {ctTrigger, "Pause", "Pause or resume"},
                    {ctTrigger, "Stop", "Stop playing"},
                    {ctFloat, "Buffer", "Buffer length in seconds"}},
                   {{ctMono, "L", "Left channel"},
                    {ctMono, "R", "Right channel"},
                    {ctInt, "State", "0 stopped, 1 playing, 2 paused"},
                    {ctFloat, "Position", "Position in percent"}});
        Finish(s, g, kToolbox);
    }
    {
        CPrimitiveSymbol& s = Box(t, 604, "Emacsys");
        s.AddInputPin(1, ctTrigger, "Open", "Open the board");
        // Adds 16 rows from row 2 on, named Out1 to Out16, so they end at row 17. What the board
        // puts out is an input of the symbol, as the schematic supplies the value.
        AddInputRows(s, 2, 16, ctBoolean, "Out%d", 1, "Digital output");
        s.AddOutputPin(1, ctBoolean, "Connected");
        AddOutputRows(s, 2, 16, ctBoolean, "In%d", 1, "Digital input");
        // Starts at 18 because the digital rows above fill 2 to 17 (2 + 16 = 18). Its 8 rows end
        // at 25, which is why Board has row 26; a change to either count moves the rows that
        // follow.
        AddOutputRows(s, 18, 8, ctInt, "A%d", 1, "Analog input");
        s.AddOutputPin(26, ctInt, "Board", "Link to the GSM component");
        Finish(s, g, kToolbox);
    }
    // Names and Values are parallel: element i of one goes with element i of the other. Host takes
    // the port behind a colon, and Path is kept on a pin of its own.
    PinBox(t, g, 605, "Http Post",
           {{ctString, "Host", "A name or address, with :port behind it"},
            {ctString, "Path"},
            {ctStringArray, "Names"},
            {ctStringArray, "Values"},
            {ctTrigger, "Post"}},
           {{ctBoolean, "Success"}, {ctString, "Response"}}, kToolbox);
    PinBox(t, g, 606, "Generate Guid", {{ctTrigger, "New"}}, {{ctString, "Guid"}}, kToolbox);
    PinBox(t, g, 607, "VST Plugin Info",
           {{ctString, "Category", "Effect, Instrument or a VST 3 sub-category"},
            {ctString, "Text 1"},
            {ctString, "Text 2"},
            {ctInt, "Number 3"},
            {ctString, "Text 4"},
            {ctString, "Class Id", "A GUID, with or without braces"},
            {ctString, "Text 6"},
            {ctString, "Text 7"},
            {ctBoolean, "Flag 8"},
            {ctBoolean, "Flag 9"},
            {ctBoolean, "Flag 10"},
            {ctString, "Text 11"}},
           {}, kToolbox);

    {
        CPrimitiveSymbol& s = Box(t, 607, "Plug-in Info");
        s.AddInputPin(1, ctString, "Category", "Effect or instrument, and the VST 3 sub-category");
        s.AddInputPin(2, ctString, "Text 1", "First text");
        s.AddInputPin(3, ctString, "Text 2", "Second text");
        s.AddInputPin(4, ctInt, "Number", "A number");
        s.AddInputGroupLabel(5, 1, "Product");
        s.AddInputPin(5, ctString, "Text 4", "Fourth text");
        s.AddInputGroupLabel(6, 4, "VST 3");
        s.AddInputPin(6, ctString, "Class Id", "The VST 3 class id");
        s.AddInputPin(7, ctString, "Text 6", "Sixth text");
        s.AddInputPin(8, ctString, "Text 7", "Seventh text");
        s.AddInputPin(9, ctBoolean, "Flag 8", "First flag");
        s.AddInputPin(10, ctBoolean, "Flag 9", "Second flag");
        s.AddInputPin(11, ctBoolean, "Flag 10", "Third flag");
        s.AddInputPin(12, ctString, "Text 11", "Eleventh text");
        Finish(s, g, kToolbox);
    }

    // Voices to poly: the voice protocol in, each voice parameter out.
    {
        CPrimitiveSymbol& s = Box(t, 610, "Voices To Poly");
        s.AddInputPin(1, ctVoices, "Voices");
        s.AddOutputPin(1, ctPoly, "Freq", "Frequency / (sample rate / 2)");
        s.AddOutputPin(2, ctPoly, "Note", "Note number");
        // Scaled to 0 to 1, so it can be used as a gain: velocity 127 gives 1 and 64 gives about
        // 0.504.
        s.AddOutputPin(3, ctPoly, "Vel", "Velocity / 127");
        s.AddOutputPin(4, ctPolyBoolean, "Gate", "On while the note is held");
        // A counter and not a pulse: after two retriggers it stands at 3. A voice that is attacked
        // again shows up as a change of this value while Gate stays on.
        s.AddOutputPin(5, ctPoly, "Trig", "1 at the start, one more at each retrigger");
        s.AddOutputPin(6, ctPoly, "Tag", "The voice's tag");
        // Four voices share a group, one per lane, and the sum gives each its own number: lane 2
        // of group 3 is 2 + 4 x 3 = 14.
        s.AddOutputPin(7, ctPoly, "Chan", "Voice channel: lane + 4 x voice group");
        s.AddOutputPin(8, ctPoly, "Id", "Serial number of the voice");
        Finish(s, g, kToolbox);
    }

    PinBox(t, g, 611, "Int Array History",
           {{ctInt, "Length", "Values kept"},
            {ctInt, "Value"},
            {ctTrigger, "Add", "Add the value as the newest"},
            {ctBoolean, "Oldest", "Oldest first (else newest first)"}},
           {{ctIntArray, "History"}}, kToolbox);
    PinBox(t, g, 612, "String Array History",
           {{ctInt, "Length", "Values kept"},
            {ctString, "Value"},
            {ctTrigger, "Add", "Add the value as the newest"},
            {ctBoolean, "Oldest", "Oldest first (else newest first)"}},
           {{ctStringArray, "History"}}, kToolbox);
    // Draw works towards the pen's position, so a quick move from element 3 to 7 can fill those
    // between as well. Array swaps the values but not the size, which Size alone decides.
    PinBox(t, g, 613, "Float Array Draw",
           {{ctInt, "Size", "Element count"},
            {ctInt, "Index", "Pen position"},
            {ctFloat, "Value", "Pen value"},
            {ctBoolean, "Pen", "Down while drawing"},
            {ctTrigger, "Draw", "Draw to the pen's position"},
            {ctFloatArray, "Array", "Replace the values, keeping the size"}},
           {{ctFloatArray, "Array"}}, kToolbox);
    // The result has Size elements whatever the source holds: 1, 2 with Size 4 and Pad 0 gives 1,
    // 2, 0, 0. Ids 615 and 616 have these rows for Int and String, where Pad takes the element
    // type.
    PinBox(t, g, 614, "Float Array Fixed Size",
           {{ctFloatArray, "Source", "Values for the first elements"},
            {ctInt, "Size", "Element count"},
            {ctFloat, "Pad", "Value of the elements after the source's"},
            {ctTrigger, "Build"}},
           {{ctFloatArray, "Array"}}, kToolbox);
    PinBox(t, g, 615, "Int Array Fixed Size",
           {{ctIntArray, "Source", "Values for the first elements"},
            {ctInt, "Size", "Element count"},
            {ctInt, "Pad", "Value of the elements after the source's"},
            {ctTrigger, "Build"}},
           {{ctIntArray, "Array"}}, kToolbox);
    PinBox(t, g, 616, "String Array Fixed Size",
           {{ctStringArray, "Source", "Values for the first elements"},
            {ctInt, "Size", "Element count"},
            {ctString, "Pad", "Value of the elements after the source's"},
            {ctTrigger, "Build"}},
           {{ctStringArray, "Array"}}, kToolbox);
    // These comparisons give a trigger, not a truth value: they can start something, but offer no
    // state to read later. The stream comparisons of ids 318 to 321 give a Boolean stream.
    DataGlyph(t, 622, ctTemplate, ctTemplate, ctTrigger, "=", kToolbox);
    DataGlyph(t, 623, ctTemplate, ctTemplate, ctTrigger, "<", kToolbox);
    DataGlyph(t, 624, ctTemplate, ctTemplate, ctTrigger, "<=", kToolbox);
    DataGlyph(t, 625, ctTemplate, ctTemplate, ctTrigger, ">", kToolbox);
    DataGlyph(t, 626, ctTemplate, ctTemplate, ctTrigger, ">=", kToolbox);
    // Adds ids 648 to 650 from the second table, placed between 626 and 651 for the order of ids.
    // In that table, an Aperture input of k stands for a size of 3 + 2k, so 2 means 7.
    BadgedPinBoxes(t, g, kCameraSymbols);
    TitledBox(t, g, 651, "", kSuperseded);
    TitledBox(t, g, 652, "", kSuperseded);
    // The output is a ctBitmap, so the download is taken as a picture. Text replies are the
    // business of id 605, which returns a String.
    PinBox(t, g, 653, "Http Get", {{ctString, "URL"}, {ctTrigger, "Download"}}, {{ctBitmap, "Picture"}}, kToolbox);
    TitledBox(t, g, 654, "", kToolbox);
    TitledBox(t, g, 655, "", kSuperseded);
    TitledBox(t, g, 656, "", kSuperseded);
    TitledBox(t, g, 658, "", kToolbox);
    {
        // State and Position have the codes and the unit of id 603, so logic built on one fits the
        // other. In step mode Request asks for a single picture.
        CPrimitiveSymbol& s = BadgedBox(t, 661, "VLC Video In");
        AddPinRows(s,
                   {{ctString, "Path", "Path of the video file"},
                    {ctInt, "Int1", "Not used"},
                    {ctInt, "Int2", "Not used"},
                    {ctTrigger, "Open", "Open and play"},
                    {ctTrigger, "Next", "Next frame"},
                    {ctTrigger, "Pause", "Pause or resume"},
                    {ctTrigger, "Stop", "Stop playing"},
                    {ctBoolean, "Step", "Step mode"},
                    {ctTrigger, "Request", "Request one picture in step mode"},
                    {ctBoolean, "Mute", "Mute the sound"}},
                   {{ctBitmap, "Picture", "The current picture"},
                    {ctInt, "State", "0 stopped, 1 playing, 2 paused"},
                    {ctFloat, "Position", "Position in percent"}});
        Finish(s, g, kToolbox);
    }

    // The math evaluator draws its own body.
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 663);
        s.SetTitleText("Math");
        s.SetGeometry(-1.0f, 0.0f, 8.0f, 5.0f);
        // The formula is the one fixed input: the others grow from its variables in name order, so
        // "b + a" gives a first and then b. Renaming a variable can therefore move its input to
        // another row.
        s.AddInputPin(1, ctString, "Formula", "The formula; its variables become Float inputs in name order");
        s.AddOutputPin(1, ctFloat, "Result");
        // SetFlags closes the symbol in place of Finish, as for the other symbols started with
        // CreatePrimitiveSymbol, even though its two pins are given by row number.
        s.SetFlags(kToolbox);
    }
}
