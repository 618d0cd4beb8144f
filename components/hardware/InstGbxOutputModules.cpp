/*
 * Turns input triggers into module commands and, for the modules that report back, board data into
 * output values. Each L2R_TriggerId calls the base first, which attaches on input 0 and announces,
 * and then sends its payload if a hub is attached. Data comes back through OnClawData, is stored
 * and fired, and is read by the R2L getters. The buzzer also takes the hub's exclusive claim, and
 * the internal module keeps its inputs in m_values so that a later trigger can send them.
 */
#include "components/hardware/InstGbxOutputModules.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/HexText.h"
#include "components/hardware/InstGrisbox.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace {

// A byte with bit (input - 1) set from each of the Boolean inputs 1 to count.
int InputBits(CInst& module, int count, int id)
{
    // All inputs are pulled for each command, since one byte carries every state: inputs 1 and 3
    // on give 1 + 4 = 5.
    int bits = 0;
    for (int input = 1; input <= count; ++input)
        bits |= PullBoolean(module, input, id) ? 1 << (input - 1) : 0;
    return bits;
}

constexpr char kBuzzerTakenText[] =
    "Another buzzer already sounds on this Grisbox board.\n\nA board carries one buzzer.";
constexpr char kBuzzerClawText[] = "On this Grisbox board the buzzer works on claw 3 or 4 only.";

} // namespace

// ---- 7-segment display -------------------------------------------------------------------

void CInstGbx7SegLED::L2R_TriggerId(int id, short index)
{
    CInstGbxBase::L2R_TriggerId(id, index);
    // Either input sends both values in one payload: 18 with input 2 on gives "1201".
    if ((index == 1 || index == 2) && GetHub())
        SendCommand(ToHexByte(PullInt(*this, 1, id)) + ToHexByte(PullBoolean(*this, 2, id) ? 1 : 0));
}

// ---- 8x8 LED matrix ----------------------------------------------------------------------

void CInstGbx8x8LED::L2R_TriggerId(int id, short index)
{
    CInstGbxBase::L2R_TriggerId(id, index);
    // Only a trigger on input 3 sends. OnAttached is empty for this class, so attaching leaves the
    // matrix as it is.
    if (index != 3 || !GetHub())
        return;
    // The cut to 60 characters also bounds the length byte below.
    const CString content = PullString(*this, 2, id).Left(kMaxContent);
    if (content.IsEmpty())
        return;
    const int mode = PullInt(*this, 1, id);
    // Mode 1 with "A" gives "0141"; mode 3 with "HI" gives "03", the length "02" and "4849".
    CString payload = ToHexByte(mode);
    if (mode == 1)
        payload += TextToHex(content.Left(1));
    else if (mode == 2)
        payload += content.Left(16); // eight bytes, already in hexadecimal
    else
        payload += ToHexByte(content.GetLength()) + TextToHex(content);
    SendCommand(payload);
}

// ---- Buzzer ------------------------------------------------------------------------------

bool CInstGbxBuzzer::CanAttach(CInstGrisbox& hub, int port)
{
    // Cleared on each attempt, since ShowRefusedMessage picks its text by this flag.
    m_claimFailed = false;
    // This runs on each trigger of input 0, so a claw accepted while the revision was unknown is
    // checked anew once it is known.
    if (!hub.ClaimExclusive(port)) {
        m_claimFailed = true;
        return false;
    }
    // Revision-0 boards drive the buzzer from claws 3 and 4 alone; an
    // unknown revision (-1) accepts every claw.
    if (hub.GetRevision() == 0 && port != 3 && port != 4) {
        // The claim just made is given back, or this refused module would keep a buzzer on claw 3
        // or 4 out.
        hub.ReleaseExclusive(port);
        return false;
    }
    return true;
}

void CInstGbxBuzzer::L2R_TriggerId(int id, short index)
{
    CInstGbxBase::L2R_TriggerId(id, index);
    if (!GetHub())
        return;
    if (index == 1) {
        // Tone and beep share one command and differ by size: a tone is 0 or at least 50, a beep
        // at most 49. A tone of 30 is sent as 0, a beep of 200 as 49.
        int tone = PullInt(*this, 1, id);
        if (tone < kMinTone)
            tone = 0;
        SendCommand(ToHexWord(tone));
        SetSounding(tone > 0, id);
    } else if (index == 3) {
        // m_sounding stays as it is for a beep; OnClawData follows what the board reports.
        SendCommand(ToHexWord(std::min(PullInt(*this, 2, id), kMaxBeep)));
    }
}

