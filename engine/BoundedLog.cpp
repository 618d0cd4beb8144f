/*
 * Append queues entries with a running length and marks the joined text stale; GetText rebuilds it
 * on the next read.
 */
#include "engine/BoundedLog.h"

void CBoundedLog::Append(const CString& entry)
{
    if (entry.IsEmpty())
        return;
    m_entries.push_back(entry.GetLength() > m_maxLength ? entry.Right(m_maxLength) : entry);
    m_length += m_entries.back().GetLength();
    // With a bound of 10, entries of 4, 4 and 5 sum to 13, so the first goes and 9 remain. The new
    // entry itself, already cut to the bound, stays.
    while (m_length > m_maxLength) {
        m_length -= m_entries.front().GetLength();
        m_entries.pop_front();
    }
    m_joined = false;
}

void CBoundedLog::Clear()
{
    m_entries.clear();
    m_length = 0;
    m_text.Empty();
    m_joined = true;
}

const CString& CBoundedLog::GetText() const
{
    if (!m_joined) {
        std::string text;
        text.reserve(static_cast<std::size_t>(m_length));
        for (const CString& entry : m_entries)
            text.append(entry.GetString(), static_cast<std::size_t>(entry.GetLength()));
        m_text = CString(text.data(), static_cast<int>(text.size()));
        m_joined = true;
    }
    return m_text;
}
