/*
 * Runs the link to a Grisbox board, over HID or a serial port, and shares it with the modules on
 * its claws. L2R_TriggerId turns inputs into messages, OnTick paces the serial queue and notices a
 * link that came up, and OnReceived splits the board's text into records, stores them and fires
 * the outputs. StartExchange enters the hub in GrisboxHubList before it fires the claws, since
 * modules find their hub through that list, and OnDisconnected leaves it first for the same
 * reason. m_link selects the path and must not change while a link is open.
 */
#include "components/hardware/InstGrisbox.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/GrisboxAttentionMarker.h"
#include "components/hardware/HexText.h"
#include "engine/Preferences.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Inputs 0 and 1 concern the connection; those from 2 on carry commands and are triggered again on
// each new connection.
enum Input {
    inReconnect = 0,
    inSelection = 1,
    inFirstDigital = 2,
    inLastDigital = 5,
    inFirstChannel = 6,
    inLastChannel = 13,
    inLevel = 14
};
enum Output {
    outConnected = 0,
    outStatus = 1,
    outFirstInput = 2,
    outFirstAnalog = 6,
    outFirstFlag = 10,
    // Output 10 has two readings: the first flag as a Boolean and the fifth analog value as an
    // integer.
    outFifthAnalog = 10,
    outFirstClaw = 15,
    outLastClaw = 18
};

constexpr char kProductPrefix[] = "Grisbox";
constexpr char kManufacturer[] = "Ostrelworks";
// The id starts after "vid_" and the four characters that follow it, 8 in all.
constexpr int kBoardIdStart = 8, kBoardIdLength = 24;
constexpr int kUnlinkedLevel = 99;
constexpr int kMaxChannelValue = 999, kMaxLevel = 100;
constexpr int kSpeakupType = 9;

// The messages the hub sends, by their letter.
constexpr char kDigitalMessage[] = "234C"; // L
// Each code is '#' (23) and the letter, both in hexadecimal.
constexpr char kLevelMessage[] = "2350";   // P
constexpr char kChannelMessage[] = "2353"; // S
constexpr char kEndMarker[] = "2345";      // E, after every message on the serial link

// Data bytes of a C record, by module type.
constexpr int kModuleDataBytes[] = {0, 0, 2, 0, 4, 4, 0, 3, 1, 2, 6, 4, 2, 0};

int ModuleDataDigits(int type)
{
    // Two digits per byte: type 7 with 3 bytes gives 6. A type outside the table gives 0, and
    // OnReceived then stores nothing.
    return type >= 0 && type < static_cast<int>(std::size(kModuleDataBytes)) ? 2 * kModuleDataBytes[type] : 0;
}

// A flood of serial chunks that never completes a message keeps only its
// newest digits, so the buffer cannot fill memory.
constexpr int kMaxSerialReceived = 8192;

constexpr char kStoppedAnsweringText[] =
    "The Grisbox board stopped answering and has been closed.\n\nCheck its cable, then trigger Reconnect.";

// The hub's own serial port component: it keeps the settings the hub gives
// it also when it is initialised with a loaded schematic.
class CGrisboxSerialPort final : public CInstComPortString {
public:
    CGrisboxSerialPort(IModelEngine* engine, ISerialDataReceiver* receiver)
        : CInstComPortString(kTypeId, engine, nullptr, 0, 0), m_receiver(receiver)
    {
        Configure();
    }
    // The receiver is cleared first, so that the base destructor cannot hand data to the hub.
    ~CGrisboxSerialPort() override { SetDataReceiver(nullptr); }

    void Initialise() override
    {
        // The base runs first, because the hub's settings must be the last ones applied.
        CInstComPortString::Initialise();
        Configure();
    }

private:
    void Configure()
    {
        SetDefaultBaudRate(CInstGrisbox::kSerialBaudRate);
        SetHexMode(true);
        SetDataReceiver(m_receiver);
        UpdateLogEnabled(); // its log input has no link: off
    }

    ISerialDataReceiver* m_receiver; // borrowed: the owning hub
};

} // namespace

