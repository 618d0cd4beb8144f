#pragma once

// The switches of one component that undo by switching again:
//
// CActionMakeProperty: the component's property panel in its module's
// properties (the component's own ToggleProperties).
//
// CActionToggleAutoMGUI: a module's automatic front panel, the hidden port
// set that stands in for a panel of its own; afterwards the module's
// transmitters find their receivers again. With one component selected,
// that module's copies get the clones.
//
// CActionToggleAutoPGUI: the same for a module's automatic properties
// panel. Switching it, the module's "Properties" transmitters first let go
// of the receivers of the panel being replaced, and the module then shows
// its properties.
//
// Undoing either switches the port set back and gives the module the panel
// view it had before the switch (CModulePanelView), so that its record is
// the one it had; a redo switches again from there.
//
// CActionToggleMinimize: a module shows its box in place of its front panel
// or its front panel again (from its properties panel: the front panel).
// Undo gives back the panel view it had.
//
// CActionToggleShowInParent: the modules whose front panel shows in the
// panel of the module around them as much as any of them does switch; Undo
// gives each its flag back.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"

class CInstModuleGui;

// The panel a module shows, the front panel that a shown properties panel
// gives way to and the pinned flag of the properties panel. Switching a
// port set can change each: a front-panel set coming on takes over from a
// shown properties panel, one going off leaves the properties panel with no
// front panel to return to. The panels are the module's own and outlive
// the steps that switch them.
class CModulePanelView {
public:
    void Take(const CModuleRef& module);
    // Leaves a shown properties panel the way a panel switch does (the
    // module moves back to where it showed it from) unless it is the view
    // taken; call before switching a port set back.
    void LeaveProperties(const CModuleRef& module) const;
    // Shows the panel taken, over the front panel taken, with the pinned
    // flag taken.
    void Restore(const CModuleRef& module) const;

private:
    bool IsTakenView(const CModuleRef& module) const;

    CInstModuleGui* m_shown = nullptr;      // borrowed; null for the module's box
    CInstModuleGui* m_frontPanel = nullptr; // borrowed
    bool m_pinned = false;
};

class CActionMakeProperty : public CAction {
public:
    CActionMakeProperty(CSchematicModifier* modifier, const CModuleRef& component)
        : CAction(modifier), m_component(component)
    {}

    void Do() override { m_component.ToggleProperties(); }
    void Undo() override { m_component.ToggleProperties(); }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override
    {
        return std::make_unique<CActionMakeProperty>(m_modifier, m_component.FindCounterpart(source, copy));
    }

private:
    CModuleRef m_component;
};

class CActionToggleAutoMGUI : public CAction {
public:
    CActionToggleAutoMGUI(CSchematicModifier* modifier, const CModuleRef& module) : CAction(modifier), m_module(module)
    {}

    void Do() override
    {
        m_view.Take(m_module);
        m_module.ToggleAutoGui();
    }
    void Undo() override
    {
        m_view.LeaveProperties(m_module);
        m_module.ToggleAutoGui();
        m_view.Restore(m_module);
    }
    bool UsesSelectedModule() const override { return true; }
    bool UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/) override
    {
        m_module.RefreshWirelessOuts();
        m_module.RelinkWirelessAfterTypeChange();
        return true;
    }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override
    {
        return std::make_unique<CActionToggleAutoMGUI>(m_modifier, m_module.FindCounterpart(source, copy));
    }

private:
    CModuleRef m_module;
    CModulePanelView m_view; // before the last Do
};

class CActionToggleAutoPGUI : public CAction {
public:
    CActionToggleAutoPGUI(CSchematicModifier* modifier, const CModuleRef& module) : CAction(modifier), m_module(module)
    {}

    void Do() override
    {
        m_view.Take(m_module);
        m_module.UnlinkPropertiesTransmitters();
        m_module.ToggleAutoProperties();
        m_module.ShowProperties();
    }
    void Undo() override
    {
        m_view.LeaveProperties(m_module);
        m_module.ToggleAutoProperties();
        m_view.Restore(m_module);
        // The panel back in its place serves the receivers Do took away.
        m_module.RelinkPropertiesTransmitters();
    }
    bool UsesSelectedModule() const override { return true; }
    bool UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/) override
    {
        m_module.RefreshWirelessOuts();
        return true;
    }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override
    {
        return std::make_unique<CActionToggleAutoPGUI>(m_modifier, m_module.FindCounterpart(source, copy));
    }

private:
    CModuleRef m_module;
    CModulePanelView m_view; // before the last Do
};

class CActionToggleMinimize : public CAction {
public:
    CActionToggleMinimize(CSchematicModifier* modifier, const CModuleRef& module) : CAction(modifier), m_module(module)
    {}

    void Do() override
    {
        m_view.Take(m_module);
        m_module.ShowFrontPanel();
    }
    void Undo() override { m_view.Restore(m_module); }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override
    {
        return std::make_unique<CActionToggleMinimize>(m_modifier, m_module.FindCounterpart(source, copy));
    }

private:
    CModuleRef m_module;
    CModulePanelView m_view; // before the last Do
};

class CActionToggleShowInParent : public CAction {
public:
    CActionToggleShowInParent(CSchematicModifier* modifier, std::vector<CModuleRef> modules);

    void Do() override;
    void Undo() override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    std::vector<CModuleRef> m_modules;
    std::vector<bool> m_before; // each module's flag before the last Do
};
