/*
 * Keeps two plain booleans behind accessors; there is no lock and no nesting, so callers restore
 * earlier values themselves.
 */
#include "drawing/DrawingSwitches.h"

namespace {

bool g_drawShadows = true;
bool g_drawLabels = true;

} // namespace

bool GetDrawShadowsFlag()
{
    return g_drawShadows;
}

void SetDrawShadowsFlag(bool on)
{
    g_drawShadows = on;
}

bool GetDrawLabelsFlag()
{
    return g_drawLabels;
}

void SetDrawLabelsFlag(bool on)
{
    g_drawLabels = on;
}
