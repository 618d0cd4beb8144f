#pragma once

// CSchematicModifier: the editing model of one schematic window. It holds
// the attached engine (and through it the shown module, the engine's viewed
// module), the selection and the path of modules the user walked, and it
// answers for the shown module: its zoom and scroll offset (which the module
// itself stores), which component lies under a point, and the drawing of
// the static layer and of the selection's overlay.
//
// Coordinates: schematic pixels are grid units times the zoom, measured from
// the module's origin; window pixels differ from them by the module's
// scroll offset. Every rounding here is half away from zero.
//
// Threads: the window's thread; drawing holds the engine's view mutex.

#include "drawing/PixelMemo.h"
#include "editor/LinkProposal.h"
#include "editor/SchematicHitIndex.h"
#include "model/InstTypes.h"
#include "model/ModuleRef.h"
#include "platform/Gdiplus.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CAction;
class IExportDialogs;
enum class VstExportFormat;
class CSynth;
class CInstCustom;
class CModule;
class CGOToolboxItem;
class CRect;
class CSchematicWnd;
class CLink;
class CModuleHistoryPanel;
class CNavigatorWnd;

// What the module history panel keeps for one entry (its picture); the
// history owns it.
class CModuleHistoryCache {
public:
    virtual ~CModuleHistoryCache() = default;
};

class CSchematicModifier {
public:
    // The schematic area is this many grid units wide and high.
    static constexpr int kGridLimit = 1024;
    // Scrolling stops this many grid units before the area's far edge.
    static constexpr int kScrollMargin = 5;

    // Command-bar kinds, in the order the bar shows those that apply.
    enum Command {
        Delete,
        SetName,
        MoveIntoModule,
        MakeModuleCommand, // named apart from the MakeModule operation
        LinkSelected,
        AddToToolbox,
        Properties,
        Property,
        ToggleFrontPanel,
        ToggleMinimize,
        ToggleShowInParentCommand, // named apart from the ToggleShowInParent operation
        ToggleEditPanel,
        CreatePlugin,
        CreateStandalone,
        FocusMode,
    };

    // wnd owns the model and outlives it; null for a model without a window.
    explicit CSchematicModifier(CSchematicWnd* wnd = nullptr) : m_wnd(wnd) {}
    // Detaches the history panel and the navigator.
    virtual ~CSchematicModifier();
    CSchematicModifier(const CSchematicModifier&) = delete;
    CSchematicModifier& operator=(const CSchematicModifier&) = delete;

    // ---- Attachment (SchematicModifier.cpp) -----------------------------------------
    void AttachSynth(CSynth* synth);
    CSynth* GetSynth() const { return m_synth; }
    // Tells the engine whether the document differs from what was opened or saved.
    void SetModified(bool modified);
    // The engine's modified mark; false without an engine.
    bool IsModified() const;
    CInstCustom* GetShownModule() const;
    CModuleRef GetCurrentModule() const;
    CModuleRef GetRootModule() const;

    // ---- The history panel and the navigator (borrowed, null for none) ---------------
    // Each links itself back; the panel is laid out and shows the current
    // entry, the navigator the zoom.
    void SetPanelHost(CModuleHistoryPanel* panel);
    CModuleHistoryPanel* GetPanelHost() const { return m_panelHost; }
    void SetNavigator(CNavigatorWnd* navigator);
    CNavigatorWnd* GetNavigator() const { return m_navigator; }
    // The history panel draws its pictures again: the current entry's only
    // with currentOnly, else all of them. Nothing without a panel.
    void RefreshPanelHost(bool currentOnly);
    // The panel's next animated scroll shows the picture it has.
    void ClearPanelHostPending();

    // ---- View ------------------------------------------------------------------------
    // The shown module's zoom (pixels per grid unit), 8 without one.
    float GetZoom() const;
    // Schematic pixels at the window's origin; (0, 0) without a module.
    PointF GetViewOffset() const;
    PointF ViewToSchematic(const PointF& point) const;
    RectF ViewToSchematic(const RectF& rect) const;
    PointF SchematicToView(const PointF& point) const;
    RectF SchematicToView(const RectF& rect) const;
    // The window's client area in grid units of the shown module; a zero
    // rectangle without a window.
    RectF GetVisibleArea() const;
    // A whole zoom of at least 1. From at least the default zoom the window
    // re-centres for the change, below it it only redraws.
    void SetZoom(float zoom);
    // A whole zoom of at least 1 with the scroll offset that keeps the
    // wheel's point in place (the caller computes it).
    void ZoomAt(const PointF& offset, float zoom);
    // The default zoom, scrolled to the origin.
    void ResetZoom();
    void SetViewOffset(const PointF& offset);
    // Scrolls by delta (schematic pixels), kept within 0 and 1019 x zoom.
    void ScrollBy(const PointF& delta);
    void ScrollTo(const PointF& offset, const PointF& gridDelta);

