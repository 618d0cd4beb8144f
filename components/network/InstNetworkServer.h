#pragma once

// CInstNetworkServer (type 1115; 646 is an older id of it): listens on an
// IPv4 port and serves up to ten TCP clients at a time, or exchanges
// datagrams with every UDP peer it has heard from. Sends go to all of them;
// what arrives from any is offered as text, with an optional log.
//
// Inputs: 0 local address, 1 port, 2 protocol ("udp" or TCP), 3 start,
// 4 stop, 5 data, 6 hex mode, 7 send, 8 logging, 9 clear log and data.
// Outputs: 0 running, 1 the computer's IPv4 address, 2 last received data,
// 3 sent, 4 log.
//
// TCP: each socket slot accepts one client; the next free slot then
// listens. The listening socket itself is handed from slot to slot (kept
// here while no slot is free), so clients that connect meanwhile wait in
// the system's backlog, with what they send, instead of being reset.
//
// Threads: the sockets read on threads of their own and hand everything to
// HandleSyncEvent on the GUI thread; all outputs change there.

#include "components/network/InstNetworkBase.h"

#include <array>

class CInstNetworkServer : public CInstNetworkBase {
public:
    static constexpr short kTypeId = 1115;
    static constexpr int kSockets = 10;

    // Whatever id created it, the component is and saves as kTypeId.
    CInstNetworkServer(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstNetworkServer() override;

    CString GetName() override { return "Network Server"; }
    CString GetDescription() override { return "Serves TCP clients or UDP peers on a port"; }
    void OnRemoved() override;
    void Initialise() override;
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void HandleSyncEvent(SyncEvent* event) override;

    // The slot that listens next, or -1.
    int GetListeningSlot() const { return m_listening; }
    const CSyncInstSocket& GetSocket(int slot) const { return m_sockets[static_cast<std::size_t>(slot)]; }

private:
    void FindFreeSocket();
    void Start();
    void Stop();
    void Send(int id);
    void SendControlText(const CString& text);
    // Queues the bytes for every client, or for every recorded UDP peer:
    // false when a socket's queue was full.
    bool WriteToAll(const std::vector<unsigned char>& bytes);
    void OnSocketEvent(int code, CSyncInstSocket* socket);
    void SetHexMode(bool hex);

    CString m_address;
    bool m_running = false;
    int m_listening = -1;
    SOCKET m_spareListener = INVALID_SOCKET; // owned; a listener no slot has taken yet
    // Last: closed (their threads ended) before the fields above go.
    std::array<CSyncInstSocket, kSockets> m_sockets;
};
