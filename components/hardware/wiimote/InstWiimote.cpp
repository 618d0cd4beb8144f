/*
 * Connects a Wii remote and passes its buttons and motion to the outputs. A trigger on the first
 * input connects it and enters it in the shared WiimoteList, where its place gives its number. Two
 * threads are involved: OnChange runs on the remote's reader thread and just asks the device for
 * report types or extension set-up, while OnTick copies the state into the members that the
 * getters return and fires the outputs. The LED and rumble inputs act on the remote directly.
 */
#include "components/hardware/wiimote/InstWiimote.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"

#include <algorithm>

namespace {

constexpr int inConnect = 0, inFirstLed = 1, inRumble = 5;
constexpr int outConnected = 0, outFirstButton = 1, outFirstMotion = 12, outNumber = 17;

// The button outputs' bits, output 1 first.
constexpr WORD kButtonBits[] = {0x0800, 0x0400, 0x0008, 0x0004, 0x0001, 0x0002, 0x1000, 0x0010, 0x8000, 0x0200, 0x0100};

constexpr BYTE kAllLeds = 0x0F;
// The extension type whose reports the device chooses itself.
constexpr int kOwnReportExtension = 5;
// Change flags.
constexpr DWORD kConnected = 0x1, kStop1 = 0x200000, kExtensionChanged = 0x1000000, kStop2 = 0x2000000,
                kWantsExtensionReport = 0x484200, kWantsIrReport = 0x4000000;

// An input without a connector counts as not linked.
bool Linked(CInst& component, int input)
{
    const CConnectorIn* connector = component.GetInput(input);
    return connector && connector->HasLinks();
}

} // namespace

