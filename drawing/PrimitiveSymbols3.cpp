// The symbols of type ids 1000 to 1199, in id order; they replace the
// second builder's records of the same ids.

#include "model/ConnectorTypeId.h"
#include "model/PrimitiveSymbol.h"

void BuildPrimitiveSymbols3(PrimitiveSymbolTable& table, Gdiplus::Graphics* /*context*/)
{
    // 1191 front-panel GUI port, 1192 properties-panel GUI port.
    CPrimitiveSymbol& front = CreatePrimitiveSymbol(table, 1191);
    front.SetGeometry(-1.0f, 0.0f, 8.0f, 8.0f);
    front.AddInputPin(0, ctView, "Parent");
    front.AddInputPin(1, ctBoolean, "Mouse");
    front.AddInputPin(2, ctBoolean, "No Frame");
    front.AddOutputPin(0, ctView, "View");
    front.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& properties = CreatePrimitiveSymbol(table, 1192);
    properties.SetGeometry(-1.0f, 0.0f, 8.0f, 6.0f);
    properties.AddInputPin(0, ctView, "Parent");
    properties.AddInputPin(1, ctBoolean, "Mouse");
    properties.AddOutputPin(0, ctView, "View");
    properties.SetFlags(CPrimitiveSymbol::tfToolbox);
}