    // ---- Navigation, history and bookmarks (SchematicNavigation.cpp) -------------------
    // The module history is the path from the root down to the deepest
    // module visited; going back leaves the deeper entries, so that the user
    // can go forward along them again, until a module off that path is
    // entered. Function-key bookmarks map a virtual-key code to a module:
    // a module carries at most one key, a key one module.
    //
    // Shows the module and starts a fresh selection; false for anything
    // that is not a module. The module after it on the history's path, if
    // any, is selected.
    bool EnterModule(const CModuleRef& module);
    // Shows the parent of the shown module with the module the user came
    // from selected; false at the root.
    bool GoToParent();
    // Shows a module other than the shown one without growing the history:
    // its entry becomes the current one, or the history is rebuilt.
    void ShowModule(const CModuleRef& module);
    // The history from the root down to the shown module, afresh.
    void RebuildHistory();
    // Shows entry i of the history, with the entry after it selected; false
    // for an index outside the history.
    bool GoToHistory(int index);
    bool GoForward() { return GoToHistory(m_historyIndex + 1); }
    bool CanGoForward() const { return m_historyIndex + 1 < static_cast<int>(m_history.size()); }
    // The entries from the module's first one to the end go.
    void ForgetModuleInHistory(const CModuleRef& module);
    std::vector<CModuleRef> GetHistory() const;
    int GetHistoryIndex() const { return m_historyIndex; }
    // The bookmark key's text of entry i's module ("F3"), empty when it has none.
    CString GetHistoryKeyText(int index) const;
    // The key (VK_F1 and on) now names the shown module.
    void AssignFunctionKey(int key);
    // Shows the key's module; pressed again, the module the jump came from.
    void JumpToFunctionKey(int key);
    CString GetFunctionKeyText(const CModuleRef& module) const;
    // Drops the bookmarks of the module and of every module inside it.
    void ForgetBookmarksOf(const CModuleRef& module);

    // ---- Tab order and the cycle through synchronised copies (SchematicNavigation.cpp) --
    // The next (previous) component of the shown module in its tab order,
    // round the end; empty when that is the component itself.
    CModuleRef GetNextInTabOrder(const CModuleRef& component) const;
    CModuleRef GetPreviousInTabOrder(const CModuleRef& component) const;
    // Tab from the schematic (from empty) or from the edit component whose
    // in-place edit is open: with one module selected that has synchronised
    // copies, shows the next (previous) copy; else opens the next edit
    // component's edit.
    void SelectNextInTabOrder(const CModuleRef& from) { StepTabOrder(from, true); }
    void SelectPreviousInTabOrder(const CModuleRef& from) { StepTabOrder(from, false); }
    // Ends the cycles through synchronised copies and wireless partners.
    void ClearPartnerState();

    // ---- The cycle through wireless partners (SchematicNavigation.cpp) ------------------
    // A wireless component given starts a new cycle from it; an empty handle
    // continues the cycle going on. The next (previous) partner of the
    // component the cycle started from (a receiver's transmitters, a
    // transmitter's receivers, then the component itself again) is shown in
    // its module and selected; an upward transmitter is shown by selecting
    // its module in the module around it.
    void SelectNextWirelessPartner(const CModuleRef& component) { StepWirelessPartner(component, true); }
    void SelectPreviousWirelessPartner(const CModuleRef& component) { StepWirelessPartner(component, false); }
    bool IsPartnerNavigationActive() const;
    // The shown partner's place: 0 for the component the cycle started
    // from, k for its k-th partner, -1 without a cycle or for a partner
    // that is not (any longer) one; count the number of partners and
    // anchorIsInput whether the cycle started from a receiver.
    int GetPartnerIndex(int& count, bool& anchorIsInput) const;
    // Tab's step through wireless partners: with a cycle going on, the next
    // (previous) partner; else, with exactly one wireless component
    // selected, a new cycle from it. False (nothing done) otherwise: Tab
    // then goes through the tab order.
    bool StepWirelessPartnersByTab(bool forward);
    // Redraws the owner window unless it is source, and refreshes the
    // history panel's pictures.
    void RedrawViews(const CSchematicWnd* source);

