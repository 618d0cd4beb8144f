/*
 * Drives a serial port from component pins. Opening runs on a detached thread, its result returns
 * as a sync event, and the GUI thread then sets the line up and starts an I/O thread that
 * alternates between reading and sending queued texts. The worker threads reach the pins and the
 * log through posted events; texts to send go the other way through a locked queue. The port
 * handle lives in a shared Attempt whose generation rises at each close, so results from before a
 * close can be told apart. Locks are freed before a trigger fires, because triggers can lead back
 * into this code.
 */
#include "components/hardware/InstComPortString.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/HexText.h"
#include "components/network/NetworkTexts.h"
#include "model/ComponentFactory.h"

namespace {

// The values are the pin indexes that L2R_TriggerId switches on, so inserting one in the middle
// renumbers those after it.
enum Input {
    inPort,
    inBaud,
    inStopBits,
    inParity,
    inDataBits,
    inOpen,
    inClose,
    inText,
    inTerminator,
    inSend,
    inHex,
    inLog,
    inClearLog,
    inNoZero,
    inRefresh,
    inEmptyQueue
};
// Initialise loops from outOpen to outQueued, so a new output belongs between these two or the
// loop's end must move.
enum Output { outOpen, outReceived, outSent, outLog, outPorts, outConnecting, outQueued };

// What the threads post; the GUI thread's HandleSyncEvent tells them apart.
enum EventKind {
    evConnected = 0, // empty text on success, "n:g" on failure
    evReceived = 2,
    evLog = 3,
    evSent = 4,
    evLost = 5, // the device went away under the I/O thread; carries its generation
    evQueueChanged = 6,
    evIgnored = 100, // a result of an attempt that a close overtook
};

CString Formatted(const char* format, int value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// How a text that ends with the line's end sits in the log.
CString TransferLine(const char* verb, bool hex, int count, const CString& text)
{
    // With "Received", hex on, a count of 2 and "4142" the line reads: Received 2 bytes of hex :
    // "4142".
    CString line;
    if (count == 1)
        line.Format("%s 1 byte%s : \"", verb, hex ? " of hex" : "");
    else
        line.Format("%s %d bytes%s : \"", verb, count, hex ? " of hex" : "");
    line += text;
    line += "\"\r\n";
    return line;
}

// In Win32's field order a read waits at most 10 ms in total, so the I/O loop soon gets back to
// its send queue; a write gets 60 ms per byte plus 10, which is 310 ms for 5 bytes.
constexpr COMMTIMEOUTS kTimeouts = {100, 0, 10, 60, 10};
constexpr std::size_t kReadAhead = 4096;

} // namespace

CInstComPortString::CInstComPortString(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstComPortBase(kTypeId, engine, parent, x, y)
{
    QueueForInit();
}

// Closes without a log line or a trigger: the peers of the links may be
// gone already.
CInstComPortString::~CInstComPortString()
{
    // ClosePort takes and frees the port lock itself, so it has to run before the guard below.
    // Clearing alive tells a connect thread still under way, which shares m_attempt, to close its
    // own port and post nothing.
    ClosePort();
    std::lock_guard<std::mutex> lock(m_attempt->portLock);
    m_attempt->alive = false;
}

void CInstComPortString::OnRemoved()
{
    Close();
}

void CInstComPortString::Initialise()
{
    const int id = NewTriggerId();
    m_logOn = PullBoolean(*this, inLog, id);
    m_log.Clear();
    Fire(*this, outLog, id);
    m_hexMode = PullBoolean(*this, inHex, id);
    m_noTerminatingZero = IsLinked(inNoZero) && PullBoolean(*this, inNoZero, id);
    const int all = NewTriggerId();
    // outSent is left out because it reports a finished send and has no value to show at the
    // start.
    for (int output = outOpen; output <= outQueued; ++output) {
        if (output != outSent)
            Fire(*this, output, all);
    }
}

bool CInstComPortString::IsInputActive(int index)
{
    return (index == inTerminator || index == inHex || index == inLog) && IsLinked(index);
}

bool CInstComPortString::R2L_GetBoolean(int /*id*/, short index)
{
    // m_open turns true when Configure has set the line up, which is later than the moment the
    // port is held in m_attempt.
    if (index == outOpen)
        return m_open;
    return index == outConnecting && m_connecting;
}

int CInstComPortString::R2L_GetInt(int /*id*/, short index)
{
    if (index != outQueued)
        return 0;
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_queuedBytes;
}

CString CInstComPortString::R2L_GetString(int /*id*/, short index)
{
    if (index == outReceived)
        return m_lastReceived;
    if (index == outLog)
        return m_log.GetText();
    return CString();
}

IntArray* CInstComPortString::R2L_GetIntArray(int /*id*/, short index)
{
    if (index != outPorts)
        return nullptr;
    // The caller gets a pointer to the member, so the next pull or refresh overwrites the array it
    // sees.
    m_portList = ListComPorts();
    return &m_portList;
}

void CInstComPortString::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case inOpen: {
        const int n = PullInt(*this, inPort, id);
        if (m_open) {
            // The inner block frees the port lock before the log fires: a trigger may lead to
            // Close, which takes the same lock.
            int open = 0;
            {
                std::lock_guard<std::mutex> lock(m_attempt->portLock);
                open = m_attempt->portNumber;
            }
            CString line;
            if (n == open)
                line.Format("COM%d already open\r\n", n);
            else
                line.Format("Close COM%d before opening COM%d\r\n", open, n);
            AppendLog(line);
        } else {
            Connect(n);
        }
        break;
    }
    case inClose:
        Close();
        ClearSendQueue();
        break;
    case inTerminator: UpdateTerminator(); break;
    case inSend:
        // The terminator is pulled again before the text is queued, so that an answer to it is
        // split by the current value.
        UpdateTerminator();
        if (m_open)
            QueueSend(PullString(*this, inText, id));
        else
            AppendLog("Cannot send data as port is not open\r\n");
        break;
    case inHex: m_hexMode = PullBoolean(*this, inHex, id); break;
    case inLog: UpdateLogEnabled(); break;
    case inClearLog:
        m_log.Clear();
        Fire(*this, outLog, NewTriggerId());
        break;
    case inNoZero: m_noTerminatingZero = IsLinked(inNoZero) && PullBoolean(*this, inNoZero, id); break;
    case inRefresh:
        m_portList = ListComPorts();
        Fire(*this, outPorts, id);
        break;
    case inEmptyQueue: ClearSendQueue(); break;
    default: break;
    }
}

