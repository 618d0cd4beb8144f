/*
 * Gathers borrowed pointers in the order they are offered, with a linear search where a list must
 * hold no repeats; the poly flag gates envelopes and group memories, so it has to be set before
 * those are offered.
 */
#include "model/PolyInitInfo.h"

#include <algorithm>

namespace {

template <class T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

CPolyInitInfo::CPolyInitInfo()
{
    envelopes.reserve(16);
    variables.reserve(1024);
    valueOutputs.reserve(1024);
}

void CPolyInitInfo::AddVariable(CVar* variable)
{
    if (variable && !Contains(variables, variable))
        variables.push_back(variable);
}

bool CPolyInitInfo::AddEnvelope(CInstStreamEnvelope* envelope)
{
    if (!poly || !envelope)
        return false;
    if (!Contains(envelopes, envelope))
        envelopes.push_back(envelope);
    return true;
}

void CPolyInitInfo::AddValueOutput(CConnectorOut* output)
{
    // No search here: an output added twice is listed twice.
    valueOutputs.push_back(output);
}

void CPolyInitInfo::AddVoiceGroupMemory(IVoiceGroupMemory* memory)
{
    if (poly && memory && !Contains(groupMemories, memory))
        groupMemories.push_back(memory);
}
