#pragma once

// CInstNetworkBase: what the network client and server share: the log
// text and its output, the last received data and its output, the modes,
// and the handling of received text and socket event records that their
// sockets post. Runs on the GUI thread.

#include "engine/BoundedLog.h"
#include "engine/SyncInst.h"
#include "engine/SyncInstSocket.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CInstNetworkBase : public CSyncInst {
public:
    // Removing a component also tells it so; inserting registers it again.
    void DetachLinks() override;
    void AttachLinks() override;

    // The log keeps its newest lines up to this length.
    static constexpr int kMaxLogLength = 1 << 20;

    // Datagrams dropped since the component was made.
    std::size_t GetDroppedDatagrams() const { return m_droppedDatagrams; }

protected:
    CInstNetworkBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int receivedOutput,
                     int logOutput);

    bool HasLinkedInput(int input);
    // Only while logging is on: the text and "\r\n" join the log (its
    // oldest lines go past kMaxLogLength), whose output fires with a new
    // run-time id.
    void AppendLog(const CString& text);
    // The texts of a received-data event as the component takes them, oldest
    // first, none empty: the event's text, or every datagram waiting. Datagrams
    // dropped before them are counted and logged.
    std::vector<CString> TakeReceivedTexts(const SyncEvent& event);

    // The text becomes the last received data, is logged, and its output
    // fires with a new run-time id.
    void OnReceived(const CString& text);
    // A send of the text on dataInput: when not ready only the log line
    // "No connection - cannot send data"; else write queues its bytes
    // (false when a queue was full, which is logged) and sentOutput fires
    // with a new run-time id. An empty text does nothing.
    void SendData(bool ready, int dataInput, int sentOutput, int id,
                  const std::function<bool(const std::vector<unsigned char>&)>& write);
    // The record a socket event carries, which the handler owns.
    static std::unique_ptr<CSocketEventRecord> TakeRecord(const SyncEvent& event);

    CString m_received;
    CBoundedLog m_log{kMaxLogLength};
    CString m_portText;
    bool m_logging = false;
    bool m_tcp = true;
    bool m_hex = false;

private:
    std::size_t m_droppedDatagrams = 0;
    const int m_receivedOutput;
    const int m_logOutput;
};