    // ---- Selection (SchematicSelection.cpp) ------------------------------------------
    const std::vector<CModuleRef>& GetSelection() const { return m_selection; }
    // With closeProperties, and "Auto close properties" on, the selected
    // modules showing their properties panel go back to their front panel,
    // unless their properties are pinned (held).
    void ClearSelection(bool closeProperties = false);
    void SetSelected(const CModuleRef& component, bool selected);
    void ToggleSelected(const CModuleRef& component);
    bool IsSelected(const CModuleRef& component) const;
    // Not additive: a fresh selection first. Then each handle is toggled.
    void AddToSelection(const std::vector<CModuleRef>& components, bool additive);
    // The component under the point (schematic pixels) becomes the selection,
    // or with toggle joins or leaves it.
    void SelectAt(const PointF& point, bool toggle);
    void SelectInRect(const RectF& rect, bool additive);
    void SelectTouchingRect(const RectF& rect, bool additive);
    InstList GetSelectedComponents() const;
    bool AnySelectedIsModule() const;
    // True for an empty selection.
    bool AllSelectedAreModules() const;
    // A selected module with a panel whose editing on its body is off.
    bool AnyEditPanelOff() const;
    // A selected module whose front panel shows in its parent's panel.
    bool AnyShownInParent() const;
    // Exactly one component selected, a module showing its properties panel.
    bool IsSinglePropertiesShown() const;
    // Every link at a selected component, each once.
    std::vector<CLink*> GetSelectionLinks() const;

    // The topmost component under the point (schematic pixels), selected
    // components first: left and top edges belong to a component, right and
    // bottom edges do not. Outside the editor only modules are hit by their
    // box; any component is hit on its label (an empty label's place while
    // Ctrl is held), and in the editor a selected scripted component on the
    // name tab of a connector with a name (any tab with Ctrl).
    CModuleRef HitTestComponent(const PointF& point) const;
    // The hit tests look only at what the hit index finds near the point;
    // the same test over every component (and link) gives what they must
    // answer, for the tests of the index.
    CModuleRef HitTestComponentByScan(const PointF& point) const;
    // The first link in list order whose wire, with the hit pen's width,
    // holds the point (schematic pixels); null for none.
    CLink* HitTestLink(const PointF& point) const;
    CLink* HitTestLinkByScan(const PointF& point) const;
    // Drops the hit index: the next hit test builds it from the shown
    // module. Whatever moves, resizes or reshapes a component or a link of
    // it without adding or removing one calls this (the window does on
    // every redraw it is asked for).
    void InvalidateHitIndex() const { m_hitIndex.Invalidate(); }
    const CSchematicHitIndex& GetHitIndex() const { return m_hitIndex; }
    // The name tab beside connector i (combined index; schematic pixels):
    // the name after its first backslash-n, "New Name" for an empty one,
    // measured in the label face, left of an input, right of an output.
    RectF GetConnectorTabRect(const CModuleRef& component, int i) const;
    // The union of the tabs of the inputs (outputs) with a name; a zero
    // rectangle for none.
    RectF GetInputTabsBounds(const CModuleRef& component) const;
    RectF GetOutputTabsBounds(const CModuleRef& component) const;
    // The shown module's components lying inside the rectangle (edges
    // inclusive), or with inside false overlapping it (edges exclusive).
    std::vector<CModuleRef> CollectInRect(const RectF& rect, bool inside) const;
    // The union of the components' rectangles (schematic pixels), with
    // their labels when asked; with linksOfSelection the whole of every link
    // at a selected component, else with linksWithin the bend points of the
    // links joining two of them.
    RectF GetBounds(const std::vector<CModuleRef>& components, bool linksWithin, bool withLabels,
                    bool linksOfSelection = false) const;
    RectF GetSelectionBounds(bool linksWithin, bool withLabels, bool linksOfSelection = false) const;
    // Moves the components by whole grid units (the delta in schematic
    // pixels truncated toward zero), the bend points of the links between
    // them with them.
    void OffsetComponents(const std::vector<CModuleRef>& components, float dx, float dy);
    void OffsetComponentsByUnits(const std::vector<CModuleRef>& components, int gx, int gy);
    void OffsetSelection(float dx, float dy);
    // Each selected component copied into its own module; the copies,
    // moved by the delta (schematic pixels), become the selection.
    void DuplicateSelection(float dx, float dy);
    // Resizes the first listed component by the delta (schematic pixels),
    // each side at least 2 grid units.
    void ResizeComponents(const std::vector<CModuleRef>& components, float dw, float dh);
    // The display switches of the selected modules. Edit panels: on for
    // all with a panel when any is off, else off for all. Show in parent:
    // the modules whose front panel shows in the parent's panel as much as
    // any selected one does switch. Properties: each module with a
    // properties panel switches between it and its front panel; pinned, an
    // open properties panel stays when the module is deselected.
    void ToggleEditPanels();
    void ToggleShowInParent();
    void SetPropertiesPinned(bool pinned);
    void ToggleSelectedProperties();
    // The first selected component is drawn in the flash colours for
    // kFlashMs, then as before. Tests wait otherwise (and look meanwhile).
    static constexpr int kFlashMs = 150;
    void FlashSelection();
    void SetFlashWait(std::function<void()> wait) { m_flashWait = std::move(wait); }
    // The first connector under the point (schematic pixels) of the topmost
    // component whose rectangle holds it, selected components first, as
    // HitTestComponent goes; false (index -1) for none.
    bool HitTestConnector(const PointF& point, CModuleRef& component, int& index) const;
    bool HitTestConnectorByScan(const PointF& point, CModuleRef& component, int& index) const;

