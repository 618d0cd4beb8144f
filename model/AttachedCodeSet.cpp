#include "model/AttachedCodeSet.h"

#include <cstdint>
#include <utility>

std::size_t CAttachedCodeSet::Home(const CAsmCode* code) const
{
    // Objects are aligned: the low bits say little, so all are mixed in.
    std::uintptr_t h = reinterpret_cast<std::uintptr_t>(code);
    h ^= h >> 16;
    h *= 0x45D9F3Bu;
    h ^= h >> 16;
    return static_cast<std::size_t>(h) & (m_slots.size() - 1);
}

std::size_t CAttachedCodeSet::Find(const CAsmCode* code) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = Home(code);
    while (m_slots[i] && m_slots[i] != code)
        i = (i + 1) & mask;
    return i;
}

bool CAttachedCodeSet::Contains(const CAsmCode* code) const
{
    return code && !m_slots.empty() && m_slots[Find(code)] == code;
}

bool CAttachedCodeSet::Insert(CAsmCode* code)
{
    if (!code || Contains(code))
        return false;
    // At most half full, so that probes stay short and always end.
    if (2 * (m_count + 1) > m_slots.size())
        Grow();
    m_slots[Find(code)] = code;
    ++m_count;
    return true;
}

bool CAttachedCodeSet::Erase(const CAsmCode* code)
{
    if (!Contains(code))
        return false;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Find(code);
    m_slots[hole] = nullptr;
    --m_count;
    // Moves back the members after the hole whose probe passes it, so that
    // every member stays reachable from its home slot without markers.
    for (std::size_t j = (hole + 1) & mask; m_slots[j]; j = (j + 1) & mask) {
        const std::size_t home = Home(m_slots[j]);
        // Distances walked from home: a member may fill the hole when the
        // hole lies on its probe, between its home and its slot.
        if (((hole - home) & mask) < ((j - home) & mask)) {
            m_slots[hole] = m_slots[j];
            m_slots[j] = nullptr;
            hole = j;
        }
    }
    return true;
}

std::vector<CAsmCode*> CAttachedCodeSet::TakeAll()
{
    std::vector<CAsmCode*> members;
    members.reserve(m_count);
    ForEach([&](CAsmCode* code) { members.push_back(code); });
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
    return members;
}

void CAttachedCodeSet::Grow()
{
    std::vector<CAsmCode*> previous(m_slots.empty() ? 16 : 2 * m_slots.size(), nullptr);
    previous.swap(m_slots);
    for (CAsmCode* code : previous)
        if (code)
            m_slots[Find(code)] = code;
}
