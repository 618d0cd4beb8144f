// The symbols of type ids 1 to 295, in id order. Titles, labels and hints
// that are string resources are empty in this library.

#include "model/ConnectorTypeId.h"
#include "model/PrimitiveSymbol.h"

namespace {

// Data-flow operators: a green body with a white glyph.
constexpr DWORD kDataBody = 0xFF006000;
constexpr DWORD kDataGlyph = 0xFFFFFFFF;

} // namespace

void BuildPrimitiveSymbols1(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    // 1 module: a half-transparent box; its connectors come from its ports.
    CPrimitiveSymbol& module = CreatePrimitiveSymbol(table, 1);
    module.SetTitleText(CString());
    module.SetGeometry(-1.0f, -2.0f, 9.0f, 4.0f);
    module.AddFilledRect(RectF(0.0f, 0.0f, 7.0f, 3.0f), 0x80000000);
    module.SetFlags(CPrimitiveSymbol::tfToolbox);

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

    // 130 area to floats: an area in, its x, y, width and height out.
    CPrimitiveSymbol& areaToFloat = CreatePrimitiveSymbol(table, 130);
    areaToFloat.SetTitle("Area To Float", true);
    areaToFloat.AddInputPin(1, ctArea, "Area");
    areaToFloat.AddOutputPin(1, ctFloat, "X");
    areaToFloat.AddOutputPin(2, ctFloat, "Y");
    areaToFloat.AddOutputPin(3, ctFloat, "W", "Width");
    areaToFloat.AddOutputPin(4, ctFloat, "H", "Height");
    areaToFloat.SetFlags(CPrimitiveSymbol::tfToolbox);
    areaToFloat.Layout(context);

    // 133 area union.
    CPrimitiveSymbol& areaUnion = CreatePrimitiveSymbol(table, 133);
    areaUnion.InitMathsGlyph(ctArea, ctArea, ctArea, kDataBody, kDataGlyph, "U");
    areaUnion.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 138 module input port, 139 module output port.
    CPrimitiveSymbol& in = CreatePrimitiveSymbol(table, 138);
    in.InitOutputTag(ctTemplate, "In");
    in.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& out = CreatePrimitiveSymbol(table, 139);
    out.InitInputTag(ctTemplate, "Out");
    out.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 197 Boolean to a trigger on the rising edge, 198 on the falling edge,
    // 256 Boolean not.
    CPrimitiveSymbol& toTrue = CreatePrimitiveSymbol(table, 197);
    toTrue.InitBoolTrigger(ctBoolean, ctTrigger, "B2T", 7.0f);
    toTrue.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& toFalse = CreatePrimitiveSymbol(table, 198);
    toFalse.InitBoolTrigger(ctBoolean, ctTrigger, "B2F", 7.0f);
    toFalse.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& booleanNot = CreatePrimitiveSymbol(table, 256);
    booleanNot.InitBoolTrigger(ctBoolean, ctBoolean, "Not", 7.0f);
    booleanNot.SetFlags(CPrimitiveSymbol::tfToolbox);
}
