/*
 * Holds what network components share: link handling, a log, and the ways of received and sent
 * data. Incoming events pass through TakeReceivedTexts, which yields the usable texts, and
 * OnReceived, which stores a text and fires its output. SendData goes the other way, from an input
 * through a write function that the caller supplies. Both directions report to AppendLog, and
 * m_hex governs how text and bytes correspond.
 */
#include "components/network/InstNetworkBase.h"

#include "components/data/memory/MemPins.h"
#include "components/network/NetworkTexts.h"

CInstNetworkBase::CInstNetworkBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                   int receivedOutput, int logOutput)
    : CSyncInst(typeId, engine, parent, x, y), m_receivedOutput(receivedOutput), m_logOutput(logOutput)
{}

void CInstNetworkBase::DetachLinks()
{
    CSyncInst::DetachLinks();
    OnRemoved();
    UnregisterFromParent();
}

void CInstNetworkBase::AttachLinks()
{
    CSyncInst::AttachLinks();
    OnInserted();
    RegisterWithParent();
}

bool CInstNetworkBase::HasLinkedInput(int input)
{
    CConnectorIn* connector = GetInput(input);
    return connector && connector->HasLinks();
}

void CInstNetworkBase::AppendLog(const CString& text)
{
    // With logging off, nothing is stored and the log output does not fire.
    if (!m_logging)
        return;
    m_log.Append(text + "\r\n");
    Fire(*this, m_logOutput, NewTriggerId());
}

std::vector<CString> CInstNetworkBase::TakeReceivedTexts(const SyncEvent& event)
{
    std::vector<CString> texts;
    const auto take = [&](const CString& text) {
        // Texts that are empty after the cut are skipped, so the result can be empty even for an
        // event that carried data.
        if (CString cut = CutAtZero(text, m_hex); !cut.IsEmpty())
            texts.push_back(cut);
    };
    const auto* received = dynamic_cast<const CSyncInstSocket::ReceivedText*>(&event);
    // An event of another type holds at most one text, and has no count of dropped datagrams.
    if (!received) {
        if (const CString* data = event.AsString())
            take(*data);
        return texts;
    }
    std::size_t dropped = 0;
    for (const CString& text : received->TakeTexts(dropped))
        take(text);
    if (dropped > 0) {
        m_droppedDatagrams += dropped;
        CString line;
        line.Format("%u datagrams dropped: they came faster than they were taken", static_cast<unsigned>(dropped));
        AppendLog(line);
    }
    return texts;
}

void CInstNetworkBase::OnReceived(const CString& text)
{
    // Stored before the outputs fire, so that a receiver finds the new text.
    m_received = text;
    AppendLog(TransferLogText("Received", ByteCountOf(text, m_hex), text));
    Fire(*this, m_receivedOutput, NewTriggerId());
}

void CInstNetworkBase::SendData(bool ready, int dataInput, int sentOutput, int id,
                                const std::function<bool(const std::vector<unsigned char>&)>& write)
{
    if (!ready) {
        AppendLog("No connection - cannot send data");
        return;
    }
    const CString text = PullString(*this, dataInput, id);
    const std::vector<unsigned char> bytes = BytesToSend(text, m_hex);
    // Nothing to send is not an error: no log line, and the sent output stays quiet.
    if (bytes.empty())
        return;
    if (!write(bytes)) {
        AppendLog(kSendQueueFullText);
        return;
    }
    Fire(*this, sentOutput, NewTriggerId());
    AppendLog(TransferLogText("Sent", static_cast<int>(bytes.size()), text));
}

// The returned pointer owns the record, so take it once per event: two owners would delete it
// twice. An event without an integer gives null.
std::unique_ptr<CSocketEventRecord> CInstNetworkBase::TakeRecord(const SyncEvent& event)
{
    const int* address = event.AsInt();
    return std::unique_ptr<CSocketEventRecord>(
        address ? reinterpret_cast<CSocketEventRecord*>(static_cast<std::uintptr_t>(*address)) : nullptr);
}
