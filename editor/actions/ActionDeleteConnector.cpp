/*
 * Takes one connector out of a component and holds it until it is put back. Do fills either the
 * input or the output holder, and Undo reads from the filled one which list the connector goes
 * back to.
 */
#include "editor/actions/ActionDeleteConnector.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

CActionDeleteConnector::CActionDeleteConnector(CSchematicModifier* modifier, const CModuleRef& component, int index,
                                               bool flag)
    : CAction(modifier, flag), m_component(component), m_index(index)
{}

CActionDeleteConnector::~CActionDeleteConnector() = default;

void CActionDeleteConnector::Do()
{
    if (m_component.IsInputIndex(m_index))
        m_input = m_component.RemoveInput(m_index);
    else
        m_output = m_component.RemoveOutput(m_index);
}

void CActionDeleteConnector::Undo()
{
    // The index cannot decide here: with two inputs and index 1 taken out, index 1 now names the
    // first output.
    if (m_input)
        m_component.ReinsertInput(std::move(m_input));
    else if (m_output)
        m_component.ReinsertOutput(std::move(m_output));
}

std::unique_ptr<CAction> CActionDeleteConnector::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef counterpart = m_component.FindCounterpart(source, copy);
    if (counterpart.IsEmpty())
        return nullptr;
    return std::make_unique<CActionDeleteConnector>(m_modifier, counterpart, m_index, GetFlag());
}
