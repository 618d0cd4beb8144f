#pragma once

// CToolboxFilter: what the toolbox list is filtered by besides the search
// text: the list mode (all, favourites, recent), tags, connector types and
// the kinds of entry. An entry is listed only when every test passes.
//
// Threads: the GUI thread.

#include "platform/CString.h"

#include <vector>

class CGOToolboxItem;

// Experimental component types are listed only with "Show Experimental Components".
bool IsToolboxItemShown(const CGOToolboxItem& item);

class CToolboxFilter {
public:
    enum ListMode { AllItems = 0, Favourites = 1, Recent = 2 };
    // Bits of m_kindMask.
    static constexpr int kPrimitives = 1;
    static constexpr int kModulesWithoutPanel = 2;
    static constexpr int kModulesWithPanel = 4;

    // In the favourites mode only entries whose favourite button is on.
    bool MatchesListMode(const CGOToolboxItem& item) const;
    // An entry carrying at least one of the tags; every entry without tags to filter by.
    bool MatchesTags(const CGOToolboxItem& item) const;
    // A mask of 0 passes every entry.
    bool MatchesKind(const CGOToolboxItem& item) const;
    // Every listed connector type present on the module or the prototype.
    bool MatchesConnectorTypes(const CGOToolboxItem& item) const;
    bool Matches(const CGOToolboxItem& item) const
    {
        return MatchesListMode(item) && MatchesKind(item) && MatchesConnectorTypes(item) && MatchesTags(item);
    }

    CString m_searchText;
    int m_listMode = AllItems;
    std::vector<CString> m_tags;
    std::vector<int> m_connectorTypes;
    int m_kindMask = 0;
};
