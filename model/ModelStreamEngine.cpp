/*
 * Forwards stream questions to two installed function pointers, and answers null or pekOther while
 * they are missing.
 */
#include "model/ModelStreamEngine.h"

namespace {
// Constant initialisation means no later start-up step can overwrite a lookup installed during
// loading.
constinit ModelStreamEngineLookup g_lookup = nullptr;
constinit PolyEndPointKindLookup g_kindLookup = nullptr;
} // namespace

IModelStreamEngine* GetModelStreamEngine(IModelEngine* engine)
{
    return g_lookup ? g_lookup(engine) : nullptr;
}

void SetModelStreamEngineLookup(ModelStreamEngineLookup lookup)
{
    g_lookup = lookup;
}

PolyEndPointKind GetPolyEndPointKind(IPolyStreamEndPoint* endPoint)
{
    return g_kindLookup && endPoint ? g_kindLookup(endPoint) : pekOther;
}

void SetPolyEndPointKindLookup(PolyEndPointKindLookup lookup)
{
    g_kindLookup = lookup;
}
