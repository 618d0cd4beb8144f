/*
 * Talks to a modem with digital and analog lines over HID reports: requests go out as short text
 * commands, and a reader thread turns the answers into m_state. Apart from the opening S and the
 * acknowledgement, each exchange is marked there, by a pending flag or a send or receive phase,
 * before its report is written. HandleAnswer then clears the flag or moves the phase on, and
 * GetState hands out a copy from which the next call can be chosen. BeginRequest grants a request
 * only while no other exchange is under way. m_lock guards the state and the text still to be
 * sent.
 */
#include "components/hardware/EmacsysUsbDevice.h"

#include "components/hardware/HidDevice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr int kReadWaitMs = 50;

// What an answer's text holds from byte first on: up to its first zero
// byte, never past the report's end.
std::string TextFrom(const std::array<BYTE, CEmacsysUsbDevice::kReportSize>& report, std::size_t first)
{
    std::string text;
    for (std::size_t i = first; i < report.size() && report[i]; ++i)
        text += static_cast<char>(report[i]);
    return text;
}

// Reads digits from first up to, not including, end and stops at the first other byte: "017" gives
// 17, and no digit at all gives 0.
int DecimalFrom(const std::array<BYTE, CEmacsysUsbDevice::kReportSize>& report, std::size_t first, std::size_t end)
{
    int value = 0;
    for (std::size_t i = first; i < end && std::isdigit(report[i]); ++i)
        value = value * 10 + (report[i] - '0');
    return value;
}

} // namespace

std::vector<CEmacsysUsbDevice*>& EmacsysDeviceList()
{
    static std::vector<CEmacsysUsbDevice*> list;
    return list;
}

bool CEmacsysUsbDevice::Open()
{
    if (m_open)
        return true;
    const HidLibrary* hid = GetHidLibrary();
    if (!hid)
        return false;
    for (const HidDeviceEntry& entry : ListHidDevices()) {
        // The search is case-sensitive, so the id is lowered before it is compared with
        // kHardwareId.
        CString id = entry.hardwareId;
        id.MakeLower();
        if (id.Find(kHardwareId) < 0)
            continue;
        m_device = hid->openPath(entry.path.c_str());
        // Only the first matching entry is tried; when it does not open, Open fails without
        // looking at later ones.
        break;
    }
    if (!m_device)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The state is reset before the reader starts, so that no answer can be wiped by the
        // reset. m_stop is cleared before the start as well, because the loop tests it first.
        m_state = State();
        m_state.open = true;
    }
    m_open = true;
    m_stop = false;
    m_reader = std::thread(&CEmacsysUsbDevice::ReaderLoop, this);
    Write("S");
    return true;
}

void CEmacsysUsbDevice::Close()
{
    // Runs without m_lock, which the reader needs in order to finish an answer it is handling.
    StopReaderAndClose(m_stop, m_reader, m_device);
    m_open = false;
    std::lock_guard<std::mutex> lock(m_lock);
    // The last digital and analog readings outlive the close; phases, pending flags, message text
    // and the failed mark go back to their defaults.
    const auto digital = m_state.digital;
    const auto analog = m_state.analog;
    m_state = State();
    m_state.digital = digital;
    m_state.analog = analog;
    m_pendingText.Empty();
}

bool CEmacsysUsbDevice::Write(const std::string& request)
{
    if (!m_device)
        return false;
    std::array<BYTE, kReportSize> report{}; // bytes a request does not name are 0
    // Byte 0 stays 0 as the report id and the request starts at byte 1; whatever exceeds
    // kReportSize - 1 bytes is cut off.
    std::copy_n(request.begin(), std::min<std::size_t>(request.size(), kReportSize - 1), report.begin() + 1);
    return GetHidLibrary()->write(m_device, report.data(), report.size()) == kReportSize;
}

// Tells whether a request of this kind may go out now. It marks nothing as pending: the caller
// does that before it writes. Kinds above erStatus also need the modem to have reported itself
// ready.
bool CEmacsysUsbDevice::BeginRequest(int kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    State& s = m_state;
    const bool idle = s.sendPhase == 0 && s.receivePhase == 0;
    const bool free = !s.statusPending && !s.signalPending && !s.ioPending;
    if (s.open && idle && free && (kind <= erStatus || s.modemReady)) {
        s.busyCount = 0;
        s.lastKind = kind;
        return true;
    }
    // Only the kind granted last counts its refusals, so other kinds that ask meanwhile do not
    // shorten the wait.
    if (!s.open || kind != s.lastKind)
        return false;
    // Steps counted while the same kind keeps waiting give up an answer
    // that does not come.
    ++s.busyCount;
    // One flag at most is given up per call, and that call is still refused. With ioPending set,
    // the eleventh refusal clears it and the next call can be granted.
    if (idle) {
        if (s.ioPending && s.busyCount > 10)
            s.ioPending = false;
        else if (s.statusPending && s.busyCount > 5)
            s.statusPending = false;
        else if (s.signalPending && s.busyCount > 10)
            s.signalPending = false;
    } else if (s.busyCount > 100) {
        // A negative phase is not idle either, so requests stay refused until the phase is set
        // back to 0.
        if (s.sendPhase > 0)
            s.sendPhase = -2;
        if (s.receivePhase > 0)
            s.receivePhase = -1;
    }
    return false;
}

