#pragma once

// CModuleContents: the components and links of one module. The module owns
// its components (a slot may be empty while a load runs) and its links;
// outside a load component i has index i. Components are saved, drawn and
// searched in list order.
//
// ModuleContents.cpp: the lists and the editor's removal and re-insertion;
// ModuleContentsRecord.cpp: the contents record; ModuleContentsSearch.cpp:
// neighbours, tab order, searches and statistics.

#include "model/InstTypes.h"

#include <memory>
#include <vector>

// Counts of a walk over a module tree (CountStatistics), in record order.
struct CStatistics {
    int links = 0; // outside property modules
    int modules = 0;
    int others = 0;
    int mostContentsVisited = 0; // the largest value contentsVisited reached
    int contentsVisited = 0;
    int wirelessTransmitters = 0; // added by the engine
    int propertyLinks = 0;        // inside property modules
    int propertyModules = 0;
    int propertyOthers = 0;
    int propertyDepth = 0; // 0 before and after a walk
    int syncedModules = 0;
};

class CModuleContents {
public:
    // The largest component and link count the record reads back.
    static constexpr int kMaxRecordCount = 32767;

    explicit CModuleContents(CInstCustom* module);
    CModuleContents(const CModuleContents&) = delete;
    CModuleContents& operator=(const CModuleContents&) = delete;
    ~CModuleContents() { Clear(); }

    // Deletes the links, then the components.
    void Clear();

    CInstCustom* GetModule() const { return m_module; }
    int GetComponentCount() const { return static_cast<int>(m_components.size()); }
    // Null for an empty slot or an index outside the list.
    CInst* GetComponent(int index) const;
    bool Contains(const CInst* component) const;
    bool ContainsComponent(const CInst* component) const { return Contains(component); }
    // Appends the component; its index becomes its slot.
    CInst* AddComponent(std::unique_ptr<CInst> component);
    // Takes the component out (the caller keeps it; it keeps its index),
    // detaches its links and renumbers the rest; null when it is not listed.
    std::unique_ptr<CInst> RemoveComponent(CInst* component);
    // Puts a component back at its index (appended when that is out of
    // range), reattaches its links and renumbers.
    CInst* InsertComponent(std::unique_ptr<CInst> component);

    // The links in list order.
    const std::vector<CLink*>& GetLinks();
    int GetLinkCount() const { return m_linkCount; }
    bool ContainsLink(const CLink* link) const;
    // Appends the link unless it is listed already.
    void AddLink(CLink* link);
    // Takes the link off the list; the caller keeps it.
    void RemoveLink(CLink* link);

    // The contents record. Load throws on a bad or short record and leaves
    // what it read to be destroyed with the module.
    void Load(CArchive& ar, WORD version);
    void Save(CArchive& ar);

    // ---- Drawing (ModuleContentsDrawing.cpp) -------------------------------------------
    // The components and links, at the zoom: the included components (or
    // all but the excluded ones, or all), with the links among them (with
    // linkFilter, only those that touch a drawn component), under or, with
    // linksOnTop, over the components. With panelsAsConnectors a module
    // with a title frame draws only its connectors. Outside the editor only
    // the modules are drawn.
    void Draw(Gdiplus::Graphics& g, float zoom, const InstList& include, const InstList& exclude, bool linkFilter,
              int drawValue, bool panelsAsConnectors, bool linksOnTop, bool noLinks);

    // ---- Searches and counts (grid units, rectangles at zoom 1) ---------------------
    bool CollectLeftNeighbours(CInst* component, InstList& output, int gap);
    bool CollectRightNeighbours(CInst* component, InstList& output, int gap);
    void CollectTabOrder(InstList& output, bool editOnly);
    CInst* FindNext(CInst* current, bool editOnly);
    CInst* FindPrevious(CInst* current, bool editOnly);
    // Depth first: a matching module is listed and not searched.
    void CollectByType(InstList& list, int typeId);
    PointF GetExtent();
    void CountStatistics(CStatistics& record, bool modules, bool others, bool links, bool synced);

private:
    // The component step places from current in the tab order, wrapping;
    // the first one without current, null when current is not in it.
    CInst* FindInTabOrder(CInst* current, bool editOnly, int step);
    void Renumber();
    bool CollectNeighbours(CInst* component, InstList& output, int gap, bool left);

    // Closes the gaps that removed links left in the list.
    void CompactLinks();

    CInstCustom* m_module; // not owned
    // Owned: freed with CLink::Delete. Each link knows its slot, so adding
    // and removing take constant time; a removal leaves a null slot behind
    // until the list is read or the gaps outnumber the links.
    std::vector<CLink*> m_links;
    int m_linkCount = 0;
    std::vector<std::unique_ptr<CInst>> m_components;
};
