/*
 * Runs an IPv4 socket from opening to shutdown and moves bytes between it and a derived class.
 * OpenServer and AdoptListener put a socket straight into m_socket, whereas OpenClient parks one
 * in m_pending until ConnectPending promotes it. StartReader then lets Run accept a client where
 * needed and hand what Read returns to OnDataReceived. Outgoing bytes go through Write at once, or
 * through WriteQueued to RunWriter, which calls Write itself. Close wakes the waiting threads,
 * joins them and resets the state, so the object can be opened again.
 */
#include "engine/SocketComm.h"

#include "platform/WinError.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kBroadcastAddress = 0xFFFFFFFFu;

// Compares field by field, so the padding bytes of sockaddr_in cannot make equal peers differ.
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

void CloseSocket(SOCKET socket)
{
    if (socket != INVALID_SOCKET)
        closesocket(socket);
}

} // namespace

DWORD ResolveHostAddress(const char* name)
{
    char local[256] = {};
    if (!name) {
        if (gethostname(local, sizeof local - 1) != 0)
            return kBroadcastAddress;
        name = local;
    }
    if (std::strcmp(name, "255.255.255.255") == 0)
        return kBroadcastAddress;
    in_addr dotted{};
    if (inet_pton(AF_INET, name, &dotted) == 1)
        return ntohl(dotted.s_addr);
    DWORD address = 0;
    return LookUpHostAddress(name, address) ? address : kBroadcastAddress;
}

