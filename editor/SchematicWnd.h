#pragma once

// CSchematicWnd: the window that shows the engine's viewed module; in a
// plug-in it is the panel window inside the host's editor window. It draws
// everything itself into two back buffers (the static layer and the composed
// frame) and copies them to the screen; its timers drive the engine's GUI
// side (timer 101, every 10 ms: the GUI events and view updates; timer 100,
// every 20 ms: the deferred items; timer 5 in the editor: the crash watch);
// and it hands the mouse to the component under the pointer as view mouse
// events, which a module passes on to its panel.
//
// In the editor (editing and navigation on) it also shows the selection's
// overlay, selects and moves components, scrolls and zooms with the wheel,
// the scroll bar and the keys, and enters and leaves modules; the plug-in's
// panel (both off) only forwards the mouse. Link proposals blink before
// they are linked: timer 1 waits the "Complete Delay", timer 2 blinks them
// five times, timer 3 links them.
//
// Threads: the window layer's thread. Drawing and mouse delivery hold the
// engine's view mutex.

#include "drawing/BackBuffer.h"
#include "editor/DocumentHost.h"
#include "editor/FrameHost.h"
#include "editor/LinkProposal.h"
#include "editor/RecoveryHost.h"
#include "editor/actions/UndoStack.h"
#include "editor/controls/LabelEdit.h"
#include "editor/controls/ToolTip.h"
#include "editor/panel/GuiEditState.h"
#include "editor/SchematicModifier.h"
#include "editor/connectors/IOModifierWnd.h"
#include "engine/SchematicView.h"
#include "model/LinkRef.h"
#include "platform/FileDrops.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"

class CConnectorBase;
class CLink;
class CGOToolboxItem;
class CToolbox;
class CViewMouseEvent;

class CSchematicWnd : public CWnd, public ISchematicView, public IIOModifierOwner {
public:
    static constexpr UINT_PTR kCrashTimer = 5;
    static constexpr UINT_PTR kUpdateTimer = 100;
    static constexpr UINT_PTR kRenderTimer = 101;
    static constexpr UINT kRenderPeriodMs = 10;
    static constexpr UINT kUpdatePeriodMs = 20;
    static constexpr UINT kCrashPeriodMs = 100;
    static constexpr UINT_PTR kRecoveryTimer = 102;
    static constexpr UINT_PTR kProposalDelayTimer = 1;
    static constexpr UINT_PTR kProposalBlinkTimer = 2;
    static constexpr UINT_PTR kProposalCommitTimer = 3;
    static constexpr int kProposalBlinks = 5;
    // The wheel zooms no further in than this.
    static constexpr float kWheelZoomLimit = 200.0f;

    CSchematicWnd() = default;
    ~CSchematicWnd() override;

    // ---- ISchematicView --------------------------------------------------------------
    bool CreateWindowUnder(HWND parent, int width, int height) override;
    BOOL DestroyWindow() override { return CWnd::DestroyWindow(); }
    HWND GetSafeHwnd() const override { return m_hWnd; }
    bool IsVisible() const override { return IsWindowVisible() != FALSE; }
    void Hide() override;
    void Resize(int width, int height) override;
    void TakeFocus() override { SetFocus(); }
    void CaptureMouse() override { SetCapture(); }
    void AttachSynth(CSynth* synth) override;
    void SetEditing(bool on) override { m_editing = on; }
    void SetNavigation(bool on) override { m_navigation = on; }
    void RefreshPanelHost(bool /*currentOnly*/) override {} // no navigator in the plug-in
    void StartRenderTimer() override;
    void StopRenderTimer() override;
    void RebuildBackBuffers() override;
    void SetRebuildOnPaint() override { m_rebuildOnPaint = true; }
    void RedrawSchematic() override;
    void RedrawComponent(const CModuleRef& component) override;
    void RedrawComponentRect(const CModuleRef& component, const RECT& area) override;
    void RedrawComponentConnectors(const CModuleRef& component, bool widened) override;
    // "*Add" and "*Delete" (anywhere in the text) add a connector after the
    // given one or delete it as a step to undo; a "$" joins the step to the
    // one before. Other commands are left to the component.
    bool OnConnectorCommand(const CModuleRef& component, int connector, const CString& command) override;
    // ---- The connector-type palette --------------------------------------------------
    // A change of a connector's type as a step to undo.
    void ChangeConnectorType(const CModuleRef& component, int connector, int type) override;
    void IOModifierClosed(CIOModifierWnd* palette) override;
    // The palette over a connector whose type may change, at a window
    // point; false when it could not be opened.
    bool OpenConnectorPalette(const CModuleRef& component, int connector, CPoint point);
    // The palette open now, or null.
    CIOModifierWnd* GetConnectorPalette() const { return m_connectorPalette.get(); }
    // In the editor the change is a step to undo (CActionStateChange).
    void RecordStateChange(CInst* component, std::unique_ptr<CStateData> state) override;

