#pragma once

// Where stream components and connectors take compiled code from: the
// template cache (by key), the numbered link snippets that combine links
// into one input, and the built-in snippets of a routine (0 prologue,
// 1 epilogue, 3 probe). The assembler's template cache answers unless a
// test installed its own.

#include "platform/CString.h"

class CAsmCode;

class IStreamCodeTemplates {
public:
    // The cached code of key, or null.
    virtual const CAsmCode* FindCodeTemplate(const CString& key) = 0;
    // Compiles source under key into the cache and answers the cached code.
    virtual const CAsmCode* CompileCodeTemplate(const CString& key, const CString& source) = 0;
    // Link snippets: load 10..18, merge 20..28, store 30..32; null when missing.
    virtual const CAsmCode* GetLinkCode(int number) = 0;
    // Built-in snippet n (its bytes in stage buffer 1, the default stage), or null.
    virtual const CAsmCode* GetBuiltinSnippet(int n) = 0;

protected:
    ~IStreamCodeTemplates() = default;
};

// The installed source, else the process's template cache.
IStreamCodeTemplates* GetStreamCodeTemplates();
// Installs a source in place of the template cache; null removes it.
void SetStreamCodeTemplates(IStreamCodeTemplates* templates);