bool GetLocalHostAddressText(char* buffer, int size)
{
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    char name[256] = {};
    DWORD address = 0;
    if (gethostname(name, sizeof name - 1) != 0 || !LookUpHostAddress(name, address))
        return false;
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    if (static_cast<int>(std::strlen(text)) >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::strcpy(buffer, text);
    return true;
}

bool GetLocalHostName(char* buffer, int size)
{
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!LookUpLocalHostName(buffer, size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

CSocketComm::CSocketComm() : m_buffer(kAddressSize + kReceiveCapacity) {}

CSocketComm::~CSocketComm()
{
    Close();
    if (m_started)
        WSACleanup();
}

void CSocketComm::StartWinsock()
{
    WSADATA data;
    // At most one start-up succeeds per object, which the destructor balances with one WSACleanup.
    if (!m_started)
        m_started = WSAStartup(MAKEWORD(2, 0), &data) == 0;
}

bool CSocketComm::SetSockAddr(sockaddr_in& address, const char* host, const char* service, int family)
{
    address = sockaddr_in{};
    int port = 0;
    // A leading digit selects the numeric form: "8080" gives 8080, while "70000" is out of range
    // and gives 0. Other text is looked up as a service name. Port 0 in a bind lets the system
    // choose.
    if (service && std::isdigit(static_cast<unsigned char>(service[0]))) {
        const long number = std::strtol(service, nullptr, 10);
        port = number >= 0 && number <= 0xFFFF ? static_cast<int>(number) : 0;
    } else if (service && *service) {
        port = LookUpServicePort(service, nullptr);
    }
    address.sin_family = static_cast<sa_family_t>(family);
    address.sin_port = htons(static_cast<WORD>(port));
    address.sin_addr.s_addr = htonl(host ? ResolveHostAddress(host) : INADDR_ANY);
    return !host || address.sin_addr.s_addr != 0 || port != 0;
}

void CSocketComm::AbandonConnect()
{
    if (!m_connectThread.IsRunning())
        return;
    // The thread may be using the pending socket until Wait returns, so closing comes after it.
    // The waker is reset last, since a signal left standing would end the next connect's wait at
    // once.
    m_waker.Signal();
    m_connectThread.Wait();
    ClosePending();
    m_waker.Reset();
}

bool CSocketComm::OpenClient(const char* host, const char* service, const char* localService, int family, int type)
{
    if (IsOpen())
        return false;
    AbandonConnect();
    // Covers a pending socket whose connect thread has already ended, for which AbandonConnect
    // returns early.
    ClosePending();
    StartWinsock();
    m_datagram = type == SOCK_DGRAM;
    const SOCKET socket = ::socket(family, type, 0);
    if (socket == INVALID_SOCKET)
        return false;
    sockaddr_in local{};
    SetSockAddr(local, nullptr, localService, family);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        closesocket(socket);
        return false;
    }
    // The socket and both names are stored before Connect, because the new thread may read them as
    // soon as it starts.
    m_pending = socket;
    m_host = host ? host : "";
    m_service = service ? service : "";
    return Connect();
}

bool CSocketComm::Connect()
{
    return m_connectThread.Start([this] { ConnectThreadProc(); });
}

// Connects the parked socket to m_remote, which must be filled in beforehand. A failed or woken
// wait closes the socket; success moves it to m_socket.
bool CSocketComm::ConnectPending()
{
    const SOCKET socket = m_pending.load();
    if (socket == INVALID_SOCKET)
        return false;
    if (ConnectSocket(socket, m_remote, &m_waker) != 0) {
        ClosePending();
        return false;
    }
    // One field at a time owns the handle, so it cannot be closed twice. Close joins the connect
    // thread before it empties m_socket and therefore still finds a socket promoted late.
    m_pending = INVALID_SOCKET;
    m_socket = socket;
    return true;
}

void CSocketComm::ClosePending()
{
    // The exchange hands the socket to a single caller, so two overlapping calls cannot close it
    // twice.
    CloseSocket(m_pending.exchange(INVALID_SOCKET));
}

bool CSocketComm::OpenServer(const char* localHost, const char* service, int family, int type, UINT flags)
{
    if (IsOpen())
        return false;
    StartWinsock();
    m_datagram = type == SOCK_DGRAM;
    const SOCKET socket = ::socket(family, type, 0);
    if (socket == INVALID_SOCKET)
        return false;
    const int on = 1;
    bool ok = true;
    // Address reuse affects bind and so has to be set before it.
    if (flags & kReuseAddress)
        ok = setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
    if (ok && type == SOCK_DGRAM && (flags & kBroadcast))
        ok = setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
    sockaddr_in address{};
    SetSockAddr(address, localHost, service, family);
    ok = ok && bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ok = ok && (type != SOCK_STREAM || listen(socket, SOMAXCONN) == 0);
    if (!ok) {
        closesocket(socket);
        return false;
    }
    // Cleared before the socket is published, so that IsOpen() is true as soon as m_socket is set.
    m_closing = false;
    m_socket = socket;
    return true;
}

bool CSocketComm::AdoptListener(SOCKET listener)
{
    if (IsOpen() || listener == INVALID_SOCKET)
        return false;
    StartWinsock();
    m_datagram = false;
    m_closing = false;
    m_socket = listener;
    return true;
}

bool CSocketComm::GetPeerAddress(sockaddr_in& address) const
{
    socklen_t length = sizeof address;
    return IsOpen() && getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

bool CSocketComm::GetLocalAddress(sockaddr_in& address) const
{
    socklen_t length = sizeof address;
    return IsOpen() && getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

void CSocketComm::SetServer(bool server)
{
    // m_server is a plain bool that the reader thread reads without a lock, so it must stay fixed
    // while that thread runs. The same holds for m_smartAddressing below.
    if (!m_reader.IsRunning())
        m_server = server;
}

void CSocketComm::SetSmartAddressing(bool smart)
{
    if (!m_reader.IsRunning())
        m_smartAddressing = smart;
}

bool CSocketComm::StartReader()
{
    if (m_reader.IsRunning() || !IsOpen())
        return false;
    return m_reader.Start([this] { Run(); });
}

void CSocketComm::Run()
{
    // Accepts one client first when this is a stream server. With smart addressing there is no
    // connection to accept, and reading starts on the bound socket itself.
    if (m_server && !m_smartAddressing) {
        const SOCKET listening = m_socket.load();
        sockaddr_in client{};
        socklen_t length = sizeof client;
        SOCKET accepted = INVALID_SOCKET;
        if (WaitForSocket(listening, false, -1, &m_waker) == 1)
            accepted = accept(listening, reinterpret_cast<sockaddr*>(&client), &length);
        if (accepted == INVALID_SOCKET) {
            // A wait ended by Close also arrives here, but it is not reported as a failed accept.
            if (IsOpen())
                OnEvent(kAcceptFailed, nullptr);
            return;
        }
        {
            std::lock_guard lock(m_swapLock);
            // Under the lock, one of two orders holds: Close came first and the new client is
            // dropped here, or the swap comes first and Close shuts down the accepted socket.
            // Without it, Close could shut down the listener while the reader moved on to a live
            // client.
            if (m_closing.load()) {
                closesocket(accepted);
                return;
            }
            // One client: later ones are refused by the system, or wait
            // for the object that takes the listener over.
            m_socket = accepted;
            if (m_keepListener.load()) {
                m_listener = listening;
            } else {
                shutdown(listening, SD_BOTH);
                closesocket(listening);
            }
        }
        OnEvent(kClientConnected, &client);
    }
    sockaddr_in peer{};
    // Taken now because the peer's address may no longer be available once the connection has
    // ended.
    GetPeerAddress(peer);
    BYTE* buffer = reinterpret_cast<BYTE*>(m_buffer.data());
    // The buffer has 262160 bytes. Smart addressing gets them all, 16 for the address; a plain
    // read gets 262144, so the payload limit is the same in both forms.
    const int capacity = static_cast<int>(m_buffer.size()) - (m_smartAddressing ? 0 : kAddressSize);
    while (IsOpen()) {
        const int n = Read(buffer, capacity, -1);
        if (n == -1) {
            if (!IsOpen())
                break;
            // A failed datagram read concerns one peer, so the loop goes on. On a plain socket it
            // ends the reader.
            if (m_smartAddressing) {
                ForgetPeer(m_lastSender);
                OnEvent(kConnectionEnded, &m_lastSender);
                continue;
            }
            OnEvent(kConnectionEnded, &peer);
            return;
        }
        // A count of 16 is the sender's address with no payload behind it.
        if (m_smartAddressing && n == kAddressSize)
            OnEvent(kEmptyDatagram, nullptr);
        else if (n > 0)
            OnDataReceived(reinterpret_cast<const char*>(buffer), n);
    }
}

void CSocketComm::RememberPeer(const sockaddr_in& peer)
{
    // Removing the peer first prevents duplicates and moves a known sender to the recent end, so
    // the front is the one to drop at 1024. ForgetPeer takes m_peerLock itself, so it must run
    // before the lock below.
    ForgetPeer(peer);
    std::lock_guard lock(m_peerLock);
    if (m_peers.size() >= kMaxPeers)
        m_peers.erase(m_peers.begin());
    m_peers.push_back(peer);
}

void CSocketComm::ForgetPeer(const sockaddr_in& peer)
{
    std::lock_guard lock(m_peerLock);
    m_peers.erase(std::remove_if(m_peers.begin(), m_peers.end(),
                                 [&](const sockaddr_in& known) { return SameAddress(known, peer); }),
                  m_peers.end());
}

std::vector<sockaddr_in> CSocketComm::GetPeers() const
{
    std::lock_guard lock(m_peerLock);
    return m_peers;
}

int CSocketComm::Read(BYTE* buffer, int size, int timeoutMs)
{
    if (!buffer || size <= 0)
        return 0;
    const SOCKET socket = m_socket.load();
    if (socket == INVALID_SOCKET || WaitForSocket(socket, false, timeoutMs, &m_waker) != 1)
        return -1;
    if (!m_smartAddressing) {
        const ssize_t n = recv(socket, buffer, static_cast<std::size_t>(size), 0);
        // A recv of 0 means the stream's peer has finished sending, and is reported as -1 like an
        // error.
        return n < 1 ? -1 : static_cast<int>(n);
    }
    if (size < kAddressSize) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return -1;
    }
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    ssize_t n = recvfrom(socket, buffer + kAddressSize, static_cast<std::size_t>(size - kAddressSize), 0,
                         reinterpret_cast<sockaddr*>(&sender), &length);
    // Saved at once, since the calls that follow may change errno.
    const int error = errno;
    m_lastSender = sender;
    if (n >= 0) {
        RememberPeer(sender);
        std::memcpy(buffer, &sender, kAddressSize);
        // Counting the address keeps an empty datagram apart from a failure: it returns 16, not 0,
        // which would become -1 below.
        n += kAddressSize;
    } else {
        ForgetPeer(sender);
        std::lock_guard lock(m_peerLock);
        // A reset may come without a usable sender, and then ForgetPeer removes nothing. With a
        // single known peer, the reset is put down to that one.
        if (error == WSAECONNRESET && m_peers.size() == 1)
            m_peers.clear();
    }
    return n < 1 ? -1 : static_cast<int>(n);
}

int CSocketComm::Write(const BYTE* data, int length, int timeoutMs)
{
    const SOCKET socket = m_socket.load();
    if (!IsOpen() || !data)
        return 0;
    const int ready = WaitForSocket(socket, true, timeoutMs, &m_waker);
    if (ready != 1)
        return ready;
    if (!m_smartAddressing) {
        // MSG_NOSIGNAL turns a broken connection into an error result instead of a SIGPIPE. The
        // max keeps a negative length from becoming a huge size.
        const ssize_t n = send(socket, data, static_cast<std::size_t>(std::max(length, 0)), MSG_NOSIGNAL);
        return n < 0 ? -1 : static_cast<int>(n);
    }
    if (length < kAddressSize) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return -1;
    }
    sockaddr_in destination{};
    std::memcpy(&destination, data, kAddressSize);
    const BYTE* payload = data + kAddressSize;
    const std::size_t size = static_cast<std::size_t>(length - kAddressSize);
    auto sendTo = [&](const sockaddr_in& to) {
        return sendto(socket, payload, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    // The count returned leaves out the address: a length of 116 with 100 bytes sent returns 100.
    if (destination.sin_addr.s_addr != htonl(kBroadcastAddress)) {
        const ssize_t n = sendTo(destination);
        return n < 0 ? -1 : static_cast<int>(n);
    }
    std::lock_guard lock(m_peerLock);
    // Sends to each remembered peer and drops those whose send fails. The result is the payload
    // size however many peers took it, even with an empty list.
    m_peers.erase(
        std::remove_if(m_peers.begin(), m_peers.end(), [&](const sockaddr_in& peer) { return sendTo(peer) < 0; }),
        m_peers.end());
    return length - kAddressSize;
}

bool CSocketComm::WriteQueued(const BYTE* data, int length)
{
    if (!IsOpen() || !data || length <= 0)
        return false;
    std::lock_guard lock(m_writeLock);
    // With 4194000 bytes waiting, 1000 more would make 4195000, above the limit of 4194304, and
    // are refused whole.
    if (m_writeBytes + static_cast<std::size_t>(length) > kMaxQueuedWrite)
        return false;
    // The writer starts with the first queued write. Its first step needs m_writeLock, so it
    // cannot look at the queue before the bytes are in it.
    if (!m_writer.IsRunning() && !m_writer.Start([this] { RunWriter(); }))
        return false;
    m_writes.emplace_back(data, data + length);
    m_writeBytes += static_cast<std::size_t>(length);
    m_writeQueued.notify_one();
    return true;
}

std::size_t CSocketComm::GetQueuedWriteBytes() const
{
    std::lock_guard lock(m_writeLock);
    return m_writeBytes;
}

bool CSocketComm::FlushWrites(std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(m_writeLock);
    // The count falls only after a block's send has ended, so this also waits for the block
    // already taken off the queue.
    return m_writeDone.wait_until(lock, until, [&] { return m_writeBytes == 0; });
}

void CSocketComm::RunWriter()
{
    for (;;) {
        std::vector<BYTE> bytes;
        {
            std::unique_lock lock(m_writeLock);
            m_writeQueued.wait(lock, [&] { return m_stopWriter || !m_writes.empty(); });
            // Tested before the queue, so a stop drops the blocks still waiting.
            if (m_stopWriter)
                return;
            // The block leaves the queue before the lock is released, so WriteQueued stays usable
            // during a long send.
            bytes = std::move(m_writes.front());
            m_writes.pop_front();
        }
        // A stream socket may take a long send in parts; a datagram goes
        // whole or not at all.
        const int length = static_cast<int>(bytes.size());
        for (int sent = 0; sent < length;) {
            const int n = Write(bytes.data() + sent, length - sent, -1);
            // If 600 of 1000 bytes go out, the next turn sends 400 from offset 600. With smart
            // addressing a second turn would take payload bytes for an address, so one call has to
            // do. After an error the rest of the block is dropped.
            if (n <= 0 || m_smartAddressing)
                break;
            sent += n;
        }
        std::lock_guard lock(m_writeLock);
        // Subtracted after a failed send too; otherwise FlushWrites would wait for bytes that will
        // not be sent.
        m_writeBytes -= bytes.size();
        m_writeDone.notify_all();
    }
}

void CSocketComm::Close()
{
    {
        std::lock_guard lock(m_swapLock);
        if (const SOCKET socket = m_socket.load(); socket != INVALID_SOCKET) {
            // Set before the shutdown, so a reader woken by it finds IsOpen() false and leaves
            // without reporting kConnectionEnded.
            m_closing = true;
            shutdown(socket, SD_BOTH);
        }
    }
    {
        std::lock_guard lock(m_writeLock);
        // Changed under the lock, so the writer cannot miss the notice between testing its
        // condition and going to sleep.
        m_stopWriter = true;
        m_writeQueued.notify_one();
    }
    m_waker.Signal();
    // The threads wait on the waker or the write queue, so they end now;
    // their sockets are closed only afterwards, when no wait can still name
    // them.
    m_reader.Wait();
    m_connectThread.Wait();
    m_writer.Wait();
    {
        std::lock_guard lock(m_writeLock);
        m_writes.clear();
        m_writeBytes = 0;
        // Cleared after the join, so that a later WriteQueued can start a new writer that does not
        // quit at once.
        m_stopWriter = false;
    }
    ClosePending();
    CloseSocket(m_socket.exchange(INVALID_SOCKET));
    CloseSocket(m_listener.exchange(INVALID_SOCKET));
    // Both marks are reset only now that the threads have ended and m_socket is invalid: IsOpen()
    // stays false, and a reopened object starts with waits that really wait.
    m_waker.Reset();
    m_closing = false;
    std::lock_guard lock(m_peerLock);
    m_peers.clear();
}
