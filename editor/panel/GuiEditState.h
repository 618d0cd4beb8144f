#pragma once

// CGuiEditState: the front panel that is being edited in place on a module's
// body in the schematic. It knows the viewed module (the module in the shown
// schematic whose panel is edited), the edited module (the viewed one, or a
// sub-module entered from it, with the path of those entered), the edited
// panel's items (the GUI ports of the panels placed on it), the selected
// ones, and the panel's views in drawing order. It answers the window's hit
// tests, changes the selection, moves items, builds the coordinate readout
// and draws the editing overlay. The gestures that call it, and the actions
// they end in, are the window's.
//
// Coordinates: grid units are the module's own; schematic pixels are grid
// units times the zoom; panel pixels are schematic pixels relative to the
// panel's origin (GetPanelOrigin); window pixels are schematic pixels less
// the scroll offset. Hit tests take schematic pixels unless they say
// otherwise; containment is half-open.
//
// Items are matched by their port: the items are collected again before
// every draw and gesture (LoadItems with the edited module), and the
// selection keeps the items whose ports are still there.
//
// The state owns its lists, none of the components they point to.
//
// Threads: the GUI thread.

#include "editor/panel/GuiItemRefs.h"
#include "model/ModuleRef.h"

#include <utility>
#include <vector>

namespace Gdiplus {
class Graphics;
}

class CGuiEditState {
public:
    // Hit codes of HitTestClientEdge.
    enum ClientEdge { NoEdge = -1, LeftEdge = 0, TopEdge = 1, RightEdge = 2, BottomEdge = 3 };

    CGuiEditState() = default;
    explicit CGuiEditState(const CModuleRef& module) { SetViewedModule(module); }

    // ---- Life and navigation ---------------------------------------------------------
    void SetViewedModule(const CModuleRef& module);
    // Collects the items and views of a module's panel: the edited module
    // again refreshes them, a sub-module enters it, the viewed module goes
    // back to the top; an empty handle forgets the panel.
    void LoadItems(const CModuleRef& module);
    // Steps out of the entered sub-module.
    void GoBack();
    void Reset();
    const CModuleRef& GetViewedModule() const { return m_viewed; }
    const CModuleRef& GetEditedModule() const { return m_edited; }
    const std::vector<CModuleRef>& GetPath() const { return m_path; }
    const CGuiViewRef& GetContextView() const { return m_contextView; }
    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    const std::vector<CViewUpdate>& GetItems() const { return m_items; }
    const std::vector<CViewUpdate>& GetSelection() const { return m_selection; }
    // Puts back a selection taken earlier (the rubber band restarts from it).
    void SetSelection(std::vector<CViewUpdate> selection) { m_selection = std::move(selection); }
    const std::vector<CGuiViewRef>& GetViews() const { return m_views; }

    // ---- Geometry --------------------------------------------------------------------
    // The entered sub-panels' places, added up (grid units).
    PointF GetPathOffset() const;
    // Where the edited panel's origin lies in schematic pixels.
    PointF GetPanelOrigin(float zoom) const;
    // The edited module's panel area at the zoom (its place on the body included).
    RectF GetClientArea(float zoom) const;
    // The union of the selected items (panel pixels).
    RectF GetSelectionBounds(float zoom) const;
    RectF GetSelectionBoundsInSchematic(float zoom) const;
    // The readout above the selection, or below it where there is no room.
    RectF GetReadoutRect(float zoom) const;
    // The selected items' names and the selection's place: "(x,y) sqr" in
    // grid units or "(x,y) pxl" in pixels at 8 a unit.
    CString GetReadoutText(float zoom) const;
    // What a change of the selection must repaint (window pixels).
    RectF GetRedrawArea(const PointF& scrollOffset, float zoom) const;

