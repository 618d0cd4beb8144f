/*
 * Fills a table of libcurl function pointers by symbol name and initialises the library as part of
 * the same load, so code that holds the table can start making requests.
 */
#include "platform/CurlLibrary.h"

#include "platform/EntryPointTable.h"

const CurlLibrary* GetCurl()
{
    // The && chain stops at the first symbol that does not resolve, so curl_global_init, called
    // last, runs only once the whole table is filled.
    return LoadEntryPointTable<CurlLibrary>("libcurl.so.4", [](HMODULE module, CurlLibrary& c) {
        // The library is set up once per process, before any thread uses it.
        return ResolveProc(module, "curl_global_init", c.globalInit)
               && ResolveProc(module, "curl_easy_init", c.easyInit)
               && ResolveProc(module, "curl_easy_setopt", c.easySetopt)
               && ResolveProc(module, "curl_easy_perform", c.easyPerform)
               && ResolveProc(module, "curl_easy_getinfo", c.easyGetinfo)
               && ResolveProc(module, "curl_easy_cleanup", c.easyCleanup)
               && ResolveProc(module, "curl_easy_strerror", c.easyStrerror)
               && ResolveProc(module, "curl_slist_append", c.slistAppend)
               && ResolveProc(module, "curl_slist_free_all", c.slistFreeAll)
               && c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
}
