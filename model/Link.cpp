// A link's attachment to its two connectors and its module, and the
// queries about it.

#include "model/Link.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "platform/MessageBox.h"

CLink::CLink(CInstCustom* module) : m_module(module)
{
    if (!m_module)
        AfxMessageBox("CLink::CLink>pParentInstCustom==NULL", MB_OK);
}

CLink::~CLink() = default;

void CLink::SetFrom(CConnectorOut* source)
{
    if (m_source)
        m_source->RemoveLink(this);
    m_source = source;
    if (m_source)
        m_sourceOrder = m_source->AddLink(this, true, false);
}

void CLink::SetTo(CConnectorIn* target)
{
    if (m_target)
        m_target->RemoveLink(this);
    m_target = target;
    if (m_target)
        m_targetOrder = m_target->AddLink(this, true, false);
}

void CLink::Detach(bool notify)
{
    if (m_source)
        m_source->RemoveLink(this);
    if (m_target)
        m_target->RemoveLink(this);
    if (m_module)
        m_module->GetContents().RemoveLink(this);
    m_flags |= lfDetachedFromInput | lfDetachedFromOutput;
    if (!notify)
        return;
    NotifyEnds();
    if ((m_flags & kLimitFlags) && m_module) {
        // Let both ends settle now that the loop through this link is open.
        const int id = m_module->NewTriggerId();
        if (m_target)
            m_target->Trigger(id);
        if (m_source)
            m_source->GetString(id);
        m_module->UpdateErrorState();
    }
}

void CLink::DetachInput()
{
    if (m_target)
        m_target->RemoveLink(this);
    if (m_module)
        m_module->GetContents().RemoveLink(this);
    m_flags |= lfDetachedFromInput;
    NotifyEnds();
}

void CLink::DetachOutput()
{
    if (m_source)
        m_source->RemoveLink(this);
    if (m_module)
        m_module->GetContents().RemoveLink(this);
    m_flags |= lfDetachedFromOutput;
    NotifyEnds();
}

void CLink::Reattach()
{
    if (m_source)
        m_source->InsertLinkAt(this);
    if (m_target)
        m_target->InsertLinkAt(this);
    if (m_module)
        m_module->GetContents().AddLink(this);
    m_flags &= ~(lfDetachedFromInput | lfDetachedFromOutput);
    NotifyEnds();
    if ((m_flags & kLimitFlags) && m_module)
        m_module->SetErrorState();
}

void CLink::ReattachInput()
{
    if (m_target)
        m_target->InsertLinkAt(this);
    if ((m_flags & (lfDetachedFromInput | lfDetachedFromOutput)) && m_module)
        m_module->GetContents().AddLink(this);
    m_flags &= ~(lfDetachedFromInput | lfDetachedFromOutput);
    NotifyEnds();
}

void CLink::ReattachOutput()
{
    if (m_source)
        m_source->InsertLinkAt(this);
    if ((m_flags & (lfDetachedFromInput | lfDetachedFromOutput)) && m_module)
        m_module->GetContents().AddLink(this);
    m_flags &= ~(lfDetachedFromInput | lfDetachedFromOutput);
    NotifyEnds();
}

void CLink::NotifyEnds()
{
    if (m_source)
        m_source->OnLinksChanged();
    if (m_target)
        m_target->OnLinksChanged();
}

void CLink::Delete()
{
    if (m_source && !(m_flags & lfDetachedFromOutput))
        m_source->RemoveLink(this);
    if (m_target && !(m_flags & lfDetachedFromInput))
        m_target->RemoveLink(this);
    if (m_module)
        m_module->GetContents().RemoveLink(this);
    delete this;
}

void CLink::DeletePoints()
{
    m_points.reset();
}

CLinkPoints& CLink::EnsurePoints()
{
    if (!m_points)
        m_points = std::make_unique<CLinkPoints>();
    return *m_points;
}

void CLink::SetStraight(bool straight)
{
    if (straight)
        m_flags |= lfStraight;
    else
        m_flags &= ~lfStraight;
}

DWORD CLink::GetColour(float intensity)
{
    return m_source ? m_source->GetColour(intensity) : 0x80000000;
}

int CLink::GetInputIndex()
{
    return m_target ? m_target->GetIndex() : 0;
}

int CLink::GetSourceType()
{
    return m_source ? m_source->GetType() : 0;
}

int CLink::GetOutputPinNumber()
{
    if (!m_source)
        return 0;
    CInst* owner = m_source->GetOwner();
    return m_source->GetIndex() + (owner ? owner->GetInputCount() : 0);
}

bool CLink::TouchesExcludedModule()
{
    for (CConnectorBase* end : {static_cast<CConnectorBase*>(m_target), static_cast<CConnectorBase*>(m_source)}) {
        CInst* owner = end ? end->GetOwner() : nullptr;
        if (owner && owner->IsCustom() && static_cast<CInstCustom*>(owner)->m_exportExcluded)
            return true;
    }
    return false;
}

void CLink::SetOverflowFlag(bool set, bool valueFlag)
{
    SetLimitFlag(valueFlag ? lfValueLimit : lfTriggerLimit, set);
}

void CLink::SetLimitFlag(BYTE flag, bool reached)
{
    const BYTE before = m_flags;
    if (reached)
        m_flags |= flag;
    else
        m_flags &= ~flag;
    if (m_flags == before || !m_module)
        return;
    if (reached)
        m_module->SetErrorState();
    else
        m_module->UpdateErrorState();
}
