#pragma once

// CActionOffsetSelected: moving components by whole grid units, the bend
// points of the links between them with them. The move is kept in grid units
// and the components' places before it, so that undoing after a zoom change,
// or after a move that the area's edge stopped, puts everything back where it
// was.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"

#include <vector>

class CActionOffsetSelected : public CAction {
public:
    // dx, dy in schematic pixels at the modifier's zoom; less than a whole
    // grid unit on an axis moves nothing on it.
    CActionOffsetSelected(CSchematicModifier* modifier, std::vector<CModuleRef> components, float dx, float dy);

    void Do() override;
    void Undo() override;
    // The same move of the counterparts in copy (those that exist).
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

    int GetUnitsX() const { return m_gx; }
    int GetUnitsY() const { return m_gy; }

private:
    CActionOffsetSelected(CSchematicModifier* modifier, std::vector<CModuleRef> components, int gx, int gy);

    std::vector<CModuleRef> m_components;
    int m_gx = 0, m_gy = 0;
    std::vector<POINT> m_before; // each component's place (grid units) before the move
};
