/*
 * Keeps a per-thread chain of link scopes and copies routine code only into the innermost one's
 * buffer. Constructing a scope pushes it, destroying it pops it, and both append functions end in
 * the same bounds check.
 */
#include "sound/RoutineLinker.h"

#include "asm/AsmCode.h"

#include <cstring>

namespace {
thread_local CRoutineLinkScope* t_scope = nullptr;
}

CRoutineLinkScope::CRoutineLinkScope(BYTE* buffer, int capacity)
    : m_buffer(buffer), m_capacity(capacity), m_outer(t_scope)
{
    t_scope = this;
}

CRoutineLinkScope::~CRoutineLinkScope()
{
    // Scopes must end in reverse order on the thread that made them, or this restores the wrong
    // one.
    t_scope = m_outer;
}

bool AppendRoutineCode(BYTE* destination, int& position, const BYTE* code, DWORD size)
{
    CRoutineLinkScope* scope = t_scope;
    if (!scope || destination != scope->m_buffer || position < 0) {
        if (scope)
            scope->m_overflow = true;
        return false;
    }
    if (size == 0)
        return true;
    // Summed in 64 bits so that a large size cannot wrap. With capacity 100 and position 90, 10
    // bytes fit and 11 overflow.
    if (static_cast<long long>(position) + size > scope->m_capacity) {
        scope->m_overflow = true;
        return false;
    }
    std::memcpy(destination + position, code, size);
    position += static_cast<int>(size);
    return true;
}

bool AppendStageCode(const CAsmCode& code, int n, BYTE* destination, int& position)
{
    return AppendRoutineCode(destination, position, code.GetStageCode(n), code.GetStageSize(n));
}