    // Composes the window's picture into target; area (window pixels) limits
    // the static layer's copy, null means all of it.
    void Render(Gdiplus::Graphics* target, const Gdiplus::Rect* area);
    void RedrawRect(const Gdiplus::Rect& area);
    CSchematicModifier& GetModel() { return m_model; }
    // The front panel being edited in place on a module's body.
    CGuiEditState& GetGuiEditState() { return m_guiEditState; }
    // The schematic window that had the focus last; null when it closed.
    static CSchematicWnd* GetCurrent();
    const CModuleRef& GetCaptured() const { return m_captured; }
    bool IsEditing() const { return m_editing; }

    // ---- View (SchematicWndView.cpp) -------------------------------------------------
    // Re-places the view after the model changed the zoom from oldZoom to
    // newZoom: the view's centre stays, or the selection comes to the centre.
    void ApplyZoomChange(float oldZoom, float newZoom);
    // One zoom step in (+1) or out (-1), as the plus and minus keys.
    void ZoomStep(int step);
    // The default zoom at the origin (Home, the middle button).
    void ResetView();
    // Dragging with the left Alt key held pans the view: it follows the
    // pointer. At small zooms the whole module is drawn once into a picture
    // when the drag starts, and the frames while it lasts are cut from it.
    void BeginPan(CPoint point);
    void PanTo(CPoint point);
    void EndPan();
    bool IsPanning() const { return m_mouseMode == kMousePan; }
    const Gdiplus::Bitmap* GetPanPicture() const { return m_panPicture.get(); }
    // Shows the parent module; false at the top.
    bool LeaveModule();
    // Shows the one selected module; false unless exactly one module is selected.
    bool EnterSelectedModule();
    // Enters the one selected module, else goes forward in the module history.
    bool EnterSelectedModuleOrForward();

    // ---- Actions (SchematicWndActions.cpp) -------------------------------------------
    // Runs the change, keeps it on the undo stack, tells the engine the
    // document's modified state and refreshes it; then the recovery timer
    // runs. Dropped unrun while a recovery copy is being written.
    void DoAction(std::unique_ptr<CAction> action);
    // In the editor, deletes the selection as a step to undo; false when
    // nothing is selected.
    bool DeleteSelection();
    // In the editor, groups the selection into a new module as a step to
    // undo; false when nothing is selected.
    bool MakeModuleFromSelection();
    // Runs the command of the command bar's button at index (a left click
    // that began and ended on it); false when the click was not taken.
    // Delete, entering the selected module and Make Module are built here.
    bool OnCommandBarClick(int index);
    // One step back or forward; false when there is none.
    bool UndoStep();
    bool RedoStep();
    const CUndoStack& GetUndoStack() const { return m_undoStack; }
    // A change made beside the undo stack: the document is modified, and
    // stays so whatever is undone, until it is saved.
    void NoteUnrecordedChange();
    // In the editor a change a component made to itself by a gesture (its
    // status pane resized, say) becomes a step to undo.
    bool RecordMadeChange(const CModuleRef& component, std::unique_ptr<CStateData> before,
                          std::unique_ptr<CStateData> after) override;
    // The document was saved: its present state is the unmodified one.
    void MarkSaved();
    // The host writes recovery copies; borrowed, may be null (the plug-in).
    void SetRecoveryHost(IRecoveryHost* host) { m_recoveryHost = host; }
    // The host saves the document (Ctrl+S, Ctrl+Shift+S); borrowed, may be null.
    void SetDocumentHost(IDocumentHost* host) { m_documentHost = host; }
    // Has the host save the document, then marks it saved; false when it was not.
    bool SaveDocument(bool askForName);
    // A picture of the selection on the clipboard (SchematicWndImage.cpp),
    // the variant chosen by the keys held: Ctrl leaves the links out, X and
    // D take the selection with its command bar and keep it selected, F
    // and D also save the picture in the clippings folder.
    void CopySelectionImage();
    // The handler of the recovery timer: writes a copy when edits are pending
    // and "Enable Auto Recovery" is on; a failed copy switches it off.
    void OnRecoveryTimer();
    bool IsRecoveryTimerRunning() const { return m_recoveryTimer != 0; }

