/*
 * Hands out ids by counting up, and searches for free ones after the first wrap.
 */
#include "engine/SyncIdCounter.h"

namespace {

WORD FirstFree(WORD first, WORD last, const std::function<bool(WORD)>& taken)
{
    for (unsigned id = first; id <= last; ++id)
        if (!taken(static_cast<WORD>(id)))
            return static_cast<WORD>(id);
    return 0;
}

} // namespace

WORD CSyncIdCounter::Next(const std::function<bool(WORD)>& taken)
{
    if (m_counter > kLastId || m_wrapped) {
        if (m_counter > kLastId)
            m_counter = 1;
        m_wrapped = true;
        WORD candidate = FirstFree(m_counter, kLastId, taken);
        if (!candidate && m_counter > 1)
            candidate = FirstFree(1, static_cast<WORD>(m_counter - 1), taken);
        // With no id free this is 0; the return then makes the counter 1, so the next call
        // searches again.
        m_counter = candidate;
    }
    return m_counter++;
}
