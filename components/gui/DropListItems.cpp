/*
 * Turns comma-separated text into a flat entry list in which depth and ids carry the submenu
 * structure, and looks entries up by id.
 */
#include "components/gui/DropListItems.h"

#include "engine/TextUtils.h"

void CDropListItems::SetText(const CString& text)
{
    m_text = text;
    m_entries.clear();
    CStringVector pieces;
    SplitString(text, pieces, CString(","), true, true);
    int depth = 0, nextId = 0;
    for (const CString& piece : pieces) {
        if (piece == CString("<<")) {
            ++depth;
            continue;
        }
        if (piece == CString(">>")) {
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        // An entry followed by a deeper one opens the submenu and gives its id back.
        if (!m_entries.empty() && m_entries.back().depth < depth) {
            // For "A,<<,B,>>,C", A first gets id 0. When B arrives one level deeper, A changes to
            // -1 and its number is freed, so B becomes 0 and C becomes 1.
            Entry& header = m_entries.back();
            header.hasSubmenu = true;
            header.id = -1;
            --nextId;
        }
        m_entries.push_back(Entry{piece, depth, nextId++, false});
    }
}

const CDropListItems::Entry* CDropListItems::FindItem(int id, bool skipSeparators) const
{
    for (const Entry& entry : m_entries)
        if (entry.id == id && !(skipSeparators && entry.text == CString(kSeparator)))
            return &entry;
    return nullptr;
}
