/*
 * Adapts the template cache and the built-in snippets to the IStreamCodeTemplates interface by
 * plain forwarding, through one object created on first use.
 */
#include "asm/TemplateCacheSource.h"

#include "asm/BuiltinSnippets.h"
#include "asm/TemplateCache.h"
#include "sound/StreamCodeTemplates.h"

namespace {

class CTemplateCacheSource final : public IStreamCodeTemplates {
public:
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    const CAsmCode* FindCodeTemplate(const CString& key) override { return ::FindCodeTemplate(key); }
    const CAsmCode* CompileCodeTemplate(const CString& key, const CString& source) override
    {
        return ::CompileCodeTemplate(key, source);
    }
    // The link snippets are built-in snippets numbered by their kinds.
    const CAsmCode* GetLinkCode(int number) override { return ::GetBuiltinSnippet(number); }
    const CAsmCode* GetBuiltinSnippet(int n) override { return ::GetBuiltinSnippet(n); }
};

} // namespace

IStreamCodeTemplates& GetTemplateCacheSource()
{
    static CTemplateCacheSource source;
    return source;
}
