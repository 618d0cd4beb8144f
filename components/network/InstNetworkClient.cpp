/*
 * Turns triggers on the inputs into socket calls, and the events the socket posts back into
 * outputs and log lines. A connect trigger only begins the opening; event 0 later leads to
 * OnConnected, which starts the reader and settles m_connected, the flag that sending and
 * disconnecting test first. Received text arrives as event 2 and lines for the log as events 3 and
 * 5. The end of a TCP connection arrives as event 4 and takes the same path as a disconnect
 * trigger.
 */
#include "components/network/InstNetworkClient.h"

#include "components/data/memory/MemPins.h"
#include "components/network/NetworkTexts.h"
#include "model/ComponentFactory.h"

#include <chrono>

namespace {

enum Input {
    inHost,
    inPort,
    inLocalPort,
    inProtocol,
    inConnect,
    inDisconnect,
    inData,
    inHex,
    inSend,
    inLogging,
    inClear
};
enum Output { outConnected, outReceived, outSent, outLog };

CString FormatAddress(const sockaddr_in& address)
{
    // In host byte order the first part of the address is the top byte, so 0x7F000001 is written
    // as 127.0.0.1.
    const DWORD ip = ntohl(address.sin_addr.s_addr);
    CString text;
    text.Format("IP: %u.%u.%u.%u, Port: %d", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF,
                ntohs(address.sin_port));
    return text;
}

} // namespace

CInstNetworkClient::CInstNetworkClient(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstNetworkBase(kTypeId, engine, parent, x, y, outReceived, outLog)
{
    m_socket.SetComponent(this);
}

CInstNetworkClient::~CInstNetworkClient()
{
    m_socket.Close();
}

void CInstNetworkClient::OnRemoved()
{
    CInstNetworkBase::OnRemoved();
    Disconnect();
}

void CInstNetworkClient::Initialise()
{
    const int id = NewTriggerId();
    m_logging = PullBoolean(*this, inLogging, id);
    m_hex = PullBoolean(*this, inHex, id);
    m_socket.SetHexMode(m_hex);
    // Counts through the enum, so a new output has to stay between outConnected and outLog to be
    // fired here.
    for (int output = outConnected; output <= outLog; ++output)
        Fire(*this, output, NewTriggerId());
}

bool CInstNetworkClient::IsInputActive(int index)
{
    return (index == inHost || index == inData || index == inSend) && HasLinkedInput(index);
}

bool CInstNetworkClient::R2L_GetBoolean(int /*id*/, short index)
{
    return index == outConnected && m_connected;
}

CString CInstNetworkClient::R2L_GetString(int /*id*/, short index)
{
    if (index == outReceived)
        return m_received;
    if (index == outLog)
        return m_log.GetText();
    return CString();
}

void CInstNetworkClient::L2R_TriggerId(int id, short index)
{
    // Read before any action, so that the action already logs, or does not, by the current
    // setting; this is why inLogging has no case of its own.
    m_logging = PullBoolean(*this, inLogging, id);
    switch (index) {
    case inConnect: Connect(id); break;
    case inDisconnect: Disconnect(); break;
    case inHex:
        m_hex = PullBoolean(*this, inHex, id);
        m_socket.SetHexMode(m_hex);
        break;
    case inSend: Send(id); break;
    case inClear:
        // Only the log is emptied; the last received data stays on its output.
        m_log.Clear();
        Fire(*this, outLog, id);
        break;
    default: break;
    }
}

void CInstNetworkClient::Connect(int id)
{
    const CString host = PullString(*this, inHost, id);
    const int port = PullInt(*this, inPort, id);
    const int local = PullInt(*this, inLocalPort, id);
    CString protocol = PullString(*this, inProtocol, id);
    protocol.MakeLower();
    m_portText.Format("%d", port);
    // Anything but "udp", in whatever case, means TCP, an empty text included.
    m_tcp = protocol != "udp";
    CString localText;
    localText.Format("%d", local);
    m_socket.OpenClient(host, m_portText, localText, AF_INET, m_tcp ? SOCK_STREAM : SOCK_DGRAM);
}

void CInstNetworkClient::OnConnected(int id)
{
    const CString host = PullString(*this, inHost, id);
    m_portText.Format("%d", PullInt(*this, inPort, id));
    // The event alone does not mean success: only a reader that starts makes the connection count,
    // and otherwise the output fires as false.
    m_connected = m_socket.StartReader();
    Fire(*this, outConnected, id);
    CString text;
    if (!m_connected) {
        text = "Couldn't find server - no connection made";
    } else if (m_tcp) {
        text = "Connection established with server: " + host + " on port " + m_portText;
    } else {
        sockaddr_in local{};
        m_socket.GetLocalAddress(local);
        text = "Socket created " + FormatAddress(local);
    }
    AppendLog(text);
}

void CInstNetworkClient::Disconnect()
{
    // A removal, a trigger and an ended connection can all lead here; once one has disconnected,
    // the others neither fire nor log again.
    if (!m_connected)
        return;
    // What was sent goes out first, unless the peer does not read: that is
    // not waited for longer than a second.
    m_socket.FlushWrites(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    m_socket.Close();
    m_connected = m_socket.IsOpen();
    Fire(*this, outConnected, NewTriggerId());
    AppendLog("Socket closed");
}

void CInstNetworkClient::Send(int id)
{
    SendData(m_connected, inData, outSent, id, [this](const std::vector<unsigned char>& bytes) {
        return m_socket.WriteQueued(bytes.data(), static_cast<int>(bytes.size()));
    });
}

void CInstNetworkClient::HandleSyncEvent(SyncEvent* event)
{
    const int id = NewTriggerId();
    switch (event->GetIndex()) {
    case 0: OnConnected(id); break;
    case 2:
        for (const CString& text : TakeReceivedTexts(*event))
            OnReceived(text);
        break;
    case 3:
        if (const CString* text = event->AsString())
            AppendLog(*text);
        break;
    case 4:
        // The record is taken before the mode is tested, so it is freed in UDP mode too, where the
        // event has no other effect.
        if (const auto record = TakeRecord(*event); record && m_tcp && record->code == CSocketComm::kConnectionEnded)
            Disconnect();
        break;
    case 5:
        // Unlike the lines of event 3, these are logged in TCP mode only.
        if (const CString* text = event->AsString(); text && m_tcp)
            AppendLog(*text);
        break;
    default: break;
    }
}

REGISTER_COMPONENT_CLASS(CInstNetworkClient, CreateComponentOf<CInstNetworkClient>);
