#pragma once

// CLinkList: a connector's ordered list of borrowed links. Nearly every
// connector holds one link or none, so the first link is kept in the list
// itself and only a second one takes memory from the C library (a chain
// of 10,000 components otherwise made and freed 30,000 lists of one
// pointer). It reads like the std::vector it stands for (contiguous, its
// iterators are pointers, insert and erase invalidate them), converts to
// one and compares with one.

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

class CLink;

class CLinkList {
public:
    using value_type = CLink*;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = CLink*&;
    using const_reference = CLink* const&;
    using pointer = CLink**;
    using const_pointer = CLink* const*;
    using iterator = CLink**;
    using const_iterator = CLink* const*;

    CLinkList() = default;
    CLinkList(const CLinkList& other) { Assign(other.begin(), other.size()); }
    CLinkList& operator=(const CLinkList& other)
    {
        if (this != &other) {
            clear();
            Assign(other.begin(), other.size());
        }
        return *this;
    }
    ~CLinkList() { ::operator delete(m_heap); }

    operator std::vector<CLink*>() const { return std::vector<CLink*>(begin(), end()); }

    iterator begin() { return data(); }
    iterator end() { return data() + m_size; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + m_size; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    CLink** data() { return m_heap ? m_heap : &m_inline; }
    CLink* const* data() const { return m_heap ? m_heap : &m_inline; }

    bool empty() const { return m_size == 0; }
    size_type size() const { return m_size; }
    size_type capacity() const { return m_heap ? m_capacity : 1; }

    CLink*& operator[](size_type i) { return data()[i]; }
    CLink* const& operator[](size_type i) const { return data()[i]; }
    CLink* const& at(size_type i) const
    {
        if (i >= m_size)
            throw std::out_of_range("CLinkList::at");
        return data()[i];
    }
    CLink*& front() { return data()[0]; }
    CLink* const& front() const { return data()[0]; }
    CLink*& back() { return data()[m_size - 1]; }
    CLink* const& back() const { return data()[m_size - 1]; }

    // Room for count links; throws std::bad_alloc and leaves the list as it was.
    void reserve(size_type count);
    void push_back(CLink* link)
    {
        if (m_size == capacity())
            Grow();
        data()[m_size++] = link;
    }
    void pop_back() { --m_size; }
    iterator insert(const_iterator position, CLink* link);
    iterator erase(const_iterator position);
    // Keeps the memory, as std::vector does.
    void clear() { m_size = 0; }

    friend bool operator==(const CLinkList& a, const CLinkList& b) { return Equal(a, b.begin(), b.size()); }
    friend bool operator==(const CLinkList& a, const std::vector<CLink*>& b) { return Equal(a, b.data(), b.size()); }

private:
    static bool Equal(const CLinkList& a, CLink* const* b, size_type count);
    void Assign(CLink* const* links, size_type count);
    // Doubles the capacity (two links at the first growth).
    void Grow() { reserve(2 * capacity()); }

    CLink** m_heap = nullptr; // owned; null while the list fits in m_inline
    CLink* m_inline = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 1; // of m_heap
};