    // ---- Link rules and link proposals (SchematicLinking.cpp) ---------------------------
    // Connector indexes are combined (inputs first, then outputs).
    //
    // Whether output i of source may feed input j of target: while Shift is
    // held any existing pair may; otherwise their types must be compatible
    // (TypesMayLink), a Template end must allow the other end's type, and
    // the link must not join the poly streams of a poly-to-mono mixer and a
    // signal analyser. False when either index names no such connector.
    bool CanLink(const CModuleRef& source, int i, const CModuleRef& target, int j) const;
    // The rule between the connectors under p1 (the output end) and p2 (the
    // input end); without allowDuplicate a link that exists already is refused.
    bool CanLinkPoints(const PointF& p1, const PointF& p2, bool allowDuplicate) const;
    // The type rule alone: a source output of type s may feed an input of type t.
    static bool TypesMayLink(int s, int t);
    // The first free output of a paired with the first free input of b,
    // by order, not by type; connectors that existing proposals use count
    // as taken where the component has several.
    static bool ProposeLink(const CModuleRef& a, const CModuleRef& b, const std::vector<LinkProposal>& existing,
                            LinkProposal& proposal);
    // "Link Selected": the selection from left to right, each component
    // linked to the first component right of it and to those standing in
    // that one's column.
    std::vector<LinkProposal> ProposeLinksForSelection() const;
    // The level links of components just dropped or moved to their
    // neighbours: every component's left proposal, then every right one.
    std::vector<LinkProposal> ProposeNeighbourLinks(std::vector<CModuleRef> components) const;
    // At most one proposal: a neighbour within the "Auto Link Proximity"
    // whose connector lies exactly level with one of the component's and
    // may be linked to it.
    std::vector<LinkProposal> ProposeLeftLink(const CModuleRef& component) const;
    std::vector<LinkProposal> ProposeRightLink(const CModuleRef& component) const;

    // ---- Removing and putting back (SchematicRemoval.cpp) -------------------------------
    // Takes the components out of their modules, in the order given, each
    // with its links detached and kept by it; the selection is cleared. The
    // caller holds what was taken, in the same order.
    std::vector<std::unique_ptr<CInst>> RemoveComponents(const std::vector<CModuleRef>& components);
    // Puts components taken out back at their places, the last taken
    // first, under the engine lock, with their links; the first one's
    // module sorts its ports again.
    void ReinsertComponents(std::vector<std::unique_ptr<CInst>>& components);

