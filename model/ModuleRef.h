#pragma once

// CModuleRef: the editor's handle to one component of a schematic (a plain
// module, a module-backed primitive or an ordinary primitive). The window,
// the editing model and the undo actions hold handles and ask them rather
// than the component: every operation is safe on an empty handle and, where
// it concerns module state, on a component that is not a module; it then
// answers the neutral value (false, 0, an empty text, a zero rectangle, an
// empty handle) and changes nothing.
//
// A handle is a value: a borrowed component pointer and a flash flag that
// the selection sets on its first handle while it flashes. Two handles are
// equal when they name the same component, whatever their flags.
//
// It also follows the index paths by which one module names a component
// inside it (an exported plug-in's header names its preset manager and its
// delay-compensation component so). A path holds one component position per
// module level, innermost first, so it is followed from its last entry to
// its first. An entry at or past a module's component count names a member
// of its active hidden port sets (CInstCustom::GetPortSetMember).
//
// Hit zones and mouse forwarding take points in schematic pixels of the
// shown module (the window point plus the scroll offset) and divide them by
// the zoom where the component works in grid units.
//
// Threads: the GUI thread, except ResolvePath, which the plug-in's loader
// also runs before the editor exists.

#include "model/InstTypes.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CConnectorBase;
class CConnectorIn;
class CConnectorOut;
class CInst;
class CInstCustom;
class CLink;
class CLinkRef;
namespace Gdiplus {
class Graphics;
}

// The editor application proper: run mode 0 (this system has no hosted
// editor window mode besides it).
bool IsEditorRunMode();

class CModuleRef {
public:
    // The zoom a handle answers when it names no module.
    static constexpr float kDefaultZoom = 8.0f;

    CModuleRef() = default;
    explicit CModuleRef(CInst* component) : m_component(component) {}

    // Follows path from the module start refers to and refers to the
    // component reached: true when every step found its component, false
    // (and no reference) when a position is missing or a step would pass
    // through a component that is not a module. create asks for missing
    // property modules to be made on the way; paths here never pass one.
    bool ResolvePath(const CModuleRef& start, const std::vector<int>& path, bool create);

    // ---- Paths between modules and synchronised copies (ModuleRefSync.cpp) ------------
    // The index path from the component up to the module target, in the
    // form ResolvePath follows; true with an empty path for target itself,
    // false when the component does not lie below target. While target's
    // engine has the export filter raised, the modules it excludes are not
    // counted, and no path leads through one.
    bool GetPathTo(const CModuleRef& target, std::vector<int>& path) const;
    // The component of copy that stands where this one stands below
    // ancestor (copy itself for ancestor itself); empty when there is none.
    CModuleRef FindCounterpart(const CModuleRef& ancestor, const CModuleRef& copy) const;
    // The labels from the root down, separated by backslashes; "[noname]"
    // for an ancestor without a label (the component's own is used as it is).
    CString GetPathName() const;
    // The component, or its nearest ancestor, that is a module with
    // synchronised copies; empty when there is none.
    CModuleRef FindSyncedAncestor() const;
    // Whether two modules have the same structure, so that an edit of one
    // can be replayed on the other: the same components (place, label,
    // connector counts, type, a code component's code; modules compared the
    // same way) and the same links between the same positions.
    bool CanSyncWith(const CModuleRef& other) const;
    // A module's sync id when above 0, else 0.
    int GetSyncId() const;
    void SetSyncId(int id) const;
    bool IsSyncedWith(const CModuleRef& other) const;
    bool HasSyncedCopies() const;
    // A component inside a property panel's module (at any depth): the
    // panel is kept alive when its owner would close it, so that what an
    // edit holds of it stays valid. False for a component of the schematic.
    bool KeepPropertyPanel() const;
    // Components dropped or pasted together, in drop order: a module whose
    // sync id has no partner among them loses it; the others take new ids
    // from nextId, one per old id, so dropped copies stay synchronised with
    // each other and never with the modules they were copied from.
    static void RenumberDroppedSyncIds(const std::vector<CModuleRef>& set, const std::function<int()>& nextId);

    // ---- Identity --------------------------------------------------------------------
    CInst* GetComponent() const { return m_component; }
    bool IsEmpty() const { return m_component == nullptr; }
    bool operator==(const CModuleRef& other) const { return m_component == other.m_component; }
    bool GetFlash() const { return m_flash != 0; }
    void SetFlash(bool on) { m_flash = on ? 1 : 0; }
    // Position order: the smaller left edge of the grid rectangles first,
    // then the smaller top edge; equal places are not before each other.
    bool IsBefore(const CModuleRef& other) const;
    // The module that holds the component; empty for the root and for an
    // empty handle.
    CModuleRef GetParent() const;
    // The referenced component's type id, 0 without one.
    short GetTypeId() const;
    bool IsModule() const;
    // Null unless the handle names a module.
    CInstCustom* GetModule() const;

