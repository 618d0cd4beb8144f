/*
 * Turns pin triggers into calls on a board object and the board's stored readings back into fired
 * outputs. A trigger reaches L2R_TriggerId, which writes to the board or hands the configuration
 * text to the subclass's ApplyConfig; that lays the tokens over the board's present settings,
 * stores and sends the result, and then retypes the pins to match. A tick first publishes the last
 * error, then polls and fires the outputs whose reading changed. The R2L getters answer from
 * stored values and make no library call. The pin layout passed to the constructor lets one base
 * class serve three pin maps.
 */
#include "components/hardware/mcc/InstMcDaq.h"

#include "components/data/floats/FloatPulls.h"
#include "components/hardware/DeviceLineMarks.h"
#include "components/hardware/DeviceLinePins.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/InstBodyDrawing.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int inBoard = 0, inConfig = 1, inApply = 2;
// The eight analog outputs take 1 to 8 on every board, so digital bits start at 9 and a counter,
// where there is one, follows the last bit: 9 + 16 = 25 or 9 + 8 = 17.
constexpr int outStatus = 0, outFirstAnalog = 1, outFirstDigital = 9;

// Range codes by the exact name that follows a range token's separator.
struct RangeRow {
    const char* name;
    int range;
};
constexpr RangeRow k1208Ranges[] = {
    {"BIP20VOLTS", 15},  {"BIP10VOLTS", 1}, {"BIP5VOLTS", 0},     {"BIP4VOLTS", 16},
    {"BIP2PT5VOLTS", 2}, {"BIP2VOLTS", 14}, {"BIP1PT25VOLTS", 3}, {"BIP1VOLTS", 4},
};
constexpr RangeRow k1608Ranges[] = {{"BIP2VOLTS", 14}, {"BIP1VOLTS", 4}, {"BIPPT5VOLTS", 6}};
constexpr RangeRow kTempVoltRanges[] = {{"BIP10VOLTS", 1}, {"BIP5VOLTS", 0}, {"BIP2PT5VOLTS", 2}, {"BIP1PT25VOLTS", 3}};

// Temperature scales by the second character of an S token.
struct ScaleRow {
    char letter;
    int scale;
};
constexpr ScaleRow kScales[] = {{'C', 0}, {'F', 1}, {'K', 2}, {'V', 4}, {'N', 5}};

// Skips three characters, the letter, the channel digit and one separator of whatever kind, so
// "R2=BIP5VOLTS" looks up "BIP5VOLTS". A token of three characters or fewer, or a name not in this
// board's table, gets the default range instead of being rejected.
template <std::size_t N>
int RangeOf(const CString& token, const RangeRow (&table)[N])
{
    const CString name = token.GetLength() > 3 ? token.Mid(3) : CString();
    for (const RangeRow& row : table)
        if (name == row.name)
            return row.range;
    return CMCDAQBoard::kDefaultRange;
}

// Gives a zero character past the end, so the callers can test the first and second characters of
// an empty or one-letter token without checking its length.
char CharAt(const CString& token, int index)
{
    return index < token.GetLength() ? token[index] : '\0';
}

// The channel digit: the decimal value of the second character.
int ChannelDigit(const CString& token)
{
    const char c = CharAt(token, 1);
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Reads the number from the third character on: "DI5" gives 5 and "SF3" gives 3. A token of one or
// two characters, or one with no digits there, gives 0 and so addresses bit or channel 0.
int NumberAfterPrefix(const CString& token)
{
    return token.GetLength() > 2 ? std::atoi(token.Mid(2).GetString()) : 0;
}

CStringVector Tokens(const CString& text)
{
    CStringVector tokens;
    SplitString(text, tokens, ",", true, true);
    return tokens;
}

// NaN is unequal even to itself, so a channel that reads NaN counts as changed, and fires, at each
// poll.
bool Differs(float value, float last)
{
    return value != last || std::isnan(value);
}

// A D token of the boards with a direction per bit: Dn is an input when
// its second character is I. False for a bit outside 0 to 7.
bool ApplyBitToken(const CString& token, CMCDAQBoard::Directions& inputs, bool& changed,
                   const CMCDAQBoard::Directions& board)
{
    const int bit = NumberAfterPrefix(token);
    if (bit < 0 || bit > 7)
        return false;
    const auto i = static_cast<std::size_t>(bit);
    inputs[i] = CharAt(token, 1) == 'I';
    // The comparison is with the directions the board holds, not with earlier tokens, and the flag
    // is never cleared. A bit switched and switched back within one text therefore still causes a
    // retype, which does no more than repeat the same pin types.
    changed = changed || inputs[i] != board[i];
    return true;
}

} // namespace

