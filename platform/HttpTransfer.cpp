/*
 * Runs one blocking request on a libcurl easy handle. The options become settings of the handle;
 * libcurl then calls OnBody with pieces of the body and OnProgress while it works, and both reach
 * the caller's functions through one Transfer record. When the transfer is over, the status, the
 * length and the error text are gathered from the handle and that record.
 */
#include "platform/HttpTransfer.h"

#include "platform/CurlLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Points at PerformHttpTransfer's own arguments, so it is good only for the length of that call.
struct Transfer {
    const std::function<bool(const char*, std::size_t)>* sink;
    const std::function<bool()>* cancelled;
    std::size_t maxBytes;
    std::size_t received = 0;
    bool tooLarge = false;
};

// libcurl takes a return value other than the piece's size as a write error and ends the transfer.
// received never passes maxBytes, so the subtraction cannot wrap. With maxBytes 100 and 90
// received, a piece of 25 hands on 10 bytes and fails, while a piece of exactly 10 is accepted
// whole.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (n > transfer->maxBytes - transfer->received) {
        // What fits is kept: the body ends exactly at the cap.
        const std::size_t fits = transfer->maxBytes - transfer->received;
        transfer->received += fits;
        transfer->tooLarge = true;
        if (fits)
            (*transfer->sink)(data, fits);
        return 0;
    }
    transfer->received += n;
    return (*transfer->sink)(data, n) ? n : 0;
}

// A nonzero answer makes libcurl abort. The function is tested first because calling an empty
// std::function throws.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* transfer = static_cast<const Transfer*>(user);
    return *transfer->cancelled && (*transfer->cancelled)() ? 1 : 0;
}

} // namespace

std::vector<std::string> SplitHeaderLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        // With no "\r\n" left, substr takes the rest and the loop ends. "A: 1\r\n\r\nB: 2" gives
        // two lines.
        const std::size_t end = text.find("\r\n");
        if (const std::string_view line = text.substr(0, end); !line.empty())
            lines.emplace_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    }
    return lines;
}

HttpTransferResult PerformHttpTransfer(const HttpTransferOptions& options,
                                       const std::function<bool(const char*, std::size_t)>& sink,
                                       const std::function<bool()>& cancelled)
{
    HttpTransferResult result;
    const CurlLibrary* curl = GetCurl();
    if (!curl) {
        result.error = "The HTTP library (libcurl.so.4) could not be loaded";
        return result;
    }
    CURL* handle = curl->easyInit();
    if (!handle) {
        result.error = "The HTTP library could not start a transfer";
        return result;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> owned(handle, curl->easyCleanup);
    curl_slist* headers = nullptr;
    for (const std::string& header : options.headers)
        headers = curl->slistAppend(headers, header.c_str());
    // libcurl keeps a pointer to this list, not a copy, so it has to live until the transfer is
    // over.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> ownedHeaders(headers, curl->slistFreeAll);

    Transfer transfer{&sink, &cancelled, options.maxBytes};
    char error[CURL_ERROR_SIZE] = {};
    // The stall time is rounded up to whole seconds, at least one: 1500 ms becomes 2, and 0
    // becomes 1.
    auto set = curl->easySetopt;
    set(handle, CURLOPT_URL, options.url.c_str());
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_ERRORBUFFER, error);
    set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(handle, CURLOPT_FOLLOWLOCATION, 1L);
    set(handle, CURLOPT_MAXREDIRS, kMaxHttpRedirects);
    set(handle, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    // Nothing received for the stall time: at least one byte per period.
    set(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(handle, CURLOPT_LOW_SPEED_TIME, std::max(1L, (options.stallTimeoutMs + 999) / 1000));
    set(handle, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    set(handle, CURLOPT_SSL_VERIFYPEER, options.verifyPeer ? 1L : 0L);
    set(handle, CURLOPT_SSL_VERIFYHOST, options.verifyPeer ? 2L : 0L);
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file)
        set(handle, CURLOPT_CAINFO, file);
    if (const char* folder = std::getenv("SSL_CERT_DIR"); folder && *folder)
        set(handle, CURLOPT_CAPATH, folder);
    if (!options.userAgent.empty())
        set(handle, CURLOPT_USERAGENT, options.userAgent.c_str());
    if (headers)
        set(handle, CURLOPT_HTTPHEADER, headers);
    if (!options.proxy.empty()) {
        set(handle, CURLOPT_PROXY, options.proxy.c_str());
        if (!options.proxyUser.empty()) {
            set(handle, CURLOPT_PROXYUSERNAME, options.proxyUser.c_str());
            set(handle, CURLOPT_PROXYPASSWORD, options.proxyPassword.c_str());
        }
    }
    // CURLOPT_POSTFIELDS does not copy the body, which options keeps alive during the call. The
    // explicit size lets the body contain zero bytes.
    if (options.post) {
        set(handle, CURLOPT_POST, 1L);
        set(handle, CURLOPT_POSTFIELDS, options.body.data());
        set(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.body.size()));
    }
    set(handle, CURLOPT_WRITEFUNCTION, OnBody);
    set(handle, CURLOPT_WRITEDATA, &transfer);
    set(handle, CURLOPT_NOPROGRESS, 0L);
    set(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    set(handle, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl->easyPerform(handle);
    long status = 0;
    curl->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl->easyGetinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    result.statusCode = static_cast<int>(status);
    result.contentLength = length;
    // This speaks of the transfer, not of the HTTP status: a 404 whose page arrived whole is ok
    // too.
    result.ok = code == CURLE_OK;
    // The cap is tested first, since libcurl itself knows only that the write callback refused
    // data.
    if (transfer.tooLarge)
        result.error = "The response is larger than " + std::to_string(options.maxBytes) + " bytes";
    else if (transfer.cancelled && *transfer.cancelled && (*transfer.cancelled)())
        result.error = "The transfer was cancelled";
    else if (!result.ok)
        result.error = *error ? error : curl->easyStrerror(code);
    return result;
}
