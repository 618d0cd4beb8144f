/*
 * Stores names as paths through an array of nodes: Add extends the paths character by character,
 * LongestAt walks them against a text, and Clear empties the array for the next use. The first
 * name added supplies the root, so the shape of the tree depends on the order of adding, while the
 * answers do not.
 */
#include "asm/AsmNameTable.h"

namespace {

// A table grown beyond this by a long text gives its memory back on Clear;
// a common one keeps it for the next parse.
constexpr std::size_t kRetainedNodes = 1u << 16;

} // namespace

std::uint32_t AsmNameTable::NewNode(unsigned char character)
{
    m_nodes.push_back(Node{character});
    return static_cast<std::uint32_t>(m_nodes.size() - 1);
}

void AsmNameTable::Add(std::string_view name)
{
    if (name.empty())
        return;
    if (m_nodes.empty())
        NewNode(static_cast<unsigned char>(name[0]));
    std::uint32_t node = 0;
    std::size_t i = 0;
    for (;;) {
        // Indexes, not references: a new node may move the array.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c != m_nodes[node].character) {
            // A step to the side stays at the same character of the name; only a step through
            // equal goes with a higher i.
            std::uint32_t Node::*side = c < m_nodes[node].character ? &Node::lower : &Node::higher;
            if (m_nodes[node].*side == kNone) {
                const std::uint32_t added = NewNode(c);
                m_nodes[node].*side = added;
            }
            node = m_nodes[node].*side;
            continue;
        }
        if (++i == name.size()) {
            // Adding a name a second time ends here again and changes nothing.
            m_nodes[node].endsName = true;
            return;
        }
        if (m_nodes[node].equal == kNone) {
            const std::uint32_t added = NewNode(static_cast<unsigned char>(name[i]));
            m_nodes[node].equal = added;
        }
        node = m_nodes[node].equal;
    }
}

void AsmNameTable::Clear()
{
    // clear() would keep the capacity, while swapping with an empty vector releases it.
    if (m_nodes.capacity() > kRetainedNodes)
        std::vector<Node>().swap(m_nodes);
    else
        m_nodes.clear();
}

std::size_t AsmNameTable::LongestAt(const char* first, const char* last) const
{
    if (m_nodes.empty())
        return 0;
    std::size_t longest = 0;
    std::size_t i = 0;
    std::uint32_t node = 0;
    const std::size_t length = static_cast<std::size_t>(last - first);
    // With "ab" and "abcd" stored, the text "abcx" sets longest to 2 at the "b", goes on past the
    // "c" and finds no branch for "x", so the result is 2.
    while (i < length) {
        const Node& n = m_nodes[node];
        const auto c = static_cast<unsigned char>(first[i]);
        std::uint32_t next;
        if (c < n.character) {
            next = n.lower;
        } else if (c > n.character) {
            next = n.higher;
        } else {
            ++i;
            if (n.endsName)
                longest = i;
            next = n.equal;
        }
        if (next == kNone)
            break;
        node = next;
    }
    return longest;
}
