#pragma once

// CGuiItemList: the GUI items a collection wave (L2R_GetGuiItems) gathers
// over view links: each module GUI port the wave reaches appends itself
// once, so the list holds the panels below the asker in the order the
// links were visited (earlier receivers of a view channel first).

#include "model/InstTypes.h"

#include <cstddef>
#include <vector>

class CGuiItemList {
public:
    void Append(CInstModuleGui* item) { m_items.push_back(item); }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    CInstModuleGui* operator[](std::size_t i) const { return m_items[i]; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<CInstModuleGui*> m_items; // borrowed
};
