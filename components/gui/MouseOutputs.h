#pragma once

// What the mouse components share: their triggers, each with its own fresh
// run-time id, and Int pulls of their Float values.

#include "model/ConnectorOut.h"
#include "model/Inst.h"

#include <cmath>
#include <initializer_list>

namespace gui {

inline void TriggerOutputs(CInst& component, std::initializer_list<int> outputs)
{
    for (int index : outputs)
        if (CConnectorOut* out = component.GetOutput(index))
            out->Trigger(component.NewTriggerId());
}

// Toward zero; 0 for a value that is not a number.
inline int TowardZero(float value)
{
    return std::isfinite(value) && std::fabs(value) < 2147483520.0f ? static_cast<int>(value) : 0;
}

} // namespace gui
