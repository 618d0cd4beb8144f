#pragma once

// One of the engine's listener lists: an add ignores a listener that is
// already there (and null), a remove takes the first occurrence, and
// notification runs in registration order.

#include <algorithm>
#include <cstddef>
#include <vector>

template <class T>
class CListenerRegistry {
public:
    bool Add(T* listener)
    {
        if (!listener || Contains(listener))
            return false;
        m_items.push_back(listener);
        return true;
    }

    bool Remove(T* listener)
    {
        const auto found = std::find(m_items.begin(), m_items.end(), listener);
        if (found == m_items.end())
            return false;
        m_items.erase(found);
        return true;
    }

    bool Contains(const T* listener) const
    {
        return std::find(m_items.begin(), m_items.end(), listener) != m_items.end();
    }

    // A listener may add or remove listeners while it is told: the walk goes
    // over the list as it was, and skips those that left meanwhile.
    template <class Call>
    void Notify(Call call) const
    {
        const std::vector<T*> listeners = m_items;
        for (T* listener : listeners)
            if (Contains(listener))
                call(listener);
    }

    // For the audio paths, which allocate nothing: the caller holds the lock
    // under which the list is changed, so it cannot change meanwhile.
    template <class Call>
    void NotifyLocked(Call call) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            call(m_items[i]);
    }

    const std::vector<T*>& Items() const { return m_items; }
    std::size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }

private:
    std::vector<T*> m_items; // borrowed: each listener unregisters before it dies
};