CInstMCDAQ::CInstMCDAQ(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, const Layout& layout)
    : CInstIOComponentTickerBase(typeId, engine, parent, x, y), m_layout(layout)
{
    // Configuration has to wait for Initialise: ApplyConfig and Board are pure virtual in this
    // class, and the derived class's board member does not exist yet while this constructor runs.
    QueueForInit();
}

// Other codes appear as numbers, among them the board's own kNoLibrary, which reads "ERROR (-1)".
CString CInstMCDAQ::StatusText(int code)
{
    if (code == 0)
        return "OK";
    if (code == 1)
        return "NOBOARD";
    return FormatString("ERROR (%d)", code);
}

void CInstMCDAQ::Initialise()
{
    const int id = NewTriggerId();
    ApplyConfig(PullString(*this, inConfig, id));
    // Every output fires once, changed or not, because later polls fire only on a difference from
    // the stored values, and a reading that equals its initial zero would otherwise not be
    // announced.
    for (int output = 0; output < GetOutputCount(); ++output)
        Fire(*this, output, id);
}

bool CInstMCDAQ::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index != inBoard && input && input->HasLinks();
}

bool CInstMCDAQ::R2L_GetBoolean(int /*id*/, short index)
{
    bool state = false;
    const int bit = index - outFirstDigital;
    // The order of the terms matters: GetDigital must fill state before the last term reads it. On
    // the 16-bit board output 17 is bit 8, the first bit of port B.
    return bit >= 0 && bit < m_layout.digitalBits && Board().GetDigital(bit, state) && state;
}

int CInstMCDAQ::R2L_GetInt(int /*id*/, short index)
{
    if (index == outStatus)
        return m_status;
    // A board without a counter has -1 here, which no output index equals.
    if (index == m_layout.counterOutput)
        return static_cast<int>(Board().counterValue);
    return 0;
}

float CInstMCDAQ::R2L_GetFloat(int /*id*/, short index)
{
    float value = 0.0f;
    // GetAnalog does the upper range check, so an index past the analog outputs gives 0, as does
    // an odd channel in differential mode.
    return index >= outFirstAnalog && Board().GetAnalog(index - outFirstAnalog, value) ? value : 0.0f;
}

CString CInstMCDAQ::R2L_GetString(int /*id*/, short index)
{
    return index == outStatus ? StatusText(m_status) : CString();
}

void CInstMCDAQ::L2R_TriggerId(int id, short index)
{
    // Goes negative for pins below the digital ones, which the range test further down rejects.
    // With the 1208FS layout inputs 3 and 4 are the analog outputs, 5 to 20 the bits (input 13 is
    // bit 8) and 21 the counter reset.
    const int bit = index - m_layout.firstDigitalInput;
    if (index == inBoard) {
        Board().boardNumber = PullInt(*this, inBoard, id);
    } else if (index == inApply) {
        ApplyConfig(PullString(*this, inConfig, id));
    } else if (m_layout.firstAnalogOutputInput >= 0 && index >= m_layout.firstAnalogOutputInput
               && index < m_layout.firstAnalogOutputInput + 2) {
        Board().WriteAnalog(index - m_layout.firstAnalogOutputInput, PullInt(*this, index, id));
    } else if (bit >= 0 && bit < m_layout.digitalBits) {
        // A grey pin is the input of a bit that reads: its writes are dropped.
        if (GetInput(index)->GetType() == ctBoolean)
            Board().WriteDigitalBit(bit, PullBoolean(*this, index, id));
    } else if (index == m_layout.counterResetInput) {
        // Only a request: the next poll's ReadCounter carries it out, so several triggers between
        // two ticks make one reset.
        Board().counterResetPending = true;
    }
}

