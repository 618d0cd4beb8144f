// The symbols of type ids 1 to 295, in id order. Titles, labels and hints
// that are string resources are empty in this library.

#include "drawing/DataOperatorSymbols.h"
#include "drawing/SymbolPinRows.h"
#include "model/ConnectorTypeId.h"
#include "model/PrimitiveSymbol.h"

namespace {

// Saw, sine and triangle: frequency, phase offset and sync in, the wave out.
void DescribeOscillator(CPrimitiveSymbol& symbol, const char* title, Gdiplus::Graphics* context)
{
    DescribePinBox(symbol, title,
                   {{ctStream, "Freq", "Frequency / (sample rate / 2)"},
                    {ctStream, "Phase", "Phase offset in cycles"},
                    {ctStreamBoolean, "Sync", "Restarts the phase as it turns true"}},
                   {{ctStream, "Out"}}, context);
}

} // namespace

void BuildPrimitiveSymbols1(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    // 1 module: a half-transparent box; its connectors come from its ports.
    CPrimitiveSymbol& module = CreatePrimitiveSymbol(table, 1);
    module.SetTitleText(CString());
    module.SetGeometry(-1.0f, -2.0f, 9.0f, 4.0f);
    module.AddFilledRect(RectF(0.0f, 0.0f, 7.0f, 3.0f), 0x80000000);
    module.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 6 the host's MIDI input, which the engine makes: a dark red "XMIDI" bar.
    CPrimitiveSymbol& hostMidi = CreatePrimitiveSymbol(table, 6);
    hostMidi.SetTitleText(CString());
    hostMidi.SetGeometry(-1.0f, 0.0f, 9.0f, 2.0f);
    hostMidi.AddFilledRect(RectF(0.0f, 0.0f, 7.0f, 2.0f), 0xFF400000);
    hostMidi.AddText(RectF(0.0f, 0.1f, 6.0f, 2.0f), "XMIDI", 1.375f, 0xFFFFFFFF, 1);
    hostMidi.AddOutputConnectorSymbol(1.0f, ctMidi, CString(), CString());
    hostMidi.SetFlags(CPrimitiveSymbol::tfSuperseded);

    // 8 poly-to-mono sum: a small operator with the String output of its
    // voice source's listing below the mono output.
    CPrimitiveSymbol& polyToMono = CreatePrimitiveSymbol(table, 8);
    polyToMono.InitSmallOperator(ctPoly, ctMono, "Poly");
    polyToMono.SetGeometry(polyToMono.GetX(), polyToMono.GetY(), polyToMono.GetWidth(), polyToMono.GetHeight() + 2.0f);
    polyToMono.AddOutputConnectorSymbol(3.0f, ctString, CString(), CString());
    polyToMono.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 16 the older front-panel GUI port: panel position in, panel size out.
    CPrimitiveSymbol& oldFront = CreatePrimitiveSymbol(table, 16);
    oldFront.SetGeometry(-1.0f, 0.0f, 8.0f, 12.0f);
    oldFront.AddInputPin(0, ctView, "Parent");
    oldFront.AddInputPin(1, ctFloat, "X");
    oldFront.AddInputPin(2, ctFloat, "Y");
    oldFront.AddInputPin(3, ctBoolean, "No Frame");
    oldFront.AddInputPin(4, ctBoolean, "Mouse");
    oldFront.AddOutputPin(0, ctView, "View");
    oldFront.AddOutputPin(1, ctFloat, "W");
    oldFront.AddOutputPin(2, ctFloat, "H");
    oldFront.SetFlags(CPrimitiveSymbol::tfSuperseded);

    // 22 assembler code, 154 DSP code: the text area; output 0 is the
    // string output, the code's inputs and outputs come with the code.
    for (int id : {22, 154}) {
        CPrimitiveSymbol& code = CreatePrimitiveSymbol(table, id);
        code.SetTitleText(CString());
        code.SetGeometry(-1.0f, 0.0f, 24.0f, 18.0f);
        code.AddOutputConnectorSymbol(1.0f, ctString, CString(), CString());
        code.SetArea(RectF(2.0f, 2.0f, 32.0f, 38.0f), "editArea");
        code.SetFlags(CPrimitiveSymbol::tfToolbox);
    }

    // 27 saw oscillator (the legacy ids 72, 157 and 196 are made as 27).
    DescribeOscillator(CreatePrimitiveSymbol(table, 27), "Saw", context);

    // 30 one-sample delay.
    DescribePinBox(CreatePrimitiveSymbol(table, 30), "Delay 1", {{ctStream, "In"}}, {{ctStream, "Out"}}, context);

    // 32 ramp: the phase at a frequency, restarted by the reset.
    DescribePinBox(CreatePrimitiveSymbol(table, 32), "Ramp",
                   {{ctStream, "Freq", "Frequency / (sample rate / 2)"},
                    {ctStreamBoolean, "Reset", "Restarts the phase as it turns true"}},
                   {{ctStream, "Out", "Phase, 0 to 1"}}, context);

    // 33 sine oscillator.
    DescribeOscillator(CreatePrimitiveSymbol(table, 33), "Sine", context);

    // 36 impulse.
    DescribePinBox(CreatePrimitiveSymbol(table, 36), "Impulse", {}, {{ctStream, "Out"}}, context);

    // 40 biquad filter: the signal and the five coefficients in.
    DescribePinBox(CreatePrimitiveSymbol(table, 40), "Biquad",
                   {{ctStream, "x", "Signal"},
                    {ctStream, "b0"},
                    {ctStream, "b1"},
                    {ctStream, "b2"},
                    {ctStream, "a1"},
                    {ctStream, "a2"}},
                   {{ctStream, "y", "Filtered signal"}}, context);

    // 41 biquad low-pass coefficients.
    DescribePinBox(CreatePrimitiveSymbol(table, 41), "Biquad Coefs",
                   {{ctStream, "Cutoff", "Cutoff / (sample rate / 2)"}, {ctStream, "Q", "Resonance"}},
                   {{ctStream, "b0"}, {ctStream, "b1"}, {ctStream, "b2"}, {ctStream, "a1"}, {ctStream, "a2"}}, context);

    // 77 delay: the signal and the length in samples in.
    DescribePinBox(CreatePrimitiveSymbol(table, 77), "Delay", {{ctStream, "In"}, {ctInt, "Len", "Delay in samples"}},
                   {{ctStream, "Out"}}, context);

    // 130 area to floats: an area in, its x, y, width and height out.
    CPrimitiveSymbol& areaToFloat = CreatePrimitiveSymbol(table, 130);
    areaToFloat.SetTitle("Area To Float", true);
    AddPinRows(
        areaToFloat, {{ctArea, "Area", "The area"}},
        {{ctFloat, "X", "Left edge"}, {ctFloat, "Y", "Top edge"}, {ctFloat, "W", "Width"}, {ctFloat, "H", "Height"}});
    areaToFloat.SetFlags(CPrimitiveSymbol::tfToolbox);
    areaToFloat.Layout(context);

    // 133 area union.
    AddDataGlyph(table, 133, ctArea, ctArea, ctArea, "U");

    // 138 module input port, 139 module output port.
    CPrimitiveSymbol& in = CreatePrimitiveSymbol(table, 138);
    in.InitOutputTag(ctTemplate, "In");
    in.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& out = CreatePrimitiveSymbol(table, 139);
    out.InitInputTag(ctTemplate, "Out");
    out.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 165 triangle oscillator.
    DescribeOscillator(CreatePrimitiveSymbol(table, 165), "Triangle", context);

    // The MIDI readers, builders and filters.
    DescribePinBox(CreatePrimitiveSymbol(table, 166), "Midi CC",
                   {{ctMidi, "Midi"}, {ctInt, "Ctrl", "Controller number"}},
                   {{ctInt, "Value"}, {ctTrigger, "Trig", "Every message of the controller"}}, context);

    // 189 preset float: one value per program, a host parameter.
    DescribePinBox(CreatePrimitiveSymbol(table, 189), "Preset Float",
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
                   context);

    // 190 preset manager: programs, names and the host's parameters.
    DescribePinBox(CreatePrimitiveSymbol(table, 190), "Preset Manager",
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
                   context);

    // 197 Boolean to a trigger on the rising edge, 198 on the falling edge,
    // 256 Boolean not.
    AddConverter(table, 197, ctBoolean, ctTrigger, "B2T");
    AddConverter(table, 198, ctBoolean, ctTrigger, "B2F");
    AddConverter(table, 256, ctBoolean, ctBoolean, "Not");

    DescribePinBox(CreatePrimitiveSymbol(table, 199), "Midi Event",
                   {{ctInt, "Status"},
                    {ctInt, "Chan", "Channel 1 to 16"},
                    {ctInt, "Data1"},
                    {ctInt, "Data2"},
                    {ctTrigger, "Send"}},
                   {{ctMidi, "Midi"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 212), "Note Equal", {{ctMidi, "Midi"}, {ctInt, "Note"}},
                   {{ctMidi, "Midi"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 228), "Pitch Bend", {{ctMidi, "Midi"}},
                   {{ctInt, "Bend", "0 to 16383, 8192 centre"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 234), "Aftertouch", {{ctMidi, "Midi"}}, {{ctInt, "Pressure"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 235), "Midi To Int", {{ctMidi, "Midi"}},
                   {{ctInt, "Status"},
                    {ctInt, "Chan", "Channel 1 to 16, 0 for system messages"},
                    {ctInt, "Data1"},
                    {ctInt, "Data2"},
                    {ctTrigger, "Trig"}},
                   context);
    DescribePinBox(CreatePrimitiveSymbol(table, 239), "Mono", {{ctMidi, "Midi"}},
                   {{ctInt, "Note", "The last note pressed"},
                    {ctInt, "Held", "Keys held"},
                    {ctFloat, "Freq", "Frequency / (sample rate / 2)"}},
                   context);
    DescribePinBox(
        CreatePrimitiveSymbol(table, 263), "Note Event",
        {{ctInt, "Chan"}, {ctInt, "Note"}, {ctInt, "Vel"}, {ctInt, "Dur", "Duration in ms"}, {ctTrigger, "Play"}},
        {{ctMidi, "Midi"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 267), "Note Name", {{ctString, "Name", "C4, A#3, Db5 ..."}},
                   {{ctInt, "Note"}}, context);
}
