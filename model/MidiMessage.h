#pragma once

// One MIDI message as the engine passes it around: status (the high nibble,
// e.g. 0x90), channel 1 to 16 (0 for none), two 7-bit data bytes, and the
// bytes of a system-exclusive message when it is one.

#include "platform/WinTypes.h"

#include <vector>

class CMidiMessage {
public:
    CMidiMessage() = default;
    CMidiMessage(BYTE status, BYTE channel, BYTE data1, BYTE data2)
        : m_status(status), m_channel(channel), m_data1(data1), m_data2(data2)
    {}

    BYTE m_status = 0;
    BYTE m_channel = 0;
    BYTE m_data1 = 0;
    BYTE m_data2 = 0;
    std::vector<BYTE> m_sysEx; // empty unless a system-exclusive message

    bool HasSysEx() const { return !m_sysEx.empty(); }
    bool operator==(const CMidiMessage&) const = default;
};
