#pragma once

// A table of names for the grammars: it answers the longest name it holds
// at a position of the text, in time proportional to that name's length.
//
// The names form a ternary search tree whose nodes stand in one array and
// name each other by index, so that adding, looking up and clearing are
// loops: a tree of linked nodes is freed one call level per character, and
// a declared name of a few hundred thousand characters would exhaust the
// stack.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class AsmNameTable {
public:
    void Add(std::string_view name);
    void Clear();

    // Length of the longest name that [first, last) begins with; 0 when
    // there is none.
    std::size_t LongestAt(const char* first, const char* last) const;
    // The whole of [first, last) is a name of the table.
    bool Contains(const char* first, const char* last) const
    {
        return first != last && LongestAt(first, last) == static_cast<std::size_t>(last - first);
    }
    bool Contains(std::string_view name) const { return Contains(name.data(), name.data() + name.size()); }

private:
    static constexpr std::uint32_t kNone = 0; // the root is never a child
    // One character of one or more names: lower and higher characters at
    // this place branch off sideways, the name's next character follows in
    // equal.
    struct Node {
        unsigned char character;
        bool endsName = false;
        std::uint32_t lower = kNone;
        std::uint32_t equal = kNone;
        std::uint32_t higher = kNone;
    };

    std::uint32_t NewNode(unsigned char character);

    std::vector<Node> m_nodes; // m_nodes[0] is the root when there is one
};