    // ---- Grouping (SchematicGrouping.cpp) ----------------------------------------------
    // A new module in the module of the first component, holding copies of
    // the components and of the links among them at grid (20, 3) inside,
    // with a port for each outside output that feeds them and for each
    // outside input that they feed, linked through as before. The
    // components themselves stay (the make-module action takes them out).
    // Empty for an empty list or when the module cannot be made.
    CModuleRef MakeModule(const std::vector<CModuleRef>& components);

    // ---- Creating and component commands (SchematicCreation.cpp) ------------------------
    // A new component of the type at a point (schematic pixels) of target,
    // or of the shown module without one: the point is kept inside the
    // schematic area (x at least one zoom in), the component too once its
    // size is known. A new wireless component takes the wireless defaults.
    // Empty without a module or for a type the factory cannot make.
    CModuleRef CreateComponentAt(const PointF& point, int typeId, CInstCustom* target = nullptr);
    // The same for an instance of a library module (x at least two zooms in).
    CModuleRef CreateModuleFromFile(const PointF& point, CModule* item, CInstCustom* target = nullptr);
    // A toolbox item at a point: a library module's item makes an instance
    // of the module, any other item a component of its type. Empty for a
    // null item.
    CModuleRef CreateFromToolboxItem(const PointF& point, const CGOToolboxItem* item, CInstCustom* target = nullptr);
    // A toolbox item inserted without a place to drop it: at the insert
    // point when it is within the window's client rectangle (window pixels),
    // else at the visible area's left edge one row (10 grid units) lower,
    // or at its top. The insert point then moves right past the new
    // component by 4 grid units, so that insertions form rows.
    CModuleRef InsertFromToolbox(const CRect& clientRect, const CGOToolboxItem* item, CInstCustom* target = nullptr);
    // How many more components of the type the shown module may receive:
    // -1 any number, 0 none, 1 one. Module ports, upward transmitters and
    // the once-per-module components belong in a module below the root; the
    // audio device, VST MIDI input and goal-progress components exist once
    // per engine. 0 without an engine.
    int CanCreateType(int typeId) const;
    bool IsTypeAllowed(int typeId) const;
    // Why the shown module takes no more of the type, and what to do
    // instead, for the status line; empty when it takes more.
    CString GetCreateRefusal(int typeId) const;
    // CanCreateType of the item's component type; a library module's item
    // may be inserted any number of times (-1).
    int CanCreateToolboxItem(const CGOToolboxItem& item) const;

    // The commands the bar under the selection offers, in order.
    std::vector<int> GetCommands() const;
    // The command at index of GetCommands, -1 outside it.
    int GetCommandAt(int index) const;
    // The command's name and the id of its string; empty and 0 for any other kind.
    static CString GetCommandName(int kind);
    static int GetCommandTextId(int kind);
    // Icon i of the command bar under the selection (schematic pixels).
    RectF GetCommandRect(int index) const;
    // The icon under the point (schematic pixels), -1 for none or when the
    // selection has no area.
    int HitTestCommandBar(const PointF& point) const;
    // The VST export of the one selected module in the format the export
    // dialog chose; false for any other selection.
    bool ExportSelectedAsVst(VstExportFormat format, IExportDialogs& dialogs) const;
    // The components the toolbox offers for the selection: one module's
    // inside (its "(T)" modules flattened), else the list itself; one
    // component per type (modules: one per set that can be synchronised).
    // The engine's run state keeps the same list.
    std::vector<CModuleRef> CollectDistinctComponents(const std::vector<CModuleRef>& components) const;
    // The action's copies for the modules synchronised with target (the
    // same sync id above 0, still of the same structure), flagged as copies;
    // the walk goes depth first through the whole schematic but not into
    // target.
    std::vector<std::unique_ptr<CAction>> BuildSyncedClones(const CAction& action, const CModuleRef& target) const;
    // What new wireless components get: their label and connector 0's type.
    const CString& GetWirelessLabel() const { return m_wirelessLabel; }
    void SetWirelessLabel(const CString& label) { m_wirelessLabel = label; }
    int GetWirelessType() const { return m_wirelessType; }
    void SetWirelessType(int type) { m_wirelessType = type; }
    // Where the next component inserted by keyboard goes (grid units).
    PointF GetInsertPoint() const { return m_insertPoint; }
    // The insert point at a window point (grid units of the shown module).
    void SetInsertPointAt(const PointF& windowPoint)
    {
        const PointF p = ViewToSchematic(windowPoint);
        const float z = GetZoom();
        m_insertPoint = PointF(p.X / z, p.Y / z);
    }

