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
    if (!m_logging)
        return;
    m_log.Append(text + "\r\n");
    Fire(*this, m_logOutput, NewTriggerId());
}

CString CInstNetworkBase::ReceivedTextOf(const SyncEvent& event) const
{
    const CString* data = event.AsString();
    return data ? CutAtZero(*data, m_hex) : CString();
}

void CInstNetworkBase::OnReceived(const CString& text)
{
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
    if (bytes.empty())
        return;
    if (!write(bytes)) {
        AppendLog(kSendQueueFullText);
        return;
    }
    Fire(*this, sentOutput, NewTriggerId());
    AppendLog(TransferLogText("Sent", static_cast<int>(bytes.size()), text));
}

std::unique_ptr<CSocketEventRecord> CInstNetworkBase::TakeRecord(const SyncEvent& event)
{
    const int* address = event.AsInt();
    return std::unique_ptr<CSocketEventRecord>(
        address ? reinterpret_cast<CSocketEventRecord*>(static_cast<std::uintptr_t>(*address)) : nullptr);
}
