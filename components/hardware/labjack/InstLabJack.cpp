/*
 * Connects the pins of a LabJack component to its CLabJackDevice. Triggers open the device, apply
 * the text configurations and write outputs; until m_connected is true, every trigger but the open
 * one is dropped. Applying a configuration changes the device's masks or timer block first, and
 * then RetypeLine derives the pin types from them. Each tick polls the open device and fires the
 * outputs whose value differs from the m_last copies, and the R2L getters answer from what the
 * last poll stored, without a driver call.
 */
#include "components/hardware/labjack/InstLabJack.h"

#include "components/data/floats/FloatPulls.h"
#include "components/hardware/DeviceLineMarks.h"
#include "components/hardware/DeviceLinePins.h"
#include "engine/OptionalDlls.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/InstBodyDrawing.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/LabJackLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The second DAC input has no name of its own: it is inDac0 + 1, directly before the first line
// input.
constexpr int inOpen = 0, inAddress = 1, inLines = 2, inApplyLines = 3, inPinOffset = 4, inTimers = 5, inCounters = 6,
              inApplyTimers = 7, inReset = 8, inDac0 = 9;
constexpr int outConnected = 0, outTemperature = 1;

// Timer modes by the prefix of their name, in the order they are tested:
// FIRMCOUNTERDEBOUNCE before FIRMCOUNTER, which it begins with.
struct TimerModeRow {
    const char* name;
    long mode;
};
constexpr TimerModeRow kTimerModes[] = {
    {"PWM16", 0},          {"PWM8", 1},
    {"RISINGEDGES32", 2},  {"FALLINGEDGES32", 3},
    {"DUTYCYCLE", 4},      {"FIRMCOUNTERDEBOUNCE", 6},
    {"FIRMCOUNTER", 5},    {"FREQOUT", 7},
    {"QUAD", 8},           {"TIMERSTOP", 9},
    {"SYSTIMERLOW", 10},   {"SYSTIMERHIGH", 11},
    {"RISINGEDGES16", 12}, {"FALLINGEDGES16", 13},
};

// Timer clock bases by the prefix of the clock token, in the order they
// are tested: without a divisor, with one.
struct ClockRow {
    const char* prefix;
    int plain;
    int divided;
};
// The order matters because the first matching prefix wins: "48" must come before "4", and "12"
// before "1". The token "48/10" thus gives 26, not 24.
constexpr ClockRow kClocks[] = {
    {"48", 22, 26}, // 48 MHz
    {"4", 20, 24},  // 4 MHz
    {"12", 21, 25}, // 12 MHz
    {"1", 20, 23},  // 1 MHz, only with a divisor
};
// Stays in force when the clock token matches no row.
constexpr int kDefaultClock = 20;

// The decimal value of the token without its first two characters.
int NumberAfterPrefix(const CString& token)
{
    return token.GetLength() > 2 ? std::atoi(token.Mid(2).GetString()) : 0;
}

// Lets the parser look at the second character of a one-character token without reading past its
// end.
char CharAt(const CString& token, int index)
{
    return index < token.GetLength() ? token[index] : '\0';
}

CStringVector Tokens(const CString& text)
{
    CStringVector tokens;
    SplitString(text, tokens, ",", true, true);
    return tokens;
}

// An empty suffix keeps the channel the line already has. Text that is neither a known name nor a
// number becomes channel 0, as atoi gives 0 for it.
short NegativeChannelOf(const CString& suffix, short current)
{
    if (suffix.IsEmpty())
        return current;
    if (suffix == "SP")
        return CLabJackDevice::kSpecialRange;
    if (suffix == "SE")
        return CLabJackDevice::kSingleEnded;
    if (suffix == "VR")
        return CLabJackDevice::kReference;
    return static_cast<short>(std::atoi(suffix.GetString()));
}

// A NaN counts as changed at every poll, even when the last value was a NaN too.
bool Differs(float value, float last)
{
    return value != last || std::isnan(value);
}

} // namespace

CInstLabJack::CInstLabJack(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstLabJack(typeId, engine, parent, x, y, true)
{}

CInstLabJack::CInstLabJack(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool fixedAnalog)
    : CInstIOComponentTickerBase(typeId, engine, parent, x, y), m_device(fixedAnalog)
{
    QueueForInit();
}

CString CInstLabJack::GetName()
{
    return "LabJack U3";
}

CString CInstLabJack::GetDescription()
{
    return "Analog and digital lines, timers and counters of a LabJack U3 (lines 0 to 3 analog only)";
}

// Clears m_connected together with the device, so a later tick would see no difference and fire
// nothing.
void CInstLabJack::OnRemoved()
{
    m_device.Close();
    m_connected = false;
}

void CInstLabJack::Initialise()
{
    const int id = NewTriggerId();
    for (int output = 0; output < GetOutputCount(); ++output)
        Fire(*this, output, id);
}

// The open trigger is reported inactive even when it is linked.
bool CInstLabJack::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index != inOpen && input && input->HasLinks();
}