void CInstComPortString::Connect(int number)
{
    // One attempt at a time: the flag stays set until the attempt's evConnected or evIgnored event
    // has been handled.
    if (m_connecting) {
        AppendLog(Formatted("Cannot connect to COM%d while connecting to another port\r\n", number));
        return;
    }
    m_connecting = true;
    Fire(*this, outConnecting, NewTriggerId());
    bool held = false;
    {
        // A port can be held while m_open is false, for instance after its settings were refused.
        // It is closed before the thread starts, since closing raises the generation and the new
        // attempt would otherwise count as overtaken.
        std::lock_guard<std::mutex> lock(m_attempt->portLock);
        held = m_attempt->port != nullptr;
    }
    if (held)
        Close();
    AppendLog(Formatted("Trying to connect to COM%d\r\n", number));
    // The thread is detached and shares ownership of the Attempt, so the lock and flags it needs
    // outlive the component.
    std::thread(ConnectThread, m_attempt, static_cast<CSyncTarget*>(this), number).detach();
}

void CInstComPortString::ConnectThread(std::shared_ptr<Attempt> attempt, CSyncTarget* target, int number)
{
    int generation = 0;
    {
        std::lock_guard<std::mutex> lock(attempt->portLock);
        if (!attempt->alive)
            return;
        // The generation is noted first and the lock freed during the open, so that a close or the
        // destructor need not wait for a slow device.
        generation = attempt->generation;
    }
    HCOMPORT port = OpenComPort(number);
    DCB dcb;
    // A port that opens but cannot report its state counts as a failed connection.
    const bool opened = port && GetCommState(port, &dcb);
    std::lock_guard<std::mutex> lock(attempt->portLock);
    // The component cannot go while the lock is held: its destructor
    // clears alive under it.
    if (!attempt->alive) {
        CloseComPort(port);
        return;
    }
    CString text;
    // If a close came during the open, say generation 3 became 4, a port 5 that did open is closed
    // again and reported as "S:5:3".
    if (attempt->generation == generation) {
        if (opened) {
            attempt->port = port;
            attempt->portNumber = number;
        } else {
            CloseComPort(port);
            text.Format("%d:%d", number, generation);
        }
        target->PostSyncEvent(std::make_unique<SyncEventString>(text, evConnected));
    } else {
        CloseComPort(port);
        text.Format("%s:%d:%d", opened ? "S" : "F", number, generation);
        target->PostSyncEvent(std::make_unique<SyncEventString>(text, evIgnored));
    }
}

