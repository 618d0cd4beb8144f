// The symbols of type ids 303 to 663 and 1000 to 1014, in id order.

#include "model/ConnectorTypeId.h"
#include "model/PrimitiveSymbol.h"

namespace {

// Data-flow operators: a green body with a white glyph.
constexpr DWORD kDataBody = 0xFF006000;
constexpr DWORD kDataGlyph = 0xFFFFFFFF;

} // namespace

void BuildPrimitiveSymbols2(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    // 400 the older properties-panel GUI port.
    CPrimitiveSymbol& oldProperties = CreatePrimitiveSymbol(table, 400);
    oldProperties.SetGeometry(-1.0f, 0.0f, 8.0f, 10.0f);
    oldProperties.AddInputPin(0, ctView, "Parent");
    oldProperties.AddInputPin(1, ctFloat, "X");
    oldProperties.AddInputPin(2, ctFloat, "Y");
    oldProperties.AddInputPin(3, ctBoolean, "Mouse");
    oldProperties.AddOutputPin(0, ctView, "View");
    oldProperties.AddOutputPin(1, ctFloat, "W");
    oldProperties.AddOutputPin(2, ctFloat, "H");
    oldProperties.SetFlags(CPrimitiveSymbol::tfSuperseded);

    // 401 wireless transmitter, 402 wireless receiver, 419 transmitter to the module above.
    CPrimitiveSymbol& transmitter = CreatePrimitiveSymbol(table, 401);
    transmitter.InitInputTag(ctTemplate, "Link");
    transmitter.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& receiver = CreatePrimitiveSymbol(table, 402);
    receiver.InitOutputTag(ctTemplate, "Link");
    receiver.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& upward = CreatePrimitiveSymbol(table, 419);
    upward.InitInputTag(ctTemplate, "Out");
    upward.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 431 an integer to its character.
    CPrimitiveSymbol& character = CreatePrimitiveSymbol(table, 431);
    character.InitBoolTrigger(ctInt, ctString, "Chr", 7.0f);
    character.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 439 Boolean and, 440 Boolean or.
    CPrimitiveSymbol& booleanAnd = CreatePrimitiveSymbol(table, 439);
    booleanAnd.InitMathsGlyph(ctBoolean, ctBoolean, ctBoolean, kDataBody, kDataGlyph, "&&");
    booleanAnd.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& booleanOr = CreatePrimitiveSymbol(table, 440);
    booleanOr.InitMathsGlyph(ctBoolean, ctBoolean, ctBoolean, kDataBody, kDataGlyph, "Or");
    booleanOr.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 610 voices to poly: the voice protocol in, each voice parameter out.
    CPrimitiveSymbol& voices = CreatePrimitiveSymbol(table, 610);
    voices.SetTitle("Voices To Poly", true);
    voices.AddInputPin(1, ctVoices, "Voices");
    voices.AddOutputPin(1, ctPoly, "Freq", "Frequency / (sample rate / 2)");
    voices.AddOutputPin(2, ctPoly, "Note", "Note number");
    voices.AddOutputPin(3, ctPoly, "Vel", "Velocity / 127");
    voices.AddOutputPin(4, ctPolyBoolean, "Gate", "On while the note is held");
    voices.AddOutputPin(5, ctPoly, "Trig", "1 at the start, one more at each retrigger");
    voices.AddOutputPin(6, ctPoly, "Tag", "The voice's tag");
    voices.AddOutputPin(7, ctPoly, "Chan", "Voice channel: lane + 4 x voice group");
    voices.AddOutputPin(8, ctPoly, "Id", "Serial number of the voice");
    voices.SetFlags(CPrimitiveSymbol::tfToolbox);
    voices.Layout(context);

    // 622 to 626: comparisons that pass a trigger on (=, <, <=, >, >=).
    const char* const comparisons[] = {"=", "<", "<=", ">", ">="};
    for (int k = 0; k < 5; ++k) {
        CPrimitiveSymbol& compare = CreatePrimitiveSymbol(table, 622 + k);
        compare.InitMathsGlyph(ctTemplate, ctTemplate, ctTrigger, kDataBody, kDataGlyph, comparisons[k]);
        compare.SetFlags(CPrimitiveSymbol::tfToolbox);
    }
}
