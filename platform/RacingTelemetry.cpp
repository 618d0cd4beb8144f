/*
 * Reads telemetry that another process publishes in a POSIX shared memory object. WaitForData
 * polls: each round calls Open to attach or remap, checks the connected bit and compares the tick
 * counter with the last one seen. GetHeader checks the published offsets against the mapped size
 * before data or variable headers are reached through them. Pointers into the mapping last only
 * until Open remaps or Shutdown runs.
 */
#include "platform/RacingTelemetry.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Byte offsets of int fields; the last one ends at 24 + 4 = 28, the header size.
constexpr int kStatusOffset = 4, kTickOffset = 8, kNumVarsOffset = 12, kVarTableOffset = 16, kBufLenOffset = 20,
              kBufOffset = 24, kHeaderSize = 28;
constexpr int kConnectedBit = 1;

} // namespace

bool CRacingTelemetryClient::Open()
{
    if (m_fd < 0)
        m_fd = shm_open(m_name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // The writer may still be growing the object: map it again at its new size.
    struct stat info {};
    // From here on the fixed fields can be read without leaving the mapping.
    if (fstat(m_fd, &info) != 0 || info.st_size < kHeaderSize)
        return false;
    if (m_memory && static_cast<size_t>(info.st_size) == m_size)
        return true;
    Unmap();
    void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, m_fd, 0);
    if (mapped == MAP_FAILED)
        return false;
    m_memory = static_cast<const BYTE*>(mapped);
    m_size = static_cast<size_t>(info.st_size);
    return true;
}

void CRacingTelemetryClient::Unmap()
{
    if (m_memory)
        munmap(const_cast<BYTE*>(m_memory), m_size);
    m_memory = nullptr;
    m_size = 0;
}

// Needs a mapping: m_memory isn't checked here.
int CRacingTelemetryClient::Field(int offset) const
{
    int value = 0;
    std::memcpy(&value, m_memory + offset, sizeof value);
    return value;
}

bool CRacingTelemetryClient::WaitForData(int timeoutMs, BYTE* data, int length)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The deadline is tested after a poll, so a timeout of 0 still looks once.
    for (;;) {
        if (Open() && (Field(kStatusOffset) & kConnectedBit)) {
            m_wasConnected = true;
            // The acquire load keeps the reads of header and data below from moving ahead of the
            // tick.
            const int tick = __atomic_load_n(reinterpret_cast<const int*>(m_memory + kTickOffset), __ATOMIC_ACQUIRE);
            // Tests for a difference, not an increase, so a writer that restarts its count is
            // noticed too.
            if (tick != m_lastTick) {
                const TelemetryHeader* header = GetHeader();
                if (data && header)
                    std::memcpy(data, m_memory + Field(kBufOffset),
                                static_cast<size_t>(std::min(length, header->bufLen)));
                m_lastTick = tick;
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

const TelemetryHeader* CRacingTelemetryClient::GetHeader()
{
    if (!m_memory)
        return nullptr;
    const int numVars = Field(kNumVarsOffset), table = Field(kVarTableOffset), bufLen = Field(kBufLenOffset),
              buf = Field(kBufOffset);
    // A table or data set outside the object is no header.
    if (numVars < 0 || bufLen < 0 || table < 0 || buf < 0
        || static_cast<size_t>(table) + static_cast<size_t>(numVars) * sizeof(TelemetryVarHeader) > m_size
        || static_cast<size_t>(buf) + static_cast<size_t>(bufLen) > m_size)
        return nullptr;
    m_header = {numVars, bufLen};
    return &m_header;
}

const TelemetryVarHeader* CRacingTelemetryClient::GetVarHeader(int index)
{
    const TelemetryHeader* header = GetHeader();
    if (!header || index < 0 || index >= header->numVars)
        return nullptr;
    return reinterpret_cast<const TelemetryVarHeader*>(m_memory + Field(kVarTableOffset)
                                                       + static_cast<size_t>(index) * sizeof(TelemetryVarHeader));
}

bool CRacingTelemetryClient::IsConnected()
{
    // Until a connection has been seen there is none to lose, so the answer is true.
    if (!m_wasConnected)
        return true;
    return m_memory && (Field(kStatusOffset) & kConnectedBit);
}

void CRacingTelemetryClient::Shutdown()
{
    Unmap();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    // Forgets the old tick, so that data found after reopening counts as new.
    m_lastTick = -1;
    m_wasConnected = false;
}
