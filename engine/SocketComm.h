#pragma once

// CSocketComm: one TCP or UDP socket over IPv4 with a reader thread, an
// optional background connect, and smart addressing for UDP: every
// datagram carries the peer's 16-byte socket address in front, and a send
// to 255.255.255.255 goes to every peer heard so far.
//
// Threads: the reader thread (Run) and the connect thread report through
// the virtual operations; the owner's thread opens, writes and closes.
// The socket and the closing mark are atomics; m_swapLock orders the
// reader's swap to an accepted socket against Close. The peer list has its
// own lock (m_peerLock), a leaf lock held for one list change or one round
// of sends; neither lock is held while the other is taken. Blocking waits of both threads watch a waker, so Close ends them
// at once and can wait for them without a time limit: no thread is ever
// killed, and no lock is left held.
//
// Bounds: a read takes at most kReceiveCapacity bytes; a server accepts
// one client and then closes its listening socket, so later connections
// are refused by the system; the peer list keeps the kMaxPeers most recent
// senders.
//
// Queued writes: WriteQueued hands bytes to a writer thread of the
// socket's own, which sends them in order and waits for the peer as long
// as it takes, so that the caller (the GUI thread) never waits for a peer
// that does not read. At most kMaxQueuedWrite bytes wait; Close drops them.
// The queue has its own leaf lock (m_writeLock).
//
// Listener hand-over: with SetKeepListener on, an accepting server keeps
// its listening socket open instead, for another object to take over
// (ReleaseListener, AdoptListener). Connections that arrive meanwhile wait
// in the system's backlog: closing a listener would reset them, and lose
// what their peers have already sent.

#include "platform/CString.h"
#include "platform/Thread.h"
#include "platform/Winsock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// The first IPv4 address of a host in host order: null is the local host,
// a dotted address is converted, other names are looked up; an unknown
// name gives 255.255.255.255.
DWORD ResolveHostAddress(const char* name);
// The local host's first address as "%u.%u.%u.%u", and its canonical name.
// False with the last error ERROR_INVALID_PARAMETER for a null buffer or a
// size of 0, ERROR_INSUFFICIENT_BUFFER when the text and its zero do not
// fit, and when the host has no address.
bool GetLocalHostAddressText(char* buffer, int size);
bool GetLocalHostName(char* buffer, int size);

class CSocketComm {
public:
    static constexpr int kAddressSize = 16; // a sockaddr_in
    static constexpr int kReceiveCapacity = 262144;
    static constexpr std::size_t kMaxPeers = 1024;
    static constexpr std::size_t kMaxQueuedWrite = 4u << 20;
    // OpenServer flags.
    static constexpr UINT kReuseAddress = 0x04;
    static constexpr UINT kBroadcast = 0x20;
    // OnEvent codes.
    enum Event { kClientConnected = 0, kAcceptFailed = 1, kConnectionEnded = 2, kEmptyDatagram = 3 };

    CSocketComm();
    // Closes; a derived class closes in its own destructor, so that the
    // threads never call into a half-destroyed object.
    virtual ~CSocketComm();
    CSocketComm(const CSocketComm&) = delete;
    CSocketComm& operator=(const CSocketComm&) = delete;

    // A socket bound to localService (null: any port) that connects to
    // host and service: false when a socket is open or cannot be made; a
    // connect still running is abandoned first. Returns Connect().
    bool OpenClient(const char* host, const char* service, const char* localService, int family, int type);
    // A socket bound to localHost (null: any address) and service, listening
    // when it is a stream socket; flags kReuseAddress, kBroadcast (datagrams).
    bool OpenServer(const char* localHost, const char* service, int family, int type, UINT flags);
    // Takes over a listening stream socket (ReleaseListener of another
    // object): false when a socket is open or listener is INVALID_SOCKET.
    bool AdoptListener(SOCKET listener);
    // The listening socket kept after an accept, which the caller now owns;
    // INVALID_SOCKET when there is none.
    SOCKET ReleaseListener() { return m_listener.exchange(INVALID_SOCKET); }
    // Port from a number or the services database (else 0), the host's
    // address (any address without host); true when either is not 0.
    static bool SetSockAddr(sockaddr_in& address, const char* host, const char* service, int family);

