#pragma once

// How connectors visit their links when they relay an operation. The loops
// index the list afresh each step, so a receiver that changes the links of
// this connector cannot make the walk read freed memory.

#include <cstddef>
#include <vector>

class CLink;

// The answer of the first link, or the neutral value without links.
template <class Call>
auto AskFirstLink(const std::vector<CLink*>& links, Call call) -> decltype(call(links.front()))
{
    using Result = decltype(call(links.front()));
    if (links.empty())
        return Result{};
    return call(links.front());
}

// Every link in list order.
template <class Call>
void ForEachLink(const std::vector<CLink*>& links, Call call)
{
    for (std::size_t l = 0; l < links.size(); ++l)
        call(links[l]);
}

// Every link from the last to the first; stops when call answers true.
template <class Call>
void ForEachLinkBackwards(const std::vector<CLink*>& links, Call call)
{
    for (std::size_t l = links.size(); l > 0; --l) {
        if (l > links.size())
            continue; // the list shrank under the walk
        if (call(links[l - 1]))
            return;
    }
}
