/*
 * Ties a module to one port of a hub and passes data and commands between the two. A trigger on
 * input 0 pulls a port id, attaches to or leaves the hub it names, queues the announcement and
 * hands the port's data to OnClawData. The hub fires that same input for new data, so each record
 * runs through the attach step again. A trigger on another input only announces here, and derived
 * classes add their command to it.
 */
#include "components/hardware/InstGbxBase.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/GrisboxAttentionMarker.h"
#include "components/hardware/HexText.h"
#include "components/hardware/InstGrisbox.h"
#include "model/ConnectorIn.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace {

constexpr char kAnnouncement[] = "2358"; // X
constexpr char kCommand[] = "2343";      // C
constexpr char kRefusedText[] = "The Grisbox hub refused this module on that claw.\n\nLink it to another claw.";

} // namespace

CInstGbxBase::CInstGbxBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstGbxBase::~CInstGbxBase()
{
    // The module gives back what it holds at the hub, or its claw would stay reserved; a hub that
    // has left the list is not touched.
    if (CInstGrisbox* hub = GetHub()) {
        hub->FreeClaw(m_clawIndex + 1);
        hub->ReleaseExclusive(m_clawIndex + 1);
    }
}

CInstGrisbox* CInstGbxBase::GetHub() const
{
    const auto& hubs = GrisboxHubList();
    // Only addresses are compared, so m_hub is not dereferenced even when its hub is already
    // destroyed.
    return m_hub && std::find(hubs.begin(), hubs.end(), m_hub) != hubs.end() ? m_hub : nullptr;
}

void CInstGbxBase::Initialise()
{
    FireAllOutputs();
}

void CInstGbxBase::FireAllOutputs()
{
    const int id = NewTriggerId();
    for (int output = 0; output < GetOutputCount(); ++output)
        Fire(*this, output, id);
}

void CInstGbxBase::OnInputLinksChanged(short index)
{
    if (index != 0)
        return;
    // The attach step alone would not clear the mark, because a port id of 0 leaves m_refused as
    // it was.
    L2R_TriggerId(NewTriggerId(), 0);
    const CConnectorIn* input = GetInput(0);
    if (!input || !input->HasLinks())
        m_refused = false;
}

bool CInstGbxBase::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index == 0 && input && input->HasLinks();
}

void CInstGbxBase::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value)
{
    CInst::DrawAt(g, position, zoom, value);
    if (m_refused && m_symbol)
        DrawAttentionMarker(g, *m_symbol, position, zoom);
}

void CInstGbxBase::OnItemClick(CViewMouseEvent& event)
{
    if (event.m_kind == CViewMouseEvent::leftPressed)
        ShowRefusedMessage();
}

CHitRecord* CInstGbxBase::HitTestItem(const PointF& point)
{
    if (!m_refused || !m_symbol || !IsOnAttentionMarker(point, m_symbol->GetHeight()))
        return nullptr;
    m_hit.m_item = -1;
    return &m_hit;
}

bool CInstGbxBase::R2L_GetBoolean(int /*id*/, short index)
{
    return index == 0 && GetHub();
}

void CInstGbxBase::L2R_TriggerId(int id, short index)
{
    if (index != 0) {
        Announce();
        return;
    }
    AttachToHub();
    Announce();
    if (GetHub())
        OnClawData(id);
}

void CInstGbxBase::ShowRefusedMessage()
{
    AfxMessageBox(kRefusedText, MB_OK);
}

void CInstGbxBase::AttachToHub()
{
    const int portId = PullInt(*this, 0, NewTriggerId());
    // The top byte is the port and the low 16 bits are the hub number, counted from 1: 0x03000001
    // is port 3 of hubs[0].
    const int port = portId >> 24;
    const int hubNumber = portId & 0xFFFF;

    CInstGrisbox* const old = GetHub();
    if (old) {
        // Old claims go before CanAttach asks for new ones; otherwise a sensor moving from claw 1
        // to claw 2 could be blocked by its own reservation.
        old->FreeClaw(m_clawIndex + 1);
        old->ReleaseExclusive(m_clawIndex + 1);
    }
    const int oldClawIndex = m_clawIndex;
    const bool oldRefused = m_refused;
    m_hub = nullptr;

    const auto& hubs = GrisboxHubList();
    if (portId != 0 && hubNumber >= 1 && hubNumber <= static_cast<int>(hubs.size())) {
        if (CInstGrisbox* candidate = hubs[static_cast<std::size_t>(hubNumber - 1)]) {
            if (CanAttach(*candidate, port)) {
                m_hub = candidate;
                m_clawIndex = port - 1;
                m_refused = false;
            } else {
                m_refused = true;
            }
        }
        if (m_refused != oldRefused)
            RedrawMarkerOf(*this);
    }
    if (!m_hub) {
        m_clawIndex = 0;
        m_announced = false;
        // m_hub is already null here, so the old hub and claw are passed along; old is null if
        // nothing was attached.
        OnLeftClaw(old, oldClawIndex);
    }
    if (m_hub != old) {
        if (m_hub)
            OnAttached();
        else
            OnDetached();
    }
}

void CInstGbxBase::OnDetached()
{
    // Values are reset first, so that a receiver reading the fired outputs gets the reset ones.
    ResetValues();
    FireAllOutputs();
}

void CInstGbxBase::OnAttached()
{
    if (GetInputCount() < 2)
        return;
    const int id = NewTriggerId();
    // The call is virtual, so each input sends the derived class's command to the newly attached
    // module.
    for (int input = 1; input < GetInputCount(); ++input)
        L2R_TriggerId(id, static_cast<short>(input));
}

void CInstGbxBase::Announce()
{
    CInstGrisbox* hub = GetHub();
    if (!hub || m_announced)
        return;
    // Claw index 2 and type 8 give "23580308".
    hub->QueueModuleMessage(kAnnouncement + GetClawPrefix());
    m_announced = true;
}

CString CInstGbxBase::GetClawPrefix()
{
    return GetHub() ? ToHexByte(m_clawIndex + 1) + ToHexByte(GetModuleType()) : CString();
}

bool CInstGbxBase::SendToHub(const CString& text)
{
    CInstGrisbox* hub = GetHub();
    // On a serial link true means queued, not delivered.
    return hub && hub->Send(text);
}

bool CInstGbxBase::SendCommand(const CString& payload)
{
    return GetHub() && SendToHub(kCommand + GetClawPrefix() + payload);
}

CString CInstGbxBase::ClawData() const
{
    CInstGrisbox* hub = GetHub();
    return hub ? hub->GetClawData(m_clawIndex) : CString();
}

int DataByte(const CString& data, int k)
{
    // k counts bytes of two digits each: byte 1 of "0A1F" is "1F", 31.
    return ParseHex(data.Mid(2 * k, 2));
}

int DataWord(const CString& data, int k)
{
    // k counts bytes here too, not words: k = 1 in "01020304" reads "0203", 515.
    return ParseHex(data.Mid(2 * k, 4));
}