void CEmacsysUsbDevice::SendOutputs(std::uint16_t mask)
{
    // The flag is copied out in its own scope because Close takes m_lock itself and would block on
    // a lock still held here.
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        failed = m_state.failed;
    }
    if (failed) {
        Close();
        return;
    }
    if (!BeginRequest(erIo))
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Marked before the write: the answer may arrive at once, and a flag set after it would
        // stay up with nothing left to clear it.
        m_state.ioPending = true;
    }
    // The low byte goes first: mask 0x0102 is sent as BB, 0x02, 0x01.
    Write(std::string("BB") + static_cast<char>(mask & 0xFF) + static_cast<char>(mask >> 8));
}

// Does not ask BeginRequest itself, unlike SendOutputs; the same holds for RequestStatus.
void CEmacsysUsbDevice::RequestSignal()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_state.signalPending = true;
    }
    Write("KA");
}

void CEmacsysUsbDevice::RequestStatus()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_state.statusPending = true;
    }
    Write("KB");
}

// First step of sending a message. The phases run 2 to 3 here, 4 to 5 for StartSend, 6 to 5 for
// each chunk and 9999 to 1111 for Commit; the first of each pair is set by the call, the second by
// its answer. An error answer gives -1.
void CEmacsysUsbDevice::BeginSend()
{
    SetSendPhase(2);
    Write("KD");
}

void CEmacsysUsbDevice::StartSend(const CString& text, const CString& number)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_state.chunk = 0;
        m_pendingText = text.Left(kMaxMessageLength);
        // An empty text leaves textPending false from the start.
        m_state.textPending = !m_pendingText.IsEmpty();
        m_state.sendPhase = 4;
    }
    std::string request = "KT";
    request.append(number.GetString(), static_cast<std::size_t>(number.GetLength()));
    request += '\0';
    Write(request);
}

// Sends the next piece as KM, its offset in the text, its length and the piece. The offset comes
// from m_state.chunk, which rises only when a chunk is answered, so a call before that answer
// would repeat the offset with the following text. A message "Hello" that fits one chunk goes out
// as "KM0,6,Hello" and a zero byte.
void CEmacsysUsbDevice::SendNextChunk()
{
    CString piece;
    int length = 0;
    int chunk = 0;
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        chunk = m_state.chunk;
        // A rest of exactly kChunkLength characters counts as the last chunk, so the closing zero
        // is sent with it and not in a chunk of its own.
        if (m_pendingText.GetLength() > kChunkLength) {
            piece = m_pendingText.Left(kChunkLength);
            m_pendingText = m_pendingText.Mid(kChunkLength);
            length = kChunkLength;
        } else {
            // The last chunk counts its closing zero byte.
            piece = m_pendingText;
            m_pendingText.Empty();
            length = piece.GetLength() + 1;
            last = true;
        }
        m_state.textPending = !m_pendingText.IsEmpty();
        m_state.sendPhase = 6;
    }
    std::string request = "KM" + std::to_string(chunk * kChunkLength) + "," + std::to_string(length) + ",";
    request.append(piece.GetString(), static_cast<std::size_t>(piece.GetLength()));
    if (last)
        request += '\0';
    Write(request);
}

void CEmacsysUsbDevice::Commit()
{
    SetSendPhase(9999);
    Write("KS");
}

void CEmacsysUsbDevice::ReadPage()
{
    int page = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        page = m_state.page;
        m_state.receivePhase = 1;
    }
    // Pages are 40 characters long, so page 2 asks for "KN80,40,".
    Write("KN" + std::to_string(page * 40) + ",40,");
}

void CEmacsysUsbDevice::ReadSender()
{
    SetReceivePhase(4);
    Write("KP");
}

void CEmacsysUsbDevice::Acknowledge()
{
    Write("KC1");
}

