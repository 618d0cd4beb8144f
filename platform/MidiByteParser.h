#pragma once

// CMidiByteParser: the bytes that arrive from a MIDI input, as a wire
// carries them, turned into the messages an input device reports: short
// messages packed as the system's MIDI functions pack them (status in bits
// 0-7, data in bits 8-14 and 16-22), system-exclusive bytes from 0xF0 to
// 0xF7, and the faults of the stream. Running status is followed, real-time
// bytes (0xF8 and above) may fall anywhere, even inside a system-exclusive
// message, and a fault costs only the message it hits: a status whose data
// never came, data with no status to belong to, an undefined system code, a
// stray end of exclusive, or a system-exclusive message cut by a status.

#include "platform/WinTypes.h"

#include <cstddef>

// The number of data bytes a status byte takes (0 to 2); -1 for a byte
// that is no status and for 0xF0, 0xF4, 0xF5 and 0xF7, which no short
// message starts with.
int MidiDataByteCount(BYTE status);

class IMidiParserSink {
public:
    // A complete short message.
    virtual void OnShortMessage(DWORD packed) = 0;
    // The bytes of a broken short message, packed the same way: dropped by
    // the parser, reported so that the device can report the error.
    virtual void OnBadShortMessage(DWORD packed) = 0;
    // A system-exclusive message: its start (0xF0 comes as the first byte),
    // each byte up to 0xF7, and its end; complete is false when a status
    // cut it before its 0xF7.
    virtual void OnSysExStart() = 0;
    virtual void OnSysExByte(BYTE byte) = 0;
    virtual void OnSysExEnd(bool complete) = 0;

protected:
    ~IMidiParserSink() = default;
};

class CMidiByteParser {
public:
    explicit CMidiByteParser(IMidiParserSink& sink) : m_sink(sink) {}

    void Feed(const BYTE* bytes, std::size_t count);
    void Feed(BYTE byte);
    // Forgets a message in progress (a system-exclusive one ends as cut),
    // and the running status.
    void Reset();

private:
    void OnStatus(BYTE status);
    void OnData(BYTE data);
    void Emit();
    DWORD Packed() const;

    IMidiParserSink& m_sink;
    BYTE m_running = 0; // the running status: the last channel status, 0 after a system message
    BYTE m_status = 0;  // the status of the message in progress, 0 for none
    int m_needed = 0;   // its data bytes
    int m_count = 0;    // the data bytes it has
    BYTE m_data[2] = {0, 0};
    bool m_inSysEx = false;
};