void CInstLabJack::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    if (!DrawInstBody(*this, g, position, zoom))
        return;
    DrawLineMarks(g, position, zoom);
    DrawConnectorsAt(g, position, zoom, false);
    DrawLabel(g, position, zoom);
}

void CInstLabJack::DrawLineMarks(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    const CConnectorIn* firstLine = GetInput(kFirstLineInput);
    if (!m_symbol || zoom == 0.0f || !firstLine)
        return;
    CDeviceLineMarks marks(g, position, zoom, m_symbol->GetWidth(), firstLine->GetYOffset());
    for (int line = FirstLineWithPins(); line < CLabJackDevice::kLineCount; ++line) {
        const int row = line - FirstLineWithPins();
        if (!m_device.InBlock(line)) {
            // True covers the input pin, which an input line does not use; false covers the output
            // pin of a digital output.
            marks.IdlePin(row, (m_device.GetInputMask() & (1u << line)) != 0);
            continue;
        }
        marks.IdlePin(row, true);
        // Slots 0 and 1 are the timers and 2 and 3 the counters, so slot 3 is labelled CTR1.
        const int slot = m_device.SlotOfLine(line);
        CString name;
        name.Format(slot < 2 ? "TIM%d" : "CTR%d", slot < 2 ? slot : slot - 2);
        marks.Tab(row, name);
    }
    for (int line = 0; line < CLabJackDevice::kLineCount; ++line)
        marks.Number(line - FirstLineWithPins(), line);
}

bool CInstLabJack::R2L_GetBoolean(int /*id*/, short index)
{
    if (index == outConnected)
        return m_connected;
    bool state = false;
    const int line = index - kFirstLineOutput;
    if (line >= FirstLineWithPins() && m_device.GetDigital(line, state))
        return state;
    return false;
}

// Outputs before the first line give a negative line number. The timer block never reaches that
// low, so they answer 0.
int CInstLabJack::R2L_GetInt(int /*id*/, short index)
{
    int value = 0;
    const int slot = m_device.SlotOfLine(index - kFirstLineOutput);
    return slot >= 0 && m_device.GetTimerCounter(slot, value) ? value : 0;
}

float CInstLabJack::R2L_GetFloat(int /*id*/, short index)
{
    if (index == outTemperature)
        return m_device.GetTemperature();
    float value = 0.0f;
    return index >= kFirstLineOutput && m_device.GetAnalog(index - kFirstLineOutput, value) ? value : 0.0f;
}

void CInstLabJack::L2R_TriggerId(int id, short index)
{
    // Comes before the connection test, since it is the one trigger that must work without a
    // device.
    if (index == inOpen) {
        OpenDevice();
        return;
    }
    if (!m_connected)
        return;
    switch (index) {
    case inApplyLines: ApplyLineConfig(PullString(*this, inLines, id)); return;
    case inApplyTimers:
        ApplyTimerConfig(PullString(*this, inTimers, id), PullInt(*this, inCounters, id),
                         PullInt(*this, inPinOffset, id));
        return;
    case inReset: {
        // One selector value resets one item: 1 and 2 are the timers, 3 and 4 the counters. Other
        // values request nothing.
        const int v = PullInt(*this, inReset, id);
        m_device.RequestReset(v == 1, v == 2, v == 3, v == 4);
        return;
    }
    case inDac0:
    case inDac0 + 1: m_device.WriteDac(index - inDac0, PullFloat(*this, index, id)); return;
    default: break;
    }
    if (index >= kFirstLineInput && index <= LastInput() && GetInput(index)->GetType() == ctBoolean)
        m_device.WriteDigital(index - kFirstLineInput + FirstLineWithPins(), PullBoolean(*this, index, id));
}

// Does nothing when the device is already open, so repeated open triggers neither reset its pin
// configuration nor send the outputs again.
bool CInstLabJack::OpenDevice()
{
    if (m_device.IsOpen())
        return m_connected;
    if (!CheckOptionalDlls(OptionalDllGroup::LabJack, true, true))
        return m_connected;
    if (!GetLabJackLibrary()) {
        // The file is there but not the driver's calls.
        ReportOptionalDllGroupMissing(OptionalDllGroup::LabJack);
        return m_connected;
    }
    const int id = NewTriggerId();
    m_device.Close();
    m_device.Open(PullString(*this, inAddress, id));
    if (m_device.IsOpen()) {
        // Must be set before the inputs are triggered below, because L2R_TriggerId drops their
        // triggers while it is false. It also keeps OnTick from firing the connected output a
        // second time.
        m_connected = true;
        // The DAC values and the values of output lines reach the device.
        for (int input = inDac0; input <= LastInput(); ++input)
            if (CConnectorIn* pin = GetInput(input))
                pin->Trigger(id);
        Fire(*this, outConnected, id);
    }
    return m_connected;
}

