/*
 * Grows, edits, copies and compares a list of link pointers. Each operation goes through data() or
 * begin(), so the same code serves the inline slot and the heap block, and growth moves the links
 * from one to the other.
 */
#include "model/LinkList.h"

#include <algorithm>
#include <cstring>

void CLinkList::reserve(size_type count)
{
    if (count <= capacity())
        return;
    auto* grown = static_cast<CLink**>(::operator new(count * sizeof(CLink*)));
    // The old storage must still exist here: begin() and end() read it through m_heap, or from the
    // inline slot while m_heap is null.
    std::copy(begin(), end(), grown);
    ::operator delete(m_heap);
    m_heap = grown;
    m_capacity = static_cast<std::uint32_t>(count);
}

CLinkList::iterator CLinkList::insert(const_iterator position, CLink* link)
{
    // Turned into an index before Grow, which can move the links and leave position dangling.
    const size_type at = static_cast<size_type>(position - begin());
    if (m_size == capacity())
        Grow();
    CLink** links = data();
    std::memmove(links + at + 1, links + at, (m_size - at) * sizeof(CLink*));
    links[at] = link;
    ++m_size;
    return links + at;
}

CLinkList::iterator CLinkList::erase(const_iterator position)
{
    const size_type at = static_cast<size_type>(position - begin());
    CLink** links = data();
    std::memmove(links + at, links + at + 1, (m_size - at - 1) * sizeof(CLink*));
    --m_size;
    return links + at;
}

bool CLinkList::Equal(const CLinkList& a, CLink* const* b, size_type count)
{
    return a.size() == count && std::equal(a.begin(), a.end(), b);
}

void CLinkList::Assign(CLink* const* links, size_type count)
{
    reserve(count);
    std::copy(links, links + count, data());
    m_size = static_cast<std::uint32_t>(count);
}