CEmacsysUsbDevice::State CEmacsysUsbDevice::GetState()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}

void CEmacsysUsbDevice::SetSendPhase(int phase)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.sendPhase = phase;
}

void CEmacsysUsbDevice::SetReceivePhase(int phase)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.receivePhase = phase;
}

void CEmacsysUsbDevice::ClearMessageText()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.messageText.Empty();
    // The page goes back with the text, because answers append to messageText and the next
    // ReadPage must begin at offset 0.
    m_state.page = 0;
}

void CEmacsysUsbDevice::ReaderLoop()
{
    while (!m_stop) {
        // hidraw hands over the data bytes; the answer table counts the
        // report id as byte 0.
        std::array<BYTE, kReportSize> report{};
        // The short wait lets the loop see m_stop soon after it is set; 0 means that nothing came
        // in that time.
        const int n = GetHidLibrary()->readTimeout(m_device, report.data() + 1, kReportSize - 1, kReadWaitMs);
        if (n < 0) {
            std::lock_guard<std::mutex> lock(m_lock);
            // The reader only leaves a mark and ends; the next SendOutputs finds it and closes the
            // device.
            m_state.failed = true;
            return;
        }
        if (n > 0)
            HandleAnswer(report);
    }
}

void CEmacsysUsbDevice::HandleAnswer(const std::array<BYTE, kReportSize>& r)
{
    std::lock_guard<std::mutex> lock(m_lock);
    State& s = m_state;
    const char kind = static_cast<char>(r[1]), a = static_cast<char>(r[2]), b = static_cast<char>(r[3]);
    if (kind == 'R' && a == 'B' && b == 'B') {
        for (int i = 0; i < 8; ++i) {
            s.digital[static_cast<std::size_t>(i)] = (r[5] >> i) & 1;
            s.digital[static_cast<std::size_t>(i + 8)] = (r[4] >> i) & 1;
        }
        // Eight values from byte 8 on, high byte first: 0x01, 0xF4 reads as 500.
        for (std::size_t i = 0; i < 8; ++i)
            s.analog[i] = static_cast<std::uint16_t>(r[8 + 2 * i] << 8 | r[9 + 2 * i]);
        s.ioPending = false;
    } else if (kind == 'R' && a == 0 && b == 'D') {
        s.sendPhase = 3;
    } else if (kind == 'R' && a == 'K') {
        switch (b) {
        case 'A':
            s.signal = DecimalFrom(r, 4, 7);
            s.signalPending = false;
            break;
        case 'B':
            s.modemReady = r[4] == '1';
            // Up to the message-waiting byte.
            s.modemStatus = DecimalFrom(r, 10, 12);
            s.messageWaiting = r[12] == '1';
            s.statusPending = false;
            break;
        case 'C':
            s.messageWaiting = false;
            // The acknowledgement ends the receiving side, so BeginRequest can find it idle again.
            s.receivePhase = 0;
            break;
        case 'D': s.sendPhase = 3; break;
        case 'M':
            ++s.chunk;
            s.sendPhase = 5;
            break;
        case 'T': s.sendPhase = 5; break;
        case 'N': {
            const std::string text = TextFrom(r, 4);
            const std::size_t first = text.find(',');
            // The piece begins after the second comma, and later commas belong to the text.
            // "0,40,Hello" gives "Hello"; with fewer than two commas the piece is empty.
            const std::size_t second = first == std::string::npos ? first : text.find(',', first + 1);
            const std::string piece = second == std::string::npos ? std::string() : text.substr(second + 1, 40);
            s.messageText += CString(piece);
            // A full piece means that more may follow, so phase 2 calls for the next page. A
            // shorter one, or the fourth page, ends the text with phase 3, which limits a message
            // to 160 characters.
            if (piece.size() == 40 && s.page != 3) {
                ++s.page;
                s.receivePhase = 2;
            } else {
                s.receivePhase = 3;
            }
            break;
        }
        case 'P':
            s.sender = CString(TextFrom(r, 4));
            s.receivePhase = 1111;
            break;
        case 'S': s.sendPhase = 1111; break;
        default: break;
        }
    } else if (kind == 'E') {
        if (a == 'B' && b == 'B')
            s.ioPending = false;
        else if (a == 'K' && b == 'A')
            s.signalPending = false;
        else if (a == 'K' && b == 'B')
            s.statusPending = false;
        else if (a == 'K' && (b == 'C' || b == 'N' || b == 'P'))
            s.receivePhase = -1;
        else if (a == 'K' && (b == 'D' || b == 'M' || b == 'S' || b == 'T'))
            s.sendPhase = -1;
    }
}