    // ---- The toolbox (SchematicWndToolbox.cpp) ----------------------------------------
    // Links the toolbox (borrowed, may be null), which links itself back.
    void SetToolbox(CToolbox* toolbox);
    CToolbox* GetToolbox() const { return m_toolbox; }
    // In the editor: the entries made in the shown module at the insertion
    // point, one after the other, then committed as one step.
    void DropToolboxItems(const std::vector<CGOToolboxItem*>& items);
    // New components as one step to undo; they become the selection and
    // the component types go onto the toolbox's recent list.
    void CommitPlacedItems(const std::vector<CModuleRef>& items);

    // ---- Link proposals --------------------------------------------------------------
    // New proposals restart the wait before they blink and are linked.
    void SetLinkProposals(std::vector<LinkProposal> proposals);
    const std::vector<LinkProposal>& GetLinkProposals() const { return m_linkProposals; }
    int GetProposalBlinks() const { return m_proposalBlinks; }
    // How many times the proposals were redrawn for a blink.
    int GetProposalRedraws() const { return m_proposalRedraws; }
    CToolTip& GetToolTip() { return m_toolTip; }

    // ---- Connector readouts (SchematicWndReadouts.cpp) ----------------------------------
    // The box beside a connector that shows its value. Each readout draws
    // its box in area (window pixels) on the side of it away from the
    // anchor (where the leader arrow ends), replaces area by the box drawn
    // and answers the box's colour: the connector's at opacity.
    //
    // The box for content of the given size: a rounded rectangle with the
    // connector type's icon on the side facing the anchor and, with
    // showCount, a footer with the trigger count. Answers where the content
    // goes, cut to the box.
    RectF DrawReadoutFrame(Gdiplus::Graphics& g, CConnectorBase& connector, bool showCount, const PointF& anchor,
                           const SizeF& content, RectF& area, const Gdiplus::Color& boxColour,
                           const Gdiplus::Color& countColour) const;
    // Numbers, texts and arrays as text; a trigger's count.
    Gdiplus::Color DrawValueReadout(Gdiplus::Graphics& g, CConnectorBase& connector, float opacity,
                                    const PointF& anchor, RectF& area) const;
    // A swatch and the four channels.
    Gdiplus::Color DrawColourReadout(Gdiplus::Graphics& g, CConnectorBase& connector, float opacity,
                                     const PointF& anchor, RectF& area) const;
    // A thumbnail and its size in pixels.
    Gdiplus::Color DrawBitmapReadout(Gdiplus::Graphics& g, CConnectorBase& connector, float opacity,
                                     const PointF& anchor, RectF& area) const;
    // The last 256 samples of each lane as a plot, and each lane's newest
    // value; 32-bit and 64-bit samples.
    Gdiplus::Color DrawStreamScope(Gdiplus::Graphics& g, CConnectorBase& connector, float opacity, const PointF& anchor,
                                   RectF& area) const;
    Gdiplus::Color DrawStreamScopeDouble(Gdiplus::Graphics& g, CConnectorBase& connector, float opacity,
                                         const PointF& anchor, RectF& area) const;
    // "True" or "False" for the newest sample.
    Gdiplus::Color DrawBoolStreamReadout(Gdiplus::Graphics& g, CConnectorBase& connector, float opacity,
                                         const PointF& anchor, RectF& area) const;
    // A scope's value as its mantissa and exponent ("0.50000" and "+000").
    static void SplitScopeValue(double value, CString& mantissa, CString& exponent);