    bool GetPeerAddress(sockaddr_in& address) const;
    bool GetLocalAddress(sockaddr_in& address) const;
    bool IsOpen() const { return m_socket.load() != INVALID_SOCKET && !m_closing.load(); }
    bool IsServer() const { return m_server; }
    bool IsSmartAddressing() const { return m_smartAddressing; }
    // The socket opened last was a datagram (UDP) socket.
    bool IsDatagram() const { return m_datagram.load(); }
    // Ignored while the reader thread runs.
    void SetServer(bool server);
    void SetSmartAddressing(bool smart);
    void SetKeepListener(bool keep) { m_keepListener = keep; }

    // Starts the reader thread: false when one runs or the socket is closed.
    bool StartReader();
    // Up to size bytes (with smart addressing the sender's address first):
    // the count, 0 for no buffer, -1 on a timeout (timeoutMs, -1 without
    // limit), an error or the end of the connection.
    int Read(BYTE* buffer, int size, int timeoutMs);
    // Sends length bytes (with smart addressing the first 16 are the
    // destination): the count sent, 0 when closed or on a timeout, -1 on
    // an error.
    int Write(const BYTE* data, int length, int timeoutMs);
    // Queues length bytes (with smart addressing the first 16 are the
    // destination) for the writer thread: false, and nothing queued, when
    // the socket is closed, the writer cannot start or the queue is full.
    bool WriteQueued(const BYTE* data, int length);
    std::size_t GetQueuedWriteBytes() const;
    // Waits until the queued writes are sent, or until the time point:
    // true when none waits any more.
    bool FlushWrites(std::chrono::steady_clock::time_point until);
    // Shuts the socket down, ends the threads, closes it, forgets the peers
    // and the queued writes.
    void Close();

    std::vector<sockaddr_in> GetPeers() const;
    const CString& GetHostText() const { return m_host; }
    const CString& GetServiceText() const { return m_service; }

protected:
    // Runs on the connect thread that Connect starts.
    virtual void ConnectThreadProc() {}
    virtual void OnDataReceived(const char* /*data*/, int /*length*/) {}
    virtual void OnEvent(int /*code*/, const sockaddr_in* /*address*/) {}
    // The reader thread's body.
    virtual void Run();
    // Starts the connect thread; true.
    virtual bool Connect();

    // For the connect: the pending socket becomes the open one, or is
    // closed. Connecting waits on the waker, so Close abandons it.
    bool ConnectPending();
    void ClosePending();
    bool IsAbandoned() const { return m_waker.IsSignalled(); }
    sockaddr_in m_remote{};

private:
    void StartWinsock();
    void AbandonConnect();
    void RememberPeer(const sockaddr_in& peer);
    void ForgetPeer(const sockaddr_in& peer);
    void RunWriter();

    std::atomic<SOCKET> m_pending{INVALID_SOCKET};
    std::atomic<SOCKET> m_socket{INVALID_SOCKET};
    std::atomic<SOCKET> m_listener{INVALID_SOCKET}; // kept after an accept, until released
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_datagram{false};
    bool m_started = false;
    bool m_server = false;
    bool m_smartAddressing = false;
    std::atomic<bool> m_keepListener{false};
    CString m_host;
    CString m_service;
    sockaddr_in m_lastSender{}; // reader thread only
    std::vector<char> m_buffer; // the reader's: address room and payload

    std::mutex m_swapLock; // the reader's swap to the accepted socket against Close
    mutable std::mutex m_peerLock;
    std::vector<sockaddr_in> m_peers; // under m_peerLock; most recent last
    CSocketWaker m_waker;             // ends the threads' waits while closing
    mutable std::mutex m_writeLock;
    std::condition_variable m_writeQueued;
    std::condition_variable m_writeDone;
    std::deque<std::vector<BYTE>> m_writes; // under m_writeLock; oldest first
    std::size_t m_writeBytes = 0;           // under m_writeLock
    bool m_stopWriter = false;              // under m_writeLock
    qm::Thread m_connectThread;
    qm::Thread m_reader;
    qm::Thread m_writer;
};
