#pragma once

// The WinINet calls of the HTTP post component over libcurl (through
// PerformHttpTransfer): an internet handle holds the agent text and the
// time-outs, a connection the server and port, a request the verb, path,
// flags and headers. HttpSendRequestA runs the whole transfer and keeps the
// response body (at most kMaxResponseBytes) for InternetReadFile, which
// fails once the kept body is read when the transfer ended in an error.
//
// Threads: a handle is used by one thread at a time, except that
// InternetCloseHandle from any thread cancels a transfer that runs on the
// handle or on one opened from it, as WinINet does; the handle itself is
// freed when that transfer has ended.

#include "platform/WinTypes.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT = 6;
constexpr DWORD INTERNET_OPTION_DATA_SEND_TIMEOUT = 7;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
// Accept a server certificate that no trusted authority signed, or that
// names another host.
constexpr DWORD SECURITY_FLAG_IGNORE_UNKNOWN_CA = 0x00000100;
constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;

constexpr LONG ERROR_INTERNET_TIMEOUT = 12002;
constexpr LONG ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr LONG ERROR_INTERNET_OPERATION_CANCELLED = 12017;

constexpr DWORD kMaxResponseBytes = 16u << 20;

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// The time-outs (a DWORD of milliseconds); other options are refused.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD length);
HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Header lines separated by "\r\n"; length -1 (as a DWORD) for a zero-ended text.
BOOL HttpAddRequestHeadersA(HINTERNET request, LPCSTR headers, DWORD length, DWORD modifiers);
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, void* optional, DWORD optionalLength);
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD toRead, DWORD* read);
BOOL InternetCloseHandle(HINTERNET handle);
