/*
 * Hands out the installed template source, or the template cache while none is installed;
 * installing null brings the cache back.
 */
#include "sound/StreamCodeTemplates.h"

#include "asm/TemplateCacheSource.h"

#include <atomic>

namespace {
std::atomic<IStreamCodeTemplates*> g_templates{nullptr};
}

IStreamCodeTemplates* GetStreamCodeTemplates()
{
    // Loaded once, so a change between test and return cannot yield null.
    IStreamCodeTemplates* installed = g_templates.load();
    return installed ? installed : &GetTemplateCacheSource();
}

void SetStreamCodeTemplates(IStreamCodeTemplates* templates)
{
    g_templates = templates;
}
