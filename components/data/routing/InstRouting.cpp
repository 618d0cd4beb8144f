/*
 * Tops up the connectors left by the base constructor, one count test after the other, so an
 * instance that already has the steering input still gets its data input, and connectors already
 * present keep the type they have.
 */
#include "components/data/routing/InstRouting.h"

#include "components/data/routing/GrowingPins.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

CInstRouting::CInstRouting(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int controlType)
    : CInstGrowing(typeId, engine, parent, x, y, 3)
{
    if (GetInputCount() == 0)
        AddInput(std::make_unique<CConnectorIn>(this, 0, kGrowingInputColumn, GrowingPinRow(0)))->SetType(controlType);
    if (GetInputCount() == 1)
        AddInput(std::make_unique<CConnectorIn>(this, 1, kGrowingInputColumn, GrowingPinRow(1)))->SetType(ctTemplate);
    if (GetOutputCount() == 0)
        AddOutput(std::make_unique<CConnectorOut>(this, 0, kGrowingOutputColumn, GrowingPinRow(0)))
            ->SetType(ctTemplate);
}
