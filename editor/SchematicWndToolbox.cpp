#include "editor/SchematicWnd.h"
#include "editor/actions/ActionDropItems.h"
#include "editor/actions/WirelessUpkeep.h"
#include "editor/toolbox/Toolbox.h"
#include "model/Inst.h"

void CSchematicWnd::SetToolbox(CToolbox* toolbox)
{
    if (toolbox == m_toolbox)
        return;
    m_toolbox = toolbox;
    if (toolbox)
        toolbox->AttachSchematicWnd(this);
}

void CSchematicWnd::DropToolboxItems(const std::vector<CGOToolboxItem*>& items)
{
    if (!m_editing || items.empty())
        return;
    // No recovery copy while the new components are not yet a step.
    const bool wasClean = m_recoveryClean;
    m_recoveryClean = true;
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const CRect clientRect(client);
    std::vector<CModuleRef> created;
    for (const CGOToolboxItem* item : items) {
        CModuleRef handle = m_model.InsertFromToolbox(clientRect, item);
        if (handle.IsEmpty())
            continue;
        // Initialised as while loading, so that nothing redraws half made.
        InitialiseQuietly(handle);
        created.push_back(handle);
    }
    if (created.empty())
        m_recoveryClean = wasClean; // nothing changed
    CommitPlacedItems(created);
}

void CSchematicWnd::CommitPlacedItems(const std::vector<CModuleRef>& items)
{
    if (items.empty())
        return;
    DoAction(std::make_unique<CActionDropItems>(&m_model, items, 0.0f, 0.0f));
    m_model.AddToSelection(items, false);
    if (m_toolbox)
        for (const CModuleRef& item : items)
            if (!item.IsModule())
                m_toolbox->AddTypeToRecent(item.GetTypeId());
    RedrawSchematic();
    if (m_toolbox)
        m_toolbox->GetListPanel().Redraw();
}