std::vector<CInstGrisbox*>& GrisboxHubList()
{
    // Built on first use and shared by all hubs and modules. Slot n holds hub number n + 1, and a
    // null slot is a number that became free.
    static std::vector<CInstGrisbox*> hubs;
    return hubs;
}

// The port is given this hub as its receiver while the hub is still being built; the hub owns the
// port and outlives it.
CInstGrisbox::CInstGrisbox(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstHID(typeId, engine, parent, x, y), m_serialPort(std::make_unique<CGrisboxSerialPort>(engine, this))
{}

CInstGrisbox::~CInstGrisbox()
{
    // Modules destroyed later must no longer find this hub. The port then goes before the members
    // that OnSerialData writes to.
    LeaveHubList();
    m_serialPort.reset();
}

void CInstGrisbox::OnRemoved()
{
    CInstHID::OnRemoved();
    // A removed hub (kept for undo) goes on ticking: its serial link is let
    // go as well, and not connected again.
    m_serialPortNumber = -1;
    // OnTick reconnects for a port number of 0 or more, so the -1 above has to be in place for the
    // port to stay closed.
    m_serialPort->Close();
    LeaveHubList();
}

void CInstGrisbox::Initialise()
{
    // This lists the devices and fires the outputs, but connecting waits for a trigger on input 0.
    RefreshDeviceLists();
    const int id = NewTriggerId();
    for (int output = 0; output < GetOutputCount(); ++output)
        Fire(*this, output, id);
}

void CInstGrisbox::OnInputLinksChanged(short index)
{
    // Linking Reconnect or the selection does not start a connection, since both count as
    // inactive.
    if (IsInputActive(index))
        L2R_TriggerId(NewTriggerId(), index);
}

void CInstGrisbox::OnOutputLinksChanged(short index)
{
    CInst::OnOutputLinksChanged(index);
    // OnReceived reads this flag and then fires claws even without new data, so that a newly
    // linked module can attach.
    m_outputLinksChanged = true;
}

bool CInstGrisbox::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index >= inFirstDigital && input && input->HasLinks();
}

void CInstGrisbox::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value)
{
    CInst::DrawAt(g, position, zoom, value);
    if (m_attention > 0 && m_symbol)
        DrawAttentionMarker(g, *m_symbol, position, zoom);
}

void CInstGrisbox::OnItemClick(CViewMouseEvent& event)
{
    if (event.m_kind == CViewMouseEvent::leftPressed && m_attention == 1)
        AfxMessageBox(kStoppedAnsweringText, MB_OK);
}

// Only while the marker shows: elsewhere the area is the body's.
CHitRecord* CInstGrisbox::HitTestItem(const PointF& point)
{
    if (m_attention <= 0 || !m_symbol || !IsOnAttentionMarker(point, m_symbol->GetHeight()))
        return nullptr;
    m_hit.m_item = -1;
    return &m_hit;
}

bool CInstGrisbox::R2L_GetBoolean(int /*id*/, short index)
{
    if (index == outConnected)
        return m_connected;
    if (index >= outFirstInput && index < outFirstInput + 4)
        return m_boardInputs[static_cast<std::size_t>(index - outFirstInput)];
    if (index >= outFirstFlag && index < outFirstFlag + 4)
        return m_boardFlags[static_cast<std::size_t>(index - outFirstFlag)];
    return false;
}

int CInstGrisbox::R2L_GetInt(int /*id*/, short index)
{
    if (index == outStatus)
        return GetPortId(kInternalPort);
    // Output 15 is claw 1, so output 17 gives the id of port 3.
    if (index >= outFirstClaw && index <= outLastClaw)
        return GetPortId(index - outFirstClaw + 1);
    if (index >= outFirstAnalog && index <= outFifthAnalog)
        return m_analog[static_cast<std::size_t>(index - outFirstAnalog)];
    return 0;
}

CString CInstGrisbox::R2L_GetString(int /*id*/, short index)
{
    return index == outStatus ? StatusText() : CString();
}

