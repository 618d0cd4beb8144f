// The symbols of type ids 1 to 295, in id order: the recipe, title, pins and
// flags of each.

#include "model/symbols/PrimitiveSymbolRecipes.h"

// Registers the look and connectors of the lower-numbered component types by straight-line calls,
// one symbol per id, into the table passed in. Common forms take one call of a recipe such as
// PinBox, Converter or StreamGlyph, which gets the id, the title or label, the connector types and
// the flags together. Other symbols are started with CreatePrimitiveSymbol, Box or RuleBox, filled
// in through the returned reference and closed. What starts with Box ends in Finish, which also
// needs the Graphics object; what starts with CreatePrimitiveSymbol or RuleBox ends in SetFlags
// and has its connectors placed by hand. Pin lists that several components share are local
// vectors, declared ahead of their first use.
void BuildPrimitiveSymbols1(PrimitiveSymbolTable& t, Gdiplus::Graphics* g)
{
    using namespace symbols;

    // Saw, sine and triangle: frequency, phase offset and sync in, the wave out.
    const std::vector<SymbolPinRow> kOscillatorInputs = {
        {ctStream, "Freq", "Frequency / (sample rate / 2)"},
        {ctStream, "Phase", "Phase offset in cycles"},
        {ctStreamBoolean, "Sync", "Restarts the phase as it turns true"},
    };
    // Ids 27, 33 and 165 take this list and the one above, so a row added, dropped or moved
    // changes the three oscillators together. Freq is relative to half the sample rate: 440 Hz at
    // 44100 Hz is 440 / 22050, about 0.02.
    const std::vector<SymbolPinRow> kOscillatorOutputs = {{ctStream, "Out"}};
    // The stereo stream components' channels.
    const std::vector<SymbolPinRow> kStereoPins = {{ctMono, "L", "Left"}, {ctMono, "R", "Right"}};

    // The module: a half-transparent box; its connectors come from its ports.
    {
        // The variable has to be a reference: the calls below change the entry that the table
        // holds, while a copy would take the geometry and flags and lose them at the closing
        // brace. The block also limits the name s to one symbol, so a later call can't reach the
        // wrong one.
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 1);
        s.SetTitleText(CString());
        s.SetGeometry(-1.0f, -2.0f, 9.0f, 4.0f);
        s.AddFilledRect(RectF(0.0f, 0.0f, 7.0f, 3.0f), kModuleBody);
        s.SetFlags(kToolbox);
    }

    // The host's MIDI, into the schematic.
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 6);
        s.SetTitleText("MIDI In");
        // The geometry starts at -1.0 with a width of 9.0 and the body covers 0 to 7.0, which
        // leaves one unit beside the body on the left and one on the right. Change the two widths
        // together.
        s.SetGeometry(-1.0f, 0.0f, 9.0f, 2.0f);
        s.AddFilledRect(RectF(0.0f, 0.0f, 7.0f, 2.0f), kDarkRed);
        // The drawn text is a literal of its own, so changing the title leaves the box as it was.
        // Id 331 differs: it draws whatever its title is.
        s.AddText(RectF(0.0f, 0.1f, 6.0f, 2.0f), "XMIDI", kTextSize, kWhite, kCentred);
        s.AddOutputConnectorSymbol(1.0f, ctMidi, CString(), CString());
        s.SetFlags(kSuperseded);
    }

    // Poly to mono: a small operator with the String of the voice source's
    // listing below the mono output.
    SmallOperatorWithText(t, 8, ctPoly, ctMono, "Poly", kToolbox);

    // The two types are the input's and the output's. Ids 11, 29, 88 and 406 are the same recipe
    // for Float, Int, String and Boolean.
    EditBox(t, 11, ctFloat, ctFloat, "Float", 14.0f, kToolbox);

    {
        // Input and output rows are counted separately, each from 1, so the view input and the
        // view output share the first row. Finish is called after the last pin.
        CPrimitiveSymbol& s = Box(t, 12, "Resize");
        s.AddInputPin(1, ctView, CString());
        s.AddInputPin(2, ctFloat, "W", "New width in grid units");
        s.AddInputPin(3, ctFloat, "H", "New height in grid units");
        s.AddInputPin(4, ctTrigger, "Set", "Resize the view");
        s.AddOutputPin(1, ctView, CString());
        Finish(s, g, kToolbox);
    }

    // The first two types are the operands and the third is the result. Three equal types hide
    // this here; id 231 and the stream comparisons from id 318 on show it.
    StreamGlyph(t, 15, ctStream, ctStream, ctStream, "Add", kToolbox);

    {
        CPrimitiveSymbol& s = Box(t, 16, "Front Panel");
        s.AddInputPin(1, ctView, "Parent view");
        s.AddInputPin(2, ctFloat, "X", "Panel x in the parent panel");
        s.AddInputPin(3, ctFloat, "Y", "Panel y in the parent panel");
        s.AddInputPin(4, ctBoolean, "No Frame", "Draw the panel without its title frame");
        s.AddInputPin(5, ctBoolean, "Mouse", "Pass mouse moves to the panel");
        s.AddOutputPin(1, ctView, CString());
        s.AddOutputPin(2, ctFloat, "Panel width");
        s.AddOutputPin(3, ctFloat, "Panel height");
        Finish(s, g, kSuperseded);
    }

    {
        CPrimitiveSymbol& s = Box(t, 17, "Button");
        s.AddOutputPin(1, ctTrigger, CString());
        // The shadow reaches 0.1 past the face on every side: 0.9 to 3.1 against 1.0 to 3.0
        // across, 1.9 to 4.1 against 2.0 to 4.0 down. It is added ahead of the face, because a
        // shadow painted after the smaller face would cover it.
        s.AddFilledRoundRect(RectF(0.9f, 1.9f, 2.2f, 2.2f), kButtonShadow);
        s.AddFilledRoundRect(RectF(1.0f, 2.0f, 2.0f, 2.0f), kButtonFace);
        Finish(s, g, kToolbox);
    }

    StreamGlyph(t, 20, ctStream, ctStream, ctStream, "Mult", kToolbox);

    // 22 assembler code, 154 DSP code: the text area; output 0 is the String
    // output, the code's inputs and outputs come with the code.
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 22);
        s.SetTitleText("Assembler");
        s.SetGeometry(-1.0f, 0.0f, 24.0f, 18.0f);
        // Ids 22, 154 and 236 use these same numbers and the same area name, although 236 has a
        // width of 14.0 in place of 24.0. The area is thus not derived from the geometry, and a
        // new geometry doesn't move it.
        s.SetArea(RectF(2.0f, 2.0f, 32.0f, 38.0f), "editArea");
        s.AddOutputConnectorSymbol(1.0f, ctString, CString(), CString());
        s.SetFlags(kToolbox);
    }

    PinBox(t, g, 27, "Saw", kOscillatorInputs, kOscillatorOutputs, kToolbox);
    EditBox(t, 29, ctInt, ctInt, "Int", 14.0f, kToolbox);
    PinBox(t, g, 30, "Sample Delay", {{ctStream, "In"}}, {{ctStream, "Out"}}, kToolbox);
    // With Freq relative to half the sample rate, the phase grows by Freq / 2 per sample. 441 Hz
    // at 44100 Hz gives Freq 0.02 and a step of 0.01, so one ramp from 0 to 1 lasts 100 samples.
    PinBox(t, g, 32, "Ramp",
           {{ctStream, "Freq", "Frequency / (sample rate / 2)"},
            {ctStreamBoolean, "Reset", "Restarts the phase as it turns true"}},
           {{ctStream, "Out", "Phase, 0 to 1"}}, kToolbox);
    PinBox(t, g, 33, "Sine", kOscillatorInputs, kOscillatorOutputs, kToolbox);
    // The input type comes first and the output type second, as ids 431 (Int to String) and 432
    // (String to Int) make plain. The label P-F is used twice, here for streams and at id 283 for
    // Floats.
    Converter(t, 35, ctStream, ctStream, "P-F", kToolbox);
    // The empty list stands for no input pins. It can't be left out, since the input list comes
    // before the output list in the call.
    PinBox(t, g, 36, "Impulse", {}, {{ctStream, "Out"}}, kToolbox);
    Converter(t, 38, ctStream, ctStream, "1/x", kToolbox);
    // There are five coefficients and no a0, which means that they are already divided by it. The
    // float symbols 356 and 357 do have an a0 pin.
    PinBox(t, g, 40, "Biquad",
           {{ctStream, "x", "Signal"},
            {ctStream, "b0"},
            {ctStream, "b1"},
            {ctStream, "b2"},
            {ctStream, "a1"},
            {ctStream, "a2"}},
           {{ctStream, "y", "Filtered signal"}}, kToolbox);
    // The outputs stand in the order of inputs 2 to 6 of id 40, so the links between the two boxes
    // run parallel. Keep both lists in the same order.
    PinBox(t, g, 41, "Biquad Coefficients",
           {{ctStream, "Cutoff", "Cutoff / (sample rate / 2)"}, {ctStream, "Q", "Resonance"}},
           {{ctStream, "b0"}, {ctStream, "b1"}, {ctStream, "b2"}, {ctStream, "a1"}, {ctStream, "a2"}}, kToolbox);
    Converter(t, 42, ctStream, ctStream, "Sin1", kToolbox);
    Converter(t, 43, ctStream, ctStream, "Cos1", kToolbox);
    Converter(t, 44, ctStream, ctStream, "Tan1", kToolbox);
    // Len is an Int and not a stream, and it counts samples: a delay of 10 ms at 44100 Hz needs
    // 441.
    PinBox(t, g, 77, "Delay", {{ctStream, "In"}, {ctInt, "Len", "Delay in samples"}}, {{ctStream, "Out"}}, kToolbox);
    // The labels of ids 85 and 86 differ in case alone. Changing the case of either would make two
    // different components look the same in the schematic.
    StreamGlyph(t, 85, ctStream, ctStream, ctStream, "M", kToolbox);
    StreamGlyph(t, 86, ctStream, ctStream, ctStream, "m", kToolbox);
    EditBox(t, 88, ctString, ctString, "String", 14.0f, kToolbox);
    DataGlyph(t, 99, ctFloat, ctFloat, ctFloat, "Pow", kToolbox);
    // W and H are sizes, not edges: an area with X 2 and W 5 has its right edge at 7.
    PinBox(t, g, 130, "Area To Float", {{ctArea, "Area", "The area"}},
           {{ctFloat, "X", "Left edge"}, {ctFloat, "Y", "Top edge"}, {ctFloat, "W", "Width"}, {ctFloat, "H", "Height"}},
           kToolbox);
    DataGlyph(t, 133, ctArea, ctArea, ctArea, "U", kToolbox);

    // Bus group: the item names in, the bus out; it draws its own body.
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 134);
        s.SetTitleText("Bus");
        s.SetGeometry(-1.0f, 0.0f, 8.0f, 7.0f);
        // The names input and the bus output are both at height 3.0 and face each other across the
        // box. At id 200 the names keep this height and the bus input goes below them at 5.0.
        s.AddInputConnectorSymbol(3.0f, ctString, CString(), "Item names, separated by commas");
        s.AddOutputConnectorSymbol(3.0f, ctBus, CString(), CString());
        s.SetFlags(kToolbox);
    }

    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 137);
        s.SetTitleText("Selector");
        s.SetGeometry(-1.0f, 0.0f, 8.0f, 7.0f);
        // The index is placed above the template input, at 3.0 and 5.0. Ids 149 and 541 repeat
        // this geometry and these connector heights, and between 137 and 149 just the id and the
        // title differ.
        s.AddInputConnectorSymbol(3.0f, ctInt, CString(), "Index of the selected connector");
        s.AddInputConnectorSymbol(5.0f, ctTemplate, CString(), CString());
        s.AddOutputConnectorSymbol(3.0f, ctTemplate, CString(), CString());
        s.SetFlags(kToolbox);
    }

    // The module's ports: an output tag inside for each input of the module,
    // an input tag for each output.
    OutputTag(t, 138, ctTemplate, "In", kToolbox);

    // The recipe name follows the connector's side, not the label: seen from inside the module,
    // its output is a place that takes a value in, so the tag called Out has an input.
    InputTag(t, 139, ctTemplate, "Out", kToolbox);
    PinBox(t, g, 144, "MIDI Input Selector", {}, {{ctMidi, "Midi", "From the marked devices"}}, kToolbox);
    // Values and Cycles run in step, with one element per sample: a run of 100 samples gives 100
    // elements in both, and element i of one belongs to element i of the other.
    PinBox(t, g, 145, "Signal Analyser",
           {{ctPoly, "In", "The stream measured"}, {ctInt, "Samples", "Samples to run"}, {ctTrigger, "Run"}},
           {{ctFloatArray, "Values", "The input at every sample"},
            {ctString, "Listing", "The routines built"},
            {ctFloatArray, "Cycles", "Time stamp cycles of every sample"}},
           kToolbox);

    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 149);
        s.SetTitleText("Multiplexer");
        s.SetGeometry(-1.0f, 0.0f, 8.0f, 7.0f);
        s.AddInputConnectorSymbol(3.0f, ctInt, CString(), "Index of the selected connector");
        s.AddInputConnectorSymbol(5.0f, ctTemplate, CString(), CString());
        s.AddOutputConnectorSymbol(3.0f, ctTemplate, CString(), CString());
        s.SetFlags(kToolbox);
    }

    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 154);
        s.SetTitleText("DSP Code");
        s.SetGeometry(-1.0f, 0.0f, 24.0f, 18.0f);
        s.SetArea(RectF(2.0f, 2.0f, 32.0f, 38.0f), "editArea");
        s.AddOutputConnectorSymbol(1.0f, ctString, CString(), CString());
        s.SetFlags(kToolbox);
    }

    TitledBox(t, g, 158, "ASIO In", kToolbox);
    // The multichannel driver's output component: its channels' inputs
    // follow the driver; the String output gives its code listing.
    {
        CPrimitiveSymbol& s = Box(t, 160, "ASIO Out");
        // This connector is placed by height instead of by row number, at the 1.0 that ids 22 and
        // 154 use for their String output. Finish still closes the symbol, because it was started
        // with Box.
        s.AddOutputConnectorSymbol(1.0f, ctString, "Code", CString());
        Finish(s, g, kToolbox);
    }
    PinBox(t, g, 165, "Triangle", kOscillatorInputs, kOscillatorOutputs, kToolbox);
    // Trig is needed besides Value because a controller can send the same value twice: two
    // messages of 64 leave Value at 64, yet each of them fires the trigger.
    PinBox(t, g, 166, "MIDI CC", {{ctMidi, "Midi"}, {ctInt, "Ctrl", "Controller number"}},
           {{ctInt, "Value"}, {ctTrigger, "Trig", "Every message of the controller"}}, kToolbox);
    PinBox(t, g, 167, "X Settings", {}, {{ctFloat, "Value", "The chosen setting's value"}}, kSuperseded);
    PinBox(
        t, g, 168, "Float Array Section",
        {{ctFloatArray, "Array"}, {ctInt, "Length", "Elements to take; at least 1"}, {ctInt, "Start", "First element"}},
        {{ctFloatArray, "Section"}}, kToolbox);
    // The stereo list is local to this function. BuildPrimitiveSymbols2 has a list with the same
    // name and rows for id 552, so a change to the channel names belongs in both places.
    PinBox(t, g, 169, "DirectSound Out", kStereoPins, {{ctString, "Code", "The output's code listing"}}, kToolbox);
    // The doubled backslash is deliberate: the pin's description has to show a backslash and an n,
    // the two characters a user types. A single one would put a real line break into the
    // description.
    PinBox(t, g, 170, "Help", {{ctString, "Help", "The module's help; \\n starts a line"}}, {}, kToolbox);
    PinBox(t, g, 180, "Sample Position", {}, {{ctStream, "Pos", "Frames since the start of the song"}}, kToolbox);

    {
        // The number in the title is the period in milliseconds, not a rate: 40 ms makes 25
        // triggers a second. Its counterparts 459 and 460 tick every 25 ms (40 a second) and every
        // 10 ms (100 a second).
        CPrimitiveSymbol& s = Box(t, 181, "Ticker 40");
        s.AddOutputPin(1, ctTrigger, "Tick", "A trigger every 40 ms");
        Finish(s, g, kToolbox);
    }

    // Value appears on both sides, as the way in and the way out of the live value. Host and In
    // Preset count as true while nothing is linked, so a parameter is left out of the host's list
    // or the programs just by linking a false. Ids 409 and 536 offer the same kind of link to the
    // manager for an array and for a text.
    PinBox(t, g, 189, "Preset Float",
           {
               {ctPreset, "Preset", "Link to the preset manager"},
               {ctFloat, "Value", "The live value"},
               {ctString, "Name", "Parameter name"},
               {ctString, "Display", "Text the host shows for the value"},
               {ctString, "Label", "Unit the host shows"},
               {ctBoolean, "Host", "A host parameter (unlinked: yes)"},
               {ctBoolean, "In Preset", "Kept in programs (unlinked: yes)"},
               {ctFloat, "Default", "Value of new and reset programs"},
               {ctBoolean, "Edit", "The host's automation gesture"},
               {ctFloat, "Order", "Sort key of chunks, texts and host parameters"},
           },
           {
               {ctFloat, "Value", "The live value"},
               {ctTrigger, "Begin", "A change begins"},
               {ctTrigger, "Done", "A change is done"},
           },
           kToolbox);
    // Options adds up powers of two, so that one Int carries three switches: 5 is 4 + 1, no mute
    // and re-evaluate, without keeping the poly code. The two version inputs are both accepted
    // limits: with Min 2 and Max 4, chunks of versions 2, 3 and 4 pass. The first output is the
    // ctPreset link that the Preset inputs of ids 189, 409 and 536 take. Program, Name and Names
    // occur as inputs and as outputs, so a pin here is identified by its side as well as its name.
    PinBox(t, g, 190, "Preset Manager",
           {
               {ctInt, "Programs", "Program count"},
               {ctInt, "Program", "Program to select"},
               {ctString, "Name", "Name for the current program"},
               {ctBoolean, "Lock", "Stop storing live values"},
               {ctTrigger, "Store", "Store the current program"},
               {ctString, "Names", "All program names, separated by commas or line breaks"},
               {ctInt, "Options", "1 no mute, 2 keep poly code, 4 re-evaluate"},
               {ctInt, "Min Version", "Lowest accepted chunk version"},
               {ctInt, "Max Version", "Highest accepted chunk version"},
               {ctTrigger, "Reset", "Current program to the defaults"},
               {ctTrigger, "Reapply", "Program count and current program again"},
           },
           {
               {ctPreset, "Presets", "Link to the preset components"},
               {ctInt, "Program", "Current program"},
               {ctString, "Name", "Name of the current program"},
               {ctString, "Names", "All program names"},
               {ctTrigger, "Begin", "A program change begins"},
               {ctTrigger, "Applied", "A program change has been applied"},
               {ctTrigger, "Loaded", "A chunk was loaded"},
               {ctTrigger, "Refused", "A chunk was refused"},
               {ctInt, "Version", "Version of the last loaded chunk"},
           },
           kToolbox);
    Converter(t, 195, ctFloatArray, ctFloatArray, "Norm", kToolbox);
    // Ids 197 and 198 have the same input and output types, a Boolean in and a trigger out. The
    // label is what tells them apart on the schematic.
    Converter(t, 197, ctBoolean, ctTrigger, "B2T", kToolbox);
    Converter(t, 198, ctBoolean, ctTrigger, "B2F", kToolbox);
    // The channel counts from 1, while a MIDI status byte holds it as 0 to 15 in its low four
    // bits: channel 10 on this pin is 9 in the message.
    PinBox(t, g, 199, "MIDI Event",
           {{ctInt, "Status"},
            {ctInt, "Chan", "Channel 1 to 16"},
            {ctInt, "Data1"},
            {ctInt, "Data2"},
            {ctTrigger, "Send"}},
           {{ctMidi, "Midi"}}, kToolbox);

    // Bus end: the item names and the bus in; it grows an output per name and
    // draws its own body.
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 200);
        s.SetTitleText("Bus End");
        s.SetGeometry(-1.0f, 0.0f, 8.0f, 7.0f);
        s.AddInputConnectorSymbol(3.0f, ctString, CString(), "Item names, separated by commas");
        s.AddInputConnectorSymbol(5.0f, ctBus, CString(), "The bus");
        s.SetFlags(kToolbox);
    }

    {
        // Pack and Unpack mirror each other: lane n is input n here and output n at id 206. Keep
        // the order equal, or a signal sent through both comes out in another lane.
        CPrimitiveSymbol& s = Box(t, 205, "Pack");
        s.AddInputPin(1, ctMono, "1", "Lane 1");
        s.AddInputPin(2, ctMono, "2", "Lane 2");
        s.AddInputPin(3, ctMono, "3", "Lane 3");
        s.AddInputPin(4, ctMono, "4", "Lane 4");
        s.AddOutputPin(1, ctMono4, "The four lanes in one stream");
        Finish(s, g, kToolbox);
    }

    {
        CPrimitiveSymbol& s = Box(t, 206, "Unpack");
        s.AddInputPin(1, ctMono4, "Four lanes in one stream");
        s.AddOutputPin(1, ctMono, "1", "Lane 1");
        s.AddOutputPin(2, ctMono, "2", "Lane 2");
        s.AddOutputPin(3, ctMono, "3", "Lane 3");
        s.AddOutputPin(4, ctMono, "4", "Lane 4");
        Finish(s, g, kToolbox);
    }

    // The key components: the enable input, the key message's three values.
    const std::vector<SymbolPinRow> kKeyOutputs = {
        {ctInt, "Key", "Virtual-key code"},
        {ctInt, "Repeat", "Repeat count"},
        {ctInt, "Flags", "Key flags"},
    };
    // Ids 210 and 211 share the output list and differ in id and title, so a new key value added
    // to the list shows up on both.
    PinBox(t, g, 210, "Key Down", {{ctBoolean, "On", "Report keys while true"}}, kKeyOutputs, kToolbox);
    PinBox(t, g, 211, "Key Up", {{ctBoolean, "On", "Report keys while true"}}, kKeyOutputs, kToolbox);
    PinBox(t, g, 212, "MIDI Note Equal", {{ctMidi, "Midi"}, {ctInt, "Note"}}, {{ctMidi, "Midi"}}, kToolbox);

    {
        CPrimitiveSymbol& s = Box(t, 227, "Sample");
        s.AddInputPin(1, ctMono, "Stream");
        s.AddInputPin(2, ctTrigger, "Read", "Take the stream value now");
        s.AddOutputPin(1, ctFloat, "Value", "The stream value at the last read");
        Finish(s, g, kToolbox);
    }

    // The bend is made of two 7-bit data bytes, which gives 128 x 128 = 16384 values. The centre
    // is 64 x 128 = 8192, so subtract 8192 for a signed bend.
    PinBox(t, g, 228, "MIDI Pitch Bend", {{ctMidi, "Midi"}}, {{ctInt, "Bend", "0 to 16383, 8192 centre"}}, kToolbox);
    Converter(t, 229, ctFloatArray, ctFloatArray, "dB", kToolbox);
    // The label is shared with the arithmetic at id 294, but the types are not: a trigger and an
    // Int go in and a trigger comes out.
    DataGlyph(t, 231, ctTrigger, ctInt, ctTrigger, "Div", kToolbox);
    // On a tie the earliest element wins: for 3, 7, 7, 1, counted from 0, the index is 1 and the
    // value 7. Id 550 follows the same rule for the smallest element.
    PinBox(t, g, 232, "Float Array Max", {{ctFloatArray, "Array"}},
           {{ctInt, "Index", "Position of the first largest element"}, {ctFloat, "Value"}}, kToolbox);
    // Four symbols carry this title: ids 233, 553, 554 and 555, for one, two, four and eight
    // inputs. A change to the Length or Capture row has to be made in all four.
    PinBox(t, g, 233, "Stream To Array",
           {{ctMono, "In"},
            {ctInt, "Length", "Samples kept, 1 to 44100"},
            {ctTrigger, "Capture", "Copy the samples kept into the arrays"}},
           {{ctFloatArray, "Array", "Oldest sample first"}}, kToolbox);
    PinBox(t, g, 234, "MIDI Aftertouch", {{ctMidi, "Midi"}}, {{ctInt, "Pressure"}}, kToolbox);
    // Channel 0 is free to mark system messages because real channels start at 1. Their status
    // bytes, from 0xF0 up, have no channel in the low bits.
    PinBox(t, g, 235, "MIDI To Int", {{ctMidi, "Midi"}},
           {{ctInt, "Status"},
            {ctInt, "Chan", "Channel 1 to 16, 0 for system messages"},
            {ctInt, "Data1"},
            {ctInt, "Data2"},
            {ctTrigger, "Trig"}},
           kToolbox);

    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 236);
        s.SetTitleText("Text");
        s.SetGeometry(-1.0f, 0.0f, 14.0f, 18.0f);
        s.SetArea(RectF(2.0f, 2.0f, 32.0f, 38.0f), "editArea");
        s.AddInputConnectorSymbol(1.0f, ctString, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctString, CString(), CString());
        s.SetFlags(kToolbox);
    }

    // Contents lists the next element out first, which for a stack is the newest: after pushing 1,
    // 2, 3 it reads 3, 2, 1. Contents is both an input and an output here.
    PinBox(
        t, g, 238, "Float Stack",
        {{ctFloat, "Value"},
         {ctTrigger, "Push"},
         {ctTrigger, "Pop"},
         {ctTrigger, "Clear"},
         {ctFloatArray, "Contents", "Replace the contents"}},
        {{ctFloat, "Top", "Zero or empty when empty"}, {ctInt, "Count"}, {ctFloatArray, "Contents", "Next out first"}},
        kToolbox);
    // Freq is already in the unit that the oscillators' Freq inputs expect: note 69, 440 Hz, gives
    // about 0.02 at 44100 Hz.
    PinBox(t, g, 239, "MIDI Mono", {{ctMidi, "Midi"}},
           {{ctInt, "Note", "The last note pressed"},
            {ctInt, "Held", "Keys held"},
            {ctFloat, "Freq", "Frequency / (sample rate / 2)"}},
           kToolbox);
    Converter(t, 240, ctFloat, ctFloat, "Log10", kToolbox, 8.0f);
    // The parser is the root of a grammar: its Rule output links to the ctRule input of the first
    // rule, and the ctRule outputs of that rule lead on to others. The rule symbols among ids 244
    // to 265 are kSuperseded like the parser they serve.
    PinBox(t, g, 243, "Custom Parser", {{ctString, "Text", "The text to parse"}},
           {{ctRule, "Rule", "Link to the first rule"},
            {ctBoolean, "Match", "The whole text matched"},
            {ctTrigger, "Before", "Fires before a parse"},
            {ctTrigger, "After", "Fires after a parse"}},
           kSuperseded);

    {
        // The last argument of RuleBox is 2.0 for each connector row: 4.0 here for heights 1.0 and
        // 3.0, 2.0 for a rule with one row, 6.0 for id 250 with three. Raise it when adding a row.
        CPrimitiveSymbol& s = RuleBox(t, 244, "real", 4.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Next rule");
        s.AddOutputConnectorSymbol(3.0f, ctFloat, CString(), "The number read");
        s.SetFlags(kSuperseded);
    }

    {
        CPrimitiveSymbol& s = RuleBox(t, 245, "int", 4.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Next rule");
        s.AddOutputConnectorSymbol(3.0f, ctInt, CString(), "The number read");
        s.SetFlags(kSuperseded);
    }

    {
        // The outputs have the same type, so their height alone separates the first choice from
        // the second. Id 252 has the same connectors, but there both rules follow one another.
        CPrimitiveSymbol& s = RuleBox(t, 246, "|", 4.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "First choice");
        s.AddOutputConnectorSymbol(3.0f, ctRule, CString(), "Second choice");
        s.SetFlags(kSuperseded);
    }

    {
        CPrimitiveSymbol& s = RuleBox(t, 247, "str", 4.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddInputConnectorSymbol(3.0f, ctString, CString(), "The text to match");
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Next rule");
        s.SetFlags(kSuperseded);
    }

    // The star rule: a white circle with a dark red star.
    {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(t, 248);
        s.SetTitleText("*");
        s.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
        s.AddFilledEllipse(RectF(1.0f, 0.0f, 2.0f, 2.0f), kWhite);
        // A line's rectangle gives its start and then its extent, not its end: this one runs from
        // (1.5, 1.0) to (2.5, 1.0). All four strokes cross at (2.0, 1.0), the centre of the
        // circle.
        s.AddLine(RectF(1.5f, 1.0f, 1.0f, 0.0f), kDarkRed, 0.2f);
        s.AddLine(RectF(2.0f, 0.5f, 0.0f, 1.0f), kDarkRed, 0.2f);
        s.AddLine(RectF(1.65f, 0.65f, 0.7f, 0.7f), kDarkRed, 0.2f);
        // The negative height makes the stroke rise, from (1.65, 1.35) to (2.35, 0.65). The
        // diagonals use 0.7 instead of 1.0 because 0.7 x 1.414 is about 0.99, nearly the length of
        // the straight strokes.
        s.AddLine(RectF(1.65f, 1.35f, 0.7f, -0.7f), kDarkRed, 0.2f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Rule repeated zero or more times");
        s.SetFlags(kSuperseded);
    }

    PinBox(t, g, 249, "String New Line", {}, {{ctString, "Out", "Carriage return, line feed"}}, kToolbox);

    {
        CPrimitiveSymbol& s = RuleBox(t, 250, "Action", 6.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Next rule");
        s.AddOutputConnectorSymbol(3.0f, ctRule, CString(), "The rule whose text is taken");
        s.AddOutputConnectorSymbol(5.0f, ctString, CString(), "The text matched");
        s.SetFlags(kSuperseded);
    }

    {
        CPrimitiveSymbol& s = RuleBox(t, 251, "Alnum", 2.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Next rule");
        s.SetFlags(kSuperseded);
    }

    {
        CPrimitiveSymbol& s = RuleBox(t, 252, ">>", 4.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "First rule");
        s.AddOutputConnectorSymbol(3.0f, ctRule, CString(), "Second rule");
        s.SetFlags(kSuperseded);
    }


    {
        CPrimitiveSymbol& s = RuleBox(t, 254, "Alpha", 2.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Next rule");
        s.SetFlags(kSuperseded);
    }

    {
        // Of the three repeating rules, this one needs at least one match. The star (248) and the
        // optional rule (264) also accept none, so they succeed on empty text.
        CPrimitiveSymbol& s = RuleBox(t, 255, "+", 2.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Rule repeated once or more");
        s.SetFlags(kSuperseded);
    }

    Converter(t, 256, ctBoolean, ctBoolean, "Not", kToolbox);
    // Reset names two inputs, the trigger and the Int to go back to, and Max and Min occur on both
    // sides, so a name doesn't identify a pin here. The maximum used when unlinked is one below
    // the largest 32-bit integer, 2147483647, so a count one step past it still fits.
    PinBox(t, g, 257, "Counter Up Down",
           {{ctTrigger, "Step"},
            {ctTrigger, "Reset", "The count becomes the reset value"},
            {ctInt, "Max", "Maximum (unlinked: 2147483646)"},
            {ctInt, "Min", "Minimum (unlinked: 0)"},
            {ctInt, "Mode", "0 up, 1 down, 2 back and forth"},
            {ctInt, "Reset", "Reset value (unlinked: the minimum)"}},
           {{ctInt, "Count"}, {ctTrigger, "Max", "Reached the maximum"}, {ctTrigger, "Min", "Reached the minimum"}},
           kToolbox);
    PinBox(t, g, 258, "After Load", {}, {{ctTrigger, "Loaded", "The plug-in has finished loading"}}, kToolbox);
    // What is linked to the output is reached from another thread than the one that fired the
    // input, so the two can overlap in time.
    PinBox(t, g, 262, "Trigger Thread", {{ctTrigger, "Trig"}}, {{ctTrigger, "Trig", "Fired from a thread of its own"}},
           kToolbox);
    PinBox(t, g, 263, "MIDI Note Event",
           {{ctInt, "Chan"}, {ctInt, "Note"}, {ctInt, "Vel"}, {ctInt, "Dur", "Duration in ms"}, {ctTrigger, "Play"}},
           {{ctMidi, "Midi"}}, kToolbox);

    {
        CPrimitiveSymbol& s = RuleBox(t, 264, "!", 2.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Optional rule");
        s.SetFlags(kSuperseded);
    }

    {
        // The String input carries both ends of the range in one text: the first character is the
        // lower end, the last the upper.
        CPrimitiveSymbol& s = RuleBox(t, 265, "rng", 4.0f);
        s.AddInputConnectorSymbol(1.0f, ctRule, CString(), CString());
        s.AddInputConnectorSymbol(3.0f, ctString, CString(), "First and last character");
        s.AddOutputConnectorSymbol(1.0f, ctRule, CString(), "Next rule");
        s.SetFlags(kSuperseded);
    }

    PinBox(t, g, 266, "Int Transition", {{ctInt, "Value"}, {ctInt, "From"}, {ctInt, "To"}},
           {{ctTrigger, "Out", "The value went from one to the other"}}, kToolbox);
    PinBox(t, g, 267, "Note Name To Int", {{ctString, "Name", "C4, A#3, Db5 ..."}}, {{ctInt, "Note"}}, kToolbox);
    PinBox(t, g, 268, "State Machine",
           {{ctInt, "Value", "Fires the current state's transition for this value"},
            {ctString, "Def", "s N; for a state, A -> B; for a transition"},
            {ctTrigger, "Reset", "Back to the first state"}},
           {{ctInt, "State", "The current state's number"}, {ctBoolean, "Valid", "The definition was read to its end"}},
           kToolbox);
    // The names come without their folder, so the folder part of the pattern has to be put in
    // front again before a name can be used as a path.
    PinBox(
        t, g, 271, "Find Files", {{ctString, "Pattern", "Folder and file name with * and ?"}, {ctTrigger, "Search"}},
        {{ctStringArray, "Names", "File and folder names, without the folder"}, {ctInt, "Count"}, {ctTrigger, "Done"}},
        kToolbox);
    PinBox(t, g, 272, "Int Loop",
           {{ctInt, "Count", "Steps"},
            {ctInt, "Start", "First value"},
            {ctTrigger, "Run"},
            {ctBoolean, "Unlimited", "More than 1000 steps"}},
           {{ctInt, "Value", "Value of the step"}, {ctTrigger, "Step"}, {ctTrigger, "Done"}}, kToolbox);
    // Done is the sign that Element is fresh: a zero may be a stored value or the result of an
    // index outside the array. Ids 337 and 348 have the same rows for Int and Float arrays.
    PinBox(t, g, 273, "String Get At",
           {{ctStringArray, "Array"}, {ctInt, "Index"}, {ctTrigger, "Get", "Read the element"}},
           {{ctString, "Element", "Outside the array: zero or empty"}, {ctTrigger, "Done", "The element was read"}},
           kToolbox);
    Converter(t, 283, ctFloat, ctFloat, "P-F", kToolbox);
    // Two forms go into Command: a program alone, or a verb and then the program. The verb runas
    // makes Windows ask for elevated rights.
    PinBox(t, g, 286, "Shell Execute",
           {{ctString, "Command", "A program, \"open\" or \"runas\" and a program"},
            {ctString, "Params", "Its parameters"},
            {ctTrigger, "Run"},
            {ctBoolean, "No Wait", "Return without waiting for the program"}},
           {{ctTrigger, "Done"}}, kToolbox);
    PinBox(t, g, 287, "Text Save", {{ctString, "Text"}, {ctString, "File", "The file's path"}, {ctTrigger, "Save"}},
           {{ctTrigger, "Saved"}}, kToolbox);
    PinBox(t, g, 288, "Text Load", {{ctString, "File", "The file's path"}, {ctTrigger, "Load"}},
           {{ctString, "Text"}, {ctTrigger, "Loaded"}}, kToolbox);
    StreamGlyph(t, 294, ctStream, ctStream, ctStream, "Div", kToolbox);
    StreamGlyph(t, 295, ctStream, ctStream, ctStream, "Sub", kToolbox);
}
