/*
 * Attaches a heap-allocated count to a cairo surface as user data, made at 0 when first asked for
 * and freed by cairo together with the surface. Counting a write goes through the same lookup and
 * is dropped when no count can be kept.
 */
#include "platform/CairoSurfaceWrites.h"

#include <cairo.h>

#include <atomic>

namespace Gdiplus {

namespace {

const cairo_user_data_key_t kWritesKey = {};

// Answers for surfaces without a count: far above any count kept, and
// never the same twice.
std::atomic<unsigned long long> s_unknown{1ull << 62};

} // namespace

unsigned long long* GetSurfaceWritesCounter(cairo_surface_t* surface)
{
    if (!surface)
        return nullptr;
    auto* writes = static_cast<unsigned long long*>(cairo_surface_get_user_data(surface, &kWritesKey));
    if (writes)
        return writes;
    writes = new unsigned long long(0);
    if (cairo_surface_set_user_data(surface, &kWritesKey, writes,
                                    [](void* data) { delete static_cast<unsigned long long*>(data); })
        != CAIRO_STATUS_SUCCESS) {
        // cairo did not take the count over, so its destroy callback will not free it.
        delete writes;
        return nullptr;
    }
    return writes;
}

void CountSurfaceWrite(cairo_surface_t* surface)
{
    if (unsigned long long* writes = GetSurfaceWritesCounter(surface))
        ++*writes;
}

unsigned long long NewUnknownWrites()
{
    return s_unknown++;
}

} // namespace Gdiplus
