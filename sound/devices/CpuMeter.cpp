/*
 * Adds up render and audio time block by block and publishes their ratio, scaled to one
 * processor's share of the machine.
 */
#include "sound/devices/CpuMeter.h"

#include <thread>

CCpuMeter::CCpuMeter() : CCpuMeter(std::thread::hardware_concurrency()) {}

CCpuMeter::CCpuMeter(unsigned logicalProcessors)
    : m_share(1.0f / static_cast<float>(logicalProcessors > 0 ? logicalProcessors : 1))
{}

void CCpuMeter::Reset()
{
    m_busy = 0;
    m_elapsed = 0;
    m_load.store(kNoLoad, std::memory_order_relaxed);
}

void CCpuMeter::AddBlock(float busySeconds, float audioSeconds)
{
    m_busy += busySeconds;
    m_elapsed += audioSeconds;
    if (m_elapsed > kMeasuredSeconds) {
        // With 8 processors, 0.15 s busy over 0.6 s of audio gives 0.125 * 0.25 = 0.03125.
        m_load.store(m_share * m_busy / m_elapsed, std::memory_order_relaxed);
        m_busy = 0;
        m_elapsed = 0;
    }
}