    // ---- Drawing (SchematicDrawing.cpp) ----------------------------------------------
    void DrawGrid(Gdiplus::Graphics& g, const RectF& rect) const;
    // Background, schematic area, grid and frame over rect (window pixels),
    // then the shown module's unselected components and their links.
    void DrawStaticLayer(Gdiplus::Graphics& g, const RectF& rect) const;
    // The whole schematic area unscrolled (its origin at 0, 0): area, grid,
    // the frame's inner part and every link and component, the selected
    // ones only when asked; the picture shown while panning.
    void DrawModuleImage(Gdiplus::Graphics& g, bool includeSelection) const;
    // The selected components over the static layer with their highlight,
    // multiplicity labels and resize mark, the dashed frame around several
    // (or around one linked to itself), the name tabs of one and the command
    // bar under them; the badges of the wireless-partner and synchronised-copy
    // cycles. Without drawSelection (a rubber band running) neither the frame,
    // the tabs nor the bar; with dimNonModules the selected components that
    // are not modules are greyed; with outlineOnly the highlight is only
    // outlined. rect: window pixels.
    void DrawOverlay(Gdiplus::Graphics& g, const RectF& rect, bool drawSelection, bool dimNonModules,
                     bool showConnectorTabs, bool outlineOnly) const;
    // Only the listed components (of the shown module), without their links.
    void DrawComponents(Gdiplus::Graphics& g, const std::vector<CModuleRef>& components) const;
    // The window rectangle the overlay may paint for the selection; with
    // withLinks also the links attached to it.
    RectF GetSelectionExtent(bool withLinks = false) const;
    // The name tabs of the one selected component's named connectors.
    void DrawConnectorTabs(Gdiplus::Graphics& g) const;
    // Command bar icon kind in the square (x, y, w, h), window pixels, with
    // the icon pen; its pressed, dimmed or other look follows the selection.
    void DrawCommandIcon(Gdiplus::Graphics& g, int kind, float x, float y, float w, float h,
                         const Gdiplus::Pen& pen) const;
    // What the selection makes of an icon's look.
    struct CommandIconState {
        bool pressed = false;   // a background as of a held button (6, 7, 8)
        bool dimmed = false;    // a paler pen (8: the module shows no panel)
        bool alternate = false; // 9 minimised, 10 none shown in parent, 11 an edit panel off
    };
    CommandIconState GetCommandIconState(int kind) const;
    // The icon's picture in a square, in the look given, at zoom z.
    static void PaintCommandIcon(Gdiplus::Graphics& g, int kind, const RectF& square, const Gdiplus::Pen& pen, float z,
                                 const CommandIconState& state);
    // The schematic area's part of rect, then only the component, clipped.
    void RedrawComponentArea(Gdiplus::Graphics& g, const RectF& rect, CInst* component) const;
    // The connector icons, labels and wires painted for the shown module,
    // remembered by the pixels they found and left, so that repainting what
    // did not change copies pixels instead of drawing shapes.
    CPixelMemo& GetPaintMemo() const { return m_paintMemo; }

private:
    // An entry of the module history, with what the history panel keeps for it.
    struct ModuleHistoryEntry {
        CModuleRef module;
        std::unique_ptr<CModuleHistoryCache> cached; // the panel's; null without one
    };
    void StepTabOrder(const CModuleRef& from, bool forward);
    // The history panel (when one is attached) shows the current entry,
    // laid out first when the entries changed, scrolling there in steps
    // with animate.
    void ShowHistoryInPanel(bool layout, bool animate);
    // The step through the synchronised copies of the selected module;
    // false when it has none and Tab goes through the edit components.
    bool StepSyncCopies(bool forward);
    void StepWirelessPartner(const CModuleRef& component, bool forward);
    // The left (right) neighbour proposal of ProposeLeftLink (ProposeRightLink).
    std::vector<LinkProposal> ProposeLevelLink(const CModuleRef& component, bool left) const;
    // Empties the selection, resetting what the window edits of it.
    void StartFreshSelection();
    void Select(const CModuleRef& component);
    CModuleRef ShownHandle() const { return GetCurrentModule(); }
    void DrawSyncBadge(Gdiplus::Graphics& g) const;
    // The component the wireless-partner badge circles in the shown module
    // and whether it carries the counter; empty for none.
    CModuleRef WirelessBadgeTarget(bool& withText) const;
    void DrawWirelessBadge(Gdiplus::Graphics& g) const;
    // "x3 " and, with "Show Module Statistics", "(components/links)" at the
    // bottom of a selected component's rectangle r (window pixels).
    void DrawMultiplicityLabel(Gdiplus::Graphics& g, const CModuleRef& component, const RectF& r) const;
    // A selected module's panel shown on its body is kept out of the
    // highlight (false: it shows none), and the area under it painted anew.
    RectF GuiPanelViewRect(const CModuleRef& component) const;
    bool ExcludeGuiPanel(Gdiplus::Graphics& g, const CModuleRef& component) const;
    void RepaintUnderPanel(Gdiplus::Graphics& g, const CModuleRef& component) const;
    // The panel-editing decorations of a selected module whose edit panel is
    // on: the window's own editing state for its module (windowState), a
    // state of their own for the others.
    void DrawPanelDecorations(Gdiplus::Graphics& g, const CModuleRef& module, bool windowState) const;
    // Two short strokes and a quarter arc in the bottom-right corner of r.
    static void DrawResizeMark(Gdiplus::Graphics& g, const Gdiplus::Pen& pen, const RectF& r, float z);
    // A badge's circle, and its counter in a box at the circle's bottom.
    void DrawBadge(Gdiplus::Graphics& g, const RectF& circle, Gdiplus::ARGB fill, const CString& counter,
                   float textSize) const;
    // The hit tests over the components the index finds near the point, or
    // over all of them.
    CModuleRef FindComponentAt(const PointF& point, bool indexed) const;
    bool FindConnectorAt(const PointF& point, CModuleRef& component, int& index, bool indexed) const;
    CLink* FindLinkAt(const PointF& point, bool indexed) const;
    // Whether a link joins the one selected component to itself.
    bool SelectionLinksToItself() const;