void CInstComPortString::HandleSyncEvent(SyncEvent* event)
{
    const CString* text = event->AsString();
    switch (event->GetIndex()) {
    case evConnected:
        if (text && text->IsEmpty()) {
            Configure();
        } else if (text) {
            // atoi stops at the colon, so "7:3" gives port 7.
            AppendLog(Formatted("Connect Failed on COM%d\r\n", std::atoi(text->GetString())));
            m_open = false;
            Fire(*this, outOpen, NewTriggerId());
        }
        // Cleared after Configure, so an open requested by a trigger during a failing Configure is
        // still refused.
        m_connecting = false;
        Fire(*this, outConnecting, NewTriggerId());
        break;
    case evIgnored:
        if (text && text->GetLength() > 2) {
            const bool failed = (*text)[0] == 'F';
            AppendLog(Formatted(failed ? "Ignored: connect failed COM%d\r\n" : "Ignored: connect success COM%d\r\n",
                                std::atoi(text->GetString() + 2)));
        }
        m_connecting = false;
        Fire(*this, outConnecting, NewTriggerId());
        break;
    case evReceived: TakeReceived(); break;
    case evLog:
        if (text)
            AppendLog(*text);
        break;
    case evSent: Fire(*this, outSent, NewTriggerId()); break;
    case evQueueChanged: Fire(*this, outQueued, NewTriggerId()); break;
    case evLost: {
        const int* generation = event->AsInt();
        bool current = false;
        {
            std::lock_guard<std::mutex> lock(m_attempt->portLock);
            // The event may arrive after its port was closed and another opened; a loss from
            // generation 2 must not close the port of generation 3.
            current = generation && *generation == m_attempt->generation && m_attempt->port;
        }
        if (current)
            Close();
        break;
    }
    default: break;
    }
}

void CInstComPortString::OnReceived(const CString& text)
{
    m_lastReceived = text;
    // A registered receiver takes the text in place of the output trigger; the log gets it either
    // way.
    if (m_receiver)
        m_receiver->OnSerialData(text);
    else
        Fire(*this, outReceived, NewTriggerId());
    if (m_logOn) {
        const bool hex = m_hexMode;
        // Hex text has two digits per byte, so "4142" counts as 2. The log output is not fired
        // here because TakeReceived does it once for the whole batch.
        AppendLog(TransferLine("Received", hex, hex ? text.GetLength() / 2 : text.GetLength(), text), false);
    }
}

// On the I/O thread: the text waits for the GUI thread, which one event
// wakes for all that gather meanwhile.
void CInstComPortString::DeliverReceived(const CString& text)
{
    if (m_waiting.Push(text))
        PostSyncEvent(std::make_unique<SyncEventBool>(true, evReceived));
}

// On the GUI thread: every text waiting, in order, and the log once.
void CInstComPortString::TakeReceived()
{
    std::size_t dropped = 0;
    const std::deque<CString> texts = m_waiting.TakeAll(dropped);
    if (dropped > 0) {
        m_droppedCount += dropped;
        AppendLog(Formatted("%d received texts dropped: they came faster than they were taken\r\n",
                            static_cast<int>(dropped)),
                  false);
    }
    for (const CString& text : texts)
        OnReceived(text);
    if (m_logOn && (dropped > 0 || !texts.empty()))
        Fire(*this, outLog, NewTriggerId());
}

