#include "editor/actions/ActionDeleteSelected.h"

#include "editor/SchematicModifier.h"
#include "editor/actions/LinkOrder.h"
#include "model/Inst.h"

CActionDeleteSelected::CActionDeleteSelected(CSchematicModifier* modifier, std::vector<CModuleRef> components)
    : CAction(modifier), m_components(std::move(components))
{}

CActionDeleteSelected::~CActionDeleteSelected() = default;

void CActionDeleteSelected::Do()
{
    if (!m_modifier || m_components.empty())
        return;
    m_linkOrder.Take(m_components);
    m_taken = m_modifier->RemoveComponents(m_components);
}

void CActionDeleteSelected::Undo()
{
    if (!m_modifier)
        return;
    m_modifier->ReinsertComponents(m_taken);
    m_linkOrder.Restore();
}

std::unique_ptr<CAction> CActionDeleteSelected::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    std::vector<CModuleRef> counterparts;
    if (!FindCounterparts(m_components, source, copy, counterparts))
        return nullptr;
    return std::make_unique<CActionDeleteSelected>(m_modifier, std::move(counterparts));
}
