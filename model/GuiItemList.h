#pragma once

// CGuiItemList: the GUI items a collection wave (L2R_GetGuiItems) gathers
// over view links: each module GUI port the wave reaches appends itself
// once, so the list holds the panels below the asker in the order the
// links were visited (earlier receivers of a view channel first). Each
// item keeps the view transforms that lie between it and the asker,
// innermost first.

#include "model/InstTypes.h"

#include <cstddef>
#include <vector>

class IGuiItemTransform;

class CGuiItemList {
public:
    void Append(CInstModuleGui* item) { m_items.push_back({item, {}}); }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    CInstModuleGui* operator[](std::size_t i) const { return m_items[i].item; }
    const std::vector<IGuiItemTransform*>& TransformsOf(std::size_t i) const { return m_items[i].transforms; }
    // Every item of the list gets the transform after those it has.
    void AppendTransformToAll(IGuiItemTransform* transform)
    {
        for (Entry& entry : m_items)
            entry.transforms.push_back(transform);
    }
    // The other list's items, with their transforms, after these.
    void AppendAll(const CGuiItemList& other)
    {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    }

private:
    struct Entry {
        CInstModuleGui* item;                       // borrowed
        std::vector<IGuiItemTransform*> transforms; // borrowed
    };

public:
    // Walks the items themselves.
    class Iterator {
    public:
        explicit Iterator(std::vector<Entry>::const_iterator at) : m_at(at) {}
        CInstModuleGui* operator*() const { return m_at->item; }
        Iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

    private:
        std::vector<Entry>::const_iterator m_at;
    };
    Iterator begin() const { return Iterator(m_items.begin()); }
    Iterator end() const { return Iterator(m_items.end()); }

private:
    std::vector<Entry> m_items;
};
