#pragma once

// CModuleContents: the components and links of one module. The module owns
// its components (a slot may be empty) and its links; a component's index
// equals its slot.
//
// Minimal form: the lists and the operations that components and links
// call. The contents record, loading and the editor's insert and remove
// operations come with the module work.

#include "model/InstTypes.h"

#include <memory>
#include <vector>

class CModuleContents {
public:
    CModuleContents() = default;
    CModuleContents(const CModuleContents&) = delete;
    CModuleContents& operator=(const CModuleContents&) = delete;
    ~CModuleContents() { Clear(); }

    // Deletes the links, then the components.
    void Clear();

    int GetComponentCount() const { return static_cast<int>(m_components.size()); }
    // Null for an empty slot or an index outside the list.
    CInst* GetComponent(int index) const;
    bool Contains(const CInst* component) const;
    // Appends the component; its index becomes its slot.
    CInst* AddComponent(std::unique_ptr<CInst> component);

    const std::vector<CLink*>& GetLinks() const { return m_links; }
    // Appends the link unless it is listed already.
    void AddLink(CLink* link);
    // Takes the link off the list (first occurrence); the caller keeps it.
    void RemoveLink(CLink* link);

private:
    std::vector<std::unique_ptr<CInst>> m_components;
    std::vector<CLink*> m_links; // owned: freed with CLink::Delete
};
