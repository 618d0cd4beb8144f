#pragma once

// A table of names for the grammars: it answers the longest name it holds
// at a position of the text, in time proportional to that name's length.

#include <cstddef>
#include <string_view>

#include <boost/spirit/include/classic_symbols.hpp>

class AsmNameTable {
public:
    void Add(std::string_view name);
    void Clear() { m_names = Names(); }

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
    using Names = boost::spirit::classic::symbols<int, char>;
    Names m_names;
};
