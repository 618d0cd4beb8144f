#pragma once

// Lists on file as the components save them: an i32 count, then the
// items in the archive's form of their type.

#include "platform/Archive.h"

#include <vector>

template <class T>
void WriteArchiveList(CArchive& ar, const std::vector<T>& list)
{
    ar << static_cast<int>(list.size());
    for (const T& item : list)
        ar << item;
}

// A negative count reads as an empty list.
template <class T>
void ReadArchiveList(CArchive& ar, std::vector<T>& list)
{
    int count = 0;
    ar >> count;
    list.clear();
    for (int k = 0; k < count; ++k) {
        T item{};
        ar >> item;
        list.push_back(item);
    }
}
