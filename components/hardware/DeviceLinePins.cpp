/*
 * Changes pin types and requests the redraw on behalf of device components, passing over pins and
 * engines that are not there.
 */
#include "components/hardware/DeviceLinePins.h"

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"

void RetypeInput(CInst& component, int input, int type)
{
    if (CConnectorIn* pin = component.GetInput(input))
        pin->SetType(type);
}

void RetypeOutput(CInst& component, int output, int type)
{
    if (CConnectorOut* pin = component.GetOutput(output))
        pin->SetType(type);
}

void RedrawIfOnView(CInst& component, CInst* target)
{
    // A component without an engine or parent is on no view, so the call does nothing for it.
    IModelEngine* engine = component.GetEngine();
    if (!engine || !component.GetParent() || engine->GetViewedModule() != component.GetParent())
        return;
    if (CSynth* synth = SynthOf(engine))
        synth->InvalidateView(target);
}
