/*
 * Keeps a per-thread chain of open scopes. Each scope remembers the one before it and restores it
 * when destroyed, so scopes must close in reverse order; Redirect consults only the innermost.
 */
#include "asm/ConstantCodeScope.h"

namespace {
thread_local CConstantCodeScope* t_scope = nullptr;
} // namespace

CConstantCodeScope::CConstantCodeScope(BYTE* perSample, BYTE* constant, int& constantPosition)
    : m_perSample(perSample), m_constant(constant), m_constantPosition(constantPosition), m_start(constantPosition),
      m_outer(t_scope)
{
    t_scope = this;
}

CConstantCodeScope::~CConstantCodeScope()
{
    t_scope = m_outer;
}

bool CConstantCodeScope::Redirect(BYTE*& destination, int*& position)
{
    CConstantCodeScope* scope = t_scope;
    if (!scope || destination != scope->m_perSample)
        return false;
    destination = scope->m_constant;
    position = &scope->m_constantPosition;
    return true;
}
