#include "asm/AsmNameTable.h"

void AsmNameTable::Add(std::string_view name)
{
    if (!name.empty() && !Contains(name))
        m_names.add(name.data(), name.data() + name.size(), 0);
}

std::size_t AsmNameTable::LongestAt(const char* first, const char* last) const
{
    boost::spirit::classic::parse_info<const char*> info = boost::spirit::classic::parse(first, last, m_names);
    return info.hit ? info.length : 0;
}
