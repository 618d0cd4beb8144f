#pragma once

// Texts that a device's I/O thread hands to the GUI thread, bounded in
// count and in bytes: past either bound the oldest text waiting is dropped
// and counted, so that a device that sends faster than the schematic takes
// its texts costs a bounded amount of memory and the newest texts still
// arrive. The consumer is woken once per batch: Push says when to post the
// wake-up, and TakeAll takes every text waiting.
//
// Threads: one producer and one consumer, any two.

#include "platform/CString.h"

#include <cstddef>
#include <deque>
#include <mutex>

class CDroppingTextQueue {
public:
    CDroppingTextQueue(std::size_t maxTexts, std::size_t maxBytes) : m_maxTexts(maxTexts), m_maxBytes(maxBytes) {}

    // Adds the text; true when the consumer must be woken (nothing was
    // waiting for it, or it took everything since the last wake-up).
    bool Push(const CString& text);
    // Every text waiting, oldest first, and (in dropped) how many were
    // dropped since the last take.
    std::deque<CString> TakeAll(std::size_t& dropped);
    void Clear();
    // Dropped since the last take.
    std::size_t GetDropped() const;

private:
    const std::size_t m_maxTexts;
    const std::size_t m_maxBytes;
    mutable std::mutex m_lock; // guards what follows
    std::deque<CString> m_texts;
    std::size_t m_bytes = 0;
    std::size_t m_dropped = 0;
    bool m_wakePosted = false;
};