void CInstGbxBuzzer::OnAttached()
{
    // Only the tone is sent on attaching; the base version would also trigger input 3 and send a
    // beep.
    L2R_TriggerId(NewTriggerId(), 1);
}

// The board stops the buzzer on the port it left.
void CInstGbxBuzzer::OnLeftClaw(CInstGrisbox* oldHub, int oldClawIndex)
{
    // m_hub is already null, so SendCommand would send nothing, and the command is built from the
    // old index. Index 2 gives "234303010000", tone 0 on claw 3.
    if (oldHub)
        oldHub->Send("2343" + ToHexByte(oldClawIndex + 1) + ToHexByte(GetModuleType()) + "0000");
}

void CInstGbxBuzzer::OnClawData(int id)
{
    const CString data = ClawData();
    // The byte comes from the hub's Z record, which the hub stores under the claw that holds the
    // exclusive claim.
    if (data.GetLength() >= 2)
        SetSounding(DataByte(data, 0) == 1, id);
}

void CInstGbxBuzzer::SetSounding(bool sounding, int id)
{
    if (sounding == m_sounding)
        return;
    // Stored before firing, so that a receiver reading output 0 during the trigger gets the new
    // state.
    m_sounding = sounding;
    Fire(*this, 0, id);
}

bool CInstGbxBuzzer::R2L_GetBoolean(int /*id*/, short index)
{
    // Output 0 is the sounding state here, not the attached state of the base.
    return index == 0 && m_sounding;
}

void CInstGbxBuzzer::ShowRefusedMessage()
{
    AfxMessageBox(m_claimFailed ? kBuzzerTakenText : kBuzzerClawText, MB_OK);
}

// ---- Digital I/O -------------------------------------------------------------------------

void CInstGbxDigitalIO::L2R_TriggerId(int id, short index)
{
    CInstGbxBase::L2R_TriggerId(id, index);
    // A trigger on one input resends all four states.
    if (index >= 1 && index <= 4 && GetHub())
        SendCommand(ToHexByte(InputBits(*this, 4, id)));
}

void CInstGbxDigitalIO::OnClawData(int id)
{
    const CString data = ClawData();
    if (data.GetLength() < 2)
        return;
    const int bits = DataByte(data, 0);
    // Bit 0 belongs to output 1: a byte of 5 turns outputs 1 and 3 on and 2 off, and only outputs
    // that changed fire.
    for (std::size_t bit = 0; bit < m_inputs.size(); ++bit) {
        const bool on = (bits >> bit) & 1;
        if (on != m_inputs[bit]) {
            m_inputs[bit] = on;
            Fire(*this, static_cast<int>(bit) + 1, id);
        }
    }
}

bool CInstGbxDigitalIO::R2L_GetBoolean(int id, short index)
{
    if (index >= 1 && index <= 3)
        return m_inputs[static_cast<std::size_t>(index - 1)];
    return index == 0 && CInstGbxBase::R2L_GetBoolean(id, index);
}

// ---- LED strip ---------------------------------------------------------------------------

void CInstGbxLEDStrip::L2R_TriggerId(int id, short index)
{
    CInstGbxBase::L2R_TriggerId(id, index);
    if (index != 6 || !GetHub())
        return;
    // Input 4 takes four digits, the others two: 1, 2, 3, 4, 5 give "010203000405".
    SendCommand(ToHexByte(PullInt(*this, 1, id)) + ToHexByte(PullInt(*this, 2, id)) + ToHexByte(PullInt(*this, 3, id))
                + ToHexWord(PullInt(*this, 4, id)) + ToHexByte(PullInt(*this, 5, id)));
}

// ---- Relay -------------------------------------------------------------------------------

void CInstGbxRelay::L2R_TriggerId(int id, short index)
{
    CInstGbxBase::L2R_TriggerId(id, index);
    // Both inputs on give "03".
    if ((index == 1 || index == 2) && GetHub())
        SendCommand(ToHexByte(InputBits(*this, 2, id)));
}