    // ---- Texts -----------------------------------------------------------------------
    CString GetLabel() const;
    CString GetDescription() const;
    // The title (the type's name, a module's label or its help text) and,
    // after a line feed, the type's help, the module sentence, the
    // superseded note and the error warning.
    CString GetTooltipText() const;
    // What the label edit shows and stores. A module port carries a second
    // text, the name its module shows for the connector: the edit joins the
    // two with the separator backslash-n (Gain, the separator, Level; Gain and the separator while the
    // second text is "<0>", the name left empty on purpose). Anything else
    // edits its label; a component whose panel is a property of its module
    // tells the panel, and a teaching goal starts over (IEditTextTarget).
    CString GetEditText() const;
    void SetEditText(const CString& text) const;
    static constexpr const char* kEditTextSeparator = "\\n";
    static constexpr const char* kEmptyPortText = "<0>";

    // ---- Geometry (grid units; view units are pixels at a zoom) ----------------------
    // The component's rectangle at zoom 1, each value rounded to a whole unit.
    RectF GetGridRect() const;
    RectF GetViewRect(float zoom) const;
    // The view rectangle less the frame around a shown panel: 3 zooms
    // narrower and one lower for a module showing one.
    RectF GetBodyViewRect(float zoom) const;
    // Where front-panel editing places a module's panel: (2 x zoom, 0) for
    // a module, (0, 0) for anything else.
    PointF GetGuiOffset(float zoom) const;
    // Draws the component with the drawing moved by minus offset (pixels):
    // a picture of it at the offset's corner (drag images, previews).
    void DrawAtOffset(Gdiplus::Graphics& g, float zoom, const PointF& offset) const;
    // The module's zoom and scroll offset (schematic pixels); 8 and (0, 0)
    // for anything else.
    float GetZoom() const;
    void SetZoom(float zoom);
    PointF GetViewOffset() const;
    void SetViewOffset(const PointF& offset);
    // New size = rounded grid size + round(delta), each at least 2.
    void ResizeBy(float dx, float dy);
    void ResizeTo(int width, int height);
    void MoveBy(int dx, int dy, int flags);

    // ---- Module queries and commands -------------------------------------------------
    bool HasGuiComponent() const;
    bool HasFrontPanelGuis() const;
    bool HasPropertiesGui() const;
    bool IsShowingProperties() const;
    bool IsStreamOnlyModule() const;
    // A module showing no panel of its own: without its properties shown,
    // when it shows no panel; with them, when it has no front panel to go
    // back to.
    bool LacksFrontPanel() const;
    // Whether the module shows a panel on its body.
    bool IsGuiVisible() const;
    // Switches between the front panel and the plain box (from the
    // properties panel: back to the front panel).
    void ShowFrontPanel() const;
    // Switches between the properties panel and what was shown before it.
    void ShowProperties() const;
    // Whether the module's front panel shows in the front panel of the
    // module around it (its first front-panel port's active flag).
    bool IsFrontPanelActive() const;
    void SetFrontPanelActive(bool active) const;
    // A shown properties panel stays open when the module is deselected
    // (saved with the module).
    bool GetPropertiesHold() const;
    void SetPropertiesHold(bool hold) const;
    // The parent orders its ports by their places and derives their types again.
    void RefreshPorts() const;
    // The components (modules and the rest) and links of the module's tree,
    // without what lies inside open property panels; (0, 0) for a non-module.
    void CountContents(int& components, int& links) const;
    // While suspended, the module reports no synchronised copies and draws
    // no synchronisation mark: the window suspends what a press or a
    // rubber band holds, so that its redraws do not search the schematic
    // for copies each time.
    void SuspendSyncUpdates() const;
    void ResumeSyncUpdates() const;
    bool IsSyncSuspended() const;

