/*
 * Runs a server over a row of socket slots, where m_listening names the slot that accepts the next
 * client or, in UDP mode, carries all traffic. Start opens a listener in that slot. When a client
 * connects, OnSocketEvent moves the listener from the slot to m_spareListener, FindFreeSocket
 * picks another slot and Start lets that one adopt it. With no slot free, the listener waits in
 * m_spareListener until a connection ends. Sends and control texts both go out through WriteToAll,
 * which needs m_listening to be right to tell clients from the listener.
 */
#include "components/network/InstNetworkServer.h"

#include "components/data/memory/MemPins.h"
#include "components/network/NetworkTexts.h"
#include "model/ComponentFactory.h"

#include <chrono>
#include <cstring>
#include <utility>

namespace {

enum Input { inAddress, inPort, inProtocol, inStart, inStop, inData, inHex, inSend, inLogging, inClear };
enum Output { outRunning, outAddress, outReceived, outSent, outLog };

} // namespace

CInstNetworkServer::CInstNetworkServer(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstNetworkBase(kTypeId, engine, parent, x, y, outReceived, outLog)
{
    for (CSyncInstSocket& socket : m_sockets) {
        socket.SetComponent(this);
        socket.SetServer(true);
    }
    FindFreeSocket();
}

CInstNetworkServer::~CInstNetworkServer()
{
    for (CSyncInstSocket& socket : m_sockets)
        socket.Close();
    // While it waits for a slot the listener is a bare handle that no socket object would close.
    if (m_spareListener != INVALID_SOCKET)
        closesocket(m_spareListener);
}

void CInstNetworkServer::OnRemoved()
{
    CInstNetworkBase::OnRemoved();
    Stop();
}

void CInstNetworkServer::SetHexMode(bool hex)
{
    // Every slot gets the mode, open or not, so one that begins to listen later already has it.
    m_hex = hex;
    for (CSyncInstSocket& socket : m_sockets)
        socket.SetHexMode(hex);
}

void CInstNetworkServer::Initialise()
{
    const int id = NewTriggerId();
    m_logging = PullBoolean(*this, inLogging, id);
    SetHexMode(PullBoolean(*this, inHex, id));
    for (int output = outRunning; output <= outSent; ++output)
        Fire(*this, output, NewTriggerId());
}

bool CInstNetworkServer::IsInputActive(int index)
{
    return (index == inData || index == inSend) && HasLinkedInput(index);
}

bool CInstNetworkServer::R2L_GetBoolean(int /*id*/, short index)
{
    return index == outRunning && m_running;
}

CString CInstNetworkServer::R2L_GetString(int /*id*/, short index)
{
    switch (index) {
    case outAddress: return m_address;
    case outReceived: return m_received;
    // With logging off the output reads as empty, though m_log keeps its lines until they are
    // cleared.
    case outLog: return m_logging ? m_log.GetText() : CString();
    default: return CString();
    }
}

void CInstNetworkServer::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case inStart:
        m_logging = PullBoolean(*this, inLogging, id);
        // A stop while all slots served clients left none chosen.
        if (m_listening < 0)
            FindFreeSocket();
        Start();
        break;
    case inStop: Stop(); break;
    case inHex: SetHexMode(PullBoolean(*this, inHex, id)); break;
    case inSend: Send(id); break;
    case inLogging: m_logging = PullBoolean(*this, inLogging, id); break;
    case inClear:
        m_log.Clear();
        m_received.Empty();
        Fire(*this, outReceived, id);
        Fire(*this, outLog, id);
        break;
    default: break;
    }
}

void CInstNetworkServer::FindFreeSocket()
{
    // The lowest closed slot wins: with 0 and 1 open and 2 closed, slot 2 is chosen. If all are
    // open, -1 remains, which makes Start return at once and WriteToAll count every open slot as a
    // client.
    m_listening = -1;
    for (int slot = 0; slot < kSockets; ++slot) {
        if (!m_sockets[static_cast<std::size_t>(slot)].IsOpen()) {
            m_listening = slot;
            return;
        }
    }
    CString text;
    text.Format("Exceeded max number of sockets (%d)", kSockets);
    AppendLog(text);
}

