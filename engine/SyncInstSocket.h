#pragma once

// CSyncInstSocket: the socket of a network component. What happens on its
// threads reaches the component on the GUI thread as sync events:
//   0 SyncEventBool true             connected
//   2 text                           received bytes, as they came or in hex
//   3 SyncEventString                status text
//   4 int                            address of a CSocketEventRecord, which
//                                    the handling component takes over and
//                                    deletes; an event that is never handled
//                                    deletes it itself
//   5 SyncEventString                "Trying to connect..."
// Without a component it reports nothing and connects synchronously.
//
// Received text waiting in the queue is bounded: while kMaxQueuedBytes of
// it are not handled yet, a stream socket's reader stops reading, and the
// sender is held back by the connection's own flow control. Datagrams have
// no such control: they wait in a queue of their own, at most
// kMaxQueuedDatagrams of them and kMaxQueuedBytes, past which the oldest
// are dropped and counted; one event wakes the component for all waiting.

#include "engine/DroppingTextQueue.h"
#include "engine/SocketComm.h"
#include "engine/SyncEvent.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class CSyncInst;
class CSyncInstSocket;

struct CSocketEventRecord {
    int code;
    CSyncInstSocket* socket;
};

class CSyncInstSocket : public CSocketComm {
public:
    static constexpr std::size_t kMaxQueuedBytes = 4u << 20;
    static constexpr std::size_t kMaxQueuedDatagrams = 4096;
    static constexpr const char* kTryingText = "Trying to connect...";
    static constexpr const char* kNoServerText = "Could not connect to server";

    CSyncInstSocket() : m_queued(std::make_shared<CQueuedBytes>()) {}
    ~CSyncInstSocket() override;

    // The component told of everything; borrowed, null for none. Set while
    // no thread runs.
    void SetComponent(CSyncInst* component) { m_component = component; }
    CSyncInst* GetComponent() const { return m_component; }
    void SetHexMode(bool hex) { m_hex = hex; }
    bool IsHexMode() const { return m_hex; }

    // The status text of an event code.
    CString GetEventText(int code) const;
    // The payload of received bytes as text: upper-case hex pairs in hex
    // mode, else the bytes as they are.
    CString MakeReceivedText(const char* data, int length) const;
    std::size_t GetQueuedBytes() const;
    // Datagrams dropped since the socket was made.
    std::size_t GetDroppedDatagrams() const;

    // The kind-2 event: received text, and the socket it came from, which a
    // server with several sockets tells its clients apart by (borrowed; it
    // may be gone when the event is handled after a close).
    class ReceivedText;

protected:
    bool Connect() override;
    void ConnectThreadProc() override;
    void OnDataReceived(const char* data, int length) override;
    void OnEvent(int code, const sockaddr_in* address) override;

private:
    // Bytes of received text posted and not yet handled; shared with the
    // events, which may outlive the socket.
    struct CQueuedBytes {
        std::mutex mutex;
        std::condition_variable released;
        std::size_t bytes = 0;
        CDroppingTextQueue datagrams{kMaxQueuedDatagrams, kMaxQueuedBytes};
        std::atomic<std::size_t> droppedDatagrams{0}; // in all
    };
    void Post(int index, const CString& text);

    CSyncInst* m_component = nullptr;
    bool m_hex = false;
    std::shared_ptr<CQueuedBytes> m_queued;
};

// Index 2: received text, counted while it waits.
class CSyncInstSocket::ReceivedText final : public SyncEvent {
public:
    // Without text: the wake-up for the datagrams waiting.
    ReceivedText(const CString& text, std::shared_ptr<CQueuedBytes> queued, const CSyncInstSocket* socket,
                 bool datagrams = false);
    ~ReceivedText() override;
    const CString* AsString() const override { return m_datagrams ? nullptr : &m_text; }
    const CSyncInstSocket* GetSocket() const { return m_socket; }
    // The texts received, oldest first: the event's own, or every datagram
    // waiting; dropped tells how many datagrams were dropped before them.
    std::deque<CString> TakeTexts(std::size_t& dropped) const;

private:
    bool m_datagrams;
    CString m_text;
    std::shared_ptr<CQueuedBytes> m_queued;
    const CSyncInstSocket* m_socket;
};
