/*
 * Sends and receives text messages as small state machines that advance one step per trigger of
 * the board number input. Each such trigger looks the device up again, then Step receives, sends
 * and polls in that order, working from snapshots of the device's state and asking BeginRequest
 * before a new exchange. The phases live in the device, while the queues, counters and send state
 * live here. Received texts and senders are parallel lists, as are outgoing texts and numbers, so
 * entries must be added and removed in pairs.
 */
#include "components/hardware/InstEmacsysGSM.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

namespace {

enum Input { inBoard, inText, inNumber, inQueue, inRemoveOldest, inClear };
enum Output { outStatus, outSignal, outSendState, outWaiting, outTexts, outSenders };

// The phases of a send and of a receive that the steps act on; the
// device's answers move them on (see CEmacsysUsbDevice::HandleAnswer).
constexpr int kPhaseDone = 1111;
constexpr int kPhaseAwaitStatus = 2222;
constexpr int kPhaseAcknowledged = 9999;
constexpr int kSendTimedOut = -2;
constexpr int kFailed = -1;

// These count steps, one per 10 ms board tick: 51 steps last about half a second, 200 about 2 s
// and 20 about 0.2 s. R2L_GetInt compares the send wait with a literal 50, which has to change
// together with kSendWaitSteps.
constexpr int kSendWaitSteps = 51;
constexpr int kSignalEverySteps = 200;
constexpr int kStatusEverySteps = 20;

} // namespace

CInstEmacsysGSM::CInstEmacsysGSM(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstEmacsysGSM::Initialise()
{
    for (int output = outStatus; output <= outSenders; ++output)
        Fire(*this, output, NewTriggerId());
}

void CInstEmacsysGSM::OnInputLinksChanged(short index)
{
    if (index != inBoard)
        return;
    SelectDevice(NewTriggerId());
    m_status = StatusOf();
    Fire(*this, outStatus, NewTriggerId());
}

bool CInstEmacsysGSM::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index == inBoard && input && input->HasLinks();
}

int CInstEmacsysGSM::R2L_GetInt(int /*id*/, short index)
{
    switch (index) {
    case outStatus: return m_status;
    case outSignal: return m_lastSignal == 99 ? -1 : m_lastSignal;
    case outSendState: return m_sendState;
    // With two messages queued, the total stays 2 after the first is taken for sending: 1 in the
    // list plus 1 under way.
    case outWaiting:
        // The message being sent has left the list once its wait is over.
        return static_cast<int>(m_outgoingTexts.size()) + (m_sendState == 1 && m_sendWait > 50 ? 1 : 0);
    default: return 0;
    }
}

StringArray* CInstEmacsysGSM::R2L_GetStringArray(int /*id*/, short index)
{
    if (index == outTexts)
        return &m_receivedTexts;
    return index == outSenders ? &m_receivedSenders : nullptr;
}

void CInstEmacsysGSM::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case inBoard: {
        SelectDevice(id);
        const int status = StatusOf();
        if (status != m_status) {
            m_status = status;
            Fire(*this, outStatus, id);
        }
        Step();
        break;
    }
    case inQueue: {
        const CString text = PullString(*this, inText, id);
        const CString number = PullString(*this, inNumber, id);
        // A message without a board, text or number is not queued, yet the waiting count fires
        // either way.
        if (m_device && !text.IsEmpty() && !number.IsEmpty()) {
            m_outgoingTexts.push_back(text);
            m_outgoingNumbers.push_back(number);
        }
        Fire(*this, outWaiting, NewTriggerId());
        break;
    }
    case inRemoveOldest:
        if (!m_receivedTexts.empty()) {
            m_receivedTexts.erase(m_receivedTexts.begin());
            m_receivedSenders.erase(m_receivedSenders.begin());
            Fire(*this, outTexts, id);
            Fire(*this, outSenders, id);
        }
        break;
    case inClear:
        if (!m_receivedTexts.empty()) {
            m_receivedTexts.clear();
            m_receivedSenders.clear();
            Fire(*this, outTexts, NewTriggerId());
            Fire(*this, outSenders, NewTriggerId());
        }
        break;
    default: break;
    }
}

void CInstEmacsysGSM::SelectDevice(int id)
{
    const int number = PullInt(*this, inBoard, id);
    const auto& list = EmacsysDeviceList();
    // Number 1 selects list[0]; 0, a negative number or one past the end selects no device.
    m_device =
        number >= 1 && number <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(number - 1)] : nullptr;
}

int CInstEmacsysGSM::StatusOf() const
{
    if (!m_device)
        return 0;
    const CEmacsysUsbDevice::State state = m_device->GetState();
    return (state.open ? 1 : 0) + (state.modemReady ? 1 : 0);
}

void CInstEmacsysGSM::Step()
{
    const int status = StatusOf();
    if (status != m_status) {
        m_status = status;
        Fire(*this, outStatus, NewTriggerId());
    }
    if (!m_device)
        return;
    // Each stage takes a fresh snapshot, because the one before may have moved the device on.
    ReceiveStep(m_device->GetState());
    SendStep(m_device->GetState());
    PollStep();
}