    // ---- Keys, commands and context menus (SchematicWndKeys.cpp, SchematicWndMenus.cpp) --
    // The selection commands of the context menus; the frame that owns those
    // menus hands them back with RunMenuCommand.
    static constexpr UINT kCmdDeleteSelection = 17100;
    static constexpr UINT kCmdRenameSelected = 17101;
    static constexpr UINT kCmdEnterSelectedModule = 17102;
    static constexpr UINT kCmdMakeModule = 17103;
    static constexpr UINT kCmdToggleAutoPanelGui = 17104;
    static constexpr UINT kCmdMakeProperty = 17105;
    // The background menu's lists: recent items and favourites of the toolbox.
    static constexpr UINT kFirstRecentCommand = 64000;
    static constexpr UINT kFirstFavouriteCommand = 64100;
    static constexpr UINT kLastLibraryCommand = 64199;
    // A letter bound to a component type places one: below the one selected
    // component, else at the pointer. False when none was placed.
    bool InsertByShortcut(int typeId);
    // Opens the label edit over the first selected component's label.
    bool RenameSelected();
    // Runs a selection command (kCmd...); false for another id or when its
    // condition fails.
    bool RunMenuCommand(UINT command);
    // The frame: status texts and the commands of the menus it owns;
    // borrowed, may be null (the plug-in).
    void SetFrameHost(IFrameHost* host) { m_frameHost = host; }
    // The context menu last shown (its resource id, 0 for none) and whether
    // it is still open.
    int GetContextMenuId() const { return m_contextMenuId; }
    bool IsMenuOpen() const { return m_menuOpen; }
    const CMenu* GetContextMenu() const { return m_contextMenu.get(); }

    // ---- Label edits (SchematicWndLabels.cpp) ------------------------------------------
    // Opens the label edit over the target's label.
    void StartLabelEdit();
    // The label edit ended with text: a changed label is a step to undo;
    // Tab opens the next label in the tab order (Shift: the previous), a
    // click outside goes on to act as a press.
    void EndRename(const CString& text, bool tab, bool clicked);
    CLabelEdit& GetLabelEdit() { return m_labelEdit; }
    const CModuleRef& GetLabelEditTarget() const { return m_labelEditTarget; }

    // ---- The mouse road (SchematicWndMouse.cpp) ----------------------------------------
    // One pointer move at (x, y) (window pixels): the components hear it,
    // the gesture of the mouse mode follows it, then the hover trackers run.
    // With skipRepeat a move to the point this window processed last is
    // left to the default handling.
    void ProcessMouseMove(UINT flags, int x, int y, bool skipRepeat);
    // What the mouse gestures and the hover draw over the rendered
    // schematic (window pixels): the hot command-bar button, then the mode's
    // gesture or the hover marks.
    void DrawOverlay(Gdiplus::Graphics& g);
    int GetMouseMode() const { return m_mouseMode; }

    // ---- Dragging links (SchematicWndLinkDrag.cpp) -----------------------------------
    // A drag from an output draws a band from fixedEnd (the output, window
    // pixels) to the pointer; one from an input with links carries the
    // input's top link, whose output end is fixedEnd. start is the press.
    void BeginLinkDrag(const PointF& fixedEnd, const PointF& start);
    // The drag the press at point (window pixels) on connector n of
    // component starts: from an output, or from an input with links.
    bool StartLinkDragAt(const CModuleRef& component, int n, CPoint point);
    // The band's end follows the pointer and snaps to an input that may
    // take the link; over an output or a refused input no drop is allowed.
    void TrackLinkDrag(const PointF& previous, const PointF& current);
    void EndLinkDrag(const PointF& current);
    // The release's action: a new link; for a carried link a move, a move
    // to the bottom of its input's order (dropped on its own input) or the
    // deletion (dropped on nothing). With Ctrl on nothing a component for
    // the connector's type is made there first and takes the link.
    void FinishLinkDrag(const PointF& start, const PointF& end);
    void CreateAtLinkDrop(const PointF& end, float zoom, int connectorType, CModuleRef& component, int& connector,
                          const CString& name);
    void DrawLinkDrag(Gdiplus::Graphics& g);
    bool IsLinkDropAllowed() const { return m_linkDrag.dropAllowed; }
    // Makes what a placement id names at point (schematic pixels) in module
    // (null: the shown module), not yet a step to undo: a component type
    // (> 0), a readout module of the library for a connector type (-5, -6,
    // -9, -16, -39), a Ruby component with a View or Value connector (-7,
    // -51), a module output port of type -id - 2000 (below -2000, refused
    // at the root). Empty for anything else or when it cannot be made.
    CModuleRef PlaceComponent(const PointF& point, int placementId, CInstCustom* module);