void CInstLabJack::ApplyLineConfig(const CString& text)
{
    DWORD inputMask = m_device.GetInputMask();
    DWORD analogMask = m_device.GetAnalogMask();
    CLabJackDevice::NegativeChannels negative = m_device.GetNegativeChannels();
    const CStringVector tokens = Tokens(text);
    if (tokens.empty()) {
        inputMask = CLabJackDevice::kAllInputs;
        analogMask = m_device.DefaultAnalogMask();
    }
    // An analog line needs both bits: the input mask has it polled and the analog mask selects the
    // kind of read.
    const auto setAnalogInput = [&](int line) {
        analogMask |= 1u << line;
        inputMask |= 1u << line;
    };
    for (const CString& token : tokens) {
        if (CharAt(token, 0) == 'D') {
            const int line = NumberAfterPrefix(token);
            // Also keeps the shifts below within the mask: "DI-3" gives -3 and is skipped.
            if (line < 0 || line >= CLabJackDevice::kLineCount)
                continue;
            analogMask &= ~(1u << line);
            if (CharAt(token, 1) == 'I')
                inputMask |= 1u << line;
            else
                inputMask &= ~(1u << line);
        } else if (const int dash = token.Find('-'); dash >= 0) {
            // The number ends at the first dash, so it cannot be negative. In "AI12-SE" the dash
            // is at 4 and the number is "12"; with nothing before the dash the line is 0.
            const CString number = dash > 2 ? token.Mid(2, dash - 2) : CString();
            const int line = std::min(std::atoi(number.GetString()), CLabJackDevice::kAnalogLineCount - 1);
            auto& channel = negative[static_cast<std::size_t>(line)];
            channel = NegativeChannelOf(token.Mid(dash + 1), channel);
            setAnalogInput(line);
        } else {
            const int line = NumberAfterPrefix(token);
            if (line >= 0 && line < CLabJackDevice::kAnalogLineCount)
                setAnalogInput(line);
        }
    }
    // An unchanged layout costs no driver call, retyping or redraw.
    if (inputMask == m_device.GetInputMask() && analogMask == m_device.GetAnalogMask()
        && negative == m_device.GetNegativeChannels())
        return;
    m_device.SetLineConfig(analogMask, inputMask, negative);
    for (int line = FirstLineWithPins(); line < CLabJackDevice::kLineCount; ++line)
        if (!m_device.InBlock(line))
            RetypeLine(line);
    RedrawIfOnView(*this, nullptr);
}

// The text is a timer count, a clock and then a mode and a value for each timer.
// "2,48/10,PWM16,100,QUAD,0" gives two timers on clock base 26 with divisor 10, modes 0 and 8, and
// values 100 and 0. Without timers the clock is not read, and counters can still be set up.
void CInstLabJack::ApplyTimerConfig(const CString& text, int counters, int pinOffset)
{
    CLabJackDevice::TimerLayout layout;
    layout.counters = std::clamp(counters, 0, 2);
    layout.pinOffset = std::clamp(pinOffset, 4, 8);
    layout.clockBase = kDefaultClock;
    const CStringVector tokens = Tokens(text);
    if (!tokens.empty()) {
        int timers = std::min(std::atoi(tokens[0].GetString()), 2);
        if (timers < 1)
            timers = 0;
        // Two leading tokens plus two for each timer. This check is what makes the token indices
        // below valid.
        const auto enough = [&](int n) { return static_cast<int>(tokens.size()) >= 2 + 2 * n; };
        // One missing pair drops one timer: a count of 2 with four tokens sets up one. If that is
        // still too many, none is set up.
        if (!enough(timers) && (--timers < 0 || !enough(timers)))
            timers = 0;
        layout.timers = timers;
    }
    if (layout.timers > 0) {
        const CString& clock = tokens[1];
        // The search starts at the second character, so a leading slash does not count as a
        // divisor mark.
        const int slash = clock.Find('/', 1);
        if (slash > 0) {
            const CString divisor = clock.Mid(slash + 1);
            layout.divisor = std::min(std::atoi(divisor.GetString()), 255);
            layout.divisorInUse = !divisor.IsEmpty();
        }
        for (const ClockRow& row : kClocks) {
            if (StartsWith(clock, row.prefix)) {
                layout.clockBase = slash > 0 ? row.divided : row.plain;
                break;
            }
        }
        for (int i = 0; i < layout.timers; ++i) {
            // A name that matches no row leaves the mode at its initial 0, the same as PWM16.
            const CString& mode = tokens[static_cast<std::size_t>(2 + 2 * i)];
            for (const TimerModeRow& row : kTimerModes) {
                if (StartsWith(mode, row.name)) {
                    layout.modes[static_cast<std::size_t>(i)] = row.mode;
                    break;
                }
            }
            layout.values[static_cast<std::size_t>(i)] =
                std::atoi(tokens[static_cast<std::size_t>(3 + 2 * i)].GetString());
        }
    }
    // A divided clock takes counter 0 away, so at most counter 1 remains.
    if (layout.divisorInUse)
        layout.counters = std::min(layout.counters, 1);
    m_device.ConfigureTimers(layout);
    // The timers and counters can only take lines 4 to 11; the flexible
    // U3 retypes every line.
    const int first = FirstLineWithPins();
    const int last = m_device.IsFixedAnalog() ? 11 : CLabJackDevice::kLineCount - 1;
    for (int line = first; line <= last; ++line)
        RetypeLine(line);
    RedrawIfOnView(*this, this);
}

