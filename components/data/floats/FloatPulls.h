#pragma once

// Typed reads of the float components' inputs (unlinked or missing inputs
// read 0, false or no array) beside those of the memory components, and the
// caching rule of the components that compute on pulls.

#include "components/data/memory/MemPins.h"
#include "model/RunTimeId.h"

inline float PullFloat(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetFloat(id) : 0.0f;
}

inline FloatArray* PullFloatArray(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetFloatArray(id) : nullptr;
}

inline IntArray* PullIntArray(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetIntArray(id) : nullptr;
}

inline bool HasLinks(CInst& component, int input)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector && connector->HasLinks();
}

// A value that is computed on the first pull, once per trigger wave, and on
// a pull with a new id only while a trigger goes out over several links
// (a pull within a single-link wave answers what that wave computed).
class CMultiLinkPullCache {
public:
    // pullsRenewTheWave: a pull with a new id also becomes the last wave.
    explicit CMultiLinkPullCache(bool pullsRenewTheWave) : m_pullsRenewTheWave(pullsRenewTheWave) {}

    // True when a trigger of this id is a new wave to compute.
    bool OnTrigger(int id) { return UpdateIfChanged(id, m_lastTriggerId); }
    // True when a pull with this id must compute first.
    bool OnPull(CInst& component, int id)
    {
        if (m_lastTriggerId == kNever) {
            m_lastTriggerId = m_lastPullId = id;
            return true;
        }
        if (!UpdateIfChanged(id, m_lastPullId) || id == m_lastTriggerId)
            return false;
        if (m_pullsRenewTheWave)
            m_lastTriggerId = id;
        return component.IsInMultiLinkTrigger();
    }

private:
    static constexpr int kNever = -2;
    int m_lastTriggerId = kNever;
    int m_lastPullId = -1;
    bool m_pullsRenewTheWave;
};

// The longest array a component computes from a length given by an input;
// longer requests are cut to it.
inline constexpr int kMaxComputedArrayLength = 1 << 24;