void CInstNetworkServer::Start()
{
    if (m_listening < 0)
        return;
    CSyncInstSocket& socket = m_sockets[static_cast<std::size_t>(m_listening)];
    // A start while the slot already listens changes nothing: opening it
    // again would fail and report a running server as stopped.
    if (m_running && socket.IsOpen())
        return;
    const int id = NewTriggerId();
    CString address = PullString(*this, inAddress, id);
    if (address.IsEmpty()) {
        // The computer's own first address, not every interface.
        char local[64] = {};
        GetLocalHostAddressText(local, sizeof local);
        address = local;
    }
    CString protocol = PullString(*this, inProtocol, id);
    protocol.MakeLower();
    m_portText.Format("%d", PullInt(*this, inPort, id));
    m_tcp = protocol != "udp";
    bool opened = false;
    // In UDP mode each datagram is queued with an address in front, as WriteToAll builds it. In
    // TCP mode the slot keeps its listener after accepting, so that OnSocketEvent can release it
    // and pass it on.
    socket.SetSmartAddressing(!m_tcp);
    socket.SetKeepListener(m_tcp);
    // For TCP, a listener that is waiting is adopted before a new one would be opened. The
    // exchange empties the member in the same step, so the handle never has two owners.
    if (!m_tcp)
        opened = socket.OpenServer(address, m_portText, AF_INET, SOCK_DGRAM, CSocketComm::kBroadcast);
    else if (m_spareListener != INVALID_SOCKET)
        opened = socket.AdoptListener(std::exchange(m_spareListener, INVALID_SOCKET));
    else {
        // Reusing the address lets a restart bind over the last run's
        // connections that are still closing; a second listener on the port
        // stays refused.
        opened = socket.OpenServer(address, m_portText, AF_INET, SOCK_STREAM, CSocketComm::kReuseAddress);
    }

    // Tells a fresh start from a move to the next slot. On a move that succeeds both values are
    // true, so the address is not looked up, logged or announced to the clients again.
    const bool was = m_running;
    m_running = opened && socket.StartReader();
    Fire(*this, outRunning, NewTriggerId());
    if (m_running && !was) {
        char name[256] = {};
        char text[64] = {};
        GetLocalHostName(name, sizeof name);
        GetLocalHostAddressText(text, sizeof text);
        m_address = text;
        AppendLog(CString("Server now running on: ") + name + ", IP: " + m_address + " Port: " + m_portText);
    } else if (!m_running) {
        AppendLog("Could not start server, port may already be in use");
    }
    if (m_running != was)
        SendControlText(m_running ? kRunningAnswer : kStoppedNotice);
    Fire(*this, outAddress, NewTriggerId());
}

void CInstNetworkServer::Stop()
{
    if (!m_running)
        return;
    // Has to come while m_running is still true, since SendControlText refuses to send otherwise.
    SendControlText(kStoppedNotice);
    // The notice goes out before the sockets close, unless a peer does not
    // read: that one is not waited for longer than a second.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // All slots share the one deadline, so ten slow peers together are waited for about a second,
    // not a second each.
    for (CSyncInstSocket& socket : m_sockets) {
        socket.FlushWrites(until);
        socket.Close();
    }
    // Left open, a listener that waits for a slot would keep the port taken after the stop.
    if (m_spareListener != INVALID_SOCKET)
        closesocket(std::exchange(m_spareListener, INVALID_SOCKET));
    m_running = false;
    Fire(*this, outRunning, NewTriggerId());
    m_address.Empty();
    Fire(*this, outAddress, NewTriggerId());
    AppendLog("Server stopped running");
}

