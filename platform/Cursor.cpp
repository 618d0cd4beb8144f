#include "platform/Cursor.h"

#include <atomic>

namespace {

std::atomic<int> g_displayCount{0};

} // namespace

int ShowCursor(BOOL show)
{
    return show ? ++g_displayCount : --g_displayCount;
}

namespace qm {

int GetCursorDisplayCount()
{
    return g_displayCount.load();
}

} // namespace qm
