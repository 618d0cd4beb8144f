/*
 * Serves the host's vendor, product and version to connected components, by read and by trigger.
 * While the process-wide host information is unknown, both pass through from the inputs; once it
 * is known, reads come from it. Listening follows the component's life: construction, insertion
 * and attaching register it; removal, detaching and destruction take it off, so either call can be
 * repeated.
 */
#include "engine/InstVstHostInfo.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

CInstVstHostInfo::CInstVstHostInfo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    AddHostInformationListener(this);
}

CInstVstHostInfo::~CInstVstHostInfo()
{
    RemoveHostInformationListener(this);
}

void CInstVstHostInfo::DetachLinks()
{
    CInst::DetachLinks();
    OnRemoved();
}

void CInstVstHostInfo::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
}

void CInstVstHostInfo::OnRemoved()
{
    CInst::OnRemoved();
    RemoveHostInformationListener(this);
}

void CInstVstHostInfo::OnInserted()
{
    CInst::OnInserted();
    AddHostInformationListener(this);
}

int CInstVstHostInfo::R2L_GetInt(int id, short index)
{
    if (index != 2)
        return 0;
    const CHostInformation& host = GetHostInformation();
    return host.known ? host.vendorVersion : GetInput(2)->GetInt(id);
}

CString CInstVstHostInfo::R2L_GetString(int id, short index)
{
    if (index != 0 && index != 1)
        return CString();
    const CHostInformation& host = GetHostInformation();
    if (!host.known)
        return GetInput(index)->GetString(id);
    return index == 0 ? host.vendor : host.product;
}

void CInstVstHostInfo::L2R_TriggerId(int id, short index)
{
    // With the host known, the outputs no longer depend on the inputs, so a trigger there changes
    // nothing and stops here.
    if (!GetHostInformation().known && index >= 0 && index < 3)
        GetOutput(index)->Trigger(id);
}

void CInstVstHostInfo::OnHostInformation()
{
    const int id = NewTriggerId();
    for (int output = 0; output < 3; ++output)
        GetOutput(output)->Trigger(id);
}

REGISTER_COMPONENT_CLASS(CInstVstHostInfo, CreateComponentOf<CInstVstHostInfo>);
