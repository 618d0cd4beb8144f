/*
 * Splits MIDI status bytes into a status and a channel counted from 1, and joins them again for
 * packed short messages. The masks in the constructors keep the fields in range, so packing needs
 * none for the data bytes.
 */
#include "model/MidiMessage.h"

#include <utility>

namespace {

BYTE Data7(int value)
{
    return static_cast<BYTE>(value & 0x7F);
}

} // namespace

// For example, 0x93 is stored as status 0x90 and channel 4, and GetStatusByte joins them to 0x93
// again.
CMidiMessage::CMidiMessage(int statusByte, int data1, int data2)
    : m_status(static_cast<BYTE>(statusByte & 0xF0)), m_channel(static_cast<BYTE>((statusByte & 0x0F) + 1)),
      m_data1(Data7(data1)), m_data2(Data7(data2))
{}

CMidiMessage::CMidiMessage(int status, int channel, int data1, int data2)
    : m_status(static_cast<BYTE>(status & 0xF0)), m_channel(static_cast<BYTE>(((channel - 1) & 0x0F) + 1)),
      m_data1(Data7(data1)), m_data2(Data7(data2))
{}

// Status and channel keep their default 0.
CMidiMessage::CMidiMessage(std::vector<BYTE> sysEx) : m_sysEx(std::move(sysEx)) {}

CMidiMessage CMidiMessage::FromShortMessage(DWORD packed)
{
    return CMidiMessage(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0x7F),
                        static_cast<int>((packed >> 16) & 0x7F));
}

BYTE CMidiMessage::GetStatusByte() const
{
    if (m_channel == 0)
        return m_status;
    return static_cast<BYTE>(m_status | ((m_channel - 1) & 0x0F));
}

DWORD CMidiMessage::GetShortMessage() const
{
    return static_cast<DWORD>(GetStatusByte()) | static_cast<DWORD>(m_data1) << 8 | static_cast<DWORD>(m_data2) << 16;
}
