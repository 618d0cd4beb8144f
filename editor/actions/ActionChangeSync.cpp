/*
 * Gives a list of modules one sync id and can put back the ids read from them at construction.
 */
#include "editor/actions/ActionChangeSync.h"

CActionChangeSync::CActionChangeSync(CSchematicModifier* modifier, std::vector<CModuleRef> modules, short syncId,
                                     bool keepsEditState)
    : CAction(modifier), m_modules(std::move(modules)), m_syncId(syncId), m_keepsEditState(keepsEditState)
{
    // Entries that are not modules get an id too, so both lists keep the same positions for Undo.
    for (const CModuleRef& module : m_modules)
        m_oldIds.push_back(static_cast<short>(module.GetSyncId()));
}

void CActionChangeSync::Do()
{
    for (const CModuleRef& module : m_modules)
        if (module.IsModule())
            module.SetSyncId(m_syncId);
}

void CActionChangeSync::Undo()
{
    for (std::size_t i = 0; i < m_modules.size(); ++i)
        if (m_modules[i].IsModule())
            m_modules[i].SetSyncId(m_oldIds[i]);
}
