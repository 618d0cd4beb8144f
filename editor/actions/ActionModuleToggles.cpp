#include "editor/actions/ActionModuleToggles.h"

#include "model/InstCustom.h"
#include "model/InstModuleGui.h"

void CModulePanelView::Take(const CModuleRef& handle)
{
    CInstCustom* module = handle.GetModule();
    if (!module)
        return;
    m_shown = module->GetCurrentGui();
    m_frontPanel = module->GetFrontPanelGui();
    m_pinned = module->m_propertiesPinned;
}

bool CModulePanelView::IsTakenView(const CModuleRef& handle) const
{
    CInstCustom* module = handle.GetModule();
    return module && module->GetCurrentGui() == m_shown && module->GetFrontPanelGui() == m_frontPanel;
}

void CModulePanelView::LeaveProperties(const CModuleRef& handle) const
{
    CInstCustom* module = handle.GetModule();
    if (module && module->IsShowingProperties() && !IsTakenView(handle))
        module->ShowProperties();
}

void CModulePanelView::Restore(const CModuleRef& handle) const
{
    CInstCustom* module = handle.GetModule();
    if (!module)
        return;
    if (!IsTakenView(handle)) {
        LeaveProperties(handle);
        const bool properties = m_shown && m_shown->IsPropertiesPanel();
        // Showing a front panel, or none, makes it the one that a
        // properties panel gives way to.
        CInstModuleGui* front = properties ? m_frontPanel : m_shown;
        if (module->GetCurrentGui() != front || module->GetFrontPanelGui() != front)
            module->SetModuleGui(front);
        if (properties)
            module->ShowProperties();
    }
    module->m_propertiesPinned = m_pinned;
}
