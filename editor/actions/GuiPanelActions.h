#pragma once

// The actions of editing a front panel in place: resizing one panel item,
// moving the panel selection, changing a view's place in the drawing order,
// resizing a module's panel area, and switching an item's edge alignment.
// The window's front-panel gestures and commands make them.
//
// All but the panel-area resize change items of the edited panel, so the
// window finds the synchronised copies from the edited module. A clone
// names the counterparts of each item's port and of the view transforms
// between it and the panel, so the copy's port ends where the original's
// does. Without a modifier, or for an item without a port, an action
// changes nothing.
//
// Placing an item lays its module's body out around it anew and takes the
// port's anchors (where its edges lie from the parent panel's right and
// bottom edges) from where it lies then; switching its edge alignment takes
// the anchors too. Other changes, such as resizing the item's module or its
// panel area, leave the body's room and the anchors as they were; so an
// undone item change gives back the port's whole placement as its Do found
// it (see CInstModuleGui::Placement), rather than working it out again.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "editor/panel/GuiItemRefs.h"
#include "platform/Geometry.h"

#include <optional>
#include <vector>

// One item's area (grid units of the panel): the new one on Do, the one it
// had when the action was made on Undo.
class CActionChangeGuiItemArea : public CAction {
public:
    CActionChangeGuiItemArea(CSchematicModifier* modifier, const CViewUpdate& item, const RectF& area);

    void Do() override;
    void Undo() override;
    bool TargetsGuiSelection() const override { return true; }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CActionChangeGuiItemArea(CSchematicModifier* modifier, const CViewUpdate& item, const RectF& area,
                             const RectF& oldArea);

    CViewUpdate m_item;
    RectF m_area;
    RectF m_oldArea;
    std::optional<CInstModuleGui::Placement> m_oldPlacement; // of the port, as Do found it
};

// The panel selection moved by an offset in schematic pixels, which Do and
// Undo turn into grid units at the shown zoom.
class CActionOffsetGuiSelection : public CAction {
public:
    CActionOffsetGuiSelection(CSchematicModifier* modifier, std::vector<CViewUpdate> items, const PointF& offset);

    void Do() override;
    void Undo() override;
    bool TargetsGuiSelection() const override { return true; }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    void Move(float sign);

    std::vector<CViewUpdate> m_items;
    PointF m_offset;
    std::vector<std::optional<CInstModuleGui::Placement>> m_oldPlacements; // of each port, as Do found them
};

// A view moved to a new place among its transmitter's receivers (the
// drawing order); Undo moves it back to where it was when made.
class CActionReorderGuiItem : public CAction {
public:
    CActionReorderGuiItem(CSchematicModifier* modifier, const CGuiViewRef& view, short position);

    void Do() override { MoveTo(m_position); }
    void Undo() override { MoveTo(m_oldPosition); }
    bool TargetsGuiSelection() const override { return true; }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CActionReorderGuiItem(CSchematicModifier* modifier, const CGuiViewRef& view, short position, int oldPosition);
    void MoveTo(int position);

    CGuiViewRef m_view;
    short m_position;
    int m_oldPosition; // -1 for an empty view
};

// A module's panel client area, in schematic pixels at the shown zoom.
// Setting the area decides anew which of its edges follow the body's edges;
// Undo gives back the ones Do found, so that a panel whose body had left it
// no room keeps following the body.
class CActionResizeGuiClientArea : public CAction {
public:
    CActionResizeGuiClientArea(CSchematicModifier* modifier, const CModuleRef& module, const RectF& oldArea,
                               const RectF& newArea);

    void Do() override;
    void Undo() override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    void Apply(const RectF& area);

    CModuleRef m_module;
    RectF m_oldArea;
    RectF m_newArea;
    BYTE m_oldEdges = 0; // of the module's shown panel, as Do found them
};

// One edge's alignment bits of an item's port (1 left, 2 top, 4 right,
// 8 bottom) set to a value; Undo gives back the value they had when made.
class CActionToggleGuiItemEdgeAlignement : public CAction {
public:
    CActionToggleGuiItemEdgeAlignement(CSchematicModifier* modifier, const CViewUpdate& item, int bits, bool on);

    void Do() override;
    void Undo() override;
    bool TargetsGuiSelection() const override { return true; }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CActionToggleGuiItemEdgeAlignement(CSchematicModifier* modifier, const CViewUpdate& item, int bits, bool on,
                                       bool wasOn);
    void Apply(bool on);

    CViewUpdate m_item;
    int m_bits;
    bool m_on;
    bool m_wasOn;
    std::optional<CInstModuleGui::Placement> m_oldPlacement; // of the port, as Do found it
};
