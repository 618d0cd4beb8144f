#pragma once

// The debugger output of the system: diagnostics such as the assembler's
// "ASM Code Error near: ..." lines. Every text goes to a ring of the last
// kDebugOutputCapacity texts, which tests read, each cut to its first
// kDebugOutputEntryLimit bytes (a failed parse of a long text quotes the whole
// rest of it, and 256 such quotes must not hold the texts themselves); it is
// also written to stderr when QM_DEBUG_OUTPUT=1 is set in the environment or
// SetDebugOutputToStderr(true) was called. Thread-safe.

#include <string>
#include <vector>

// Records text as it is, line ends included; null is ignored.
void OutputDebugStringA(const char* text);

namespace qm {

constexpr unsigned kDebugOutputCapacity = 256;
constexpr unsigned kDebugOutputEntryLimit = 4096;

// One entry per OutputDebugStringA call, oldest first, byte for byte.
std::vector<std::string> GetDebugOutput();
void ClearDebugOutput();

void SetDebugOutputToStderr(bool on);
bool IsDebugOutputToStderr();

} // namespace qm