void CInstMCDAQ::OnTick()
{
    // Comparing before the poll lets an error left by a configuration or a write since the last
    // tick reach the output; after the poll the reads would have overwritten it.
    if (Board().lastError != m_status) {
        m_status = Board().lastError;
        Fire(*this, outStatus, NewTriggerId());
    }
    PollBoard();
}

void CInstMCDAQ::PollBoard()
{
    CMCDAQBoard& board = Board();
    board.Poll();
    // All outputs fired by one poll share this id.
    const int id = NewTriggerId();
    if (m_layout.counterOutput >= 0 && board.counterValue != m_lastCounter) {
        m_lastCounter = board.counterValue;
        Fire(*this, m_layout.counterOutput, id);
    }
    // One loop serves both kinds of output. It reaches all eight analog channels because no layout
    // has fewer than eight bits; from bit 8 on, the first test skips the analog part.
    for (int i = 0; i < m_layout.digitalBits; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i < 8 && Differs(board.AnalogValue(i), m_lastAnalog[at])) {
            m_lastAnalog[at] = board.AnalogValue(i);
            Fire(*this, outFirstAnalog + i, id);
        }
        // Where each bit has its own direction, the board's read stores output bits too; this test
        // keeps those from firing.
        if (ComparesBit(i) && board.DigitalState(i) != m_lastDigital[at]) {
            m_lastDigital[at] = board.DigitalState(i);
            Fire(*this, outFirstDigital + i, id);
        }
    }
}

// Both pins change together, since a direction leaves one of them idle. The input type set here is
// also what L2R_TriggerId checks before it writes a bit, so it must stay in step with the board's
// direction.
void CInstMCDAQ::RetypeBit(int bit, bool input)
{
    const LinePinTypes types = PinTypesOf(input ? LineRole::DigitalInput : LineRole::DigitalOutput);
    RetypeInput(*this, m_layout.firstDigitalInput + bit, types.input);
    RetypeOutput(*this, outFirstDigital + bit, types.output);
}

void CInstMCDAQ::RetypeAuxBits(const CMCDAQBoard::Directions& inputs)
{
    for (int bit = 0; bit < 8; ++bit)
        RetypeBit(bit, inputs[static_cast<std::size_t>(bit)]);
    RedrawIfOnView(*this, nullptr);
}

void CInstMCDAQ::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    if (!DrawInstBody(*this, g, position, zoom))
        return;
    DrawLineMarks(g, position, zoom);
    DrawConnectorsAt(g, position, zoom, false);
    DrawLabel(g, position, zoom);
}

void CInstMCDAQ::DrawLineMarks(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    const CConnectorOut* firstAnalog = GetOutput(outFirstAnalog);
    // Without a symbol there is no width to place the right-hand marks by, and without output 1
    // there is no offset for row 0.
    if (!m_symbol || zoom == 0.0f || !firstAnalog)
        return;
    CDeviceLineMarks marks(g, position, zoom, m_symbol->GetWidth(), firstAnalog->GetYOffset());
    DrawIdlePins(marks);
    const Terminals terminals = GetTerminals();
    for (std::size_t i = 0; i < terminals.numbers.size(); ++i)
        marks.Number(terminals.firstRow + static_cast<int>(i), terminals.numbers[i]);
}

