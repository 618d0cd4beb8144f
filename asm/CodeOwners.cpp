/*
 * Maps an address in linked code to the component that produced it. Routines are kept in one map
 * ordered by start address, so a lookup finds the nearest start at or below the address and then
 * scans that routine's pieces. Each access takes the registry's mutex, and does nothing once the
 * registry is destroyed.
 */
#include "asm/CodeOwners.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace {

struct KeptRoutine {
    DWORD size;
    std::vector<CRoutineLinkScope::Piece> pieces;
};

struct Registry {
    std::mutex mutex;
    std::map<std::uintptr_t, KeptRoutine> routines; // by the address of the code
    ~Registry();
};

// Routines of engines destroyed after the registry (at exit or unload) are
// freed when it is gone already: their calls then find nothing to do.
std::atomic<bool> g_registryGone{false};

Registry::~Registry()
{
    g_registryGone.store(true, std::memory_order_release);
}

Registry* TheRegistry()
{
    static Registry registry;
    return g_registryGone.load(std::memory_order_acquire) ? nullptr : &registry;
}

} // namespace

void KeepRoutinePieces(std::vector<CRoutineLinkScope::Piece> pieces, const BYTE* code, DWORD size)
{
    Registry* registry = code ? TheRegistry() : nullptr;
    if (!registry)
        return;
    std::lock_guard<std::mutex> lock(registry->mutex);
    // An empty list removes the entry, so pieces of an earlier routine at the same address do not
    // linger.
    if (pieces.empty())
        registry->routines.erase(reinterpret_cast<std::uintptr_t>(code));
    else
        registry->routines[reinterpret_cast<std::uintptr_t>(code)] = {size, std::move(pieces)};
}

void ForgetRoutinePieces(const BYTE* code)
{
    Registry* registry = code ? TheRegistry() : nullptr;
    if (!registry)
        return;
    std::lock_guard<std::mutex> lock(registry->mutex);
    registry->routines.erase(reinterpret_cast<std::uintptr_t>(code));
}

std::string FindGeneratedCodeOwner(DWORD address)
{
    Registry* registry = TheRegistry();
    if (!registry)
        return {};
    std::lock_guard<std::mutex> lock(registry->mutex);
    // upper_bound finds the first start above the address, so the candidate is the entry before
    // it. With starts 100 and 200, address 150 finds 200 and steps back to 100, offset 50.
    auto it = registry->routines.upper_bound(address);
    if (it == registry->routines.begin())
        return {};
    --it;
    const std::uintptr_t offset = address - it->first;
    if (offset >= it->second.size)
        return {};
    for (const CRoutineLinkScope::Piece& piece : it->second.pieces)
        if (offset >= static_cast<std::uintptr_t>(piece.begin) && offset < static_cast<std::uintptr_t>(piece.end))
            return piece.owner;
    return {};
}