    // ---- Panels and hidden port sets (ModuleRefPanel.cpp) ------------------------------
    // The area of the panel the module shows on its body, scaled by the zoom
    // (as stored at zoom 1); setting it divides by the zoom first.
    RectF GetGuiViewRect(float zoom) const;
    void SetGuiViewRect(const RectF& rect, float zoom) const;
    // Which edges of that area follow the body's edges (1 left, 2 top,
    // 4 right, 8 bottom); setting the area decides them anew from where it
    // lies, setting them lays nothing out. 0 without a shown panel.
    BYTE GetGuiEdgeFlags() const;
    void SetGuiEdgeFlags(BYTE flags) const;
    // Whether the hidden front-panel (properties) port set may stand in for
    // a panel of the module's own, and whether it does.
    bool CanUseAutoGui() const;
    bool CanUseAutoProperties() const;
    bool IsAutoGuiOn() const;
    bool IsAutoPropertiesOn() const;
    // Switches the hidden port set off when it is on, else on.
    void ToggleAutoGui() const;
    void ToggleAutoProperties() const;

    // ---- Hit zones (points in schematic pixels at the zoom) -------------------------
    // In the editor, the 2 x zoom square of a module with a properties panel
    // that ends a zoom before its bottom-right corner.
    bool HitTestPropertiesButton(const PointF& point, float zoom) const;
    // The zoom + 1 square that starts a zoom up and left of the bottom-right
    // corner of a component that can be resized.
    bool HitTestResizeHandle(const PointF& point, float zoom) const;
    // Where the label is drawn and edited: the label area in the label font,
    // widened around its centre for a longer label. Zero for an empty handle.
    RectF GetLabelViewRect(Gdiplus::Graphics& g, float zoom) const;
    // In GetLabelViewRect, in the editor only.
    bool HitTestLabel(Gdiplus::Graphics& g, const PointF& point, float zoom) const;
    // The component's own item under the point; null when none.
    CHitRecord* HitTestItem(const PointF& point, float zoom) const;
    // On the panel a module shows on its body, in the editor only.
    bool IsPointInGui(const PointF& point, float zoom) const;

    // ---- Mouse forwarding -------------------------------------------------------------
    // Hands the component a view mouse event of the kind (CViewMouseEvent::Kind)
    // at the point in grid units of the shown module; wheel in notches for
    // the wheel kinds, files for the file kinds. Answers whether the component
    // took it; false for an empty handle.
    bool SendMouseEvent(int kind, const PointF& point, float zoom, float wheel = 0.0f,
                        const std::vector<CString>& files = {}) const;

    // ---- Forwarders to the component -------------------------------------------------
    bool IsScripted() const;
    bool CanResize() const;
    bool IsProperty() const;
    bool IsPropertyOpen() const;
    bool IsEditBase() const;
    bool WantsSchematicClicks() const;
    bool HasError() const;
    void ApplyEdit() const;
    void ToggleProperties() const;

    // ---- Connectors (ModuleRefConnectors.cpp) -----------------------------------------
    // Connectors are numbered inputs first, then outputs (the combined index);
    // an output's combined index is also the pin number of the links leaving
    // it. Every query answers its neutral value for an index that names no
    // connector. Each change renumbers the side it changed: the k-th
    // connector gets index k and vertical offset 2k + 3 (2k + 1 on a Ruby
    // component); a new input sits at x 0, a new output at the component's
    // rounded grid width - 2.
    int GetConnectorCount() const;
    int GetInputCount() const;
    int GetOutputCount() const;
    bool IsInputIndex(int n) const;
    bool IsOutputIndex(int n) const;
    CConnectorBase* GetConnector(int n) const;
    PointF GetConnectorViewPos(int n, float zoom) const;
    RectF GetConnectorViewRect(int n, float zoom) const;
    // The first connector in combined order whose hit rectangle holds the
    // point (schematic pixels; left and top edges inclusive), -1 for none.
    // An Invisible connector hit first hides any connector after it: -1.
    int HitTestConnector(const PointF& point, float zoom) const;
    CConnectorBase* ConnectorAt(const PointF& point, float zoom) const;
    // A module's connector is named by its port's second text, else by the
    // port's label; the name is also its hint.
    CString GetConnectorName(int n) const;
    CString GetConnectorHint(int n) const;
    int GetConnectorType(int n) const;
    int GetInputType(int n) const;
    int GetOutputType(int n) const;
    std::vector<int> GetAllowedTypes(int n) const;
    // 0x80000000 for anything but an output.
    DWORD GetOutputColour(int n, float intensity) const;
    bool CanChangeConnectorType(int n) const;
    bool HasLinks(int n) const;
    // i counts inputs only.
    bool InputHasLinks(int i) const;

