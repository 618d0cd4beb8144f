#pragma once

// CMidiMessage: one MIDI message as it travels through the system, from the
// host or a device, over MIDI links, inside timed events and out again.
// m_status is the status with its channel nibble removed (0x80 note off to
// 0xE0 pitch bend; 0xF0 for every system message; 0 for a system-exclusive
// one); m_channel is 1 to 16 for channel messages, the low nibble plus one
// for system messages (0xF8 gives 9), 0 for system-exclusive ones; the data
// bytes are 7-bit. A system-exclusive message owns its bytes, with the
// leading 0xF0 and trailing 0xF7 as received or built; copies copy them.
// Messages carry no time stamp.

#include "platform/WinTypes.h"

#include <vector>

class CMidiMessage {
public:
    CMidiMessage() = default;
    // From a whole status byte: the channel is its low nibble + 1.
    CMidiMessage(int statusByte, int data1, int data2);
    // From a status and a channel, which is taken modulo 16 into 1..16, so
    // that 0 gives 16 and 17 gives 1; every value keeps only the bits its
    // field holds.
    CMidiMessage(int status, int channel, int data1, int data2);
    // A system-exclusive message holding bytes.
    explicit CMidiMessage(std::vector<BYTE> sysEx);
    // From a packed short message: status byte in bits 0-7, data 1 in bits
    // 8-14, data 2 in bits 16-22.
    static CMidiMessage FromShortMessage(DWORD packed);

    // m_status with the channel nibble, channel - 1, put back; m_status alone
    // for channel 0 (a system-exclusive message gives 0).
    BYTE GetStatusByte() const;
    // GetStatusByte | data 1 << 8 | data 2 << 16.
    DWORD GetShortMessage() const;

    bool HasSysEx() const { return !m_sysEx.empty(); }
    bool operator==(const CMidiMessage&) const = default;

    BYTE m_status = 0;
    BYTE m_channel = 0;
    BYTE m_data1 = 0;
    BYTE m_data2 = 0;
    std::vector<BYTE> m_sysEx; // empty unless a system-exclusive message
};