    // These draw as if the view were scrolled to offset.
    void DrawGridAt(Gdiplus::Graphics& g, const RectF& rect, const PointF& offset) const;
    void FillArea(Gdiplus::Graphics& g, const RectF& rect, const PointF& offset) const;
    void DrawFrame(Gdiplus::Graphics& g, const PointF& offset) const;
    void DrawContents(Gdiplus::Graphics& g, const InstList& include, const InstList& exclude, bool noLinks) const;
    void DrawContentsAt(Gdiplus::Graphics& g, const InstList& include, const InstList& exclude, bool noLinks,
                        const PointF& offset) const;
    void DrawCommandBar(Gdiplus::Graphics& g, const RectF& bounds) const;

    // Creation: the point limited to the schematic area, then the new
    // component kept inside it.
    PointF LimitCreationPoint(const PointF& point, float lowestX) const;
    void KeepInsideArea(CModuleRef& created, CInstCustom* target) const;

    CString m_wirelessLabel;
    int m_wirelessType = 20;                    // Template
    CSchematicWnd* m_wnd;                       // the owner; may be null
    CModuleHistoryPanel* m_panelHost = nullptr; // borrowed
    CNavigatorWnd* m_navigator = nullptr;       // borrowed
    CSynth* m_synth = nullptr;                  // borrowed
    std::vector<CModuleRef> m_selection;        // components of the shown module, each once, in selection order
    PointF m_insertPoint{6.0f, 6.0f};
    bool m_clearingSelection = false;
    mutable CPixelMemo m_paintMemo;            // drawing fills it; it changes nothing that is drawn
    mutable CSchematicHitIndex m_hitIndex;     // hit tests fill it; it changes no answer
    std::vector<ModuleHistoryEntry> m_history; // root first
    int m_historyIndex = 0;                    // the shown module's entry
    std::map<int, CModuleRef> m_functionKeys;  // virtual-key code to module
    CModuleRef m_previousModule;               // shown before the last bookmark jump
    std::function<void()> m_flashWait;         // null: FlashSelection sleeps kFlashMs
};
