/*
 * Resizes one component to a recorded rectangle's width and height, rounded to whole numbers, and
 * does nothing for an empty selection.
 */
#include "editor/actions/ActionResizeSelected.h"

#include <cmath>

CActionResizeSelected::CActionResizeSelected(CSchematicModifier* modifier, const RectF& oldRect, const RectF& newRect,
                                             std::vector<CModuleRef> selection)
    : CAction(modifier), m_oldRect(oldRect), m_newRect(newRect), m_selection(std::move(selection))
{}

void CActionResizeSelected::ResizeTo(const RectF& rect)
{
    if (!m_selection.empty())
        m_selection.front().ResizeTo(static_cast<int>(std::lround(rect.Width)),
                                     static_cast<int>(std::lround(rect.Height)));
}

std::unique_ptr<CAction> CActionResizeSelected::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    std::vector<CModuleRef> counterparts;
    // An empty counterpart keeps its place in the list: dropping it would bring another component
    // to the front, and the front one is resized.
    for (const CModuleRef& handle : m_selection)
        counterparts.push_back(handle.FindCounterpart(source, copy));
    return std::make_unique<CActionResizeSelected>(m_modifier, m_oldRect, m_newRect, std::move(counterparts));
}
