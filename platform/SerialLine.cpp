/*
 * Translates line settings between a DCB and termios through small lookup tables used in both
 * directions, so a new speed or data size needs only a new row. ApplyDcb changes the speed and the
 * size, parity and stop bits of c_cflag and leaves the other settings alone.
 */
#include "platform/SerialLine.h"

#include <algorithm>
#include <iterator>

namespace {

struct BaudRow {
    DWORD baud;
    speed_t speed;
};
constexpr BaudRow kBaudRates[] = {
    {50, B50},           {75, B75},         {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},       {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000},
};

struct DataBitsRow {
    BYTE bits;
    tcflag_t flag;
};
constexpr DataBitsRow kDataBits[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};

// The parity codes in order: NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY,
// SPACEPARITY.
constexpr tcflag_t kParityFlags[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
constexpr tcflag_t kParityBits = PARENB | PARODD | CMSPAR;

} // namespace

// Lookups and range checks come before the first write to tio, so a refusal changes nothing. The
// parity check also keeps the index into kParityFlags within the table.
bool ApplyDcb(const DCB& dcb, termios& tio)
{
    const auto baud = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                                   [&](const BaudRow& row) { return row.baud == dcb.BaudRate; });
    const auto bits = std::find_if(std::begin(kDataBits), std::end(kDataBits),
                                   [&](const DataBitsRow& row) { return row.bits == dcb.ByteSize; });
    if (baud == std::end(kBaudRates) || bits == std::end(kDataBits) || dcb.Parity > SPACEPARITY
        || dcb.StopBits > TWOSTOPBITS)
        return false;
    cfsetispeed(&tio, baud->speed);
    cfsetospeed(&tio, baud->speed);
    // The old bits must go first: CS7 combined with a left-over CS8 would still read as CS8.
    tio.c_cflag &= ~(CSIZE | kParityBits | CSTOPB);
    tio.c_cflag |= bits->flag | kParityFlags[dcb.Parity];
    if (dcb.StopBits != ONESTOPBIT)
        tio.c_cflag |= CSTOPB;
    return true;
}

// A setting that matches no row leaves its dcb field as the caller passed it. One and a half stop
// bits read back as two.
void ReadDcb(const termios& tio, DCB& dcb)
{
    const speed_t speed = cfgetospeed(&tio);
    for (const BaudRow& row : kBaudRates) {
        if (row.speed == speed)
            dcb.BaudRate = row.baud;
    }
    for (const DataBitsRow& row : kDataBits) {
        if ((tio.c_cflag & CSIZE) == row.flag)
            dcb.ByteSize = row.bits;
    }
    const tcflag_t parity = tio.c_cflag & kParityBits;
    for (BYTE code = NOPARITY; code <= SPACEPARITY; ++code) {
        if (kParityFlags[code] == parity)
            dcb.Parity = code;
    }
    dcb.StopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
}
