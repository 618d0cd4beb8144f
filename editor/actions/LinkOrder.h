#pragma once

// What the actions that take components out of a module and put them back
// share: the order of the links they take part in, and the counterparts of
// an action's components in a synchronised copy.
//
// A link put back finds its place at each connector from the order index it
// kept, and its place in the module's list at the end. Where several
// components come out together and their links meet at one connector, the
// kept indexes no longer describe the old order (each removal renumbers the
// links after it), so the order is taken before and put back after.
//
// Threads: the GUI thread only.

#include "model/ModuleRef.h"

#include <utility>
#include <vector>

class CConnectorIn;
class CConnectorOut;
class CLink;

class CLinkOrderSnapshot {
public:
    // The module's link list and the link lists of every connector of the
    // components and of the connectors their links lead to.
    void Take(const std::vector<CModuleRef>& components);
    // Puts those lists back in the order taken; links the lists did not have
    // then follow in their present order. The connectors must still exist.
    void Restore() const;

private:
    CModuleRef m_module;
    std::vector<CLink*> m_moduleLinks;                                   // borrowed
    std::vector<std::pair<CConnectorIn*, std::vector<CLink*>>> m_inputs; // borrowed
    std::vector<std::pair<CConnectorOut*, std::vector<CLink*>>> m_outputs;
};

// Each component's counterpart in copy, of the same type; false when one
// has none (an action on it has no clone there).
bool FindCounterparts(const std::vector<CModuleRef>& components, const CModuleRef& source, const CModuleRef& copy,
                      std::vector<CModuleRef>& counterparts);
