/*
 * Runs one device link from triggers and the tick. IsConnected, GetReceived, Send and Close are
 * virtual, so a derived class can put another link under the same tick logic. m_connected holds
 * the state last recorded for output 0 while IsConnected asks the link itself, and OnTick detects
 * a loss by the two differing. Open checks its index against the lists, so they must be filled
 * first.
 */
#include "components/hardware/InstHID.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

namespace {

enum Input { inIndex, inOpen, inClose, inReport, inSend, inRefresh };
enum Output { outConnected, outProducts, outManufacturers, outHardwareIds, outReceived };

} // namespace

CInstHID::CInstHID(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(typeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstHID::~CInstHID()
{
    m_device.Close();
}

void CInstHID::OnRemoved()
{
    m_device.Close();
    m_connected = false;
    m_received.Empty();
}

void CInstHID::Initialise()
{
    RefreshDeviceLists();
    const int id = NewTriggerId();
    // Relies on the outputs being numbered without gaps, 0 to 4; all five share one trigger id.
    for (int output = outConnected; output <= outReceived; ++output)
        Fire(*this, output, id);
}

bool CInstHID::R2L_GetBoolean(int /*id*/, short index)
{
    return index == outConnected && m_connected;
}

CString CInstHID::R2L_GetString(int /*id*/, short index)
{
    return index == outReceived ? m_received : CString();
}

StringArray* CInstHID::R2L_GetStringArray(int /*id*/, short index)
{
    switch (index) {
    case outProducts: return &m_products;
    case outManufacturers: return &m_manufacturers;
    case outHardwareIds: return &m_hardwareIds;
    default: return nullptr;
    }
}

void CInstHID::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case inOpen: Open(-1); break;
    case inClose:
        Close();
        // Close fires output 0 only, so the emptied report is announced here.
        Fire(*this, outReceived, id);
        break;
    case inSend:
        if (IsConnected())
            m_device.WriteReport(PullString(*this, inReport, id));
        break;
    case inRefresh:
        RefreshDeviceLists();
        Fire(*this, outProducts, id);
        Fire(*this, outManufacturers, id);
        Fire(*this, outHardwareIds, id);
        break;
    default: break;
    }
}

void CInstHID::OnTick()
{
    // Must come first, so that a failed device already counts as disconnected in the test below.
    m_device.CloseIfFailed();
    if (m_connected && !IsConnected()) {
        m_connected = false;
        Fire(*this, outConnected, NewTriggerId());
        OnDisconnected();
    }
    // Asked again because the handlers just run may have changed the link.
    if (IsConnected()) {
        PollReceived();
        OnConnectedTick();
    }
}

void CInstHID::Close()
{
    if (!IsConnected())
        return;
    m_device.Close();
    m_connected = false;
    m_received.Empty();
    Fire(*this, outConnected, NewTriggerId());
}

void CInstHID::OnReceived(const CString& /*text*/)
{
    Fire(*this, outReceived, NewTriggerId());
}

bool CInstHID::Send(const CString& text)
{
    if (!IsConnected())
        return false;
    m_device.QueueReport(text);
    return true;
}

void CInstHID::Unqueue(const CString& text)
{
    m_device.Unqueue(text);
}

bool CInstHID::IsConnected()
{
    return m_device.IsOpen();
}

CString CInstHID::GetReceived()
{
    return m_device.GetReport();
}

void CInstHID::Open(int index)
{
    Close();
    if (index < 0)
        index = PullInt(*this, inIndex, NewTriggerId());
    // With three devices listed, 0 to 2 pass; 3 returns with the previous device already closed.
    if (index < 0 || index >= static_cast<int>(m_hardwareIds.size()))
        return;
    m_device.StartReader(index);
    if (IsConnected()) {
        m_connected = true;
        Fire(*this, outConnected, NewTriggerId());
    }
}

void CInstHID::RefreshDeviceLists()
{
    m_device.Enumerate(m_products, m_manufacturers, m_hardwareIds);
}

void CInstHID::PollReceived()
{
    const CString text = GetReceived();
    // Only a changed text counts: the same report twice in a row raises one event. It is stored
    // before OnReceived so that receivers pulling output 4 get the new text.
    if (text != m_received) {
        m_received = text;
        OnReceived(text);
    }
}

REGISTER_COMPONENT_CLASS(CInstHID, CreateComponentOf<CInstHID>);