CString CInstGrisbox::StatusText()
{
    CString text;
    if (m_connected && m_link == Link::Serial)
        text = "Bluetooth Acquired (no other version info available when using Bluetooth)";
    else if (m_connected)
        text.Format("%s, version %d.%d rev %d, %d claws supported, extid %d", m_boardId.GetString(), m_major, m_minor,
                    m_revision, m_clawsSupported, GetPortId(kInternalPort));
    else if (m_link == Link::Serial && m_serialPort->IsConnecting())
        text = "Bluetooth connecting...";
    return text;
}

// ---- Commands from the inputs ----------------------------------------------------------------

void CInstGrisbox::L2R_TriggerId(int id, short index)
{
    if (index == inReconnect) {
        Reconnect();
    } else if (index >= inFirstDigital && index <= inLastDigital) {
        // One bit per digital input, all sent together: input 4 on while input 2 is on gives 4 + 1
        // = 5, sent as "234C05".
        const int bit = 1 << (index - inFirstDigital);
        m_digitalOutputs = PullBoolean(*this, index, id) ? m_digitalOutputs | bit : m_digitalOutputs & ~bit;
        // The new message carries every digital state, so older ones still waiting are dropped.
        Unqueue(kDigitalMessage);
        Send(kDigitalMessage + ToHexByte(m_digitalOutputs));
    } else if (index >= inFirstChannel && index <= inLastChannel) {
        // The eight channels go out together, once per run-time id.
        if (id != m_lastBatchId)
            SendChannelBatch(id);
    } else if (index == inLevel) {
        Send(kLevelMessage + ToHexWord(Level(id)));
    }
}

void CInstGrisbox::SendChannelBatch(int id)
{
    // The level leads each batch, so dropping an older batch does not lose it.
    CString batch = kLevelMessage + ToHexWord(Level(id));
    for (int input = inFirstChannel; input <= inLastChannel; ++input) {
        const int value = std::clamp(PullInt(*this, input, id), 0, kMaxChannelValue);
        // Channels count from 0: input 8 at value 5 adds "2353020005".
        batch += kChannelMessage + ToHexByte(input - inFirstChannel) + ToHexWord(value);
    }
    Unqueue(kChannelMessage);
    Send(batch);
    // The other channel inputs triggered with this id then find it here and do not send the batch
    // again.
    m_lastBatchId = id;
}

int CInstGrisbox::Level(int id)
{
    const CConnectorIn* input = GetInput(inLevel);
    return input && input->HasLinks() ? std::clamp(PullInt(*this, inLevel, id), 0, kMaxLevel) : kUnlinkedLevel;
}

// ---- Connecting ------------------------------------------------------------------------------

void CInstGrisbox::Reconnect()
{
    // Closing depends on the old m_link, which ConnectBoard replaces.
    DisconnectBoard();
    m_idleTicks = 0;
    m_resendPending = false;
    ConnectBoard();
}

void CInstGrisbox::ConnectBoard()
{
    const CString selection = PullString(*this, inSelection, NewTriggerId());
    CString head = selection.Left(3);
    head.MakeUpper();
    // "com7" selects serial port 7; text without that prefix goes to the HID search.
    m_link = head == "COM" ? Link::Serial : Link::Hid;
    m_serialPortNumber = -1;
    if (m_link == Link::Hid) {
        ConnectHid(selection);
        return;
    }
    m_serialPortNumber = std::atoi(selection.Mid(3).GetString());
    m_serialPort->Connect(m_serialPortNumber);
    // OnTick notices later that the port is open. The status fires now because its text can
    // already say that the port is connecting.
    Fire(*this, outStatus, NewTriggerId());
}

