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
#include "editor/LinkProposal.h"
#include "editor/RecoveryHost.h"
#include "editor/actions/UndoStack.h"
#include "editor/controls/ToolTip.h"
#include "editor/panel/GuiEditState.h"
#include "editor/SchematicModifier.h"
#include "engine/SchematicView.h"
#include "platform/FileDrops.h"
#include "platform/Wnd.h"

class CGOToolboxItem;
class CToolbox;
class CViewMouseEvent;

class CSchematicWnd : public CWnd, public ISchematicView {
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
    bool IsPanning() const { return m_panning; }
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
    // The editor's keys: zoom, reset, entering and leaving modules, Escape.
    void EditorKeyDown(UINT key);
    // The module history's digits 1 to 9 and the bookmarks' function keys
    // (Shift assigns one to the shown module).
    void NavigationKeyDown(UINT key);
    // The wheel's zoom (Ctrl) or scroll when no component took it; false
    // where the wheel does neither (outside the editor).
    bool WheelView(UINT flags, float steps, CPoint point);
    void OnHScroll(int code, int position);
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
    // In the editor, resting on a component without an item under the
    // pointer shows the component's tooltip text over its rectangle.
    void UpdateToolTip(CInst* under, const Gdiplus::PointF& schematic);
    // A mouse message for the tooltip, where the window has one.
    void RelayToToolTip(UINT message);

    CSchematicModifier m_model{this};
    CToolTip m_toolTip{this};
    CGuiEditState m_guiEditState;
    CUndoStack m_undoStack;
    IRecoveryHost* m_recoveryHost = nullptr; // borrowed
    IDocumentHost* m_documentHost = nullptr; // borrowed
    CToolbox* m_toolbox = nullptr;           // borrowed; detached when either side goes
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
    CModuleRef m_captured;       // the component that holds the mouse
    CModuleRef m_hovered;        // the component under the pointer
    CModuleRef m_fileDragTarget; // the component files were last dragged over
    CBackBuffer m_frameBuffer;
    CBackBuffer m_staticBuffer;
    UINT_PTR m_renderTimer = 0;
    UINT_PTR m_updateTimer = 0;
    UINT_PTR m_crashTimer = 0;
    bool m_editing = true;
    bool m_navigation = true;
    // Moving the selection: where the press was (window pixels), while the left button is down.
    bool m_dragging = false;
    int m_commandPress = -1; // the command-bar button the left press began on, -1 for none
    bool m_panning = false;  // m_dragAnchor is then the pointer's last point
    CPoint m_dragAnchor;
    std::unique_ptr<Gdiplus::Bitmap> m_panPicture; // the whole module while panning at zoom 4 or less
    std::vector<LinkProposal> m_linkProposals;
    std::vector<LinkProposal> m_acceptedProposals;
    UINT_PTR m_proposalTimer = 0; // whichever of timers 1, 2 and 3 runs, 0 for none
    int m_proposalBlinks = 0;
    int m_proposalRedraws = 0;
    int m_renderCount = 0;
};
