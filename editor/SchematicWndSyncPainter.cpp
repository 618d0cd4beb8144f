// The synchronise painter: while it runs, a press on a module makes that
// module a synchronised copy of the painter's source, or takes a module
// that already is one out of the source's group again. Each change is a
// step to undo; Escape leaves the painter.

#include "editor/SchematicWnd.h"

#include "editor/actions/ActionChangeSync.h"
#include "engine/Synth.h"

bool CSchematicWnd::EnterSyncPainter(const CModuleRef& source)
{
    if (!m_editing || !source.IsModule())
        return false;
    m_syncSource = source;
    m_mouseMode = kMouseSyncPainter;
    return true;
}

void CSchematicWnd::ApplySyncPainter()
{
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    if (!m_editing || selection.size() != 1 || !selection.front().IsModule() || m_syncSource.IsEmpty())
        return;
    const CModuleRef selected = selection.front();
    // The source stays in its group: painting it changes nothing.
    if (selected == m_syncSource)
        return;
    if (selected.IsSyncedWith(m_syncSource)) {
        m_model.FlashSelection();
        DoAction(std::make_unique<CActionChangeSync>(&m_model, std::vector<CModuleRef>{selected}, short{0}));
        return;
    }
    // A module of another structure cannot follow the source's edits.
    if (!selected.CanSyncWith(m_syncSource))
        return;
    if (m_syncSource.GetSyncId() <= 0) {
        CSynth* synth = m_model.GetSynth();
        const int id = synth ? synth->NextUniqueId() : 0;
        if (id <= 0)
            return; // every id is taken: no group can be made
        m_syncSource.SetSyncId(id);
    }
    m_model.FlashSelection();
    DoAction(std::make_unique<CActionChangeSync>(&m_model, std::vector<CModuleRef>{selected},
                                                 static_cast<short>(m_syncSource.GetSyncId())));
}

void CSchematicWnd::LeaveSyncPainter()
{
    if (m_mouseMode == kMouseSyncPainter)
        m_mouseMode = kMouseIdle;
    m_syncSource = CModuleRef();
}