    void SetConnectorType(int n, int type) const;
    void SetConnectorLabel(int n, const CString& text) const;
    bool CanMoveConnector(int n, bool up) const;
    // Swaps the connector with its neighbour above (up) or below on its side.
    void MoveConnector(int n, bool up) const;
    // A new input after input i, typed like it (i = -1: the first input of
    // a component that has none, typed String); null when refused.
    CConnectorIn* InsertInput(int i) const;
    // A new output after the output of combined index n (-2: the first
    // output of a component that has none, typed String); null when refused.
    CConnectorOut* InsertOutput(int n) const;
    // Takes input i out; its links are detached from their other ends and
    // modules but stay on it, so that ReinsertInput brings them back. The
    // caller holds the connector while it is out.
    std::unique_ptr<CConnectorIn> RemoveInput(int i) const;
    // The same for the output of combined index n (-1: the first output).
    std::unique_ptr<CConnectorOut> RemoveOutput(int n) const;
    // Puts a removed connector back at its stored index (appended past the
    // end) with its links.
    void ReinsertInput(std::unique_ptr<CConnectorIn> connector) const;
    void ReinsertOutput(std::unique_ptr<CConnectorOut> connector) const;

    // ---- Links through the handle (ModuleRefConnectors.cpp) ----------------------------
    // A link from the output with pin number outPin to input targetInput of
    // target, in the module that holds this component. An order of -1
    // appends the link at that end; any other puts it back at that place
    // among the connector's links (as a stored link is restored). With
    // notify the input, the output and the input again hear of the change.
    // Null when either end is missing.
    CLink* CreateLink(int outPin, const CModuleRef& target, int targetInput, bool notify = true, int outOrder = -1,
                      int inOrder = -1) const;
    // The top (last) link of input i moves its target end to input j of
    // target; false when both name the same input or either is missing, or
    // input i has no link.
    bool MoveLinkToInput(int i, const CModuleRef& target, int j) const;
    // The link of input i at position from moves to position to (-1: last).
    bool MoveLinkPosition(int i, int from, int to) const;
    // Empty (null) when input i has no link.
    CLinkRef GetLastInputLink(int i) const;
    CLink* DetachLastInputLink(int i) const;
    CLink* FindInputLink(int i, const CModuleRef& source, int outPin) const;
    int FindInputLinkPosition(int i, const CModuleRef& source, int outPin) const;
    CLink* DetachInputLinkFrom(int i, const CModuleRef& source, int outPin) const;
    static bool ReattachLink(CLink* link);
    // Whether linking connector na of a (combined index) to input nb of b
    // would join the poly streams of a poly-to-mono mixer and of a signal
    // analyser, which cannot share one voice routine.
    static bool LinkJoinsMixedPolyEndPoints(const CModuleRef& a, int na, const CModuleRef& b, int nb);

    // ---- Link sets of a set of components (ModuleRefLinkSets.cpp) ---------------------
    // A set is an ordered list of handles; membership goes by component.
    // The links at this component: with inputs, each input's links in
    // input order and link order; with outputs, then each output's likewise,
    // a link from an output back to one of its own inputs listed once.
    void CollectLinks(std::vector<CLink*>& links, bool inputs, bool outputs) const;
    // Every link at a component of the set, each once, in set order.
    static std::vector<CLink*> CollectSetLinks(const std::vector<CModuleRef>& set);
    // Both ends in the set.
    static std::vector<CLink*> CollectInternalLinks(const std::vector<CModuleRef>& set);
    // The source outside the set.
    static std::vector<CLink*> CollectIncomingLinks(const std::vector<CModuleRef>& set);
    // The target outside the set.
    static std::vector<CLink*> CollectOutgoingLinks(const std::vector<CModuleRef>& set);
    // Incoming, then outgoing; grouped: the incoming ones by source output,
    // the outgoing ones by target input.
    static std::vector<CLink*> CollectBoundaryLinks(const std::vector<CModuleRef>& set, bool grouped);
    // Links leaving one output stand together, in the order the outputs
    // are first met, each group in the output's own link order.
    static std::vector<CLink*> GroupBySourceOutput(const std::vector<CLink*>& links);
    static std::vector<CLink*> GroupByTargetInput(const std::vector<CLink*>& links);
    // Copies of the set's components in module with the links among them;
    // nothing when module is no module.
    static std::vector<CModuleRef> DuplicateSet(const std::vector<CModuleRef>& set, const CModuleRef& module);
    // Links the copies (by position) as the set's components are linked
    // among themselves: the same pins, order indexes, bend points and
    // straight flag.
    static void CopyInternalLinks(const std::vector<CModuleRef>& set, const std::vector<CModuleRef>& copies);
    // A copy of the component in module (the module owns it); empty when
    // module is no module.
    CModuleRef DuplicateInto(const CModuleRef& module) const;
    // A copy in the component's own module.
    CModuleRef DuplicateInPlace() const;