void CInstGrisbox::ConnectHid(const CString& selection)
{
    RefreshDeviceLists();
    // Counts matching boards only, from 0, so "1" picks the second board even with other devices
    // listed between. An empty selection takes the first; a board id must be given in lower case.
    int ordinal = 0;
    int selected = -1;
    CString selectedId;
    for (std::size_t i = 0; i < m_products.size() && selected < 0; ++i) {
        if (m_products[i].Left(7) != kProductPrefix || m_manufacturers[i] != kManufacturer)
            continue;
        CString hardwareId = m_hardwareIds[i];
        hardwareId.MakeLower();
        const int vid = hardwareId.Find("vid_");
        // Without "vid_" the search gives a negative position, and the id is cut from the start of
        // the string instead.
        const CString boardId = hardwareId.Mid(std::max(vid, 0)).Mid(kBoardIdStart, kBoardIdLength);
        if (selection.IsEmpty() || (selection.GetLength() == 1 && std::atoi(selection.GetString()) == ordinal)
            || selection == boardId) {
            selected = static_cast<int>(i);
            selectedId = boardId;
        }
        ++ordinal;
    }
    if (selected >= 0) {
        // Arms the two repeats of the digital outputs in OnConnectedTick.
        m_resendPending = true;
        m_resendCountdown = 0;
        Open(selected);
    }
    if (IsConnected()) {
        m_boardId = selectedId;
        CPreferences::Get().m_grisbox = selectedId;
    }
    // Returns at once if no board was opened.
    StartExchange();
}

void CInstGrisbox::DisconnectBoard()
{
    // -1 means unknown, which the buzzer accepts on every claw.
    m_revision = -1;
    if (m_link == Link::Hid) {
        Close();
        return;
    }
    if (IsConnected()) {
        m_serialPort->Close();
        m_serialPort->ClearSendQueue();
        OnDisconnected();
    }
    m_connected = false;
    Fire(*this, outConnected, NewTriggerId());
}

void CInstGrisbox::StartExchange()
{
    if (!m_connected)
        return;
    // A link that works again takes the "stopped answering" marker away.
    if (m_attention == 1) {
        m_attention = 0;
        RedrawMarkerOf(*this);
    }
    // The board's V record makes OnReceived ask for the revision with "#H".
    Send(TextToHex("#V"));
    Send(TextToHex("#R"));

    auto& hubs = GrisboxHubList();
    // A hub that still has a number keeps it. In a list of {A, null, C} a new hub takes the empty
    // slot and becomes number 2.
    if (m_hubNumber == 0) {
        const auto free = std::find(hubs.begin(), hubs.end(), nullptr);
        // Worked out before push_back, which invalidates the iterator.
        m_hubNumber = static_cast<int>(free - hubs.begin()) + 1;
        if (free == hubs.end())
            hubs.push_back(this);
        else
            *free = this;
    }
    // The hub must be in the list by now: a linked module reacts by pulling its port id, looking
    // the hub up and attaching.
    FireClaws(NewTriggerId());

    // Every command once more; the eight channels share the id, so their
    // batch goes out once.
    const int id = NewTriggerId();
    for (int input = inFirstDigital; input < GetInputCount(); ++input)
        L2R_TriggerId(id, static_cast<short>(input));
}

void CInstGrisbox::LeaveHubList()
{
    auto& hubs = GrisboxHubList();
    // The slot is emptied, not erased, because hub numbers are positions in the list. When B
    // leaves {A, B, C}, {A, null, C} remains and C is still number 3; when C leaves next, only {A}
    // remains.
    std::replace(hubs.begin(), hubs.end(), this, static_cast<CInstGrisbox*>(nullptr));
    while (!hubs.empty() && !hubs.back())
        hubs.pop_back();
    m_hubNumber = 0;
}

void CInstGrisbox::FireClaws(int id)
{
    // The internal module is linked to the status output, so this loop does not reach it.
    for (int output = outFirstClaw; output <= outLastClaw; ++output)
        Fire(*this, output, id);
}

// ---- The link --------------------------------------------------------------------------------

void CInstGrisbox::Close()
{
    // Without an open link nothing fires, so a second call has no effect.
    if (!IsConnected())
        return;
    CInstHID::Close();
    OnDisconnected();
}

bool CInstGrisbox::Send(const CString& text)
{
    if (m_link == Link::Hid)
        return CInstHID::Send(text);
    // The text waits here until OnTick hands it to the port, one message per interval.
    m_serialSendQueue.push_back(text + kEndMarker);
    return true;
}

