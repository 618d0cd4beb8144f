/*
 * Keeps compiled code objects in one map per process and hands them out as borrowed pointers, as
 * clones or as copied bytes. Finding and cloning do not compile; CopyTemplateCode does so on a
 * miss, taking the key as its own source. CompileCodeTemplate assembles anew even when the key is
 * present, so callers look the key up first.
 */
#include "asm/TemplateCache.h"

#include "asm/CAsmCompiler.h"
#include "platform/DebugOutput.h"

#include <map>
#include <vector>

namespace {

struct TemplateCache {
    std::map<CString, std::unique_ptr<CAsmCode>> entries;
    // Objects that a second compile of the same key replaced: callers may
    // still hold them, so they live as long as the cache.
    std::vector<std::unique_ptr<CAsmCode>> replaced;
};

TemplateCache& Cache()
{
    static TemplateCache cache;
    return cache;
}

} // namespace

CAsmCode* FindCodeTemplate(const CString& key)
{
    auto& entries = Cache().entries;
    const auto found = entries.lower_bound(key);
    return found != entries.end() && found->first == key ? found->second.get() : nullptr;
}

std::unique_ptr<CAsmCode> CloneCodeTemplate(const CString& key)
{
    const CAsmCode* code = FindCodeTemplate(key);
    return code ? code->Clone() : nullptr;
}

CAsmCode* CompileCodeTemplate(const CString& key, const CString& source)
{
    std::unique_ptr<CAsmCode> code = CAsmCompiler::Compile(source, CAsmCode::kTargetX86);
    if (code->IsCompileFailed()) {
        CString message;
        message.Format("ASM Template Error: %s\r\n", key.GetString());
        OutputDebugStringA(message);
    }
    // Looked up after compiling, so an exception from the compiler leaves the cache as it was. A
    // new key yields a null entry here, which tells a first compile from a replacement.
    std::unique_ptr<CAsmCode>& entry = Cache().entries[key];
    if (entry)
        Cache().replaced.push_back(std::move(entry));
    entry = std::move(code);
    return entry.get();
}

DWORD CopyTemplateCode(const CString& key, BYTE* destination, int n)
{
    const CAsmCode* code = FindCodeTemplate(key);
    if (!code)
        code = CompileCodeTemplate(key, key);
    return code->CopyStageCode(destination, n);
}
