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
#include "editor/SchematicDropTarget.h"
#include "editor/actions/UndoStack.h"
#include "editor/controls/LabelEdit.h"
#include "editor/controls/ToolTip.h"
#include "editor/panel/GuiEditState.h"
#include "editor/SchematicModifier.h"
#include "editor/connectors/IOModifierWnd.h"
#include "engine/SchematicView.h"
#include "model/LinkRef.h"
#include "platform/DragImageList.h"
#include "platform/DropTarget.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

class CConnectorBase;
struct CEditChangeRecord;
class CInstBitmapFile;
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
    // The module history panel, where the frame attached one, draws its
    // pictures again (the shown module's only with currentOnly).
    void RefreshPanelHost(bool currentOnly) override { m_model.RefreshPanelHost(currentOnly); }
    void StartRenderTimer() override;
    void StopRenderTimer() override;
    void RebuildBackBuffers() override;
    void SetRebuildOnPaint() override
    {
        m_rebuildOnPaint = true;
        m_model.InvalidateHitIndex();
    }
    void RedrawSchematic() override;
    void RedrawComponent(const CModuleRef& component) override;
    void RedrawComponentRect(const CModuleRef& component, const RECT& area) override;
    void RedrawComponentConnectors(const CModuleRef& component, bool widened) override;
    // "*Add" and "*Delete" (anywhere in the text) add a connector after the
    // given one or delete it as a step to undo; a "$" joins the step to the
    // one before. "*MoveUp" and "*MoveDn" move it on its side, "*Name"
    // opens the edit of its name. Other commands are left to the component.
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
    // The part of the window the selection and its overlay cover.
    void RedrawSelectionArea();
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
    // The front-panel view menu's drawing-order commands (17005 to 17008):
    // the view the menu was opened on moves one place up, to the top, one
    // place down or to the bottom as a step to undo; false for another
    // command.
    bool OnViewOrderCommand(UINT command);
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
    // The same with the first entry's top left at a window point (an
    // entry dragged from the toolbox and released there).
    void DropToolboxItemsAt(const std::vector<CGOToolboxItem*>& items, CPoint point);
    // An entry the shown module takes no more of: the status line says so,
    // why and what to do instead, until the next press or other text.
    void ShowRefusedItem(const CGOToolboxItem& item);
    // New components as one step to undo; they become the selection and
    // the component types go onto the toolbox's recent list.
    void CommitPlacedItems(const std::vector<CModuleRef>& items);
    // Makes what a placement id names at a point (schematic pixels) of
    // module, or of the shown module without one: a component type (> 0),
    // a readout module of the library for a connector type (-5 Poly, -6
    // Mono, -9 Trigger, -16 Bitmap, -39 Stream), a Ruby component with
    // connector 0 of type View (-7) or Value (-51), or below -2000 a module
    // output port whose connector has the type -id - 2000 (not at the top
    // module). Not yet a step to undo: CommitPlacedItems makes it one.
    // Empty when nothing was made.
    CModuleRef PlaceComponent(Gdiplus::PointF point, int placementId, CInstCustom* module = nullptr);
    // An instance of the module file's module at a point, initialised;
    // empty when the file cannot be read. Not yet a step to undo.
    CModuleRef PlaceModuleFile(Gdiplus::PointF point, const CString& path, CInstCustom* module = nullptr);
    // The selection dragged out of the window and released over the
    // toolbox's list (point: window pixels): when a selected component is
    // a module, the selected modules join the user library and stay where
    // they were. False when the point is elsewhere or nothing was added.
    bool DropSelectionOnToolbox(CPoint point);
    // The pointer (window pixels) is over the toolbox's list while modules are selected.
    bool IsOverToolboxList(CPoint point);
    // Ctrl+Shift+T: the toolbox lists entries made from the selection, or
    // again its library; without a selection the entries last made come back.
    void ToggleToolboxSelectionItems();

    // ---- Marquee and selection resize (SchematicWndMarquee.cpp) ------------------------
    // The rubber band from the press point (m_dragAnchor): dragged to the
    // right it selects the components wholly inside it, dragged to the left
    // those it touches; with Shift it adds to the selection it began with.
    void BeginMarquee();
    void TrackMarquee(CPoint point);
    void EndMarquee();
    // The one selected component resized by its handle. It grows only once
    // the pointer is past its right (bottom) edge and shrinks at once; the
    // release is one step to undo.
    void BeginSelectionResize();
    void TrackSelectionResize(CPoint previous, CPoint current);
    void EndSelectionResize();
    bool IsMarqueeActive() const { return m_mouseMode == kMouseMarquee; }
    bool IsResizingSelection() const { return m_mouseMode == kMouseResize; }
    // The band in schematic pixels; its width is negative when dragged to the left.
    const RectF& GetMarqueeRect() const { return m_marqueeRect; }
    // The marquee's band on the overlay (window pixels), as DrawBand draws it.
    void DrawMarquee(Gdiplus::Graphics& g) const;
    // A selection band (window pixels; a negative width was dragged
    // leftwards) at zoom z: a dashed outline 1.3 pixels wide, 0x64000000 in
    // dashes of z / 2 and gaps of z / 4 when dragged rightwards, 0x64003200
    // in dashes z / 3, z / 6, z / 3, z / 2 leftwards. Shared with the panel's band.
    static void DrawBand(Gdiplus::Graphics& g, const RectF& band, float z);

    // ---- Synchronise painter (SchematicWndSyncPainter.cpp) -----------------------------
    // In the painter, a press on a module makes it a synchronised copy of
    // the source, or takes a copy out of the source's group again. Only a
    // module can be the source; false otherwise or outside the editor.
    bool EnterSyncPainter(const CModuleRef& source);
    void ApplySyncPainter();
    void LeaveSyncPainter();
    bool IsSyncPainting() const { return m_mouseMode == kMouseSyncPainter; }
    const CModuleRef& GetSyncSource() const { return m_syncSource; }

    // ---- Drops from other programs (SchematicWndDrop.cpp) ------------------------------
    // The drop target's steps (client points). Files dragged over a
    // component go to it as view mouse events (kinds 11 to 13) when it takes
    // them; otherwise, while editing, files, text and pictures dropped on the
    // schematic are inserted there, each as a step to undo. Enter and over
    // answer whether a drop would be taken, drop whether it was.
    bool OnDropEnter(COleDataObject* data, CPoint point);
    bool OnDropOver(COleDataObject* data, CPoint point);
    void OnDropLeave();
    bool OnDrop(COleDataObject* data, CPoint point);
    // The largest file a drop inserts and the most files one drop takes.
    static constexpr long long kDropFileLimit = 32LL * 1024 * 1024;
    static constexpr std::size_t kDropCountLimit = 100;

    // ---- Link proposals (SchematicWndAutoLink.cpp) ------------------------------------
    // New proposals restart the wait before they blink and are linked.
    void SetLinkProposals(std::vector<LinkProposal> proposals);
    // The neighbour proposals for the components picked up (m_dragItems),
    // when "Enable Auto Link" is on; with "Auto Complete" the wait starts again.
    void UpdateLinkProposals();
    // The proposals as lines between their pins: dashed grey on even blink
    // counts, solid in the output's colour on odd ones.
    void DrawAutoLinkProposals(Gdiplus::Graphics& g) const;
    // Links made from proposals during a selection drag, not yet steps to undo.
    const std::vector<std::unique_ptr<CAction>>& GetPendingLinkActions() const { return m_pendingLinkActions; }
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
    static constexpr UINT kCmdToggleAutoPropertiesGui = 17106;
    static constexpr UINT kCmdToggleMinimize = 17107;
    static constexpr UINT kCmdToggleShowInParent = 17108;
    static constexpr UINT kCmdExportSelectedModule = 17109;
    // The command bar's Focus Mode, which the frame hears.
    static constexpr UINT kCmdFocusMode = 17074;
    // The background menu's lists: recent items and favourites of the toolbox.
    static constexpr UINT kFirstRecentCommand = 64000;
    static constexpr UINT kFirstFavouriteCommand = 64100;
    static constexpr UINT kLastLibraryCommand = 64199;
    // A letter bound to a component type places one: below the one selected
    // component, else at the pointer. False when none was placed.
    bool InsertByShortcut(int typeId);
    // Opens the label edit over the first selected component's label.
    bool RenameSelected();
    // The selection commands of the menus and the command bar; each is a
    // step to undo and answers false (doing nothing) when its condition
    // fails. With one component selected: its automatic properties panel
    // or front panel (a module's), its panel made a property of its
    // module's properties panel. Minimize: the first selected module with a
    // front panel switches between it and its box (not while it is the one
    // selected and shows its properties). Show in parent: the selected
    // modules' front panels leave or join the panel of the module around
    // them. Export: the one selected module as an executable (its dialog).
    bool ToggleAutoPropertiesGui();
    bool ToggleAutoPanelGui();
    bool MakeProperty();
    bool ToggleSelectedMinimize();
    bool ToggleSelectedShowInParent();
    bool ExportSelectedModule();
    // The press on a module's properties button: its properties panel (and
    // those of the other selected modules) opens or closes; with Ctrl it
    // opens pinned, or an open one is pinned or unpinned.
    void PressPropertiesButton(const CModuleRef& module, bool ctrl);
    // Runs a selection command (kCmd...); false for another id or when its
    // condition fails.
    bool RunMenuCommand(UINT command);
    // The frame: status texts and the commands of the menus it owns;
    // borrowed, may be null (the plug-in).
    void SetFrameHost(IFrameHost* host) { m_frameHost = host; }
    // The link menu (107) of a right press at point (window pixels) on a
    // link where no component is; the window hears its commands. Its items
    // follow the link: adding a bend point where none lies within half a
    // zoom step of the point, removing the one that does, straightening
    // and the curved mark only for a link with bend points. False outside
    // the editor, while the synchronise painter runs or without a link.
    bool OpenLinkMenu(const CLinkRef& link, CPoint point);
    static constexpr UINT kCmdAddBendPoint = 17013;
    static constexpr UINT kCmdToggleCurved = 17014;
    static constexpr UINT kCmdDeleteLink = 17015;
    static constexpr UINT kCmdRemoveBendPoint = 17016;
    static constexpr UINT kCmdStraightenLink = 17017;
    // Runs a link command on the link the menu was opened for; false for
    // another id. A link gone meanwhile is left alone.
    bool OnLinkCommand(UINT command);
    const CLinkRef& GetHoverLink() const { return m_hoverLink; }
    // The context menu last shown (its resource id, 0 for none) and whether
    // it is still open.
    int GetContextMenuId() const { return m_contextMenuId; }
    bool IsMenuOpen() const { return m_menuOpen; }
    const CMenu* GetContextMenu() const { return m_contextMenu.get(); }

    // ---- Label edits (SchematicWndLabels.cpp) ------------------------------------------
    // Opens the label edit over the target's label, or over the name tab
    // of its connector under renaming.
    void StartLabelEdit();
    // The label edit ended with text: a changed label or connector name is
    // a step to undo; Tab opens the next label in the tab order, or the
    // next connector's name (inputs, then outputs, round), Shift the
    // previous; a click outside goes on to act as a press.
    void EndRename(const CString& text, bool tab, bool clicked);
    CLabelEdit& GetLabelEdit() { return m_labelEdit; }
    const CModuleRef& GetLabelEditTarget() const { return m_labelEditTarget; }
    // The connector whose name is under renaming, -1 for the label.
    int GetLabelEditConnector() const { return m_labelEditConnector; }
    // The modules this window holds back from looking for their
    // synchronised copies (a press on one, a rubber band's selection); each
    // step to do, undo or redo gives them all back first.
    void SuspendSyncUpdates(const CModuleRef& module);
    void ResumeSyncUpdates(const CModuleRef& module);
    void ResumeAllSyncUpdates();
    const std::vector<CModuleRef>& GetSyncSuspended() const { return m_syncSuspended; }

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
    // While a link is dragged with Ctrl over empty space: a picture of the
    // component the release would make there (with Shift an output port),
    // drawn at half opacity at the band's end. Run whenever the drag
    // starts, moves, changes its modifiers or ends.
    void UpdateLinkDropPreview();
    bool IsLinkDropPreviewShown() const { return m_previewShown; }
    const Gdiplus::Bitmap* GetLinkDropPreview() const { return m_previewBitmap.get(); }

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
    // The hovered link (or the one whose menu is open) out as a step to undo.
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
    // The side passes of each move in the editor: the idle pointer's move
    // event for the component under it, the command-bar button under the
    // pointer (its index, -1 for none, and its rectangle in window pixels,
    // highlighted and redrawn as it changes), and the label a click would
    // rename (its highlight).
    void SendIdleMove(CPoint point);
    void TrackCommandBarHover(CPoint point);
    void TrackLabelHover(CPoint point);
    int GetHotCommand() const { return m_hotCommand; }
    const RectF& GetHotCommandRect() const { return m_hotCommandRect; }
    bool IsLabelHovered() const { return m_labelHover; }
    // The rename target's label or connector name tab: a rounded outline
    // (or, with Ctrl over an empty one, a translucent fill) while hovered;
    // white under the open edit.
    void DrawRenameHighlight(Gdiplus::Graphics& g, bool editing) const;
    // The part of the window the rename target's label covers, grown by a zoom.
    void RedrawLabelArea();
    // The label (or name tab, connector >= 0) under the open edit, else the
    // hovered one, in window pixels; zero for none.
    RectF RenameHighlightRect(int& connector) const;
    // The proposals' areas drawn without them (they stay proposed).
    void EraseLinkProposals();
    // Whether a paint now would be skipped: in the editor the gestures that
    // draw straight onto the window (and a component holding the mouse)
    // leave the buffers as they are until they end.
    bool SkipsPaint() const;

    // ---- Moving the selection (SchematicWndSelectionDrag.cpp) ---------------------------
    // A window point snapped to the zoom grid (with snap), kept inside the
    // client area and the module area.
    Gdiplus::PointF SnapPoint(const Gdiplus::PointF& point, bool snap) const;
    // The point corrected so that the selection's bounds (with labels), held
    // at the point less the grab offset, stay inside the module area.
    Gdiplus::PointF ClampDragPoint(const Gdiplus::PointF& point) const;
    // The drag of the selection (m_dragItems) from a press at point.
    void BeginSelectionDrag(const Gdiplus::PointF& point);
    // Each move of the drag: the selection follows, at the anchor plus the
    // clamped displacement, in whole grid units.
    void TrackSelectionDrag(const Gdiplus::PointF& previous, const Gdiplus::PointF& current);
    // Over the toolbox's list the selection goes back to where it was.
    void PutSelectionBack(const Gdiplus::PointF& point);
    // The release: the whole displacement (window pixels) as one step to undo.
    void CommitSelectionDrag(float dx, float dy);
    void EndSelectionDrag();
    // One grid unit per press, scrolling the view at the window's edge.
    void MoveSelectionByKey(unsigned key);
    const std::vector<CModuleRef>& GetDragItems() const { return m_dragItems; }
    // A client point relative to the top-left corner of the application's
    // main window; in screen coordinates when there is no main window.
    POINT PointInMainWindow(POINT clientPoint) const;
    // The picture of the dragged components that follows the pointer over
    // the toolbox's list; null until the drag first reaches the list.
    const CDragImageList* GetDragImage() const { return m_dragImage.get(); }
    bool IsDragImageShown() const { return m_dragImageShown; }

    // ---- Front-panel gestures (SchematicWndPanelGestures.cpp) --------------------------
    bool IsFrontPanelMode() const { return IsPanelMouseMode(); }
    void FrontPanelMouseDown(const CModuleRef& module, POINT point);
    void FrontPanelDoubleClick(const CModuleRef& module, POINT point);
    // True when the view menu was shown.
    bool FrontPanelRightClick(const CModuleRef& module, POINT point);
    void FrontPanelMouseMove(const Gdiplus::PointF& previous, const Gdiplus::PointF& current);
    void FrontPanelMouseUp(POINT point);
    void MoveGuiSelectionByKey(unsigned key);
    void ResetGuiEditState();
    // The cursors of the client-area and item resizes.
    int ClientResizeCursor() const;
    bool IsMainDiagonalCorner() const;
    // The rubber band over the panel (mode 7), window pixels.
    void DrawPanelBand(Gdiplus::Graphics& g) const;

    // ---- Connector hover (SchematicWndConnectorHover.cpp) ------------------------------
    // Each move: the connector under the pointer (window pixels) is hovered.
    void TrackConnectorHover(POINT point);
    void SetHoveredConnector(CConnectorBase* connector);
    void ClearHoveredConnector();
    // Each tick of the 20 ms timer: the phase goes on; answers what to redraw.
    Gdiplus::Rect TickConnectorHover();
    // Window pixels; empty without a hovered connector.
    RectF ConnectorHitRect() const;
    RectF ConnectorReadoutRect() const;
    Gdiplus::Rect ConnectorHoverRect() const;
    // The pulsing ring and, after 0.3 s, the readout fading in.
    void DrawConnectorHover(Gdiplus::Graphics& g) const;
    // The readout, with its leader arrow, of the hovered link's source, else
    // of the hovered connector.
    void DrawValueReadout(Gdiplus::Graphics& g, float opacity) const;
    // A selected module whose panel is being edited on its body.
    bool IsPanelEditedModule(const CModuleRef& component) const;
    // Whether a module's panel is edited on its body in this window (not saved).
    void SetPanelEdit(const CModuleRef& module, bool on);
    bool IsPanelEditOn(const CModuleRef& module) const;
    // In the editor, switches panel editing of the selected modules that
    // have a GUI: on for all of them when any is off, else off for all.
    bool ToggleSelectedEditPanels();
    CConnectorBase* GetHoveredConnector() const { return m_hoverConnector; }
    bool IsConnectorHoverLinkable() const { return m_connectorHoverLinkable; }
    float GetConnectorHoverPhase() const { return m_connectorHoverPhase; }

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
    // Glue from the mouse handlers to the gestures: a press, double click or
    // right click on a panel being edited goes to the panel's gestures (true
    // when it went); each move drives the gesture of the mode and the
    // connector hover; the release ends the selection drag.
    bool IsOnEditedPanel(const CModuleRef& component, CPoint point) const;
    bool PanelPressAt(const CModuleRef& component, CPoint point);
    bool PanelDoubleClickAt(CPoint point);
    bool PanelRightClickAt(const CModuleRef& component, CPoint point);
    void FinishSelectionDrag(CPoint point);
    // The drag image at the pointer (window pixels), made first when needed
    // from the dragged components; and hidden again.
    void ShowDragImage(CPoint point);
    void HideDragImage();
    // The item's area (grid units) for the resize corner dragged to point.
    RectF PanelItemResizeRect(const Gdiplus::PointF& point) const;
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
    // Ctrl+Shift+P enters the synchronise painter with the one selected module as its source.
    KeyEnd SyncPainterKey(UINT key);
    // Ctrl+Shift+T toggles the toolbox's selection entries, Ctrl+Shift+Alt+T
    // opens the trigger-limit dialog.
    KeyEnd SelectionItemsOrTriggerLimitKey(UINT key);
    KeyEnd ImageKey(UINT key);
    KeyEnd HideOverlayKey(UINT key);
    KeyEnd ZoomKey(UINT key);
    KeyEnd HistoryKey(UINT key);
    KeyEnd FunctionKey(UINT key);
    // Ctrl or Shift pressed or released during a link drag updates it.
    void FollowLinkDragModifier(UINT key);
    // Runs the pointer's hover pass again where it is now.
    void RefreshHover();
    // The context menus of a right press (SchematicWndMenus.cpp): true when one opened.
    bool OpenContextMenu(CPoint point, const CModuleRef& under);
    // Outside editing: the frame host's menu at the point, when it offers one.
    bool OpenFrameMenu(CPoint point);
    void ShowMenu(int menuId, std::unique_ptr<CMenu> menu, CPoint point, bool ownedByFrame);
    void OnMenuClosed(int menuId, bool ownedByFrame, UINT command);
    // The library-list commands of the background menu.
    void OnLibraryCommand(UINT command);
    // The bend point of the hovered link within half a zoom step of the
    // latest mouse point, -1 for none.
    int BendPointAtMouse() const;
    void SendHelpText(const CString& hint, const CString& title);
    // A press on a label that a click renames opens its edit; false elsewhere.
    bool PressOnLabel(UINT flags, const CModuleRef& hit, const Gdiplus::PointF& schematic);
    bool IsOnLabel(const CModuleRef& component, const Gdiplus::PointF& schematic, bool ctrl);
    // EndRename for a connector's name.
    void EndConnectorRename(const CString& text, bool tab);
    // A selection command's step: done, then the schematic (or only the
    // selection's area) and the history's pictures drawn again; true.
    bool RunSelectionStep(std::unique_ptr<CAction> action, bool selectionAreaOnly = false);
    // The left press handler run again at the pointer, without keys: the
    // click that ended an edit acts as well.
    void ReplayPressAtCursor();
    // The toolbox, when attached, lists again the entries made from the
    // selection that the engine keeps while it shows them.
    void FeedToolboxSelectionItems();
    // The end of an edit component's in-place edit (the edit-change
    // notification): a changed text as a step to undo; Tab goes on to the
    // next edit field, a click replays itself.
    LRESULT OnEditChange(const CEditChangeRecord& record);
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
    // Links the accepted proposals, each once, as one step: during a
    // selection drag the links are made at once and become steps to undo
    // when the drag ends; otherwise they go through DoAction.
    void CommitAutoLinks();
    // "Link Selected": the proposals shown, else those for the selection,
    // blink twice and are then linked through DoAction.
    bool AcceptProposalsNow();
    // The end of a selection drag: each link made during it is undone and
    // run again through DoAction, so that it reaches the undo stack.
    void RecordPendingLinkActions();
    // Proposals, accepted ones and their timer gone.
    void DropLinkProposals();
    void RedrawLinkProposals();
    // The union of the old and new selection extents and of the bands
    // (window pixels) redrawn after a marquee step.
    void RedrawMarqueeStep(const RectF& oldExtent, const RectF& band, const RectF& previousBand);
    // The link-drop preview's picture of what placement would make for the
    // dragged link's output at end (schematic pixels).
    void MakeLinkDropPreview(const Gdiplus::PointF& end, bool shift);
    // The drop target lives while the window does.
    void RegisterDropTarget();
    void RevokeDropTarget();
    // Drops (SchematicWndDrop.cpp): the component under the drag hears it.
    void TrackDropComponent(COleDataObject* data, const Gdiplus::PointF& p);
    bool InsertDroppedData(COleDataObject* data, const Gdiplus::PointF& p);
    // One dropped file at p: true when it was inserted; failed collects
    // the names of files that should have been and were not.
    bool InsertDroppedFile(const CString& path, const Gdiplus::PointF& p, std::vector<CString>& failed);
    bool InsertDroppedText(const CString& text, const Gdiplus::PointF& p);
    // A "Bitmap" module at p whose picture load takes; false, the module
    // gone again, when it does not.
    bool InsertBitmapModule(const Gdiplus::PointF& p, const std::function<bool(CInstBitmapFile&)>& load);
    static bool FitDroppedImage(const CModuleRef& module, const CInstBitmapFile& bitmap);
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
    // The cursor of the front-panel gesture under way (modes 7 to 12).
    int PanelGestureCursor() const;
    // Over the panel edited on c's body: the cursor of its client-area edges,
    // and of its readout, handles, corners and items; -1 elsewhere.
    int EditedPanelFeedback(const CModuleRef& c, const Gdiplus::PointF& p) const;
    int EditedPanelItemFeedback(const CModuleRef& c, const Gdiplus::PointF& p) const;
    // The panel-editing state that answers for c's panel: the window's own
    // where it views c, else made (with c's items) in made.
    const CGuiEditState& PanelStateFor(const CModuleRef& c, CGuiEditState& made) const;
    // The first connector of c whose name tab holds p (named, or any with
    // Ctrl); -1 for none.
    int ConnectorTabAt(const CModuleRef& c, const Gdiplus::PointF& p, bool ctrl) const;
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
    int m_labelEditConnector = -1; // the target's connector under renaming, -1 for its label
    bool m_labelHover = false;
    CModuleRef m_labelHoverTarget; // the label (or connector name tab) a click would rename
    int m_labelHoverConnector = -1;
    bool m_menuOpen = false;
    int m_contextMenuId = 0;
    std::shared_ptr<CMenu> m_contextMenu;                         // held by the menu's callback too while it is open
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // the menu callback's check
    int m_cursorId = 0;
    CString m_hint;
    CString m_title;
    CString m_noticeHint, m_noticeTitle; // a refused entry's explanation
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
    std::vector<CModuleRef> m_syncSuspended;            // modules suspended by this window, each once
    CModuleRef m_hovered;                               // the component under the pointer
    // Drags from other programs (SchematicWndDrop.cpp).
    std::unique_ptr<CSchematicDropTarget> m_dropTarget;
    std::vector<CString> m_dropFiles; // the names of the files dragged, taken at drag enter
    CModuleRef m_dropComponent;       // the component under the drag
    bool m_dropAccepted = false;      // it took the last drag-over
    Gdiplus::PointF m_dropPoint;      // the drag's last point (schematic pixels)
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
    int m_hotCommand = -1;     // the command-bar button under the pointer, -1 for none
    RectF m_hotCommandRect;    // its rectangle, window pixels; zero for none
    bool m_commandRun = false; // the last release ran a command-bar button's command
    CPoint m_dragAnchor;
    std::unique_ptr<Gdiplus::Bitmap> m_panPicture; // the whole module while panning at zoom 4 or less
    std::vector<CModuleRef> m_marqueeBase;         // the selection a marquee began with
    RectF m_marqueeRect;                           // schematic pixels, zero outside a marquee
    RectF m_resizeStartRect;                       // grid units: the resized component at the press
    CModuleRef m_syncSource;                       // the synchronise painter's source module
    std::vector<CModuleRef> m_dragItems;           // the components a selection drag picked up
    std::vector<LinkProposal> m_linkProposals;
    std::vector<LinkProposal> m_acceptedProposals;
    // Set: accepted proposals during a drag are linked at once and kept in
    // m_pendingLinkActions; cleared by "Link Selected" until the next commit.
    bool m_applyProposalsDirectly = true;
    std::vector<std::unique_ptr<CAction>> m_pendingLinkActions;
    UINT_PTR m_proposalTimer = 0; // whichever of timers 1, 2 and 3 runs, 0 for none
    int m_proposalBlinks = 0;
    int m_proposalRedraws = 0;
    int m_renderCount = 0;

    // Moving the selection (m_dragItems): the grab offset (window pixels,
    // from the selection's top-left to the press), whether the components
    // went back to the anchor over the toolbox, and the whole grid units the
    // drag has moved them by so far.
    Gdiplus::PointF m_dragOffset;
    bool m_dragPutBack = false;
    int m_dragMovedX = 0;
    int m_dragMovedY = 0;
    // Made the first time the drag reaches the toolbox's list; hidden, not
    // destroyed, when the pointer comes back over the schematic.
    std::unique_ptr<CDragImageList> m_dragImage;
    bool m_dragImageShown = false;
    bool m_movingByKeys = false;
    bool m_panelArrowMove = false; // panel items moved by the arrow keys; cleared on key release
    // The front-panel gestures (window pixels unless said otherwise).
    struct PanelDrag {
        RectF startBounds; // schematic pixels
        RectF bounds;
        Gdiplus::PointF grab;
    } m_panelDrag;
    struct PanelResize {
        int edge = CGuiEditState::NoEdge;
        Gdiplus::PointF start;
        RectF startArea;     // the edited module's panel area times the zoom
        BYTE startEdges = 0; // the area's edges that followed the body's
    } m_panelResize;
    struct PanelItemResize {
        CViewUpdate item;
        int corner = 0;
        RectF startArea;   // grid units
        RectF startBounds; // window pixels
    } m_panelItemResize;
    struct PanelMarquee {
        Gdiplus::PointF start; // schematic pixels
        RectF rect;            // schematic pixels; a negative width was drawn leftwards
        std::vector<CViewUpdate> base;
    } m_panelMarquee;
    std::vector<const CInst*> m_panelEditModules; // borrowed; the modules whose panel edit is on
    // The connector under the pointer.
    bool m_connectorHover = false;
    bool m_connectorHoverLinkable = false;
    CConnectorBase* m_hoverConnector = nullptr; // borrowed
    float m_connectorHoverPhase = 0.0f;         // seconds
    bool m_moveSeen = false;                    // ProcessMouseMove ran once: m_mousePoint filters repeats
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
    // The component a Ctrl release of the link drag would make, as a picture
    // (its top left 4 zooms above and left of the band's end), and whether
    // it shows; made with Shift as it was held then.
    std::unique_ptr<Gdiplus::Bitmap> m_previewBitmap;
    bool m_previewShown = false;
    bool m_previewShift = false;
    // A bend point being dragged: the link's points before (schematic pixels).
    struct LinkPointDrag {
        CLinkRef link;
        std::vector<PointF> before;
        int index = -1;
    };
    LinkPointDrag m_linkPointDrag;
    bool m_linkHover = false;
    CLinkRef m_hoverLink; // the link under the pointer, or whose menu was opened
    float m_linkHoverPhase = 0.0f;
    PointF m_linkHoverPoint;     // schematic pixels
    PointF m_linkHoverDirection; // unit vector along the link there
};