    // ---- Link hover and bend points (SchematicWndLinkHover.cpp) ----------------------
    // The link under the pointer (window pixels) is highlighted, its bend
    // points shown and, after 0.3 s, its source's value.
    void TrackLinkHover(CPoint point);
    // The hovered link when still under p (schematic pixels), else the
    // first of the shown module's links under it; null for none.
    CLink* LinkUnderPoint(const PointF& p) const;
    // One tick of the 20 ms timer: the highlight's pulse; the area to redraw.
    Gdiplus::Rect TickLinkHover();
    Gdiplus::Rect LinkHoverRect() const;
    RectF LinkReadoutRect() const;
    // The hovered link out as a step to undo.
    void DeleteHoveredLink();
    // A link's bend points removed as a step to undo; false without any.
    bool StraightenLink(const CLinkRef& link);
    void DrawLinkHover(Gdiplus::Graphics& g);
    void DrawLinkPointHandles(Gdiplus::Graphics& g);
    // A press on a link grabs the bend point under it, or a new one put
    // into the curve there; moves drag it; the release makes the change a
    // step to undo.
    void BeginLinkPointDrag(CLink* link, CPoint point);
    void MoveLinkPoint(CPoint point);
    void EndLinkPointDrag();
    const CLinkRef& GetHoverLink() const { return m_hoverLink; }
    bool IsLinkHovered() const { return m_linkHover; }
    float GetLinkHoverPhase() const { return m_linkHoverPhase; }
    int GetGrabbedLinkPoint() const { return m_linkPointDrag.index; }

    // ---- Hover feedback (SchematicWndHover.cpp) ----------------------------------------
    // What the pointer at point (window pixels) is over decides the cursor,
    // the two status texts and the tooltip.
    void UpdateHoverFeedback(CPoint point);
    // The cursor the hover chose (a cursor resource id, 0 for the arrow, or
    // a system cursor id) and the status texts last sent.
    int GetCursorId() const { return m_cursorId; }
    const CString& GetHintText() const { return m_hint; }
    const CString& GetTitleText() const { return m_title; }
    // How many times the window composed a picture or drew a part of one.
    int GetRenderCount() const { return m_renderCount; }

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return FALSE; }
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    // A window that was not the last to have the focus makes its engine
    // the one the stand-alone audio devices play.
    void OnSetFocus(HWND previous) override;
    void OnKillFocus(HWND next) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    // The multichannel driver's reset request (command 2011); the scroll bar.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnMouseLeave() override;
    // Key messages go to the engine's keyboard first (key components, the
    // computer-keyboard MIDI input), then to the editor's keys.
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;

