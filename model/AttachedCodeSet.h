#pragma once

// CAttachedCodeSet: the code objects attached to a sound process, a set of
// borrowed pointers kept in one table (open addressing, linear probing). A
// process of a large schematic holds thousands of them, and a tree node for
// each cost more than the attaching itself. Iteration order is unspecified.

#include <cstddef>
#include <vector>

class CAsmCode;

class CAttachedCodeSet {
public:
    // False when the code is there already (or null).
    bool Insert(CAsmCode* code);
    // False when the code was not there.
    bool Erase(const CAsmCode* code);
    bool Contains(const CAsmCode* code) const;
    std::size_t Size() const { return m_count; }

    template <class F>
    void ForEach(F f) const
    {
        for (CAsmCode* code : m_slots)
            if (code)
                f(code);
    }
    // The set's members; the set is empty afterwards.
    std::vector<CAsmCode*> TakeAll();

private:
    std::size_t Home(const CAsmCode* code) const;
    // The slot holding code, or the empty slot where its probe ends.
    std::size_t Find(const CAsmCode* code) const;
    void Grow();

    std::vector<CAsmCode*> m_slots; // a power of two in size, or empty; null: free
    std::size_t m_count = 0;
};
