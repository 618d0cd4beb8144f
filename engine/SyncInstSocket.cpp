/*
 * Turns what happens on the socket's threads into events for the component. Stream text is counted
 * in m_queued before posting and subtracted when its event is destroyed, handled or not; the
 * reader waits on that count. Datagram text goes into a shared queue instead, and its event only
 * wakes the component, which collects the text with TakeTexts.
 */
#include "engine/SyncInstSocket.h"

#include "engine/SyncEvent.h"
#include "engine/SyncInst.h"

#include <chrono>
#include <string>

namespace {

// Status texts by event code.
constexpr const char* kEventTexts[] = {
    "Client connection established", // 0
    "Failed to connect",             // 1
    nullptr,                         // 2: by mode
    "Message too small",             // 3
};
constexpr const char* kClientEndedText = "Client connection terminated";
constexpr const char* kServerEndedText = "Connection with server terminated";

// Index 4: the record's address as a 32-bit int. The handler takes the
// record over; an event dropped unhandled (its component is gone) frees it.
class RecordEvent final : public SyncEvent {
public:
    explicit RecordEvent(CSocketEventRecord* record)
        : SyncEvent(4), m_record(record), m_address(static_cast<int>(reinterpret_cast<std::uintptr_t>(record)))
    {}
    ~RecordEvent() override
    {
        // A living owner is taken to mean that the handler ran and now owns the record.
        if (!GetHandle() || !GetHandle()->GetOwner())
            delete m_record;
    }
    const int* AsInt() const override { return &m_address; }

private:
    CSocketEventRecord* m_record;
    int m_address;
};

} // namespace

CSyncInstSocket::ReceivedText::ReceivedText(const CString& text, std::shared_ptr<CQueuedBytes> queued,
                                            const CSyncInstSocket* socket, bool datagrams)
    : SyncEvent(2), m_datagrams(datagrams), m_text(text), m_queued(std::move(queued)), m_socket(socket)
{}

std::deque<CString> CSyncInstSocket::ReceivedText::TakeTexts(std::size_t& dropped) const
{
    dropped = 0;
    if (!m_datagrams)
        return {m_text};
    std::deque<CString> texts = m_queued->datagrams.TakeAll(dropped);
    // Drops reported here move into the running total, which GetDroppedDatagrams adds to those the
    // queue still counts.
    m_queued->droppedDatagrams += dropped;
    return texts;
}

CSyncInstSocket::ReceivedText::~ReceivedText()
{
    // Handling, dropping and a throwing handler all end here, so the count is always given back
    // and a waiting reader wakes. A datagram wake-up has an empty m_text and subtracts nothing.
    std::lock_guard lock(m_queued->mutex);
    m_queued->bytes -= static_cast<std::size_t>(m_text.GetLength());
    m_queued->released.notify_all();
}

CSyncInstSocket::~CSyncInstSocket()
{
    // Closes while this class's overrides and m_queued still exist; from the base destructor,
    // virtual calls would no longer reach them.
    Close();
}

CString CSyncInstSocket::GetEventText(int code) const
{
    // Tested before the table, whose entry 2 is null because that text depends on the socket's
    // side.
    if (code == kConnectionEnded)
        return IsServer() ? kClientEndedText : kServerEndedText;
    if (code >= 0 && code < static_cast<int>(std::size(kEventTexts)))
        return kEventTexts[code];
    return CString();
}

CString CSyncInstSocket::MakeReceivedText(const char* data, int length) const
{
    if (length <= 0)
        return CString();
    if (!m_hex)
        return CString(std::string(data, static_cast<std::size_t>(length)));
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Two digits a byte, high half first: 0x4F becomes "4F", so hex text counts double against the
    // queue limit.
    std::string text(static_cast<std::size_t>(length) * 2, '0');
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        text[2 * i] = kDigits[byte >> 4];
        text[2 * i + 1] = kDigits[byte & 0xF];
    }
    return CString(text);
}

std::size_t CSyncInstSocket::GetQueuedBytes() const
{
    std::lock_guard lock(m_queued->mutex);
    return m_queued->bytes;
}

std::size_t CSyncInstSocket::GetDroppedDatagrams() const
{
    return m_queued->droppedDatagrams + m_queued->datagrams.GetDropped();
}

void CSyncInstSocket::Post(int index, const CString& text)
{
    if (m_component)
        m_component->PostSyncEvent(std::make_unique<SyncEventString>(text, index));
}

bool CSyncInstSocket::Connect()
{
    if (m_component)
        return CSocketComm::Connect();
    SetSockAddr(m_remote, GetHostText(), GetServiceText(), AF_INET);
    return ConnectPending();
}

void CSyncInstSocket::ConnectThreadProc()
{
    Post(5, kTryingText);
    SetSockAddr(m_remote, GetHostText(), GetServiceText(), AF_INET);
    if (ConnectPending()) {
        if (m_component)
            m_component->PostSyncEvent(std::make_unique<SyncEventBool>(true, 0));
        return;
    }
    // An abandoned connect did not fail: it is not reported.
    if (!IsAbandoned())
        Post(3, kNoServerText);
}

void CSyncInstSocket::OnDataReceived(const char* data, int length)
{
    if (!m_component)
        return;
    if (IsSmartAddressing()) {
        data += kAddressSize;
        // Caps the payload at kReceiveCapacity. A length of kAddressSize or less leaves nothing,
        // so the text is empty and no event is posted.
        length = std::min(length, kAddressSize + kReceiveCapacity) - kAddressSize;
    }
    const CString text = MakeReceivedText(data, length);
    if (text.IsEmpty())
        return;
    if (IsDatagram()) {
        if (m_queued->datagrams.Push(text))
            m_component->PostSyncEvent(std::make_unique<ReceivedText>(CString(), m_queued, this, true));
        return;
    }
    {
        std::unique_lock lock(m_queued->mutex);
        // The limit is tested before adding, so one text may pass it: 4,194,303 waiting plus 100
        // gives 4,194,403, and the next text waits. The 20 ms timeout lets the loop notice a
        // closed socket without a signal.
        while (m_queued->bytes >= kMaxQueuedBytes && IsOpen())
            m_queued->released.wait_for(lock, std::chrono::milliseconds(20));
        if (!IsOpen())
            return;
        // Added before posting, because the event's destructor may subtract it at any moment after
        // that.
        m_queued->bytes += static_cast<std::size_t>(text.GetLength());
    }
    m_component->PostSyncEvent(std::make_unique<ReceivedText>(text, m_queued, this));
}

void CSyncInstSocket::OnEvent(int code, const sockaddr_in* /*address*/)
{
    if (!m_component)
        return;
    Post(3, GetEventText(code));
    m_component->PostSyncEvent(std::make_unique<RecordEvent>(new CSocketEventRecord{code, this}));
}
