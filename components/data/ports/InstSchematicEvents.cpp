/*
 * Turns three moments in a schematic's life into a trigger on output 0, all sent through one local
 * helper. The after-load and about-to-close components listen to the engine from construction,
 * leaving its list when detached or destroyed and joining again when attached; the after-duplicate
 * one relies on Initialise alone. The closing component also keeps a hold flag, which IsBusy
 * reports.
 */
#include "components/data/ports/InstSchematicEvents.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

namespace {

void FireOutput(CInst& component)
{
    if (CConnectorOut* output = component.GetOutput(0))
        output->Trigger(component.NewTriggerId());
}

} // namespace

// ---- After load -------------------------------------------------------------------

CInstAfterLoad::CInstAfterLoad(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), IAfterLoadListener(engine)
{
    Register();
}

CInstAfterLoad::~CInstAfterLoad()
{
    Unregister();
}

// Leaves the engine's list before the links go, and AttachLinks rejoins it only after they are
// back, so no callback arrives between the two.
void CInstAfterLoad::DetachLinks()
{
    Unregister();
    CInst::DetachLinks();
}

void CInstAfterLoad::AttachLinks()
{
    CInst::AttachLinks();
    Register();
}

void CInstAfterLoad::OnAfterLoad()
{
    FireOutput(*this);
}

// ---- After duplicate --------------------------------------------------------------

void CInstAfterDuplicate::Initialise()
{
    FireOutput(*this);
}

// ---- About to close ---------------------------------------------------------------

CInstAboutToClose::CInstAboutToClose(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), IAboutToCloseListener(engine)
{
    Register();
}

CInstAboutToClose::~CInstAboutToClose()
{
    Unregister();
}

void CInstAboutToClose::DetachLinks()
{
    Unregister();
    CInst::DetachLinks();
}

void CInstAboutToClose::AttachLinks()
{
    CInst::AttachLinks();
    Register();
}

void CInstAboutToClose::L2R_TriggerId(int /*id*/, short index)
{
    if (index == 1)
        m_holding = false;
}

void CInstAboutToClose::OnAboutToClose()
{
    // Hold is read before the firing: if the trigger leads straight back to input 1, L2R_TriggerId
    // clears the flag, and a later read would set it again. Without an input 0 nothing is held.
    CConnectorIn* hold = GetInput(0);
    m_holding = hold && hold->GetBoolean(NewTriggerId());
    FireOutput(*this);
}

REGISTER_COMPONENT_CLASS(CInstAfterLoad, CreateComponentOf<CInstAfterLoad>);
REGISTER_COMPONENT_CLASS(CInstAfterDuplicate, CreateComponentOf<CInstAfterDuplicate>);
REGISTER_COMPONENT_CLASS(CInstAboutToClose, CreateComponentOf<CInstAboutToClose>);
