// The symbols of type ids 303 to 663 and 1000 to 1014, in id order.

#include "drawing/DataOperatorSymbols.h"
#include "drawing/SymbolPinRows.h"
#include "model/ConnectorTypeId.h"
#include "model/PrimitiveSymbol.h"

// Registers the symbols of a mixed group of primitives (MIDI, presets, host, links, voices,
// comparisons) in the given table, one record per type id. The plain boxes take a single
// DescribePinBox call with rows of connector type, name and optional hint, inputs first, then
// outputs. Others are created first and then filled in through the returned reference. Each such
// reference is finished with before the next symbol is created, so nothing here relies on it
// staying good while the table grows. The graphics context goes only to the calls that describe or
// lay out a pin box.
void BuildPrimitiveSymbols2(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    // 331 the host's MIDI output, which the engine makes.
    CPrimitiveSymbol& midiOut = CreatePrimitiveSymbol(table, 331);
    // Title, rows, flags and layout are set one by one here, because the DescribePinBox call has
    // no argument for a flag such as tfSuperseded.
    midiOut.SetTitle("Midi Out", true);
    // The empty second list means no output pins: the MIDI stream ends at this box.
    AddPinRows(midiOut, {{ctMidi, "Midi"}}, {});
    midiOut.SetFlags(CPrimitiveSymbol::tfSuperseded);
    // Runs after the title and the rows are in place; a row added below this call would not be
    // part of the layout.
    midiOut.Layout(context);
    DescribePinBox(CreatePrimitiveSymbol(table, 339), "Midi Buffer",
                   {{ctMidi, "Midi"}, {ctTrigger, "Flush"}, {ctTrigger, "Clear"}},
                   {{ctMidi, "Midi"}, {ctTrigger, "Done", "After a flush"}}, context);
    // 343 sample counter.
    DescribePinBox(CreatePrimitiveSymbol(table, 343), "Counter", {{ctTrigger, "Reset"}},
                   {{ctStream, "Out", "Samples since the start or the reset"}}, context);
    // 365 MIDI to voices (486 shares its pins).
    DescribePinBox(CreatePrimitiveSymbol(table, 365), "Midi To Voices",
                   {{ctMidi, "Midi"},
                    {ctInt, "Limit", "Voice limit"},
                    {ctBoolean, "Remember", "Remember stolen notes while their key is held"},
                    {ctBoolean, "Steal Attack", "A stolen voice attacks again"},
                    {ctBoolean, "Resume Attack", "A resumed note attacks again"},
                    {ctBoolean, "Cut", "A repeated note cuts its voices"},
                    {ctBoolean, "Sustain Cut", "A repeated note cuts its voices while sustained"}},
                   {{ctVoices, "Voices"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 367), "Channel Filter", {{ctMidi, "Midi"}, {ctInt, "Chan"}},
                   {{ctMidi, "Midi"}}, context);

    // 400 the older properties-panel GUI port.
    CPrimitiveSymbol& oldProperties = CreatePrimitiveSymbol(table, 400);
    // Position, width and height are fixed, and no Layout call follows. The height is 2 units for
    // each of the four input rows plus 2, so 2 * 4 + 2 = 10; a further input needs a larger height
    // here as well.
    oldProperties.SetGeometry(-1.0f, 0.0f, 8.0f, 10.0f);
    oldProperties.AddInputPin(0, ctView, "Parent");
    oldProperties.AddInputPin(1, ctFloat, "X");
    oldProperties.AddInputPin(2, ctFloat, "Y");
    oldProperties.AddInputPin(3, ctBoolean, "Mouse");
    oldProperties.AddOutputPin(0, ctView, "View");
    oldProperties.AddOutputPin(1, ctFloat, "W");
    oldProperties.AddOutputPin(2, ctFloat, "H");
    // Marked superseded, while the properties-panel port 1192, which has no position or size pins,
    // carries the toolbox flag.
    oldProperties.SetFlags(CPrimitiveSymbol::tfSuperseded);

    // 401 wireless transmitter, 402 wireless receiver, 419 transmitter to the module above.
    CPrimitiveSymbol& transmitter = CreatePrimitiveSymbol(table, 401);
    // The template type leaves the kind of data open, so one transmitter symbol serves links of
    // different types. The receiver below mirrors it with an output tag of the same type and
    // label.
    transmitter.InitInputTag(ctTemplate, "Link");
    transmitter.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& receiver = CreatePrimitiveSymbol(table, 402);
    receiver.InitOutputTag(ctTemplate, "Link");
    receiver.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& upward = CreatePrimitiveSymbol(table, 419);
    // An input tag in spite of its label: the value enters here, inside the module, and comes out
    // on the module above.
    upward.InitInputTag(ctTemplate, "Out");
    upward.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 409 preset float array: a list of values per program, one host
    // parameter per element.
    DescribePinBox(CreatePrimitiveSymbol(table, 409), "Preset Float Array",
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
                   context);

    // 533 glide: the target and the time in samples in.
    DescribePinBox(CreatePrimitiveSymbol(table, 533), "Glide",
                   {{ctStream, "In", "Target"}, {ctStream, "Time", "Glide time in samples"}}, {{ctStream, "Out"}},
                   context);

    // 431 an integer to its character; 439 Boolean and, 440 Boolean or.
    AddConverter(table, 431, ctInt, ctString, "Chr");
    // The first two types are the inputs and the third is the result, which matters where they
    // differ, as in 622 to 626 below.
    AddDataGlyph(table, 439, ctBoolean, ctBoolean, ctBoolean, "&&");
    AddDataGlyph(table, 440, ctBoolean, ctBoolean, ctBoolean, "Or");

    // The host components.
    DescribePinBox(CreatePrimitiveSymbol(table, 453), "Delay Compensation", {{ctInt, "Latency", "Latency in samples"}},
                   {}, context);
    // Has no inputs, since the state comes from the host. Playing holds the state, while Event is
    // a Ruby value sent at each change.
    DescribePinBox(CreatePrimitiveSymbol(table, 475), "Is Playing", {},
                   {{ctBoolean, "Playing"},
                    {ctValue, "Event", "Each start and stop"},
                    {ctTrigger, "Reset", "All sound off after a stop"}},
                   context);
    DescribePinBox(CreatePrimitiveSymbol(table, 476), "Editor Open", {}, {{ctBoolean, "Open"}}, context);
    // 492 MIDI to voices by zones (1019 shares its pins).
    DescribePinBox(CreatePrimitiveSymbol(table, 492), "Midi To Multi Voice",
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
                   {{ctVoices, "Voices"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 505), "Sysex To String", {{ctMidi, "Midi"}},
                   {{ctString, "Hex", "The bytes in hexadecimal"}, {ctTrigger, "Trig"}}, context);
    // The mirror of 505: the same hexadecimal text goes in, and a trigger is needed to send it, so
    // changing the text and sending it are separate steps.
    DescribePinBox(CreatePrimitiveSymbol(table, 506), "String To Sysex",
                   {{ctString, "Hex", "The bytes in hexadecimal"}, {ctTrigger, "Send"}}, {{ctMidi, "Midi"}}, context);

    // 536 preset string: a text per program.
    DescribePinBox(CreatePrimitiveSymbol(table, 536), "Preset String",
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
                   context);

    // 610 voices to poly: the voice protocol in, each voice parameter out.
    CPrimitiveSymbol& voices = CreatePrimitiveSymbol(table, 610);
    voices.SetTitle("Voices To Poly", true);
    // Pins count from 1 in this titled box, while the untitled port 400 counts from 0.
    voices.AddInputPin(1, ctVoices, "Voices");
    // A fraction of half the sample rate, not hertz: 440 Hz at 44100 samples per second is 440 /
    // 22050, about 0.02.
    voices.AddOutputPin(1, ctPoly, "Freq", "Frequency / (sample rate / 2)");
    voices.AddOutputPin(2, ctPoly, "Note", "Note number");
    // Scaled to the range 0 to 1: velocity 127 gives 1 and velocity 64 about 0.504.
    voices.AddOutputPin(3, ctPoly, "Vel", "Velocity / 127");
    // The one output of this box with the poly Boolean type; the others are plain poly streams.
    voices.AddOutputPin(4, ctPolyBoolean, "Gate", "On while the note is held");
    // A running count, not a pulse: a voice retriggered twice shows 3. A reader finds a retrigger
    // by comparing with the value before, not by testing for 1.
    voices.AddOutputPin(5, ctPoly, "Trig", "1 at the start, one more at each retrigger");
    voices.AddOutputPin(6, ctPoly, "Tag", "The voice's tag");
    // Lane 2 of voice group 3 gives 2 + 4 * 3 = 14. With lanes 0 to 3 no two voices share a
    // number.
    voices.AddOutputPin(7, ctPoly, "Chan", "Voice channel: lane + 4 x voice group");
    voices.AddOutputPin(8, ctPoly, "Id", "Serial number of the voice");
    voices.SetFlags(CPrimitiveSymbol::tfToolbox);
    // Last, for the same reason as in 331: the title and all eight outputs must be there to be
    // laid out.
    voices.Layout(context);

    // 622 to 626: comparisons that pass a trigger on (=, <, <=, >, >=).
    const char* const comparisons[] = {"=", "<", "<=", ">", ">="};
    // The place in the array fixes the type id, so k = 2 gives 624 and "<=". Reordering the texts
    // would put a wrong sign on a component, and the bound must stay equal to the array's length.
    for (int k = 0; k < 5; ++k)
        AddDataGlyph(table, 622 + k, ctTemplate, ctTemplate, ctTrigger, comparisons[k]);
}