void CInstEmacsysGSM::ReceiveStep(const CEmacsysUsbDevice::State& state)
{
    // Once the request is granted, the old text is cleared before the first page is read. The
    // return skips the switch, whose snapshot predates the request.
    if (state.messageWaiting && m_device->BeginRequest(erReceiving)) {
        m_device->ClearMessageText();
        m_device->ReadPage();
        return;
    }
    switch (state.receivePhase) {
    case 2: m_device->ReadPage(); break;
    case 3: m_device->ReadSender(); break;
    case kPhaseDone:
        m_receivedTexts.push_back(state.messageText);
        m_receivedSenders.push_back(state.sender);
        Fire(*this, outTexts, NewTriggerId());
        Fire(*this, outSenders, NewTriggerId());
        // No case handles this phase, so the next step cannot store the same message again.
        m_device->SetReceivePhase(kPhaseAcknowledged);
        m_device->Acknowledge();
        break;
    // A failed receive still adds one entry to both lists, with whatever was gathered after the
    // prefix; phase 0 keeps it from being added again.
    case kFailed:
        m_receivedTexts.push_back("ERROR:" + state.messageText);
        m_receivedSenders.push_back("ERROR:" + state.sender);
        Fire(*this, outTexts, NewTriggerId());
        Fire(*this, outSenders, NewTriggerId());
        m_device->SetReceivePhase(0);
        break;
    default: break;
    }
}

void CInstEmacsysGSM::SendStep(const CEmacsysUsbDevice::State& state)
{
    // The request is asked for while messages wait, also during a send:
    // refused, it counts the steps that give up a send without answer.
    if (!m_outgoingTexts.empty() && m_device->BeginRequest(erSending) && m_sendState != 1) {
        m_device->SetSendPhase(1);
        m_sendWait = 0;
        SetSendState(1);
        return;
    }
    switch (state.sendPhase) {
    case 1: m_device->BeginSend(); break;
    // Lets 51 steps pass before the message leaves the queue; until then it is still counted
    // there.
    case 3:
        if (m_sendWait < kSendWaitSteps) {
            ++m_sendWait;
            break;
        }
        if (m_outgoingTexts.empty()) {
            EndSend(); // nothing left to send
            break;
        }
        {
            // Copied before the pops, which destroy the front elements.
            const CString text = m_outgoingTexts.front(), number = m_outgoingNumbers.front();
            m_outgoingTexts.pop_front();
            m_outgoingNumbers.pop_front();
            m_device->StartSend(text, number);
        }
        break;
    // One chunk goes out per step until no text is pending, then the message is committed. The
    // state is set to 1 again because PollStep may have changed it to 2 meanwhile.
    case 5:
        if (state.textPending) {
            m_device->SendNextChunk();
        } else {
            SetSendState(1);
            m_device->Commit();
        }
        break;
    case kPhaseDone:
        m_device->SetSendPhase(kPhaseAwaitStatus);
        m_device->RequestStatus();
        // Restarting the count keeps PollStep from asking for the status again at once.
        m_statusCounter = 0;
        break;
    case kPhaseAwaitStatus:
        // Until the answer is in, modemStatus may still be the value from before the request.
        if (state.statusPending)
            break;
        // Status 1 means asking again; any other value ends the send and becomes the send state,
        // so 0 returns it to idle.
        if (state.modemStatus == 1) {
            m_device->RequestStatus();
            m_statusCounter = 0;
        } else {
            // The state must leave 1 before EndSend fires the waiting count, or the finished
            // message would still be included.
            SetSendState(state.modemStatus);
            EndSend();
        }
        break;
    case kSendTimedOut:
        SetSendState(2);
        EndSend();
        break;
    case kFailed:
        // A state of 3 already set is kept rather than replaced by the general failure 2.
        if (m_sendState != 3)
            SetSendState(2);
        EndSend();
        break;
    default: break;
    }
}

void CInstEmacsysGSM::PollStep()
{
    CEmacsysUsbDevice::State state = m_device->GetState();
    bool statusNow = false;
    // A refused request leaves the counter at or above its limit, so it is tried again on the next
    // step.
    if ((m_signalCounter >= kSignalEverySteps || state.signalPending) && m_device->BeginRequest(erSignal)) {
        m_device->RequestSignal();
        m_signalCounter = 0;
    }
    // Read again because the request above may have changed the pending flag, whose change from
    // set to clear is looked for next.
    state = m_device->GetState();
    if (m_signalWasPending && !state.signalPending) {
        // A signal answer (or its time-out) is followed by a status.
        m_signalCounter = 0;
        statusNow = true;
    }
    m_signalWasPending = state.signalPending;
    if ((m_statusCounter >= kStatusEverySteps || statusNow) && m_device->BeginRequest(erStatus)) {
        m_device->RequestStatus();
        m_statusCounter = 0;
    }
    if (state.modemStatus == 2 && m_sendState != 2)
        SetSendState(2);
    if (state.signal != m_lastSignal) {
        m_lastSignal = state.signal;
        Fire(*this, outSignal, NewTriggerId());
    }
    ++m_signalCounter;
    ++m_statusCounter;
}

void CInstEmacsysGSM::SetSendState(int state)
{
    // Output 2 fires only on a real change, so callers may set the same state repeatedly.
    if (state == m_sendState)
        return;
    m_sendState = state;
    Fire(*this, outSendState, NewTriggerId());
}

void CInstEmacsysGSM::EndSend()
{
    // Phase 0 matches no case in SendStep, so nothing more happens until a waiting message starts
    // the next send.
    m_device->SetSendPhase(0);
    Fire(*this, outWaiting, NewTriggerId());
}

REGISTER_COMPONENT_CLASS(CInstEmacsysGSM, CreateComponentOf<CInstEmacsysGSM>);
