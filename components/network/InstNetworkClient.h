#pragma once

// CInstNetworkClient (type 1116; 647 is an older id of it): connects to one
// IPv4 server over TCP or UDP, sends the text on an input as it is or as
// bytes written in hexadecimal, and offers what arrives as text, with an
// optional log of what happened.
//
// Inputs: 0 host, 1 port, 2 local port (0 any), 3 protocol ("udp" or TCP),
// 4 connect, 5 disconnect, 6 data, 7 hex mode, 8 send, 9 logging, 10 clear
// the log. Outputs: 0 connected, 1 last received data, 2 sent, 3 log.
//
// Threads: the socket connects and reads on threads of its own and hands
// everything to HandleSyncEvent on the GUI thread; all outputs change
// there. Sends are written on the GUI thread.

#include "components/network/InstNetworkBase.h"

class CInstNetworkClient : public CInstNetworkBase {
public:
    static constexpr short kTypeId = 1116;

    // Whatever id created it, the component is and saves as kTypeId.
    CInstNetworkClient(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstNetworkClient() override;

    CString GetName() override { return "Network Client"; }
    CString GetDescription() override { return "Sends and receives data as a TCP or UDP client"; }
    void OnRemoved() override;
    void Initialise() override;
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void HandleSyncEvent(SyncEvent* event) override;

    const CSyncInstSocket& GetSocket() const { return m_socket; }

private:
    void Connect(int id);
    void Disconnect();
    void Send(int id);
    void OnConnected(int id);

    bool m_connected = false;
    // Last: closed (its threads ended) before the fields above go.
    CSyncInstSocket m_socket;
};
