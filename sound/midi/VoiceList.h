#pragma once

// A short list that the MIDI-to-voices components build while they handle
// a message on the audio thread (the voices of one note, the zones a note
// falls in, the note offs the pedal held): its first N items live in the
// list itself, so that handling a message calls no allocator; a longer
// list moves to the heap. Each call keeps its own list, so a message that
// leads to another one (a voice call that sends MIDI back) cannot disturb
// the list the first is walking.

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

template <class T, std::size_t N = 64>
class TVoiceList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TVoiceList() = default;
    template <class Range>
    explicit TVoiceList(const Range& items)
    {
        for (const T& item : items)
            push_back(item);
    }
    TVoiceList(const TVoiceList&) = delete;
    TVoiceList& operator=(const TVoiceList&) = delete;

    void push_back(const T& item)
    {
        if (m_size == N && m_heap.empty()) {
            m_heap.assign(m_inline.begin(), m_inline.end());
        }
        if (!m_heap.empty())
            m_heap.push_back(item);
        else
            m_inline[m_size] = item;
        ++m_size;
    }
    // Removes the first item.
    void pop_front()
    {
        T* first = begin();
        std::copy(first + 1, end(), first);
        if (!m_heap.empty())
            m_heap.pop_back();
        --m_size;
    }

    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    T* begin() { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
    T* end() { return begin() + m_size; }
    const T* begin() const { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
    const T* end() const { return begin() + m_size; }
    T& front() { return *begin(); }

private:
    std::array<T, N> m_inline;
    std::vector<T> m_heap; // holds every item once the list outgrew N
    std::size_t m_size = 0;
};
