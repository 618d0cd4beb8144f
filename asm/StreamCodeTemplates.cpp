#include "asm/StreamCodeTemplates.h"

#include "asm/BuiltinSnippets.h"
#include "asm/TemplateCache.h"

#include <atomic>

namespace {

// The process's template cache and built-in snippets, answering unless a
// test installed a source of its own.
class CTemplateCacheSource final : public IStreamCodeTemplates {
public:
    const CAsmCode* FindCodeTemplate(const CString& key) override { return ::FindCodeTemplate(key); }
    const CAsmCode* CompileCodeTemplate(const CString& key, const CString& source) override
    {
        return ::CompileCodeTemplate(key, source);
    }
    // The link snippets are built-in snippets numbered by their kinds.
    const CAsmCode* GetLinkCode(int number) override { return ::GetBuiltinSnippet(number); }
    const CAsmCode* GetBuiltinSnippet(int n) override { return ::GetBuiltinSnippet(n); }
};

IStreamCodeTemplates& TemplateCacheSource()
{
    static CTemplateCacheSource source;
    return source;
}

std::atomic<IStreamCodeTemplates*> g_templates{nullptr};

} // namespace

IStreamCodeTemplates* GetStreamCodeTemplates()
{
    IStreamCodeTemplates* installed = g_templates.load();
    return installed ? installed : &TemplateCacheSource();
}

void SetStreamCodeTemplates(IStreamCodeTemplates* templates)
{
    g_templates = templates;
}
