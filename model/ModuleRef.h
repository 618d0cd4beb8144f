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
#include <vector>

class CInst;
class CInstCustom;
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

    // ---- Geometry (grid units; view units are pixels at a zoom) ----------------------
    // The component's rectangle at zoom 1, each value rounded to a whole unit.
    RectF GetGridRect() const;
    RectF GetViewRect(float zoom) const;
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
    void ShowFrontPanel() const;
    void ShowProperties() const;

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