void CInstGrisbox::OnDisconnected()
{
    // Comes first, so that the modules fired at the end no longer find this hub.
    LeaveHubList();
    m_major = m_minor = m_clawsSupported = 0;
    m_boardId.Empty();
    // Lets the next serial connection run its exchange again.
    m_exchangeStarted = m_flushEnabled = false;
    for (int claw = 1; claw <= kClawCount; ++claw) {
        // Modules cannot reach a hub that is off the list to free their claws, so the hub clears
        // the reservations itself.
        FreeClaw(claw);
        m_clawTypes[static_cast<std::size_t>(claw - 1)] = -1;
    }
    m_exclusiveOwner = -1;
    m_revision = -1;
    const int id = NewTriggerId();
    Fire(*this, outStatus, id);
    FireClaws(id);
}

void CInstGrisbox::Unqueue(const CString& text)
{
    if (m_link == Link::Hid) {
        CInstHID::Unqueue(text);
        return;
    }
    // A queued message goes if the code occurs anywhere in it, so "2353" removes a whole channel
    // batch.
    std::erase_if(m_serialSendQueue, [&](const CString& queued) { return queued.Find(text) >= 0; });
}

bool CInstGrisbox::IsConnected()
{
    // Asks the device or port itself; on a serial link m_connected follows only in OnTick.
    return m_link == Link::Hid ? m_device.IsOpen() : m_serialPort->IsOpen();
}

// On the serial link a message is complete when a chunk leaves the buffer
// ending in the end marker.
CString CInstGrisbox::GetReceived()
{
    if (m_link == Link::Hid)
        return CInstHID::GetReceived();
    // The buffer may hold several messages. Markers between them stay in the text, and OnReceived
    // passes over them.
    if (m_serialReceived.Right(4) != kEndMarker)
        return CString();
    const CString message = m_serialReceived.Left(m_serialReceived.GetLength() - 4);
    m_serialReceived.Empty();
    return message;
}

void CInstGrisbox::OnSerialData(const CString& text)
{
    m_serialReceived += text;
    // CheckAlive compares this count to tell whether the board still sends.
    ++m_serialReceiveCount;
    if (m_serialReceived.GetLength() > kMaxSerialReceived)
        m_serialReceived = m_serialReceived.Right(kMaxSerialReceived);
}

// ---- The tick --------------------------------------------------------------------------------

void CInstGrisbox::OnTick()
{
    CInstHID::OnTick();
    if (m_link == Link::Serial && ++m_sendTicks >= kSerialSendEveryTicks) {
        m_sendTicks = 0;
        // A closed port is tried again at each interval, which also brings back a lost link.
        if (m_serialPortNumber >= 0 && !m_serialPort->IsOpen()) {
            m_serialPort->Connect(m_serialPortNumber);
        } else if (m_serialPort->IsOpen() && !m_serialSendQueue.empty()) {
            m_serialPort->QueueSend(m_serialSendQueue.front());
            m_serialSendQueue.pop_front();
        }
    }
    // The delay after connecting lets the modules' announcements gather into one message. The HID
    // link flushes in OnConnectedTick instead.
    if (++m_flushTicks > kSerialFlushDelayTicks && m_flushEnabled)
        FlushModuleMessages();
    if (!m_connected && IsConnected()) {
        // Only a serial link comes up here: a HID one is connected by Open.
        m_connected = true;
        if (!m_exchangeStarted) {
            // Relies on m_connected being set already; otherwise it would return without doing
            // anything.
            StartExchange();
            m_exchangeStarted = m_flushEnabled = true;
            m_sendTicks = m_flushTicks = 0;
        }
        const int id = NewTriggerId();
        Fire(*this, outConnected, id);
        Fire(*this, outStatus, id);
    }
}

void CInstGrisbox::OnConnectedTick()
{
    if (m_link == Link::Hid)
        FlushModuleMessages();
    CheckAlive();
    if (!m_resendPending)
        return;
    // The counter climbs from 0 to the delay and the outputs are sent; -1 then marks one repeat
    // left, which the next tick sends.
    if (m_resendCountdown == kResendDelayTicks) {
        m_resendCountdown = -1;
        Send(kDigitalMessage + ToHexByte(m_digitalOutputs));
    } else if (m_resendCountdown == -1) {
        m_resendPending = false;
        Send(kDigitalMessage + ToHexByte(m_digitalOutputs));
    } else {
        ++m_resendCountdown;
    }
}

