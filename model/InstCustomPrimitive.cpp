/*
 * Builds a module from a built-in resource, then pins its connectors to fixed pin rows so that the
 * outside follows the ports found in the resource.
 */
#include "model/InstCustomPrimitive.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/symbols/PrimitiveSymbol.h"

CInstCustomPrimitive::CInstCustomPrimitive(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                           int resourceId)
    : CInstCustom(typeId, engine, parent, x, y)
{
    // The connectors are those of the inside's ports, not the symbol's pins.
    m_inputs.clear();
    m_outputs.clear();
    LoadModuleResource(resourceId);
    // The record just read has overwritten label and position, so both are set again after the
    // load.
    SetLabel("");
    SetPosition(x, y);
}

void CInstCustomPrimitive::SortPorts()
{
    CInstCustom::SortPorts();
    // For a width of 20, input 2 lands at (0, 7) and output 2 at (18, 7).
    const float width = GetSymbol() ? GetSymbol()->GetWidth() : static_cast<float>(GetGuiWidth());
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->SetOffset(0, static_cast<short>(2 * i + 3));
    for (int i = 0; i < GetOutputCount(); ++i)
        GetOutput(i)->SetOffset(static_cast<short>(width - 2.0f), static_cast<short>(2 * i + 3));
}
