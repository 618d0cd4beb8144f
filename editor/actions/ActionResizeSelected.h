#pragma once

// CActionResizeSelected: the first selected component resized by the
// selection's resize handle. The rectangles before and after are grid
// units; only their sizes are applied, each at least 2.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "platform/Geometry.h"

#include <vector>

class CActionResizeSelected : public CAction {
public:
    CActionResizeSelected(CSchematicModifier* modifier, const RectF& oldRect, const RectF& newRect,
                          std::vector<CModuleRef> selection);

    void Do() override { ResizeTo(m_newRect); }
    void Undo() override { ResizeTo(m_oldRect); }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    void ResizeTo(const RectF& rect);

    RectF m_oldRect; // as CModuleRef::GetGridRect gives them: whole units
    RectF m_newRect;
    std::vector<CModuleRef> m_selection;
};
