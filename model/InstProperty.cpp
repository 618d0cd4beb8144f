#include "model/InstProperty.h"

#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstWirelessOut.h"
#include "model/PropertyLink.h"
#include "platform/Archive.h"

CInstProperty::CInstProperty(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstProperty::~CInstProperty()
{
    // An open panel registered the component with its parent, which must not
    // keep it once it is gone.
    UnregisterFromParent();
}

void CInstProperty::CreatePropertyLink()
{
    if (!m_link)
        m_link = std::make_unique<CPropertyLink>(this);
}

void CInstProperty::CreatePropertyModule(int resourceId)
{
    if (m_link)
        m_link->CreateModule(resourceId);
}

// ---- Saved data -------------------------------------------------------------------------

void CInstProperty::LoadData(CArchive& ar, WORD version)
{
    BYTE open = 0, hasLink = 0;
    ar >> open >> hasLink;
    LoadPropertyState(ar, version, open != 0, hasLink != 0);
}

void CInstProperty::LoadPropertyState(CArchive& ar, WORD version, bool open, bool hasLink)
{
    m_open = open;
    if (hasLink) {
        CreatePropertyLink();
        m_link->Load(ar, version);
    } else if (open) {
        CreatePropertyLink();
    }
    if (m_open)
        RegisterWithParent();
}

void CInstProperty::SaveData(CArchive& ar)
{
    ar << static_cast<BYTE>(m_open ? 1 : 0) << static_cast<BYTE>(m_link ? 1 : 0);
    if (m_link)
        m_link->Save(ar);
}

// ---- The panel ------------------------------------------------------------------------------

void CInstProperty::ToggleProperties()
{
    if (m_open) {
        UnregisterFromParent();
    } else {
        CreatePropertyLink();
        if (!m_link->GetModule())
            CreatePropertyGui();
        m_link->Trigger(NewTriggerId(), 1);
        RegisterWithParent();
    }
    m_open = !m_open;
    RelinkProperties();
}

void CInstProperty::RefreshProperty()
{
    if (!m_link)
        return;
    m_link->Trigger(NewTriggerId(), 0);
    m_link->Trigger(NewTriggerId(), 1);
}

void CInstProperty::DestroyPropertyGui()
{
    if (m_link && !m_link->IsPinned())
        m_link->ReleaseModule(); // freed here
}

void CInstProperty::RelinkProperties()
{
    if (m_link && m_link->GetModule() && m_parent)
        RelinkPropertiesIn(m_parent);
}

void CInstProperty::RelinkPropertiesIn(CInstCustom* module)
{
    InstList transmitters;
    module->FindWirelessOuts(nullptr, transmitters, ctView, kPropertiesLabel);
    for (CInst* transmitter : transmitters)
        static_cast<CInstWirelessOut*>(transmitter)->FindReceivers();
}

void CInstProperty::OnRemoved()
{
    CInst::OnRemoved();
    if (GetEngine())
        RelinkProperties();
}

void CInstProperty::OnInserted()
{
    CInst::OnInserted();
    if (GetEngine())
        RelinkProperties();
}

void CInstProperty::DetachLinks()
{
    CInst::DetachLinks();
    OnRemoved();
    if (m_link && m_link->GetModule())
        UnregisterFromParent();
}

void CInstProperty::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
    if (m_link && m_link->GetModule())
        RegisterWithParent();
}
