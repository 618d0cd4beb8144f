#pragma once

// The racing simulator's telemetry client: the stand-in of the simulator's
// SDK client, reading a POSIX shared-memory object that the simulator (or
// a test) writes. Layout, little-endian 32-bit fields:
//
//   offset  0  version (1)
//           4  status: bit 0 set while the simulator is connected
//           8  tick: raised by the writer after each complete data set
//          12  number of variables
//          16  offset of the variable table
//          20  length of one data set in bytes
//          24  offset of the data set
//   variable table, 48 bytes an entry: type, offset of the value in the
//   data set, number of values, then the name (36 bytes, zero-padded).
//
// Types: 0 text, 1 Boolean byte, 2 32-bit int, 3 32-bit bit field, 4 float,
// 5 double. Until the object exists every call reports no data.
//
// Threads: one client per thread; the writer is another process.

#include "platform/WinTypes.h"

#include <string>

enum TelemetryVarType { tvChar = 0, tvBool = 1, tvInt = 2, tvBitField = 3, tvFloat = 4, tvDouble = 5 };

struct TelemetryHeader {
    int numVars;
    int bufLen;
};

struct TelemetryVarHeader {
    int type;
    int offset;
    int count;
    char name[36];
};
static_assert(sizeof(TelemetryVarHeader) == 48);

// The shared-memory name the simulator publishes under.
inline constexpr const char* kRacingTelemetryName = "/QuillmereRacingTelemetry";

class CRacingTelemetryClient {
public:
    explicit CRacingTelemetryClient(std::string name = kRacingTelemetryName) : m_name(std::move(name)) {}
    ~CRacingTelemetryClient() { Shutdown(); }
    CRacingTelemetryClient(const CRacingTelemetryClient&) = delete;
    CRacingTelemetryClient& operator=(const CRacingTelemetryClient&) = delete;

    // Waits up to timeoutMs for a data set newer than the last one seen;
    // copies it into data (at most length bytes) when data is given. The
    // shared memory is opened on first use.
    bool WaitForData(int timeoutMs, BYTE* data, int length);
    // The header of the open telemetry, or null.
    const TelemetryHeader* GetHeader();
    // Entry i of the variable table, or null.
    const TelemetryVarHeader* GetVarHeader(int index);
    // False once a simulator that was connected has gone; true before any.
    bool IsConnected();
    void Shutdown();

private:
    bool Open();
    void Unmap();
    int Field(int offset) const;

    std::string m_name;
    int m_fd = -1;
    const BYTE* m_memory = nullptr;
    size_t m_size = 0;
    int m_lastTick = -1;
    bool m_wasConnected = false;
    TelemetryHeader m_header{};
};