CInstMCDAQ1208FS::CInstMCDAQ1208FS(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMCDAQ(typeId, engine, parent, x, y, {16, 5, 25, 21, 3})
{}

void CInstMCDAQ1208FS::ApplyConfig(const CString& text)
{
    // Starting from the board's present settings makes the text incremental: "AO" turns port A to
    // output and leaves port B, the mode and, in differential mode, the ranges alone. An empty
    // text restores the defaults instead.
    bool portA = m_board.portAInput, portB = m_board.portBInput, singleEnded = m_board.IsSingleEnded();
    CMCDAQBoard::Ranges ranges = m_board.GetRanges();
    const CStringVector tokens = Tokens(text);
    if (tokens.empty()) {
        portA = portB = singleEnded = true;
        ranges.fill(CMCDAQBoard::kDefaultRange);
    }
    for (const CString& token : tokens) {
        switch (CharAt(token, 0)) {
        case 'A': portA = CharAt(token, 1) == 'I'; break;
        case 'B': portB = CharAt(token, 1) == 'I'; break;
        case 'D': singleEnded = false; break;
        case 'S': singleEnded = true; break;
        case 'R':
            // In differential mode the digit is the differential channel, not the output: R1 sets
            // the range used for channel 1, whose reading is stored at value 2 and shown on output
            // 3. Ranges for 4 to 7 are stored but not read in that mode.
            if (const int channel = ChannelDigit(token); channel >= 0 && channel <= 7)
                ranges[static_cast<std::size_t>(channel)] = RangeOf(token, k1208Ranges);
            break;
        default: break;
        }
    }
    // Ranges take effect in differential mode only.
    if (singleEnded)
        ranges.fill(CMCDAQBoard::kDefaultRange);
    // Must be worked out before ConfigurePorts, which overwrites the values compared. Ranges are
    // left out because they alter no pin.
    const bool changed =
        portA != m_board.portAInput || portB != m_board.portBInput || singleEnded != m_board.IsSingleEnded();
    m_board.ConfigurePorts(portA, portB, singleEnded, ranges);
    if (!changed)
        return;
    for (int bit = 0; bit < 16; ++bit)
        RetypeBit(bit, bit < 8 ? portA : portB);
    // Differential readings sit at even channels, so outputs 2, 4, 6 and 8 have nothing to show
    // and take the idle type.
    for (int channel = 0; channel < 8; ++channel)
        RetypeOutput(*this, outFirstAnalog + channel, !singleEnded && channel % 2 ? ctPlainFloat : ctFloat);
    RedrawIfOnView(*this, nullptr);
}

// Channels 0 to 7, bits 0 to 7 (port A), 8 to 15 (port B), the counter.
namespace {
// Entry i is drawn in the row of output 1 + i, so the order must follow the outputs: the last
// entry, terminal 20, is number 24 and lands beside output 25, the counter.
constexpr int k1208Terminals[] = {1,  2,  4,  5,  7,  8,  10, 11, 21, 22, 23, 24, 25,
                                  26, 27, 28, 32, 33, 34, 35, 36, 37, 38, 39, 20};
} // namespace

CInstMCDAQ::Terminals CInstMCDAQ1208FS::GetTerminals() const
{
    // The span only refers to the table, which is why the table has static storage.
    return {k1208Terminals, 0};
}

// Mark rows 0 to 7 are the channels, 8 to 23 the bits.
void CInstMCDAQ1208FS::DrawIdlePins(CDeviceLineMarks& marks)
{
    // False marks the output side, as channels have no input pin. For the bits below, the flag is
    // the port's direction: a port that reads leaves its input pins idle.
    for (int channel = 1; channel < 8 && !m_board.IsSingleEnded(); channel += 2)
        marks.IdlePin(channel, false);
    for (int bit = 0; bit < 16; ++bit)
        marks.IdlePin(8 + bit, bit < 8 ? m_board.portAInput : m_board.portBInput);
}

CInstMCDAQ1608FS::CInstMCDAQ1608FS(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMCDAQ(typeId, engine, parent, x, y, {8, 3, 17, 11, -1})
{}

void CInstMCDAQ1608FS::ApplyConfig(const CString& text)
{
    // Copies of the board's settings, so bits and channels that the text does not name keep
    // theirs.
    CMCDAQBoard::Directions inputs = m_board.GetDirections();
    CMCDAQBoard::Ranges ranges = m_board.GetRanges();
    bool changed = false;
    const CStringVector tokens = Tokens(text);
    if (tokens.empty()) {
        inputs.fill(true);
        ranges.fill(CMCDAQBoard::kDefaultRange);
        changed = inputs != m_board.GetDirections();
    }
    for (const CString& token : tokens) {
        if (CharAt(token, 0) == 'D')
            ApplyBitToken(token, inputs, changed, m_board.GetDirections());
        else if (const int channel = ChannelDigit(token); CharAt(token, 0) == 'R' && channel >= 0 && channel <= 7)
            ranges[static_cast<std::size_t>(channel)] = RangeOf(token, k1608Ranges);
    }
    // The flag is complete by now; after this call the board's directions equal the wanted ones
    // and a comparison would find no change.
    m_board.ConfigureBits(inputs, ranges);
    if (changed)
        RetypeAuxBits(inputs);
}

// Channels 0 to 7, bits 0 to 7, the counter.
namespace {
constexpr int k1608Terminals[] = {1, 3, 5, 7, 9, 11, 13, 15, 21, 23, 25, 27, 29, 31, 33, 35, 38};
} // namespace

CInstMCDAQ::Terminals CInstMCDAQ1608FS::GetTerminals() const
{
    return {k1608Terminals, 0};
}

CInstMCDAQUSBTEMP::CInstMCDAQUSBTEMP(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstMCDAQ(typeId, engine, parent, x, y, {8, 3, -1, -1, -1})
{}

void CInstMCDAQUSBTEMP::ApplyConfig(const CString& text)
{
    CMCDAQBoard::Directions inputs = m_board.GetDirections();
    CMCDAQBoardUSBTEMP::Scales scales = m_board.GetScales();
    CMCDAQBoard::Ranges ranges = m_board.GetRanges();
    // Unlike the other settings, voltage mode is not carried over: each text must contain V again,
    // or channels 4 to 7 go back to temperature.
    bool voltageMode = false, changed = false;
    const CStringVector tokens = Tokens(text);
    if (tokens.empty()) {
        inputs.fill(true);
        ranges.fill(CMCDAQBoard::kDefaultRange);
        scales.fill(0);
        // Set without a comparison, so an empty text retypes all the pins even if they already
        // match.
        changed = true;
    }
    for (const CString& token : tokens) {
        switch (CharAt(token, 0)) {
        case 'D': ApplyBitToken(token, inputs, changed, m_board.GetDirections()); break;
        case 'V':
            voltageMode = true; // channels 4 to 7 read volts
            break;
        case 'S':
            // The scale letter comes before the channel: "SF3" puts channel 3 on scale 1.
            if (const int channel = NumberAfterPrefix(token); channel >= 0 && channel <= 7) {
                int scale = 0; // Celsius for any other letter
                for (const ScaleRow& row : kScales)
                    if (CharAt(token, 1) == row.letter)
                        scale = row.scale;
                scales[static_cast<std::size_t>(channel)] = scale;
            }
            break;
        case 'R':
            // Only channels 4 to 7 can read volts, so a range for a lower channel would not be
            // used and is ignored.
            if (const int channel = ChannelDigit(token); channel >= 4 && channel <= 7)
                ranges[static_cast<std::size_t>(channel)] = RangeOf(token, kTempVoltRanges);
            break;
        default: break;
        }
    }
    m_board.Configure(inputs, scales, ranges, voltageMode);
    if (changed)
        RetypeAuxBits(inputs);
}

// Bits 0 to 7, in the bits' rows.
namespace {
constexpr int kUsbTempTerminals[] = {23, 24, 25, 26, 52, 51, 50, 49};
} // namespace

CInstMCDAQ::Terminals CInstMCDAQUSBTEMP::GetTerminals() const
{
    // Row 8 is that of output 9, bit 0; the eight temperature rows above it carry no number.
    return {kUsbTempTerminals, 8};
}

REGISTER_COMPONENT_CLASS(CInstMCDAQ1208FS, CreateComponentOf<CInstMCDAQ1208FS>);
REGISTER_COMPONENT_CLASS(CInstMCDAQ1608FS, CreateComponentOf<CInstMCDAQ1608FS>);
REGISTER_COMPONENT_CLASS(CInstMCDAQUSBTEMP, CreateComponentOf<CInstMCDAQUSBTEMP>);