    // ---- Hit tests ---------------------------------------------------------------------
    bool IsInClientArea(const PointF& point, float zoom) const;
    // Which edge of the edited panel (the viewed module's own) lies within
    // 3 pixels; the nearer one in corners, on a tie the top or bottom edge.
    int HitTestClientEdge(const PointF& point, float zoom) const;
    // The edge-alignment handle under the point: its flag bit, 0 for none.
    int HitTestEdgeHandle(const PointF& point, float zoom) const;
    // The resize corner under the point: 1 top-left, 2 top-right, 4
    // bottom-left, 8 bottom-right, 0 for none.
    int HitTestCorner(const PointF& point, float zoom) const;
    bool HitTestReadout(const PointF& point, float zoom, Gdiplus::Graphics& g) const;
    // The topmost item under a point in panel pixels; with below, the next
    // one under it below that item, round to the top when none is.
    bool HitTestItem(const PointF& point, float zoom, CViewUpdate& item, const CViewUpdate* below = nullptr) const;
    bool IsOverItem(const PointF& point, float zoom) const;

    // ---- Selection and changes ---------------------------------------------------------
    // A press: Shift toggles the item, Alt takes the next one under the point
    // below the selected one. False when no item is there.
    bool SelectByClick(const PointF& point, float zoom);
    // A double click: the item alone, unless it is selected already.
    bool SelectSingle(const PointF& point, float zoom);
    // A right click on a view: it becomes the context view and the items it
    // spans the selection.
    bool SelectByView(const PointF& point, float zoom);
    // The rubber band (schematic pixels): the found items toggle in the
    // selection, after emptying it unless keep.
    void SelectInRect(const RectF& rect, float zoom, bool contained, bool keep);
    // Items inside (contained) or overlapping a rectangle in panel pixels.
    std::vector<CViewUpdate> GetItemsInRect(const RectF& rect, float zoom, bool contained) const;
    void OffsetSelection(const PointF& offset, float zoom);
    // The one selected item's port while it is still in the engine's tree.
    CModuleRef GetSelectedItemComponent() const;
    bool CanRaiseContextView() const;
    bool CanLowerContextView() const;

    // ---- Drawing (GuiEditStateDrawing.cpp) ---------------------------------------------
    void Draw(Gdiplus::Graphics& g, float zoom, const PointF& scrollOffset) const;

private:
    static constexpr float kEdgeBand = 3.0f;      // pixels
    static constexpr float kReadoutHeight = 1.4f; // zooms
    static constexpr float kReadoutGap = 0.5f;    // zooms
    static constexpr float kReadoutWidth = 20.0f; // zooms
    static constexpr float kReadoutLayout = 1000.0f;

    bool EditsViewedModule() const { return !m_edited.IsEmpty() && m_edited == m_viewed; }
    bool IsSelected(const CViewUpdate& item) const;
    void Toggle(const CViewUpdate& item);
    // The handles' squares (panel pixels) in the order left, top, right,
    // bottom, with their bits; an absent handle has a zero square.
    struct EdgeHandle {
        int bit;
        RectF square;
    };
    std::vector<EdgeHandle> GetEdgeHandles(float zoom) const;
    void DrawItems(Gdiplus::Graphics& g, float zoom) const;
    void DrawSingleSelection(Gdiplus::Graphics& g, const RectF& rect, float zoom) const;
    void DrawReadout(Gdiplus::Graphics& g, float zoom) const;
    void DrawClientFrame(Gdiplus::Graphics& g, float zoom) const;
    void DrawOutOfAreaMarks(Gdiplus::Graphics& g, const RectF& frame, float zoom) const;

    CModuleRef m_viewed;
    CModuleRef m_edited;
    std::vector<CModuleRef> m_path; // outermost first, ending with the edited module
    bool m_hidden = false;
    std::vector<CViewUpdate> m_items;     // collection order: the last is topmost
    std::vector<CViewUpdate> m_selection; // in the order selected, each once
    std::vector<CGuiViewRef> m_views;     // receiver order
    CGuiViewRef m_contextView;
};
