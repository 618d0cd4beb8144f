// The symbols of type ids 303 to 663 and 1000 to 1014, in id order.

#include "model/ConnectorTypeId.h"
#include "model/PrimitiveSymbol.h"

void BuildPrimitiveSymbols2(PrimitiveSymbolTable& table, ITextMeasurer* /*measurer*/)
{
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
