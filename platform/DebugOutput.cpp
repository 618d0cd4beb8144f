/*
 * Keeps recent debug texts in a bounded ring and optionally copies them to stderr. One mutex in
 * the shared DebugOutput record guards both the ring and the stderr switch, and each function
 * takes it for its whole access.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

struct DebugOutput {
    std::mutex mutex;
    std::deque<std::string> ring;
    bool toStderr;

    DebugOutput()
    {
        const char* setting = std::getenv("QM_DEBUG_OUTPUT");
        toStderr = setting != nullptr && std::strcmp(setting, "1") == 0;
    }
};

// Built on first use, so that texts written during static initialisation
// find it, and never destroyed, so that texts written at exit do too.
DebugOutput& Output()
{
    static DebugOutput* output = new DebugOutput;
    return *output;
}

} // namespace

void OutputDebugStringA(const char* text)
{
    if (text == nullptr)
        return;
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> guard(output.mutex);
    // Making room before adding keeps the ring at its capacity: the 257th text pushes out the
    // first.
    if (output.ring.size() == qm::kDebugOutputCapacity)
        output.ring.pop_front();
    // strnlen stops reading at the limit, so a 5000-byte text is kept, and echoed, as its first
    // 4096 bytes.
    const std::size_t length = strnlen(text, qm::kDebugOutputEntryLimit);
    output.ring.emplace_back(text, length);
    if (output.toStderr) {
        // Writing under the lock keeps the texts of different threads from mixing.
        std::fwrite(text, 1, length, stderr);
        std::fflush(stderr);
    }
}

namespace qm {

std::vector<std::string> GetDebugOutput()
{
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> guard(output.mutex);
    // The copy is made before the guard is released, so callers can read it without locking.
    return {output.ring.begin(), output.ring.end()};
}

void ClearDebugOutput()
{
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> guard(output.mutex);
    output.ring.clear();
}

void SetDebugOutputToStderr(bool on)
{
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> guard(output.mutex);
    output.toStderr = on;
}

bool IsDebugOutputToStderr()
{
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> guard(output.mutex);
    return output.toStderr;
}

} // namespace qm
