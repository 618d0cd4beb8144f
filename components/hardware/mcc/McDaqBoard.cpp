/*
 * Carries out the reads, writes and settings of the boards through the library's function table,
 * and keeps the results for the component to collect. Poll runs the virtual reads in a fixed
 * order, digital, analog, counter, and each fills the stored values that GetDigital, GetAnalog and
 * counterValue hand out later. The configuration methods compare with the stored settings, which
 * also steer the next poll: they decide which ports are read, how many channels, and with what
 * range or scale. Methods that call the library ask Library for it first and skip the call when it
 * is null.
 */
#include "components/hardware/mcc/McDaqBoard.h"

#include "platform/McUniversalLibrary.h"

#include <algorithm>

namespace {

// The library's constants, by their published values.
constexpr int kPortA = 10, kPortB = 11, kAuxPort = 1;
constexpr int kDirectionOut = 1, kDirectionIn = 2;
constexpr int kBoardInfo = 2, kAdChannelCount = 7;
constexpr int kAnalogOutRange = 114;
constexpr int kCounter = 1;

int Direction(bool input)
{
    return input ? kDirectionIn : kDirectionOut;
}

} // namespace

CMCDAQBoard::CMCDAQBoard()
{
    // The member has no initialiser of its own, and a poll may use the ranges before any
    // configuration arrives.
    m_ranges.fill(kDefaultRange);
}

const McUniversalLibrary* CMCDAQBoard::Library()
{
    const McUniversalLibrary* library = GetMcUniversalLibrary();
    if (!library)
        lastError = kNoLibrary;
    return library;
}

// Without the library the stored values stay as they were and just lastError changes. Otherwise
// each digital and analog read overwrites lastError, so after a poll it holds the result of the
// last analog channel; the counter calls leave it alone.
void CMCDAQBoard::Poll()
{
    if (!Library())
        return;
    ReadDigitalInputs();
    ReadAnalogInputs();
    ReadCounter();
}

void CMCDAQBoard::ReadAnalogInputs()
{
    const McUniversalLibrary* ul = Library();
    if (!ul)
        return;
    // Differential channel c is stored at analog value 2c.
    const int channels = m_singleEnded ? 8 : 4;
    // Here c is the library's channel and the index of its range, while the result may go
    // elsewhere: differential channel 3 uses range 3 and is stored at value 6. The odd values keep
    // their last single-ended readings, which GetAnalog refuses to hand out.
    for (int c = 0; c < channels; ++c) {
        unsigned short raw = 0;
        const int range = m_ranges[static_cast<std::size_t>(c)];
        lastError = ul->aIn(boardNumber, c, range, &raw);
        ul->toEngUnits(boardNumber, range, raw, &m_analog[static_cast<std::size_t>(m_singleEnded ? c : 2 * c)]);
    }
}

void CMCDAQBoard::ReadCounter()
{
    const McUniversalLibrary* ul = Library();
    if (!ul)
        return;
    // A reset takes the place of this poll's read, so the counter shows 0 for one tick. With no
    // library the method has already returned, and the request stays pending.
    if (counterResetPending) {
        counterResetPending = false;
        counterValue = 0;
        ul->cLoad(boardNumber, kCounter, 0);
        return;
    }
    // The count is 16 bits wide, so it stays within 0 to 65535.
    unsigned short count = 0;
    ul->cIn(boardNumber, kCounter, &count);
    counterValue = count;
}

// Does not look at the bit's direction; the component has already dropped writes to bits that
// read.
void CMCDAQBoard::WriteDigitalBit(int bit, bool state)
{
    const McUniversalLibrary* ul = Library();
    if (ul && bit >= 0 && bit < 16)
        ul->dBitOut(boardNumber, kAuxPort, bit, state ? 1 : 0);
}

void CMCDAQBoard::WriteAnalog(int channel, int value)
{
    const McUniversalLibrary* ul = Library();
    // Clamping comes before the cast, which would otherwise wrap: -1 would become 65535 and 65537
    // would become 1. As it is, -1 sends 0 and 5000 sends 4095.
    if (ul && (channel == 0 || channel == 1))
        ul->aOut(boardNumber, channel, kAnalogOutRange, static_cast<unsigned short>(std::clamp(value, 0, 4095)));
}

void CMCDAQBoard::SetAnalogConfig(const Ranges& ranges, bool singleEnded)
{
    if (singleEnded != m_singleEnded) {
        m_singleEnded = singleEnded;
        if (const McUniversalLibrary* ul = Library())
            ul->setConfig(kBoardInfo, boardNumber, 0, kAdChannelCount, singleEnded ? 8 : 4);
    }
    // Ranges are only stored, as each analog read passes its own to the library.
    m_ranges = ranges;
}

// In differential mode only 0, 2, 4 and 6 hold readings. On false, value is left untouched, so the
// caller's initial value stands.
bool CMCDAQBoard::GetAnalog(int channel, float& value) const
{
    const bool read = m_singleEnded ? channel >= 0 && channel < 8 : channel >= 0 && channel <= 6 && channel % 2 == 0;
    if (read)
        value = m_analog[static_cast<std::size_t>(channel)];
    return read;
}

