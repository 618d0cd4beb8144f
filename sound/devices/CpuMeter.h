#pragma once

// The share of the whole machine that audio rendering takes, measured over
// about half a second of audio. Written on the audio driver's thread; the
// load is read from any thread without a lock.

#include <atomic>

class CCpuMeter {
public:
    // Takes the number of logical processors from the system.
    CCpuMeter();
    explicit CCpuMeter(unsigned logicalProcessors);

    void Reset();
    // Adds one rendered block: the seconds spent rendering it and the
    // seconds of audio it holds.
    void AddBlock(float busySeconds, float audioSeconds);
    // -1 until the first half second of audio was measured.
    float GetLoad() const { return m_load.load(std::memory_order_relaxed); }

    static constexpr float kNoLoad = -1.0f;
    static constexpr float kMeasuredSeconds = 0.5f;

private:
    float m_busy = 0;
    float m_elapsed = 0;
    std::atomic<float> m_load{kNoLoad};
    float m_share;
};