void CInstGrisbox::FlushModuleMessages()
{
    if (m_moduleMessages.IsEmpty())
        return;
    // The announcements of two modules leave as one text, such as "2358010023580208".
    Send(m_moduleMessages);
    m_moduleMessages.Empty();
}

void CInstGrisbox::CheckAlive()
{
    if (m_link == Link::Hid) {
        const int count = m_device.GetReadCount();
        // Any change of the count restarts the silence at 0.
        m_idleTicks = count == m_lastReceiveCount ? m_idleTicks + 1 : 0;
        m_lastReceiveCount = count;
        if (m_idleTicks > kHidSilentTicks) {
            m_device.SetFailed(); // the next tick closes it
            // A silent HID board is marked and waits for a trigger on Reconnect, whereas a silent
            // serial link is reconnected below.
            m_attention = 1;
            RedrawMarkerOf(*this);
        }
        return;
    }
    if (!m_connected)
        return;
    m_idleTicks = m_serialReceiveCount == m_lastReceiveCount ? m_idleTicks + 1 : 0;
    m_lastReceiveCount = m_serialReceiveCount;
    if (m_idleTicks > kSerialSilentTicks && IsConnected() && !m_serialPort->IsConnecting())
        Reconnect();
}

// ---- The board's messages --------------------------------------------------------------------

void CInstGrisbox::OnReceived(const CString& text)
{
    // Types hold for this message only, while m_clawData keeps the last data for comparison.
    m_clawTypes.fill(-1);
    std::array<bool, kPortCount> changed{};
    const int id = NewTriggerId();
    int at = 0;
    // Reads past the end give 0, so that a cut message ends the pass.
    const auto read = [&](int digits) {
        const int value = ParseHex(text.Mid(at, digits));
        at += digits;
        return value;
    };
    while (at < text.GetLength()) {
        // Moves on two digits at a time to the next '#'. Each case must consume exactly its own
        // digits, or a data byte of 23 could be taken for a new record.
        if (read(2) != '#')
            continue;
        switch (read(2)) {
        case 'B': ParseB(read(2), id); break;
        case 'D': ParseD(read(2), id); break;
        case 'A':
            for (std::size_t k = 0; k < m_analog.size(); ++k) {
                const int value = read(4);
                if (value != m_analog[k]) {
                    m_analog[k] = value;
                    Fire(*this, outFirstAnalog + static_cast<int>(k), id);
                }
            }
            break;
        case 'C': {
            // Declarators are initialised from left to right, so the port is read before the type.
            // "2343030805" is port 3, type 8 and one data byte, 05.
            const int port = read(2), type = read(2);
            const int digits = ModuleDataDigits(type);
            if (port >= 1 && port <= kPortCount && digits > 0) {
                const auto p = static_cast<std::size_t>(port - 1);
                const CString data = text.Mid(at, digits);
                m_clawTypes[p] = type;
                // Every speak-up record counts, equal or not.
                changed[p] = changed[p] || data != m_clawData[p] || type == kSpeakupType;
                m_clawData[p] = data;
            }
            // The data is skipped even when the port is out of range.
            at += digits;
            break;
        }
        case 'Z': {
            // The first byte is not used. The second names no claw, so it is stored for the one
            // that holds the exclusive claim, where the buzzer reads it.
            read(2);
            if (m_exclusiveOwner >= 1 && m_exclusiveOwner <= kClawCount) {
                const auto p = static_cast<std::size_t>(m_exclusiveOwner - 1);
                const CString data = text.Mid(at, 2);
                changed[p] = changed[p] || data != m_clawData[p];
                m_clawData[p] = data;
            }
            at += 2;
            break;
        }
        case 'V':
            // The record has five bytes: three are used, and the other two are skipped with the 10
            // digits.
            m_major = ParseHex(text.Mid(at, 2));
            m_minor = ParseHex(text.Mid(at + 2, 2));
            m_clawsSupported = ParseHex(text.Mid(at + 4, 2));
            Send(TextToHex("#H"));
            at += 10;
            break;
        case 'H': {
            const int revision = read(2);
            // The HID status text contains the revision, so a new one fires the status.
            if (revision != m_revision) {
                m_revision = revision;
                Fire(*this, outStatus, id);
            }
            break;
        }
        default: break; // unknown letters, the serial end markers among them
        }
    }
    // Claws fire after the whole text is read, so each fires at most once per message and its
    // module reads the latest data.
    for (int claw = 1; claw <= kClawCount; ++claw) {
        const auto c = static_cast<std::size_t>(claw - 1);
        if (changed[c] || (m_outputLinksChanged && m_clawTypes[c] != kSpeakupType))
            Fire(*this, outFirstClaw + claw - 1, id);
    }
    // A record for the internal port fires without a comparison.
    if (m_clawTypes[kInternalPort - 1] != -1)
        Fire(*this, outStatus, id);
    m_outputLinksChanged = false;
}