// ---- The internal module -----------------------------------------------------------------

namespace {

// The range of each kept input, 1 to 10; integers are kept as floats.
struct SegwayInput {
    bool isInt;
    float low, high;
};
// Row n belongs to input n + 1. Every range contains 0, so a missing input is kept as 0, and the
// integers used here fit a float exactly.
constexpr SegwayInput kSegwayInputs[CInstGbxSegway::kValueCount] = {
    {true, -32767, 32767}, {true, -32767, 32767}, {false, 0, 5}, {false, 0, 1}, {false, 0, 5},
    {true, 0, 65535},      {true, -65535, 0},     {false, 0, 1}, {false, 0, 1}, {true, 0, 255},
};
// Counted from 1 like the inputs, hence the - 1 where they index m_values.
constexpr int kSentFraction = 8, kSentByte = 10; // the two values a message carries
constexpr int kFirstSend = 11, kLastSend = 13;

} // namespace

void CInstGbxSegway::L2R_TriggerId(int id, short index)
{
    CInstGbxBase::L2R_TriggerId(id, index);
    if (index >= 1 && index <= kValueCount) {
        const SegwayInput& range = kSegwayInputs[index - 1];
        CConnectorIn* input = GetInput(index);
        const float value = !input ? 0.0f : range.isInt ? static_cast<float>(input->GetInt(id)) : input->GetFloat(id);
        // Kept even while detached; 70000 on input 1 becomes 32767.
        m_values[static_cast<std::size_t>(index - 1)] = std::clamp(value, range.low, range.high);
    } else if (index >= kFirstSend && index <= kLastSend && GetHub()) {
        // The value lies in 0 to 1, so the product is 0 to 1000. Flipping the top bit makes 0x8000
        // the zero: 0.5 becomes 500 and is sent as 0x81F4.
        const int fraction = static_cast<int>(m_values[kSentFraction - 1] * 1000.0f);
        SendCommand(ToHexWord(fraction ^ 0x8000) + ToHexByte(static_cast<int>(m_values[kSentByte - 1])));
    }
}

void CInstGbxSegway::OnAttached()
{
    const int id = NewTriggerId();
    // Stops at input 10, so that attaching refreshes the kept values without sending a command.
    for (int input = 1; input <= kValueCount; ++input)
        L2R_TriggerId(id, static_cast<short>(input));
}

void CInstGbxSegway::OnClawData(int id)
{
    const CString data = ClawData();
    if (data.GetLength() < 4)
        return;
    // Undoes the offset: 0x8064 reads 100, thus 0.1, and 0x7F9B becomes 65435 - 65535 = -100, thus
    // -0.1.
    int value = DataWord(data, 0) ^ 0x8000;
    if (value >= 32768)
        value -= 65535;
    m_output = static_cast<float>(value) * 0.001f;
    // Fires for each record, equal or not.
    Fire(*this, 1, id);
}

float CInstGbxSegway::R2L_GetFloat(int /*id*/, short index)
{
    return index == 1 ? m_output : 0.0f;
}

void CInstGbxSegway::ResetValues()
{
    // The kept inputs may be dropped here because OnAttached pulls them again.
    m_values = {};
    m_output = 0.0f;
}

REGISTER_COMPONENT_CLASS(CInstGbx7SegLED, CreateComponentOf<CInstGbx7SegLED>);
REGISTER_COMPONENT_CLASS(CInstGbx8x8LED, CreateComponentOf<CInstGbx8x8LED>);
REGISTER_COMPONENT_CLASS(CInstGbxBuzzer, CreateComponentOf<CInstGbxBuzzer>);
REGISTER_COMPONENT_CLASS(CInstGbxDigitalIO, CreateComponentOf<CInstGbxDigitalIO>);
REGISTER_COMPONENT_CLASS(CInstGbxLEDStrip, CreateComponentOf<CInstGbxLEDStrip>);
REGISTER_COMPONENT_CLASS(CInstGbxRelay, CreateComponentOf<CInstGbxRelay>);
REGISTER_COMPONENT_CLASS(CInstGbxSegway, CreateComponentOf<CInstGbxSegway>);
