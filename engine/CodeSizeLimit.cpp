/*
 * Keeps the limit in one atomic that the first read fills.
 */
#include "engine/CodeSizeLimit.h"

#include "engine/Preferences.h"

#include <atomic>

namespace {

constexpr int kUnset = -1;
std::atomic<int> codeSizeLimit{kUnset};

} // namespace

int GetCodeSizeLimit()
{
    int limit = codeSizeLimit.load();
    if (limit == kUnset) {
        // Two first readers take the same preference; either store wins.
        int expected = kUnset;
        // Stores only while still unset, so a limit set since the load above wins; hence the
        // second load.
        codeSizeLimit.compare_exchange_strong(expected, CPreferences::Get().m_lastMaxCodeSize);
        limit = codeSizeLimit.load();
    }
    return limit;
}

void SetCodeSizeLimit(int limit)
{
    codeSizeLimit = limit;
}

void ForgetCodeSizeLimit()
{
    codeSizeLimit = kUnset;
}
