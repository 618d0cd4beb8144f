#include "platform/CurlLibrary.h"

#include "platform/DynamicLibrary.h"

#include <mutex>

const CurlLibrary* GetCurl()
{
    static CurlLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = LoadLibraryA("libcurl.so.4");
        if (!module)
            return;
        CurlLibrary c;
        loaded = ResolveProc(module, "curl_global_init", c.globalInit)
                 && ResolveProc(module, "curl_easy_init", c.easyInit)
                 && ResolveProc(module, "curl_easy_setopt", c.easySetopt)
                 && ResolveProc(module, "curl_easy_perform", c.easyPerform)
                 && ResolveProc(module, "curl_easy_getinfo", c.easyGetinfo)
                 && ResolveProc(module, "curl_easy_cleanup", c.easyCleanup)
                 && ResolveProc(module, "curl_easy_strerror", c.easyStrerror)
                 && ResolveProc(module, "curl_slist_append", c.slistAppend)
                 && ResolveProc(module, "curl_slist_free_all", c.slistFreeAll);
        // Once per process, before any thread uses the library.
        loaded = loaded && c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (loaded)
            library = c;
        else
            FreeLibrary(module);
    });
    return loaded ? &library : nullptr;
}
