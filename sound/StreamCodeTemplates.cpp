#include "sound/StreamCodeTemplates.h"

#include <atomic>

namespace {
std::atomic<IStreamCodeTemplates*> g_templates{nullptr};
}

IStreamCodeTemplates* GetStreamCodeTemplates()
{
    return g_templates.load();
}

void SetStreamCodeTemplates(IStreamCodeTemplates* templates)
{
    g_templates = templates;
}
