#include "model/InstCustom.h"

#include "model/ComponentFactory.h"
#include "model/Link.h"

#include <algorithm>

CInstCustom::CInstCustom(short typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(typeId, synth, parent, x, y), m_synth(parent ? nullptr : synth)
{
}

CInstCustom::~CInstCustom()
{
    // While the module is whole, so that each link can leave its list.
    m_contents.Clear();
}

CSynth* CInstCustom::GetSynth()
{
    return GetParent() ? CInst::GetSynth() : m_synth;
}

std::unique_ptr<CInst> CInstCustom::CreateComponent(short typeId, CSynth* synth, int x, int y)
{
    return CreateComponentById(typeId, synth, this, x, y);
}

void CInstCustom::SetErrorState()
{
    for (CInstCustom* module = this; module && !module->m_errorMark; module = module->GetParent())
        module->m_errorMark = true;
}

void CInstCustom::UpdateErrorState()
{
    const auto& links = m_contents.GetLinks();
    const bool flaggedLink =
        std::any_of(links.begin(), links.end(), [](const CLink* link) { return link->GetFlags() & CLink::kLimitFlags; });
    bool componentError = false;
    for (int i = 0; i < m_contents.GetComponentCount() && !componentError; ++i) {
        CInst* component = m_contents.GetComponent(i);
        componentError = component && component->HasError();
    }
    if (flaggedLink || componentError || !m_errorMark)
        return;
    m_errorMark = false;
    if (CInstCustom* parent = GetParent())
        parent->UpdateErrorState();
}

void CInstCustom::AddRegisteredChild(CInst* child)
{
    if (std::find(m_registeredChildren.begin(), m_registeredChildren.end(), child) == m_registeredChildren.end())
        m_registeredChildren.push_back(child);
}

void CInstCustom::RemoveRegisteredChild(CInst* child)
{
    const auto found = std::find(m_registeredChildren.begin(), m_registeredChildren.end(), child);
    if (found != m_registeredChildren.end())
        m_registeredChildren.erase(found);
}
