#pragma once

// What a variable reads from the input connector that feeds it: the
// connector's type and the value it pulls over its links. This is the seam
// to the component model, whose input connectors answer these reads; tests
// give their own sources.

#include "platform/WinTypes.h"

#include <optional>
#include <span>
#include <vector>

// The fields of a memory block that variables read: the address of its
// samples, its size in bytes and its channel count (2 means two interleaved
// single-precision channels, 1 or 0 one channel).
struct VarMemBlock {
    const void* data = nullptr;
    DWORD byteSize = 0;
    DWORD channelCount = 0;
};

class IVarConnector {
public:
    virtual int GetType() const = 0; // connector type id: 23 FloatArray, 24 IntArray, 35 Mem, ...

    // Each pulls the value with the propagation id; no value gives nullopt.
    // The spans stay valid until the next pull.
    virtual std::optional<std::span<const float>> GetFloatArray(int runtimeId) = 0;
    virtual std::optional<std::span<const int>> GetIntArray(int runtimeId) = 0;
    virtual std::optional<VarMemBlock> GetMem(int runtimeId) = 0;
    // The blocks that the first link delivers; entries may be missing.
    virtual std::optional<std::vector<std::optional<VarMemBlock>>> GetMemArray(int runtimeId) = 0;

protected:
    ~IVarConnector() = default;
};

// Connector type ids that variables tell apart.
namespace VarConnectorType {
constexpr int FloatArray = 23;
constexpr int IntArray = 24;
constexpr int Mem = 35;
} // namespace VarConnectorType
