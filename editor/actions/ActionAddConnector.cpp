#include "editor/actions/ActionAddConnector.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

CActionAddConnector::CActionAddConnector(CSchematicModifier* modifier, const CModuleRef& component, int index,
                                         bool flag)
    : CAction(modifier, flag), m_component(component), m_index(index)
{}

CActionAddConnector::~CActionAddConnector() = default;

void CActionAddConnector::Do()
{
    // A redo adds a fresh connector: the one held since the undo goes.
    m_input.reset();
    m_output.reset();
    if (m_index == -1 || m_component.IsInputIndex(m_index))
        m_added = m_component.InsertInput(m_index) != nullptr;
    else
        m_added = m_component.InsertOutput(m_index) != nullptr;
}

void CActionAddConnector::Undo()
{
    // A refused add leaves the connector after the index alone: it is not the action's.
    if (!m_added)
        return;
    m_added = false;
    const int added = m_index + 1;
    if (m_component.IsInputIndex(added))
        m_input = m_component.RemoveInput(added);
    else
        m_output = m_component.RemoveOutput(added);
}

std::unique_ptr<CAction> CActionAddConnector::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef counterpart = m_component.FindCounterpart(source, copy);
    if (counterpart.IsEmpty())
        return nullptr;
    return std::make_unique<CActionAddConnector>(m_modifier, counterpart, m_index, GetFlag());
}
