#pragma once

// The libcurl entry points that the HTTP stand-ins use, loaded with the
// dynamic loader on first use, so that a plug-in without HTTP components
// never maps the library. Null where libcurl.so.4 cannot be loaded.

#include <curl/curl.h>

struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

const CurlLibrary* GetCurl();
