#include "model/ModelStreamEngine.h"

namespace {
constinit ModelStreamEngineLookup g_lookup = nullptr;
}

IModelStreamEngine* GetModelStreamEngine(IModelEngine* engine)
{
    return g_lookup ? g_lookup(engine) : nullptr;
}

void SetModelStreamEngineLookup(ModelStreamEngineLookup lookup)
{
    g_lookup = lookup;
}