// The block is tested before the masks, because a timer line may still have its input bit set.
// What is neither in the block nor an input is a digital output.
void CInstLabJack::RetypeLine(int line)
{
    if (line < FirstLineWithPins())
        return;
    const DWORD bit = 1u << line;
    LineRole role = LineRole::DigitalOutput;
    if (m_device.InBlock(line))
        role = LineRole::TimerCounter;
    else if ((m_device.GetInputMask() & bit) && line < CLabJackDevice::kAnalogLineCount
             && (m_device.GetAnalogMask() & bit))
        role = LineRole::AnalogInput;
    else if (m_device.GetInputMask() & bit)
        role = LineRole::DigitalInput;
    const LinePinTypes types = PinTypesOf(role);
    RetypeInput(*this, InputOfLine(line), types.input);
    RetypeOutput(*this, kFirstLineOutput + line, types.output);
}

void CInstLabJack::OnTick()
{
    // OpenDevice and OnRemoved set m_connected themselves, so this catches a device opened or
    // closed by another route, such as GetDevice.
    if (m_device.IsOpen() != m_connected) {
        m_connected = m_device.IsOpen();
        Fire(*this, outConnected, NewTriggerId());
    }
    if (m_device.IsOpen())
        PollDevice();
}

// The last values start at zero and false, so a line whose first reading is zero does not fire.
void CInstLabJack::PollDevice()
{
    m_device.Poll();
    const int id = NewTriggerId();
    if (Differs(m_device.GetTemperature(), m_lastTemperature)) {
        m_lastTemperature = m_device.GetTemperature();
        Fire(*this, outTemperature, id);
    }
    // At most one trigger per line and poll: the other kinds are compared
    // again at the next poll.
    for (int line = 0; line < CLabJackDevice::kLineCount; ++line) {
        const auto i = static_cast<std::size_t>(line);
        const int slot = m_device.SlotOfLine(line);
        int value = 0;
        // The device keeps the last reading of each kind when a role changes. A kind that is no
        // longer read stops differing once its value has been copied.
        if (m_device.DigitalState(line) != m_lastDigital[i]) {
            m_lastDigital[i] = m_device.DigitalState(line);
        } else if (Differs(m_device.AnalogValue(line), m_lastAnalog[i])) {
            m_lastAnalog[i] = m_device.AnalogValue(line);
        } else if (slot >= 0 && m_device.GetTimerCounter(slot, value)
                   && value != m_lastTimerCounter[static_cast<std::size_t>(slot)]) {
            m_lastTimerCounter[static_cast<std::size_t>(slot)] = value;
        } else {
            continue;
        }
        Fire(*this, kFirstLineOutput + line, id);
    }
}

CInstLabJackLV::CInstLabJackLV(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstLabJack(typeId, engine, parent, x, y, false)
{}

CString CInstLabJackLV::GetName()
{
    return "LabJack U3-LV";
}

CString CInstLabJackLV::GetDescription()
{
    return "Analog and digital lines, timers and counters of a LabJack U3 with every line flexible";
}

REGISTER_COMPONENT_CLASS(CInstLabJack, CreateComponentOf<CInstLabJack>);
REGISTER_COMPONENT_CLASS(CInstLabJackLV, CreateComponentOf<CInstLabJackLV>);
