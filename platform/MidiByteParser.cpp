#include "platform/MidiByteParser.h"

namespace {

constexpr BYTE kSysExStart = 0xF0;
constexpr BYTE kSysExEnd = 0xF7;
constexpr BYTE kFirstRealTime = 0xF8;

// Data bytes of the system common messages 0xF0 to 0xF7: -1 where no short
// message starts (exclusive start and end, the two undefined codes).
constexpr int kSystemCommonData[8] = {-1, 1, 2, 1, -1, -1, 0, -1};

} // namespace

int MidiDataByteCount(BYTE status)
{
    if (status < 0x80)
        return -1;
    if (status >= kFirstRealTime)
        return 0;
    if (status >= 0xF0)
        return kSystemCommonData[status - 0xF0];
    switch (status & 0xF0) {
    case 0xC0: // program change
    case 0xD0: // channel pressure
        return 1;
    default: return 2;
    }
}

void CMidiByteParser::Feed(const BYTE* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        Feed(bytes[i]);
}

void CMidiByteParser::Feed(BYTE byte)
{
    if (byte >= kFirstRealTime) {
        // Real time goes out at once and leaves everything else as it was.
        m_sink.OnShortMessage(byte);
        return;
    }
    if (byte >= 0x80)
        OnStatus(byte);
    else
        OnData(byte);
}

void CMidiByteParser::Reset()
{
    if (m_inSysEx)
        m_sink.OnSysExEnd(false);
    m_inSysEx = false;
    m_running = 0;
    m_status = 0;
    m_count = 0;
}

void CMidiByteParser::OnStatus(BYTE status)
{
    if (m_inSysEx) {
        m_inSysEx = false;
        if (status == kSysExEnd) {
            m_sink.OnSysExByte(status);
            m_sink.OnSysExEnd(true);
            return;
        }
        m_sink.OnSysExEnd(false);
    }
    if (m_status != 0)
        m_sink.OnBadShortMessage(Packed()); // its data never came
    m_status = 0;
    m_count = 0;

    const int needed = MidiDataByteCount(status);
    if (status >= 0xF0)
        m_running = 0; // system messages cancel running status
    if (status == kSysExStart) {
        m_inSysEx = true;
        m_sink.OnSysExStart();
        m_sink.OnSysExByte(status);
        return;
    }
    if (needed < 0) {
        m_sink.OnBadShortMessage(status);
        return;
    }
    if (status < 0xF0)
        m_running = status;
    m_status = status;
    m_needed = needed;
    if (needed == 0)
        Emit();
}

void CMidiByteParser::OnData(BYTE data)
{
    if (m_inSysEx) {
        m_sink.OnSysExByte(data);
        return;
    }
    if (m_status == 0) {
        if (m_running == 0) {
            m_sink.OnBadShortMessage(data); // no status to belong to
            return;
        }
        m_status = m_running;
        m_needed = MidiDataByteCount(m_running);
    }
    m_data[m_count++] = data;
    if (m_count == m_needed)
        Emit();
}

void CMidiByteParser::Emit()
{
    m_sink.OnShortMessage(Packed());
    m_status = 0;
    m_count = 0;
}

DWORD CMidiByteParser::Packed() const
{
    DWORD packed = m_status;
    if (m_count > 0)
        packed |= static_cast<DWORD>(m_data[0]) << 8;
    if (m_count > 1)
        packed |= static_cast<DWORD>(m_data[1]) << 16;
    return packed;
}
