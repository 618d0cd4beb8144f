// The symbols of type ids 303 to 663 and 1000 to 1014, in id order.

#include "model/ConnectorTypeId.h"
#include "model/PrimitiveSymbol.h"

void BuildPrimitiveSymbols2(PrimitiveSymbolTable& table, Gdiplus::Graphics* /*context*/)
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
}