    // ---- Taking components out and putting them back (ModuleRefLifetime.cpp) ---------
    // Takes the component out of its parent's contents, its links detached
    // and kept on it; the parent orders its ports again and fits its size to
    // them. The caller holds what was taken; null for an empty handle and
    // for a component without a parent.
    std::unique_ptr<CInst> RemoveFromParent() const;
    // Puts a component taken out back at the index it had, its links
    // attached again; the parent orders its ports again. Its handle; empty
    // for null or a component without a parent.
    static CModuleRef ReinsertIntoParent(std::unique_ptr<CInst> component);
    // Destroys a component taken out (a Ruby component's own destruction
    // hands its interpreter object to the Ruby thread).
    static void DeleteComponent(std::unique_ptr<CInst> component);
    // The component initialised again without a redraw, its engine's
    // loading flag raised meanwhile (nothing is queued or drawn); the
    // engine, null without one.
    IModelEngine* InitialiseAfterInsert() const;

    // ---- Wireless links (ModuleRefWireless.cpp) ----------------------------------------
    // Types 401 (transmitter), 419 (upward transmitter: it serves from the
    // module above its own) and 402 (receiver). A channel is a connector
    // type and a case-sensitive label.
    bool IsWirelessComponent() const;
    bool IsWirelessTransmitter() const;
    bool IsLocalTransmitter() const;
    bool IsUpwardTransmitter() const;
    // A module that holds an upward transmitter among its own components.
    bool HasUpwardTransmitter() const;
    // The module tree's transmitters find their receivers again (after a
    // module was loaded, copied or duplicated).
    void RefreshWirelessOuts() const;
    // Stepping through a wireless component and its partners (a receiver's
    // transmitters, a transmitter's receivers, in the order it keeps them):
    // the component, each partner in turn, and round to the component again.
    // A handle outside that cycle gives the empty handle; without partners
    // the component stays where it is.
    CModuleRef NextWirelessPartner(const CModuleRef& current) const;
    CModuleRef PreviousWirelessPartner(const CModuleRef& current) const;
    // 0 for the component itself, k + 1 for partner k, -1 for anything else
    // (and for a component that is not wireless, with count 0).
    int GetWirelessPartnerIndex(const CModuleRef& current, int& count, bool& isReceiver) const;
    // A receiver's linked output 0 fires with a fresh run-time id.
    void TriggerReceiverOutput() const;
    // A local transmitter's linked input 0 passes a trigger on with a fresh
    // run-time id; an upward transmitter does nothing.
    void TriggerTransmitterInput() const;
    // After a wireless component's type or label changed: the transmitters
    // on the channel it left (type, or its label for the rename) and on its
    // present one find their receivers again, then the component its
    // partners. Type 0 stands for the present type only.
    void RelinkWireless(int previousType) const;
    void RelinkWirelessAfterTypeChange() const;
    void RelinkWirelessAfterRename(const CString& oldLabel) const;
    // The receivers of module's tree fed by the transmitters among set (its
    // local transmitters and its modules' upward ones), then those of the
    // parent's tree that upward transmitters of set feed. A receiver fed
    // twice is listed twice.
    static void CollectFedReceivers(const CModuleRef& module, const std::vector<CModuleRef>& set,
                                    std::vector<CModuleRef>& receivers);
    // The module's View transmitters labelled "Properties" drop their
    // receivers, or find them again.
    void UnlinkPropertiesTransmitters() const;
    void RelinkPropertiesTransmitters() const;
    // After components were dropped into a module: its property panels are
    // built, their transmitters find their receivers and the panels refresh.
    void RefreshAfterDrop() const;

private:
    // The label font and the width its texts are measured in.
    static constexpr int kLabelFont = 11;
    static constexpr float kLabelLayoutWidth = 1000.0f;

    // Schematic pixels to grid units relative to the component; the handle is not empty.
    PointF ToComponent(const PointF& point, float zoom) const;

    CInst* m_component = nullptr; // borrowed: the component model owns it
    std::uint8_t m_flash = 0;
};

// The position of the first handle of set that names component, -1 for none.
int IndexOfHandle(const std::vector<CModuleRef>& set, const CInst* component);
