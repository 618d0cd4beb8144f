/*
 * Moves a group of components by whole grid units and returns each to its exact place. A pixel
 * distance is converted once, at the zoom in force when the action is made, so later zooming does
 * not change the step. Do records the positions before moving, and Undo uses them to correct the
 * reverse move.
 */
#include "editor/actions/ActionOffsetSelected.h"

#include "editor/SchematicModifier.h"
#include "editor/actions/LinkOrder.h"
#include "model/Inst.h"

#include <cmath>

namespace {

int WholeUnits(float pixels, float zoom)
{
    // Truncates towards zero in both directions: 25 pixels at zoom 10 give 2 units, and -25 give
    // -2. A missing modifier arrives as zoom 0 and gives no move.
    return zoom > 0 ? static_cast<int>(std::trunc(pixels / zoom)) : 0;
}

} // namespace

CActionOffsetSelected::CActionOffsetSelected(CSchematicModifier* modifier, std::vector<CModuleRef> components, float dx,
                                             float dy)
    : CAction(modifier), m_components(std::move(components)), m_gx(WholeUnits(dx, modifier ? modifier->GetZoom() : 0)),
      m_gy(WholeUnits(dy, modifier ? modifier->GetZoom() : 0))
{}

CActionOffsetSelected::CActionOffsetSelected(CSchematicModifier* modifier, std::vector<CModuleRef> components, int gx,
                                             int gy)
    : CAction(modifier), m_components(std::move(components)), m_gx(gx), m_gy(gy)
{}

std::unique_ptr<CAction> CActionOffsetSelected::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    // Every component must have its own kind of counterpart: a copy whose
    // contents went their own way gets no clone.
    std::vector<CModuleRef> counterparts;
    if (!FindCounterparts(m_components, source, copy, counterparts))
        return nullptr;
    return std::unique_ptr<CAction>(new CActionOffsetSelected(m_modifier, std::move(counterparts), m_gx, m_gy));
}

void CActionOffsetSelected::Do()
{
    if (!m_modifier)
        return;
    m_before.clear();
    for (const CModuleRef& handle : m_components) {
        CInst* c = handle.GetComponent();
        // A handle without a component still gets an entry, so that positions and handles keep the
        // same index.
        m_before.push_back(c ? POINT{c->GetX(), c->GetY()} : POINT{});
    }
    m_modifier->OffsetComponentsByUnits(m_components, m_gx, m_gy);
}

void CActionOffsetSelected::Undo()
{
    if (!m_modifier)
        return;
    // For example, with an edge at 0, a component at x 3 moved by -5 stops at 0; the reverse takes
    // it to 5, and the loop below moves it by 3 - 5 = -2, back to 3.
    m_modifier->OffsetComponentsByUnits(m_components, -m_gx, -m_gy);
    // Where the area's edge stopped the move, the reverse went too far.
    for (std::size_t i = 0; i < m_components.size() && i < m_before.size(); ++i)
        if (CInst* c = m_components[i].GetComponent())
            c->MoveBy(m_before[i].x - c->GetX(), m_before[i].y - c->GetY(), 0);
}
