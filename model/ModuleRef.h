#pragma once

// CModuleRef: a reference to a component of a schematic, and the index
// paths by which one module names a component inside it (an exported
// plug-in's header names its preset manager and its delay-compensation
// component so). A path holds one component position per module level,
// innermost first, so it is followed from its last entry to its first.
//
// An entry at or past a module's component count names a member of its
// active hidden port sets (CInstCustom::GetPortSetMember).

#include <vector>

class CInst;

class CModuleRef {
public:
    CModuleRef() = default;
    explicit CModuleRef(CInst* component) : m_component(component) {}

    // Follows path from the module start refers to and refers to the
    // component reached: true when every step found its component, false
    // (and no reference) when a position is missing or a step would pass
    // through a component that is not a module. create asks for missing
    // property modules to be made on the way; paths here never pass one.
    bool ResolvePath(const CModuleRef& start, const std::vector<int>& path, bool create);

    CInst* GetComponent() const { return m_component; }
    // The referenced component's type id, 0 without one.
    short GetTypeId() const;

private:
    CInst* m_component = nullptr; // borrowed
};
