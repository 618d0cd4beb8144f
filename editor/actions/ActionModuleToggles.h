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
// its properties; undoing switches the port set back and shows the panel
// and size the module had.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"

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

    void Do() override { m_module.ToggleAutoGui(); }
    void Undo() override { m_module.ToggleAutoGui(); }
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
};

class CActionToggleAutoPGUI : public CAction {
public:
    CActionToggleAutoPGUI(CSchematicModifier* modifier, const CModuleRef& module) : CAction(modifier), m_module(module)
    {}

    void Do() override
    {
        // Showing the panel may resize the module: undo puts the panel and
        // the size back as they were.
        m_wasShowingProperties = m_module.IsShowingProperties();
        m_oldRect = m_module.GetGridRect();
        m_module.UnlinkPropertiesTransmitters();
        m_module.ToggleAutoProperties();
        m_module.ShowProperties();
    }
    void Undo() override
    {
        m_module.ToggleAutoProperties();
        if (m_module.IsShowingProperties() != m_wasShowingProperties)
            m_module.ShowProperties();
        m_module.ResizeTo(static_cast<int>(m_oldRect.Width), static_cast<int>(m_oldRect.Height));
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
    bool m_wasShowingProperties = false;
    Gdiplus::RectF m_oldRect;
};