CInstWiimote::CInstWiimote(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(kTypeId, engine, parent, x, y)
{
    m_remote.SetChangeCallback([this](DWORD changed, const WiimoteState& state) { OnChange(changed, state); },
                               kTriggerMask);
    QueueForInit();
}

CInstWiimote::~CInstWiimote()
{
    // The list holds a plain pointer to m_remote, so the entry must go before the member is
    // destroyed. The change callback holds this, so disconnecting is done while the component is
    // still whole.
    LeaveList();
    m_remote.Disconnect();
}

void CInstWiimote::LeaveList()
{
    // Does nothing when the remote is not listed, so the destructor may repeat it after OnRemoved.
    std::erase(WiimoteList(), &m_remote);
}

void CInstWiimote::OnRemoved()
{
    m_remote.Disconnect();
    m_number = 0;
    LeaveList();
    Fire(*this, outNumber, NewTriggerId());
}

void CInstWiimote::Initialise()
{
    for (int output = outConnected; output <= outNumber; ++output)
        Fire(*this, output, NewTriggerId());
}

bool CInstWiimote::R2L_GetBoolean(int /*id*/, short index)
{
    if (index == outConnected)
        return m_connected;
    // Outputs 1 to 11 map to entries 0 to 10, in the order of kButtonBits.
    return index >= outFirstButton && index < outFirstMotion && m_buttons[static_cast<std::size_t>(index - 1)];
}

int CInstWiimote::R2L_GetInt(int /*id*/, short index)
{
    return index == outNumber ? m_number : 0;
}

float CInstWiimote::R2L_GetFloat(int /*id*/, short index)
{
    return index >= outFirstMotion && index < outNumber ? m_motion[static_cast<std::size_t>(index - outFirstMotion)]
                                                        : 0.0f;
}

void CInstWiimote::L2R_TriggerId(int id, short index)
{
    if (index == inConnect)
        Connect(id);
    else if (index >= inFirstLed && index < inRumble)
        ApplyLeds(id);
    else if (index == inRumble)
        m_remote.SetRumble(PullBoolean(*this, inRumble, id));
}

void CInstWiimote::ApplyLeds(int id)
{
    BYTE bits = 0;
    // All four inputs are read whichever one was triggered, because SetLeds takes the whole
    // pattern: inputs 1 and 3 on give bits 0 and 2, the value 5.
    for (int i = 0; i < 4; ++i)
        if (PullBoolean(*this, inFirstLed + i, id))
            bits |= static_cast<BYTE>(1 << i);
    m_remote.SetLeds(bits);
}

void CInstWiimote::Connect(int id)
{
    // A trigger while connected is ignored, and a failed attempt changes no member and fires
    // nothing.
    if (m_remote.IsConnected() || !m_remote.Connect())
        return;
    m_remote.SetLeds(kAllLeds);
    m_connected = true;
    if (m_remote.ExtensionConnected())
        m_remote.InitialiseExtension();
    // A remote connected again after a lost connection keeps its place
    // and its number: listed twice, it would take a second number and
    // shift the numbers of the remotes after it once it leaves.
    std::vector<CWiimote*>& list = WiimoteList();
    auto listed = std::find(list.begin(), list.end(), &m_remote);
    if (listed == list.end())
        listed = list.insert(list.end(), &m_remote);
    // Numbers start at 1, leaving 0 for a remote that is not listed.
    m_number = static_cast<int>(listed - list.begin()) + 1;
    // When the first LED input is linked, the states of the inputs replace the all-lit pattern set
    // above.
    if (Linked(*this, inFirstLed))
        ApplyLeds(id);
    if (Linked(*this, inRumble))
        m_remote.SetRumble(PullBoolean(*this, inRumble, id));
    Fire(*this, outConnected, NewTriggerId());
}

// The reader thread's: only calls the device takes from any thread.
void CInstWiimote::OnChange(DWORD changed, const WiimoteState& state)
{
    const bool ownReports = state.extensionConnected && state.extensionType == kOwnReportExtension;
    // A new connection picks the report type by whether an extension is plugged in; type 5 is left
    // to its own choice.
    if ((changed & kConnected) && state.extensionType != kOwnReportExtension)
        m_remote.SetReportType(state.extensionConnected ? kWiimoteReportIrExtension : kWiimoteReportIr);
    // The order of the tests sets the priority: this flag ends the handling even if an extension
    // change is reported with it.
    if (changed & kStop1)
        return;
    // An extension change ends here as well; report types are requested on later changes.
    if (changed & kExtensionChanged) {
        if (state.extensionConnected)
            m_remote.InitialiseExtension();
        return;
    }
    if (changed & kStop2)
        return;
    // The extension report wins when both requests are flagged, and with the self-choosing
    // extension neither is made.
    if (changed & kWantsExtensionReport) {
        if (!ownReports)
            m_remote.SetReportType(kWiimoteReportIrExtension);
    } else if (changed & kWantsIrReport) {
        m_remote.SetReportType(kWiimoteReportIr);
    }
}

void CInstWiimote::OnTick()
{
    if (m_remote.ConnectionLost()) {
        // The flag makes the loss fire once and not on each tick. The remote stays listed, and the
        // buttons and motion keep their last values.
        if (m_connected) {
            m_connected = false;
            Fire(*this, outConnected, NewTriggerId());
        }
        return;
    }
    if (!m_remote.Refresh() || !m_remote.IsConnected())
        return;
    const WiimoteState& state = m_remote.GetState();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const bool pressed = (state.buttons & kButtonBits[i]) != 0;
        // Buttons fire on a change only, whereas the motion outputs below fire on each refreshed
        // tick.
        if (pressed != m_buttons[i]) {
            m_buttons[i] = pressed;
            Fire(*this, outFirstButton + static_cast<int>(i), NewTriggerId());
        }
    }
    // The order matches outputs 12 to 16, which R2L_GetFloat turns into entries 0 to 4.
    m_motion = {state.pitch, state.roll, state.accelX, state.accelY, state.accelZ};
    const int id = NewTriggerId();
    for (int output = outFirstMotion; output < outNumber; ++output)
        Fire(*this, output, id);
    // Connect stores the number without firing it, so it reaches the output here, with the first
    // refreshed tick.
    Fire(*this, outNumber, NewTriggerId());
}

REGISTER_COMPONENT_CLASS(CInstWiimote, CreateComponentOf<CInstWiimote>);
