/*
 * Maps a GUI port's rectangle between port and panel coordinates, passes its flags and placement
 * through, and answers questions about one view from its receiver and transmitter. Reading a
 * rectangle walks the transforms from the port outwards and writing walks them backwards, so the
 * two loops must stay mirror images. Nothing is cached here: results come from the model at the
 * time of the call, and the setters are const because they change the port, not the record.
 */
#include "editor/panel/GuiItemRefs.h"

#include "model/GuiItemTransform.h"
#include "model/GuiViewLinks.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

RectF CViewUpdate::GetRect() const
{
    if (!m_port)
        return RectF();
    RectF rect = m_port->GetViewArea();
    for (IGuiItemTransform* transform : m_transforms)
        rect = transform->ToParent(rect);
    return rect;
}

void CViewUpdate::SetRect(const RectF& rect) const
{
    if (!m_port)
        return;
    RectF mapped = rect;
    // Undoes GetRect step by step: with transforms {A, B}, GetRect gives
    // B.ToParent(A.ToParent(r)), so the way back is A.ToChild(B.ToChild(rect)).
    for (auto t = m_transforms.rbegin(); t != m_transforms.rend(); ++t)
        mapped = (*t)->ToChild(mapped);
    m_port->SetViewArea(true, mapped);
}

bool CViewUpdate::TestFlag(int bit) const
{
    return m_port && m_port->TestFlag(static_cast<BYTE>(bit));
}

void CViewUpdate::SetFlag(int bits, bool on) const
{
    if (m_port)
        m_port->SetFlag(true, static_cast<BYTE>(bits), on);
}

std::optional<CInstModuleGui::Placement> CViewUpdate::GetPlacement() const
{
    return m_port ? std::optional(m_port->GetPlacement()) : std::nullopt;
}

void CViewUpdate::SetPlacement(const std::optional<CInstModuleGui::Placement>& placement) const
{
    if (m_port && placement)
        m_port->SetPlacement(*placement);
}

CString CViewUpdate::GetName() const
{
    CInstCustom* owner = m_port ? m_port->GetParent() : nullptr;
    return owner ? owner->GetLabel() : CString();
}

void CViewUpdate::OffsetItems(const std::vector<CViewUpdate>& items, const PointF& offset)
{
    for (const CViewUpdate& item : items) {
        if (!item.m_port)
            continue;
        // The offset is added after mapping to panel coordinates, so items behind different
        // transforms are asked to move by the same panel distance.
        RectF rect = item.GetRect();
        rect.Offset(offset);
        item.SetRect(rect);
    }
}

std::vector<RectF> CGuiViewRef::GetAreas() const
{
    return m_receiver ? GetLinkedViewAreas(m_receiver) : std::vector<RectF>();
}

bool CGuiViewRef::HitTest(const PointF& point) const
{
    // Tests the separate areas, not GetBounds, so a point in the gap between two areas of a
    // grouped view is no hit.
    for (const RectF& area : GetAreas())
        if (area.Contains(point))
            return true;
    return false;
}

bool CGuiViewRef::IsGrouped() const
{
    return GetAreas().size() >= 2;
}

RectF CGuiViewRef::GetBounds() const
{
    return m_receiver ? GetLinkedViewBounds(m_receiver) : RectF();
}

bool CGuiViewRef::IsLinkedTo(const CViewUpdate& item) const
{
    return m_receiver && IsLinkedToModuleGui(m_receiver, item.GetPort());
}

int CGuiViewRef::GetPosition() const
{
    return IsEmpty() ? -1 : m_transmitter->GetReceiverPosition(m_receiver);
}

int CGuiViewRef::GetLastPosition() const
{
    // Three receivers give 2. An empty record gives 0 here but -1 from GetPosition.
    return IsEmpty() ? 0 : m_transmitter->CountReceivers() - 1;
}

bool CGuiViewRef::IsNotLast() const
{
    return !IsEmpty() && !m_transmitter->IsLastReceiver(m_receiver);
}

bool CGuiViewRef::IsNotFirst() const
{
    return !IsEmpty() && !m_transmitter->IsFirstReceiver(m_receiver);
}

void CGuiViewRef::MoveTo(int index) const
{
    if (!IsEmpty())
        m_transmitter->MoveReceiver(m_receiver, static_cast<short>(index));
}
