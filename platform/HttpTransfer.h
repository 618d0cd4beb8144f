#pragma once

// One HTTP or HTTPS transfer through libcurl, for the WinINet and download
// kit stand-ins: the request goes out, the body comes back piece by piece
// to a sink on the calling thread, and the end says how it went.
//
// Safe defaults, whoever calls: certificates and host names are checked
// (against the system's trust store, or the file SSL_CERT_FILE names, as
// OpenSSL's own tools do) unless the options turn that off; redirects are
// followed up to kMaxHttpRedirects, to http and https only; a connect that
// takes longer than connectTimeoutMs, a transfer that receives nothing
// for stallTimeoutMs and one that takes longer than totalTimeoutMs fail; a body beyond maxBytes ends the transfer with
// an error rather than filling memory or disk.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr long kMaxHttpRedirects = 10;

struct HttpTransferOptions {
    std::string url; // UTF-8
    std::string userAgent;
    std::vector<std::string> headers; // "Name: value" lines, without line ends
    bool post = false;
    std::string body;  // the POST body
    std::string proxy; // host:port, empty for the system's settings
    std::string proxyUser;
    std::string proxyPassword;
    long connectTimeoutMs = 30000;
    long stallTimeoutMs = 30000;
    // The whole transfer, however the bytes come: a server that drips a
    // byte now and then never stalls, and would hold the transfer for good.
    long totalTimeoutMs = 300000;
    std::size_t maxBytes = 32u << 20;
    bool verifyPeer = true;
};

struct HttpTransferResult {
    int statusCode = 0;
    long long contentLength = -1; // -1: the server sent none
    bool ok = false;              // the whole body was read without error
    std::string error;            // what went wrong, empty when ok
};

// The lines of a header text ("\r\n" between them), empty ones left out.
std::vector<std::string> SplitHeaderLines(std::string_view text);

// The body's pieces go to sink as they arrive; a sink that returns false
// ends the transfer. cancelled (may be empty) is asked while the transfer
// waits, at least once a second, and ends it when it answers true.
HttpTransferResult PerformHttpTransfer(const HttpTransferOptions& options,
                                       const std::function<bool(const char* data, std::size_t size)>& sink,
                                       const std::function<bool()>& cancelled = {});