private:
    // The window's mouse modes. 8 to 12 are the front panel's drag, resize
    // and edge gestures.
    enum MouseMode : int {
        kMouseIdle = 0,
        kMousePan = 1,
        kMouseSelectionDrag = 2,
        kMouseLinkDrag = 3,
        kMouseLinkPoint = 4,
        kMouseMarquee = 5,
        kMouseResize = 6,
        kMousePanelMarquee = 7,
        kMousePanelFirst = 7,
        kMousePanelLast = 12,
        kMouseSyncPainter = 13,
    };
    bool IsPanelMouseMode() const { return m_mouseMode >= kMousePanelFirst && m_mouseMode <= kMousePanelLast; }
    // What a key of the editor's table leaves to do after its action.
    enum class KeyEnd { Forward, Stop };
    struct KeyRow;
    static const KeyRow kKeyTable[];
    // The editor's key table (SchematicWndKeys.cpp); Forward for a key in no row.
    KeyEnd EditorKeyDown(UINT key);
    KeyEnd TabKey(UINT key);
    KeyEnd EnterKey(UINT key);
    KeyEnd EscapeKey(UINT key);
    KeyEnd PageKey(UINT key);
    KeyEnd HomeKey(UINT key);
    KeyEnd ArrowKey(UINT key);
    KeyEnd DeleteKey(UINT key);
    KeyEnd SyncIdsKey(UINT key);
    KeyEnd TriggerLimitKey(UINT key);
    KeyEnd ImageKey(UINT key);
    KeyEnd HideOverlayKey(UINT key);
    KeyEnd ZoomKey(UINT key);
    KeyEnd HistoryKey(UINT key);
    KeyEnd FunctionKey(UINT key);
    // Runs the pointer's hover pass again where it is now.
    void RefreshHover();
    // The context menus of a right press (SchematicWndMenus.cpp): true when one opened.
    bool OpenContextMenu(CPoint point, const CModuleRef& under);
    void ShowMenu(int menuId, std::unique_ptr<CMenu> menu, CPoint point, bool ownedByFrame);
    void OnMenuClosed(int menuId, bool ownedByFrame, UINT command);
    // The library-list commands of the background menu.
    void OnLibraryCommand(UINT command);
    // The front-panel view menu's drawing-order commands (17005 to 17008);
    // false for another command.
    bool OnViewOrderCommand(UINT command);
    void SendHelpText(const CString& hint, const CString& title);
    // A press on a label that a click renames opens its edit; false elsewhere.
    bool PressOnLabel(UINT flags, const CModuleRef& hit, const Gdiplus::PointF& schematic);
    bool IsOnLabel(const CModuleRef& component, const Gdiplus::PointF& schematic, bool ctrl);
    // The wheel's zoom (Ctrl) or scroll when no component took it; false
    // where the wheel does neither (outside the editor).
    bool WheelView(UINT flags, float steps, CPoint point);
    void OnHScroll(int code, int position);
    // The link is one of the shown module's: a handle kept from before an
    // undo or a change of module may name a link that is gone.
    bool IsShownLink(CLink* link) const;
    // The hovered link while it is one of them; null otherwise.
    CLink* HoveredLink() const;
    // A press on a link under point (window pixels): Ctrl deletes it, Shift
    // straightens it, else a bend point is dragged; false without a link.
    bool PressOnLink(UINT flags, CPoint point);
    // The editor's press: select (Shift toggles) and start moving the selection.
    void PressInEditor(UINT flags, CPoint point);
    void StartProposalTimer(UINT_PTR id, UINT periodMs);
    void StopProposalTimer();
    void OnProposalTimer(UINT_PTR id);
    // Links the accepted proposals, each once.
    void CommitAutoLinks();
    void RedrawLinkProposals();
    // Files dragged from another program: the component under the pointer
    // hears the drag (mouse event kinds 11 to 13) and says whether it takes them.
    LRESULT OnFileDrag(FileDragStep step, const CFileDragRecord& record);
    // Window pixels to schematic pixels.
    Gdiplus::PointF ToSchematic(CPoint point) const;
    // A component takes the mouse at a point when its item hit test answers.
    bool TakesMouse(CInst* component, const Gdiplus::PointF& schematic) const;
    // Builds the event (point in grid units of the shown module) and hands
    // it to the component; answers its handled flag.
    bool Send(const CModuleRef& target, int kind, CPoint point, float wheel = 0.0f);
    // A double click on a component that takes the mouse: the press, then
    // the double click; false when none takes it there.
    bool SendDoubleClick(CPoint point, int press, int doubleClick);
    // Draws area (window pixels) of the component alone onto the window.
    void DrawComponentPart(CInst* component, const Gdiplus::Rect& area);
    // The frame while panning with the pan picture: its part under the view.
    void RenderPanView(Gdiplus::Graphics* target, const Gdiplus::RectF& client);
    void StartTimers();
    void StartRecoveryTimer();
    void StopRecoveryTimer();
    // After a push, undo or redo: the modified state, the targets, the engine.
    // Before a step: a modified mark the stack does not explain is a change
    // made beside it.
    void TakeOutsideChanges();
    // The action's clones for the synchronised copies of the module it edits,
    // each flagged to undo and redo with it.
    std::vector<std::unique_ptr<CAction>> BuildSyncedClones(const CAction& action) const;
    void AfterStep(const std::vector<CAction*>& step, bool afterDo, bool afterUndo);
    // The editor's undo, redo and save keys; false for other keys.
    bool UndoKey(UINT key);
    // The texts and tooltip of the component under the pointer (hover pass).
    int ComponentFeedback(CInst* under, const Gdiplus::PointF& p, CString& hint, CString& tip, RECT& tipRect);
    // The status texts of the selection when nothing hovered gave a hint.
    void SelectionTexts(CString& hint, CString& title) const;
    void ShowToolTip(const CString& text, const RECT& area);
    // A mouse message for the tooltip, where the window has one.
    void RelayToToolTip(UINT message);

    CSchematicModifier m_model{this};
    CToolTip m_toolTip{this};
    CGuiEditState m_guiEditState;
    CUndoStack m_undoStack;
    IRecoveryHost* m_recoveryHost = nullptr; // borrowed
    IDocumentHost* m_documentHost = nullptr; // borrowed
    IFrameHost* m_frameHost = nullptr;       // borrowed
    CLabelEdit m_labelEdit{[this](const CString& text, bool tab, bool clicked) { EndRename(text, tab, clicked); }};
    CModuleRef m_labelEditTarget;
    bool m_labelHover = false;
    bool m_menuOpen = false;
    int m_contextMenuId = 0;
    std::shared_ptr<CMenu> m_contextMenu;                         // held by the menu's callback too while it is open
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // the menu callback's check
    int m_cursorId = 0;
    CString m_hint;
    CString m_title;
    CToolbox* m_toolbox = nullptr; // borrowed; detached when either side goes
    UINT_PTR m_recoveryTimer = 0;
    bool m_recoveryClean = false;  // the recovery copy is current: nothing to write
    bool m_recoveryOff = false;    // a tick found recovery off: actions start no timer
    bool m_recoveryBusy = false;   // a copy is being written
    bool m_discardActions = false; // likewise: actions arriving now are dropped
    bool m_rebuildOnPaint = false;
    bool m_forcePaint = false;
    bool m_redrawHeld = false;
    bool m_leftDown = false;
    bool m_leaveTracked = false;
    CPoint m_mousePoint;
    CPoint m_prevMousePoint;
    std::unique_ptr<CIOModifierWnd> m_connectorPalette; // deleted after its window went
    CModuleRef m_captured;                              // the component that holds the mouse
    CModuleRef m_hovered;                               // the component under the pointer
    CModuleRef m_fileDragTarget;                        // the component files were last dragged over
    CBackBuffer m_frameBuffer;
    CBackBuffer m_staticBuffer;
    UINT_PTR m_renderTimer = 0;
    UINT_PTR m_updateTimer = 0;
    UINT_PTR m_crashTimer = 0;
    bool m_editing = true;
    bool m_navigation = true;
    // What the left button's gesture in progress does. Moving the selection
    // keeps the press point (window pixels) in m_dragAnchor; panning keeps
    // the pointer's last point there.
    int m_mouseMode = kMouseIdle;
    int m_commandPress = -1; // the command-bar button the left press began on, -1 for none
    CPoint m_dragAnchor;
    std::unique_ptr<Gdiplus::Bitmap> m_panPicture; // the whole module while panning at zoom 4 or less
    std::vector<LinkProposal> m_linkProposals;
    std::vector<LinkProposal> m_acceptedProposals;
    UINT_PTR m_proposalTimer = 0; // whichever of timers 1, 2 and 3 runs, 0 for none
    int m_proposalBlinks = 0;
    int m_proposalRedraws = 0;
    int m_renderCount = 0;
    bool m_moveSeen = false; // ProcessMouseMove ran once: m_mousePoint filters repeats
    // A link being dragged (window pixels).
    struct LinkDrag {
        CModuleRef source; // the output the link leaves
        int pin = -1;      // its combined index
        PointF fixedEnd;
        PointF start;
        PointF current;
        bool dropAllowed = false;
    };
    LinkDrag m_linkDrag;
    // A bend point being dragged: the link's points before (schematic pixels).
    struct LinkPointDrag {
        CLinkRef link;
        std::vector<PointF> before;
        int index = -1;
    };
    LinkPointDrag m_linkPointDrag;
    bool m_linkHover = false;
    CLinkRef m_hoverLink;
    float m_linkHoverPhase = 0.0f;
    PointF m_linkHoverPoint;     // schematic pixels
    PointF m_linkHoverDirection; // unit vector along the link there
};