bool CInstNetworkServer::WriteToAll(const std::vector<unsigned char>& bytes)
{
    const int n = static_cast<int>(bytes.size());
    bool queued = true;
    if (m_tcp) {
        for (int slot = 0; slot < kSockets; ++slot) {
            CSyncInstSocket& socket = m_sockets[static_cast<std::size_t>(slot)];
            // The listening slot is open but has no client yet, so it is passed over. The write
            // stands to the left of &&, so a full queue at one client does not keep the bytes from
            // the next; the result is still false if any write failed.
            if (slot != m_listening && socket.IsOpen())
                queued = socket.WriteQueued(bytes.data(), n) && queued;
        }
        return queued;
    }
    // No socket to write to counts as success, so no full queue is reported.
    if (m_listening < 0)
        return true;
    // To 255.255.255.255: the smart socket sends to every recorded peer.
    sockaddr_in everyone{};
    CSocketComm::SetSockAddr(everyone, "255.255.255.255", m_portText, AF_INET);
    // One buffer holds the address and then the data: 5 bytes to send make kAddressSize + 5 in
    // all.
    std::vector<unsigned char> datagram(CSocketComm::kAddressSize + bytes.size());
    std::memcpy(datagram.data(), &everyone, CSocketComm::kAddressSize);
    std::memcpy(datagram.data() + CSocketComm::kAddressSize, bytes.data(), bytes.size());
    return m_sockets[static_cast<std::size_t>(m_listening)].WriteQueued(datagram.data(),
                                                                        static_cast<int>(datagram.size()));
}

void CInstNetworkServer::Send(int id)
{
    SendData(m_running, inData, outSent, id,
             [this](const std::vector<unsigned char>& bytes) { return WriteToAll(bytes); });
}

void CInstNetworkServer::SendControlText(const CString& text)
{
    if (!m_running) {
        AppendLog("No connection - cannot send data");
        return;
    }
    // Sent as plain text whatever the hex mode. Read as hexadecimal, "QMSERVER?" would shrink to
    // the four bytes 0, 0, 0, 14.
    const std::vector<unsigned char> bytes = BytesToSend(text, false);
    if (!bytes.empty() && !WriteToAll(bytes))
        AppendLog(kSendQueueFullText);
}

void CInstNetworkServer::OnSocketEvent(int code, CSyncInstSocket* socket)
{
    // One UDP socket serves all peers, so there is no slot to hand on or to free.
    if (!m_tcp)
        return;
    if (code == CSocketComm::kClientConnected) {
        // The order matters: the listener is released and stored first, because Start adopts it
        // from m_spareListener. FindFreeSocket then passes over this slot, which is open with its
        // client, and if it finds none, Start returns and the listener stays stored.
        const SOCKET listener = socket->ReleaseListener();
        if (listener != INVALID_SOCKET) {
            // Overwriting an earlier handle without closing it would leak it.
            if (m_spareListener != INVALID_SOCKET)
                closesocket(m_spareListener);
            m_spareListener = listener;
        }
        FindFreeSocket();
        Start();
    } else if (code == CSocketComm::kAcceptFailed || code == CSocketComm::kConnectionEnded) {
        socket->Close();
        // Only when all slots were taken does listening have to resume here. Otherwise a slot is
        // already chosen, and the closed one is simply free for a later search.
        if (m_listening < 0) {
            FindFreeSocket();
            Start();
        }
    }
}

void CInstNetworkServer::HandleSyncEvent(SyncEvent* event)
{
    switch (event->GetIndex()) {
    case 2:
        for (const CString& text : TakeReceivedTexts(*event)) {
            // The handshake request is answered, neither stored nor logged.
            if (text == kHandshakeRequest)
                SendControlText(kRunningAnswer);
            else
                OnReceived(text);
        }
        break;
    case 3:
        if (const CString* text = event->AsString())
            AppendLog(*text);
        break;
    case 4:
        // The record lives until the end of this statement, so it outlasts the call that uses its
        // fields.
        if (const auto record = TakeRecord(*event))
            OnSocketEvent(record->code, record->socket);
        break;
    default: break;
    }
}

REGISTER_COMPONENT_CLASS(CInstNetworkServer, CreateComponentOf<CInstNetworkServer>);