void CInstComPortString::Configure()
{
    ClearSendQueue();
    const int id = NewTriggerId();
    std::unique_lock<std::mutex> lock(m_attempt->portLock);
    HCOMPORT port = m_attempt->port;
    DCB dcb;
    if (!port || !GetCommState(port, &dcb)) {
        CloseComPort(port);
        m_attempt->port = nullptr;
        // Freed before logging and firing, as a trigger may reach Close, which would wait for this
        // lock forever on the same thread.
        lock.unlock();
        AppendLog("Closed before complete");
        m_open = false;
        Fire(*this, outOpen, NewTriggerId());
        return;
    }
    const int number = m_attempt->portNumber;
    // Number and generation are copied while locked; the pulls below run other components' code
    // and must not hold the lock.
    const int generation = m_attempt->generation;
    lock.unlock();
    // Fields not set here keep what the port reported. Unlinked baud and data bits fall back to
    // the default baud and 8. Stop bits and parity are passed on as Win32 codes, where StopBits 0
    // means one stop bit and 2 means two.
    dcb.BaudRate = static_cast<DWORD>(IsLinked(inBaud) ? PullInt(*this, inBaud, id) : m_defaultBaud);
    dcb.StopBits = static_cast<BYTE>(PullInt(*this, inStopBits, id));
    dcb.Parity = static_cast<BYTE>(PullInt(*this, inParity, id));
    dcb.ByteSize = static_cast<BYTE>(IsLinked(inDataBits) ? PullInt(*this, inDataBits, id) : 8);
    // On refusal the port stays held in m_attempt without an I/O thread; the next Connect or Close
    // releases it.
    if (!SetCommState(port, &dcb)) {
        AppendLog("Failed to set configuration for port\r\n");
        m_open = false;
        Fire(*this, outOpen, NewTriggerId());
        return;
    }
    SetCommTimeouts(port, &kTimeouts);
    m_open = true;
    Fire(*this, outOpen, NewTriggerId());
    UpdateTerminator();
    AppendLog(Formatted("COM%d:Open\r\n", number));
    ClearSendQueue();
    // ClosePort leaves m_stop set, so without this reset the new thread would end before its first
    // read.
    m_stop = false;
    m_ioThread = std::thread(&CInstComPortString::IoThread, this, port, generation);
}

void CInstComPortString::IoThread(HCOMPORT port, int generation)
{
    // The reading state is reset before the loop, so that no bytes or half-finished text of an
    // earlier connection mix with this one. Each turn then handles at most one received byte and
    // one queued text.
    m_ioPort = port;
    m_readAhead.clear();
    m_readAt = 0;
    m_framingState.Clear();
    m_waiting.Clear();
    while (!m_stop && m_ioPort) {
        ReadByte();
        CString text;
        bool taken = false;
        {
            // The lock covers just the removal; the write happens after it, so the GUI thread can
            // queue more while a slow device takes its bytes.
            std::lock_guard<std::mutex> lock(m_queueLock);
            if (!m_sendQueue.empty()) {
                text = m_sendQueue.front();
                m_sendQueue.erase(m_sendQueue.begin());
                m_queuedBytes -= text.GetLength();
                // A flag is needed because a queued text may be empty and still has to be sent: in
                // text mode it can go out as a lone zero byte.
                taken = true;
            }
        }
        if (taken && m_ioPort) {
            PostSyncEvent(std::make_unique<SyncEventBool>(true, evQueueChanged));
            WriteText(text);
        }
        ++m_loopCount;
    }
    // ReadByte forgets the port when the device has gone; a close stops
    // the loop itself.
    if (!m_stop && !m_ioPort)
        PostSyncEvent(std::make_unique<SyncEventInt>(generation, evLost));
}

void CInstComPortString::ReadByte()
{
    // The device is asked again once the buffered bytes are used up, for up to 4096 at a time. The
    // buffer is then cut to what came, so a time-out leaves it empty and the next turn asks again.
    if (m_readAt == m_readAhead.size()) {
        m_readAhead.resize(kReadAhead);
        DWORD read = 0;
        const BOOL ok = ReadComPort(m_ioPort, m_readAhead.data(), kReadAhead, &read);
        m_readAhead.resize(read);
        m_readAt = 0;
        if (!ok) {
            // This drops the I/O thread's copy alone. The handle in m_attempt stays held until the
            // evLost event makes the GUI thread close it.
            m_ioPort = nullptr;
            return;
        }
        if (read == 0)
            return;
    }
    const unsigned char byte = m_readAhead[m_readAt++];
    // The cast would turn the "no terminator" value -1 into 255, a valid byte, which is why
    // m_framing carries that choice separately.
    m_framingState.Take(byte, m_hexMode, m_framing, static_cast<unsigned char>(m_terminator),
                        [this](const CString& text) { DeliverReceived(text); });
}

