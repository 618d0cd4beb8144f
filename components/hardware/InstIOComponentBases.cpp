#include "components/hardware/InstIOComponentBases.h"
#include "model/InstRemoval.h"

// The ticker base has already joined the parent's notification list, the
// about-to-close list and, with a known engine, the central ticker.
CInstIOComponentTickerBase::CInstIOComponentTickerBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                       int y)
    : CInstTicker10(typeId, engine, parent, x, y)
{}

void CInstIOComponentTickerBase::DetachLinks()
{
    DetachLinksThenRemove(*this);
}

void CInstIOComponentTickerBase::AttachLinks()
{
    AttachLinksThenInsert(*this);
}

CInstSyncDeviceBase::CInstSyncDeviceBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CSyncInst(typeId, engine, parent, x, y)
{
    RegisterWithParent();
}

// A destroyed component must not stay on its module's list, which would
// call it when the module is removed.
CInstSyncDeviceBase::~CInstSyncDeviceBase()
{
    UnregisterFromParent();
}

void CInstSyncDeviceBase::DetachLinks()
{
    DetachLinksThenRemove(*this);
}

void CInstSyncDeviceBase::AttachLinks()
{
    AttachLinksThenInsert(*this);
}
