/*
 * Works out where a proposal's two pins lie, looking the component and connector up anew on each
 * call, so no position is stored that could go stale.
 */
#include "editor/LinkProposal.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"

namespace {

// The connector's position scaled by the zoom, pins counted inputs first.
PointF PinPos(const CModuleRef& handle, int pin, float zoom)
{
    CInst* c = handle.GetComponent();
    if (!c || pin < 0)
        return PointF();
    CConnectorBase* connector = nullptr;
    // On a component with two inputs, pin 1 is input 1 and pin 3 is output 1.
    if (pin < c->GetInputCount())
        connector = c->GetInput(pin);
    else if (pin - c->GetInputCount() < c->GetOutputCount())
        connector = c->GetOutput(pin - c->GetInputCount());
    if (!connector)
        return PointF();
    const CPoint p = connector->GetPos();
    return PointF(static_cast<float>(p.x) * zoom, static_cast<float>(p.y) * zoom);
}

} // namespace

PointF LinkProposal::GetFirstPinPos(float zoom) const
{
    return PinPos(first, firstPin, zoom);
}

PointF LinkProposal::GetSecondPinPos(float zoom) const
{
    return PinPos(second, secondPin, zoom);
}
