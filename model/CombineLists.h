#pragma once

// The element-wise combination of several sources' lists, as an input with
// several links and a receiver with several transmitters make it: Int
// elements summed (wrapping), Float elements summed, String elements joined.

#include "platform/CString.h"

#include <cstddef>
#include <memory>

inline void AddElement(int& sum, int value)
{
    // 32-bit sums wrap; unsigned arithmetic makes the wrap defined.
    sum = static_cast<int>(static_cast<unsigned int>(sum) + static_cast<unsigned int>(value));
}

inline void AddElement(float& sum, float value)
{
    sum += value;
}

inline void AddElement(CString& text, const CString& value)
{
    text += value;
}

// Combines pull(source) of every source into result, which the caller
// keeps. A null answer is skipped; the result grows to the longest list.
template <class List, class Sources, class Pull>
List* CombineLists(std::unique_ptr<List>& result, const Sources& sources, Pull pull)
{
    if (!result)
        result = std::make_unique<List>();
    result->clear();
    for (const auto& source : sources) {
        const List* list = pull(source);
        if (!list)
            continue;
        const std::size_t count = list->size();
        if (count > result->size())
            result->resize(count);
        for (std::size_t i = 0; i < count; ++i)
            AddElement((*result)[i], (*list)[i]);
    }
    return result.get();
}
