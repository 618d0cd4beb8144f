#pragma once

// CDropListItems: the item text of a drop list parsed into a flat list of
// entries. Items are separated by commas (a line break counts as one),
// each trimmed; "<<" opens a submenu under the entry before it, ">>"
// closes one (never below the top level) and "-----" is a separator.
// Entries that can be chosen, separators included, are numbered from 0 in
// text order; an entry that opens a submenu has id -1.
//
// Threads: whoever owns it (the GUI thread for the drop lists).

#include "platform/CString.h"

#include <vector>

class CDropListItems {
public:
    static constexpr LPCSTR kSeparator = "-----";

    struct Entry {
        CString text;
        int depth = 0; // 0: the top level
        int id = 0;    // -1 for an entry that opens a submenu
        bool hasSubmenu = false;
    };

    CDropListItems() = default;
    explicit CDropListItems(const CString& text) { SetText(text); }

    void SetText(const CString& text);
    const CString& GetText() const { return m_text; }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The first entry with that id; with skipSeparators a separator is not
    // an answer. Null when there is none.
    const Entry* FindItem(int id, bool skipSeparators) const;

private:
    CString m_text;
    std::vector<Entry> m_entries;
};
