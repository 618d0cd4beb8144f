#pragma once

// The two value records through which the front-panel editing names what a
// panel holds.
//
// CViewUpdate: one GUI item of a panel, the module GUI port of a panel
// placed on it, with the view transforms between the panel and the port,
// nearest the port first. Its rectangle is the port's view area mapped
// outwards through them; setting it maps back through them in reverse. Two
// items are the same item when their ports are the same.
//
// CGuiViewRef: one view of the panel, a receiver of the panel's
// transmitter; the receivers' order is the views' drawing order.
//
// Neither owns the components it names. Every operation is safe on an
// empty record: a zero rectangle, no flags, no hit, position -1.
// Rectangles are in grid units.
//
// Threads: the GUI thread.

#include "model/InstModuleGui.h"
#include "platform/CString.h"
#include "platform/Geometry.h"

#include <optional>
#include <vector>

class CInstWirelessIn;
class CInstWirelessOut;
class IGuiItemTransform;

class CViewUpdate {
public:
    CViewUpdate() = default;
    explicit CViewUpdate(CInstModuleGui* port, std::vector<IGuiItemTransform*> transforms = {})
        : m_port(port), m_transforms(std::move(transforms))
    {}

    CInstModuleGui* GetPort() const { return m_port; }
    const std::vector<IGuiItemTransform*>& GetTransforms() const { return m_transforms; }
    RectF GetRect() const;
    void SetRect(const RectF& rect) const;
    // The port's edge-alignment bits: 1 left, 2 top, 4 right, 8 bottom.
    bool TestFlag(int bit) const;
    void SetFlag(int bits, bool on) const;
    // The port's placement (where it lies on its module's body and in the
    // parent panel, with its edges and anchors); none without a port.
    std::optional<CInstModuleGui::Placement> GetPlacement() const;
    void SetPlacement(const std::optional<CInstModuleGui::Placement>& placement) const;
    // The label of the module the port belongs to.
    CString GetName() const;
    bool operator==(const CViewUpdate& other) const { return m_port == other.m_port; }

    // Moves each item with a port by the offset.
    static void OffsetItems(const std::vector<CViewUpdate>& items, const PointF& offset);

private:
    CInstModuleGui* m_port = nullptr;             // borrowed, may be null
    std::vector<IGuiItemTransform*> m_transforms; // borrowed, nearest the port first
};

class CGuiViewRef {
public:
    CGuiViewRef() = default;
    CGuiViewRef(CInstWirelessIn* receiver, CInstWirelessOut* transmitter)
        : m_receiver(receiver), m_transmitter(transmitter)
    {}

    bool IsEmpty() const { return !m_receiver || !m_transmitter; }
    CInstWirelessIn* GetReceiver() const { return m_receiver; }
    CInstWirelessOut* GetTransmitter() const { return m_transmitter; }
    // The view areas of the GUI ports the receiver's output reaches.
    std::vector<RectF> GetAreas() const;
    bool HitTest(const PointF& point) const;
    // The view spans two or more panels.
    bool IsGrouped() const;
    RectF GetBounds() const;
    bool IsLinkedTo(const CViewUpdate& item) const;
    // The receiver's place in the transmitter's order; -1 when empty.
    int GetPosition() const;
    int GetLastPosition() const;
    bool IsNotLast() const;
    bool IsNotFirst() const;
    void MoveTo(int index) const;
    bool operator==(const CGuiViewRef& other) const
    {
        return m_receiver == other.m_receiver && m_transmitter == other.m_transmitter;
    }

private:
    CInstWirelessIn* m_receiver = nullptr;     // borrowed
    CInstWirelessOut* m_transmitter = nullptr; // borrowed
};