void CInstGrisbox::ParseB(int value, int id)
{
    // Bit 0 belongs to output 2: a value of 5 turns outputs 2 and 4 on.
    for (std::size_t bit = 0; bit < m_boardInputs.size(); ++bit) {
        const bool on = (value >> bit) & 1;
        if (on != m_boardInputs[bit]) {
            m_boardInputs[bit] = on;
            Fire(*this, outFirstInput + static_cast<int>(bit), id);
        }
    }
}

// Bit 4 is kept but has no output of its own: it only fires out 14.
void CInstGrisbox::ParseD(int value, int id)
{
    for (std::size_t bit = 0; bit < m_boardFlags.size(); ++bit) {
        const bool on = (value >> bit) & 1;
        if (on != m_boardFlags[bit]) {
            m_boardFlags[bit] = on;
            Fire(*this, outFirstFlag + static_cast<int>(bit), id);
        }
    }
}

// ---- Offered to the modules ------------------------------------------------------------------

CString CInstGrisbox::GetClawData(int index) const
{
    // index counts from 0, whereas the claw numbers taken by the methods below count from 1.
    return index >= 0 && index < kPortCount ? m_clawData[static_cast<std::size_t>(index)] : CString();
}

bool CInstGrisbox::ReserveClaw(int claw, bool sharable)
{
    if (claw < 1 || claw > kClawCount)
        return false;
    const auto c = static_cast<std::size_t>(claw - 1);
    // Flipping the lowest bit finds the partner: claw 3 has index 2, and its partner index 3 is
    // claw 4.
    const std::size_t partner = c ^ 1; // {1, 2} and {3, 4}
    // A reserved partner blocks the claw unless both it and the newcomer are sharable.
    if (m_clawUsed[partner] && (!m_clawSharable[partner] || !sharable))
        return false;
    m_clawUsed[c] = true;
    m_clawSharable[c] = sharable;
    return true;
}

void CInstGrisbox::FreeClaw(int claw)
{
    if (claw < 1 || claw > kClawCount)
        return;
    m_clawUsed[static_cast<std::size_t>(claw - 1)] = false;
    m_clawSharable[static_cast<std::size_t>(claw - 1)] = false;
}

bool CInstGrisbox::IsClawUsed(int claw) const
{
    return claw >= 1 && claw <= kClawCount && m_clawUsed[static_cast<std::size_t>(claw - 1)];
}

bool CInstGrisbox::ClaimExclusive(int claw)
{
    // -1 means no owner, and the owner's own claw may claim again.
    if (m_exclusiveOwner != -1 && m_exclusiveOwner != claw)
        return false;
    m_exclusiveOwner = claw;
    return true;
}

bool CInstGrisbox::ReleaseExclusive(int claw)
{
    // Modules release without knowing whether they hold the claim, so a call for another claw must
    // leave the owner in place.
    if (m_exclusiveOwner != claw)
        return false;
    m_exclusiveOwner = -1;
    return true;
}

void CInstGrisbox::QueueModuleMessage(const CString& text)
{
    // An announcement that is already waiting is not added twice.
    if (m_moduleMessages.Find(text) < 0)
        m_moduleMessages += text;
}

REGISTER_COMPONENT_CLASS(CInstGrisbox, CreateComponentOf<CInstGrisbox>);
