#pragma once

// Reading the Mem and MemArray inputs of the memory components, and the
// replacement order of a published block: the new block is stored, the
// output fires, and only then does the old block go (telling whoever built
// on it) with its buffer.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/MemBlock.h"

#include <utility>

inline CMemBlock* PullMem(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetMem(id) : nullptr;
}

inline MemArray* PullMemArray(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetMemArray(id) : nullptr;
}

inline int PullInt(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetInt(id) : 0;
}

inline CString PullString(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetString(id) : CString();
}

inline bool PullBoolean(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector && connector->GetBoolean(id);
}

inline void Fire(CInst& component, int output, int id)
{
    if (CConnectorOut* connector = component.GetOutput(output))
        connector->Trigger(id);
}

// Publishes the next block on output 0 with a renewed id.
inline void PublishMem(CInst& component, OwnedMemBlock& current, OwnedMemBlock next, int id)
{
    OwnedMemBlock old = std::exchange(current, std::move(next));
    component.AssignNewId(id);
    Fire(component, 0, id);
}