bool CInstComPortString::WriteText(const CString& text)
{
    std::vector<unsigned char> bytes;
    // Read once, so that the conversion and the log line agree even if the GUI thread changes the
    // mode meanwhile.
    const bool hex = m_hexMode;
    if (hex) {
        bytes = HexTextToBytes(text);
    } else {
        const auto* p = reinterpret_cast<const unsigned char*>(text.GetString());
        bytes.assign(p, p + text.GetLength());
        // "OK" goes out as the three bytes 4F 4B 00, while the log counts the 2 characters. Hex
        // text gets no zero added.
        if (!m_noTerminatingZero)
            bytes.push_back(0);
    }
    DWORD written = 0;
    // The text has already left the queue, so a failed write is logged and not repeated.
    if (!WriteComPort(m_ioPort, bytes.data(), static_cast<DWORD>(bytes.size()), &written)) {
        PostLog("Sending data failed\r\n");
        return false;
    }
    PostSyncEvent(std::make_unique<SyncEventBool>(true, evSent));
    PostLog(TransferLine("Sent", hex, hex ? static_cast<int>(bytes.size()) : text.GetLength(), text));
    return true;
}

void CInstComPortString::Close()
{
    const ClosedPort closed = ClosePort();
    if (!closed.held) {
        AppendLog("Trying to close but No COM port open\r\n");
        return;
    }
    AppendLog(Formatted("Trying to close COM%d\r\n", closed.number));
    // m_open changes before the trigger, so that whoever pulls the output in response sees the new
    // state.
    m_open = false;
    Fire(*this, outOpen, NewTriggerId());
    AppendLog(Formatted(closed.closed ? "COM%d:Closed\r\n" : "COM%d:Failed to close\r\n", closed.number));
}

// Under the port lock; what it did is logged and fired by the caller once
// the lock is free, so a component that a trigger reaches may open again.
CInstComPortString::ClosedPort CInstComPortString::ClosePort()
{
    std::lock_guard<std::mutex> lock(m_attempt->portLock);
    // Raised even when no port is held: this is what marks an attempt still opening as overtaken.
    ++m_attempt->generation;
    ClosedPort result;
    if (!m_attempt->port)
        return result;
    result.held = true;
    result.number = m_attempt->portNumber;
    if (m_ioThread.joinable()) {
        // Cancelling ends a wait in a read or write at once, so the join
        // cannot hang on a device that stopped answering.
        m_stop = true;
        // The stop flag is set first, so the read that this cancels is not reported as a lost
        // device. The join waits with the port lock held, so the I/O thread's code must not take
        // that lock.
        CancelComPortIo(m_attempt->port);
        m_ioThread.join();
    }
    // Closed after the join, since until then the thread may still be using the handle.
    result.closed = CloseComPort(m_attempt->port);
    m_attempt->port = nullptr;
    m_attempt->portNumber = -1;
    return result;
}

void CInstComPortString::QueueSend(const CString& text)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_sendQueue.push_back(text);
        // Counts characters of text, the same measure that IoThread subtracts, so in hex mode
        // "4142" adds 4.
        m_queuedBytes += text.GetLength();
    }
    // Fired outside the lock, because whoever pulls the count in response enters R2L_GetInt, which
    // locks the same mutex.
    Fire(*this, outQueued, NewTriggerId());
}

void CInstComPortString::ClearSendQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_sendQueue.clear();
        m_queuedBytes = 0;
    }
    Fire(*this, outQueued, NewTriggerId());
}

void CInstComPortString::UpdateTerminator()
{
    const int value = PullInt(*this, inTerminator, NewTriggerId());
    m_terminator = value;
    // With -1 framing is off; another value, such as 13, ends a text at that byte.
    m_framing = value != -1;
}

void CInstComPortString::UpdateLogEnabled()
{
    m_logOn = PullBoolean(*this, inLog, NewTriggerId());
}

void CInstComPortString::AppendLog(const CString& message, bool fire)
{
    // Messages that come while the log is off are dropped, not kept for later.
    if (!m_logOn)
        return;
    m_log.Append(message);
    if (fire)
        Fire(*this, outLog, NewTriggerId());
}

void CInstComPortString::PostLog(const CString& message)
{
    // For the I/O thread, which leaves m_log to the GUI thread. AppendLog checks the switch again
    // when the event arrives.
    if (m_logOn)
        PostSyncEvent(std::make_unique<SyncEventString>(message, evLog));
}

bool CInstComPortString::IsLinked(int input) const
{
    const CConnectorIn* connector = GetInput(input);
    return connector && connector->HasLinks();
}

REGISTER_COMPONENT_CLASS(CInstComPortString, CreateComponentOf<CInstComPortString>);
