/*
 * The first Push after a take sets the wake flag and TakeAll clears it, both under one lock, so no
 * text is left without a wake-up.
 */
#include "engine/DroppingTextQueue.h"

bool CDroppingTextQueue::Push(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_texts.push_back(text);
    m_bytes += static_cast<std::size_t>(text.GetLength());
    // The newest text stays even when it alone exceeds the byte bound.
    while (m_texts.size() > 1 && (m_texts.size() > m_maxTexts || m_bytes > m_maxBytes)) {
        m_bytes -= static_cast<std::size_t>(m_texts.front().GetLength());
        m_texts.pop_front();
        ++m_dropped;
    }
    if (m_wakePosted)
        return false;
    m_wakePosted = true;
    return true;
}

std::deque<CString> CDroppingTextQueue::TakeAll(std::size_t& dropped)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::deque<CString> taken;
    taken.swap(m_texts);
    m_bytes = 0;
    dropped = m_dropped;
    m_dropped = 0;
    m_wakePosted = false;
    return taken;
}

void CDroppingTextQueue::Clear()
{
    // Going through TakeAll also resets the dropped count and the wake flag.
    std::size_t dropped = 0;
    TakeAll(dropped);
}

std::size_t CDroppingTextQueue::GetDropped() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dropped;
}
