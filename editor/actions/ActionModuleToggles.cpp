/*
 * Remembers which panel a module shows so that a switch can be undone exactly, and flips the front
 * panel flag of several modules as one. A view is taken before the switch; on undo the properties
 * panel may have to be left first, then the port set is switched back and the view restored.
 */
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
    // ShowProperties works as a toggle: called while the properties show, it leaves them.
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
        // When the module showed its box, m_shown is null, so front is null too and the box comes
        // back.
        const bool properties = m_shown && m_shown->IsPropertiesPanel();
        // Showing a front panel, or none, makes it the one that a
        // properties panel gives way to.
        CInstModuleGui* front = properties ? m_frontPanel : m_shown;
        // Both are compared, as the right panel may show while the module still remembers another
        // front panel.
        if (module->GetCurrentGui() != front || module->GetFrontPanelGui() != front)
            module->SetModuleGui(front);
        if (properties)
            module->ShowProperties();
    }
    // Set even when the view already matches, because IsTakenView does not compare the pinned
    // flag.
    module->m_propertiesPinned = m_pinned;
}

CActionToggleShowInParent::CActionToggleShowInParent(CSchematicModifier* modifier, std::vector<CModuleRef> modules)
    : CAction(modifier), m_modules(std::move(modules))
{}

void CActionToggleShowInParent::Do()
{
    m_before.clear();
    bool shown = false;
    for (const CModuleRef& module : m_modules) {
        m_before.push_back(module.IsFrontPanelActive());
        shown = shown || m_before.back();
    }
    // One shown module is enough to make the step a hiding one. With flags on, off, on, shown is
    // true and the two that are on go off; the next Do finds all off and turns them all on.
    for (const CModuleRef& module : m_modules)
        if (module.HasFrontPanelGuis() && module.IsFrontPanelActive() == shown)
            module.SetFrontPanelActive(!shown);
}

void CActionToggleShowInParent::Undo()
{
    // The flags are matched to the modules by position; before the first Do m_before is empty and
    // nothing changes.
    for (std::size_t i = 0; i < m_modules.size() && i < m_before.size(); ++i)
        if (m_modules[i].HasFrontPanelGuis())
            m_modules[i].SetFrontPanelActive(m_before[i]);
}

bool CActionToggleShowInParent::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/)
{
    // The panel around the modules shows or leaves out theirs from now on.
    for (const CModuleRef& module : m_modules)
        if (CInstCustom* parent = module.GetParent().GetModule())
            if (CInstModuleGui* panel = parent->FindFrontPanelGui())
                panel->R2L_Redraw(panel->NewTriggerId(), 0);
    return true;
}

std::unique_ptr<CAction> CActionToggleShowInParent::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    std::vector<CModuleRef> modules;
    for (const CModuleRef& module : m_modules)
        modules.push_back(module.FindCounterpart(source, copy));
    return std::make_unique<CActionToggleShowInParent>(m_modifier, std::move(modules));
}
