#pragma once

// The DetachLinks and AttachLinks bodies of components that hear of their
// own removal from the schematic (devices, host information, listeners):
// the links go first and come back first, so the component's OnRemoved or
// OnInserted runs with its links settled, and it leaves (joins) its parent
// module's notification list last.

#include "model/Inst.h"

inline void DetachLinksThenRemove(CInst& component)
{
    component.CInst::DetachLinks();
    component.OnRemoved();
    component.UnregisterFromParent();
}

inline void AttachLinksThenInsert(CInst& component)
{
    component.CInst::AttachLinks();
    component.OnInserted();
    component.RegisterWithParent();
}