bool CMCDAQBoard::GetDigital(int bit, bool& state) const
{
    if (bit < 0 || bit >= 16)
        return false;
    state = m_digital[static_cast<std::size_t>(bit)];
    return true;
}

void CMCDAQBoard1208FS::ReadDigitalInputs()
{
    const McUniversalLibrary* ul = Library();
    if (!ul)
        return;
    const struct {
        bool input;
        int port;
        int firstBit;
    } ports[] = {{portAInput, kPortA, 0}, {portBInput, kPortB, 8}};
    for (const auto& port : ports) {
        // An output port keeps the false bits that ConfigurePorts gave it.
        if (!port.input)
            continue;
        unsigned short value = 0;
        lastError = ul->dIn(boardNumber, port.port, &value);
        // The lowest bit is the port's first: a value of 5 from port B sets bits 8 and 10.
        for (int j = 0; j < 8; ++j)
            m_digital[static_cast<std::size_t>(port.firstBit + j)] = (value >> j) & 1;
    }
}

void CMCDAQBoard1208FS::WriteDigitalBit(int bit, bool state)
{
    const bool output = (bit >= 0 && bit < 8 && !portAInput) || (bit >= 8 && bit < 16 && !portBInput);
    // The library is asked for only when the write will go ahead, so a dropped write does not
    // disturb lastError.
    const McUniversalLibrary* ul = output ? Library() : nullptr;
    // Bits 8 to 15 address port B through the first port's numbering.
    if (ul)
        ul->dBitOut(boardNumber, kPortA, bit, state ? 1 : 0);
}

void CMCDAQBoard1208FS::ConfigurePorts(bool portAIsInput, bool portBIsInput, bool singleEnded, const Ranges& ranges)
{
    // The table holds references to the port members, so assigning to stored updates the board
    // itself.
    const struct {
        bool& stored;
        bool wanted;
        int port;
        int firstBit;
    } ports[] = {{portAInput, portAIsInput, kPortA, 0}, {portBInput, portBIsInput, kPortB, 8}};
    for (const auto& port : ports) {
        if (port.stored == port.wanted)
            continue;
        port.stored = port.wanted;
        if (const McUniversalLibrary* ul = Library())
            ul->dConfigPort(boardNumber, port.port, Direction(port.wanted));
        // An output port reads as all false until it is an input again.
        if (!port.wanted)
            std::fill_n(m_digital.begin() + port.firstBit, 8, false);
    }
    SetAnalogConfig(ranges, singleEnded);
}

CMCDAQBoard1608FS::CMCDAQBoard1608FS()
{
    m_bitInput.fill(true);
}

void CMCDAQBoard1608FS::ReadDigitalInputs()
{
    const McUniversalLibrary* ul = Library();
    if (!ul)
        return;
    unsigned short value = 0;
    // Reads all eight bits at once, whatever their directions.
    lastError = ul->dIn(boardNumber, kAuxPort, &value);
    for (int j = 0; j < 8; ++j)
        m_digital[static_cast<std::size_t>(j)] = (value >> j) & 1;
}

void CMCDAQBoard1608FS::SendDirections(const Directions& directions)
{
    for (std::size_t bit = 0; bit < directions.size(); ++bit) {
        // Only bits that change cost a call: with all bits stored as inputs, a text of "DO3" sends
        // one direction, for bit 3.
        if (directions[bit] == m_bitInput[bit])
            continue;
        m_bitInput[bit] = directions[bit];
        if (const McUniversalLibrary* ul = Library())
            lastError = ul->dConfigBit(boardNumber, kAuxPort, static_cast<int>(bit), Direction(directions[bit]));
    }
}

void CMCDAQBoard1608FS::ConfigureBits(const Directions& directions, const Ranges& ranges)
{
    SendDirections(directions);
    // The mode starts as single-ended and is passed as such here, so this call just stores the
    // ranges.
    SetAnalogConfig(ranges, true);
}

void CMCDAQBoardUSBTEMP::ReadAnalogInputs()
{
    const McUniversalLibrary* ul = Library();
    if (!ul)
        return;
    // The library delivers finished float values here, so there is no raw count to convert. The
    // base's single-ended flag stays true on this board, which keeps all eight channels readable
    // through GetAnalog.
    for (int c = 0; c < 8; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (m_voltageMode && c >= 4)
            lastError = ul->vIn(boardNumber, c, m_ranges[i], &m_analog[i], 0);
        else
            lastError = ul->tIn(boardNumber, c, m_scales[i], &m_analog[i], 0);
    }
}

void CMCDAQBoardUSBTEMP::Configure(const Directions& directions, const Scales& scales, const Ranges& ranges,
                                   bool voltageMode)
{
    // Only the directions are sent to the board; scale, range and mode are stored and take effect
    // at the next analog read.
    SendDirections(directions);
    m_scales = scales;
    m_ranges = ranges;
    m_voltageMode = voltageMode;
}
