#pragma once

// CSyncInst: a component that other threads hand values to through the
// sync-event queue (CSyncTarget::PostSyncEvent); it handles them on the GUI
// thread in HandleSyncEvent. Events still queued when it is destroyed are
// dropped unhandled.

#include "engine/SyncTarget.h"
#include "model/Inst.h"

class CSyncInst : public CInst, public CSyncTarget {
public:
    CSyncInst(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInst(typeId, engine, parent, x, y)
    {}
};
