/*
 * Keeps WinINet handles as shared objects in one locked table and runs requests through
 * PerformHttpTransfer. Handles are opened in order, internet, connection, request, and each holds
 * its parent, so a request can reach the server and time-outs above it. HttpSendRequestA collects
 * the response in the request handle, and InternetReadFile then hands it out piece by piece.
 * Closing a handle removes it from the table and marks it, which the transfers at or below it
 * notice.
 */
#include "platform/WinInet.h"

#include "platform/DebugOutput.h"
#include "platform/HttpTransfer.h"
#include "platform/WinError.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Find compares this, so that a connection's value is refused where a request is needed.
enum class Kind { internet, connection, request };

// One type serves all three kinds; each uses just its own group of fields. The parent link keeps a
// closed parent's fields readable for as long as a child exists.
struct Handle {
    Kind kind;
    std::shared_ptr<Handle> parent; // the handle this one was opened from
    // Atomic because a closing thread sets it, outside the table's mutex, while a transfer polls
    // it.
    std::atomic<bool> closed{false};
    // Internet handle.
    std::string agent;
    long connectTimeoutMs = 60000;
    long receiveTimeoutMs = 60000;
    // Connection.
    std::string server;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    // Request.
    std::string verb;
    std::string path;
    DWORD flags = 0;
    std::vector<std::string> headers;
    std::string response;
    // Offset of the first unread byte in response; it does not pass the end.
    std::size_t readAt = 0;
    // Apart from sent on purpose: a transfer that breaks off after the status line has sent true
    // and this false, so the send succeeds and reading fails once the kept bytes are used up.
    bool transferOk = false;
    bool sent = false;

    // A transfer on this handle is cancelled once it or a handle it was
    // opened from is closed.
    bool IsCancelled() const
    {
        for (const Handle* h = this; h; h = h->parent.get())
            if (h->closed.load())
                return true;
        return false;
    }
};

// Open handles by their HINTERNET value; a transfer holds its handle's
// shared pointer, so a close from another thread frees it afterwards.
struct HandleTable {
    // Guards the map and next, not the fields of the handles.
    std::mutex mutex;
    std::map<HINTERNET, std::shared_ptr<Handle>> handles;
    std::uintptr_t next = 0x1000;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable; // never freed: handles may outlive statics
    return *table;
}

HINTERNET Open(std::shared_ptr<Handle> handle)
{
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    // The value is a number, not an address: 0x1004 first, then 0x1008. A closed value is not soon
    // given out again, so a stale one is refused rather than reaching another handle.
    const auto key = reinterpret_cast<HINTERNET>(table.next += 4);
    table.handles.emplace(key, std::move(handle));
    return key;
}

// The returned copy keeps the handle alive after the lock is gone, even if another thread closes
// it. Callers need not set an error for null, as it is set here.
std::shared_ptr<Handle> Find(HINTERNET key, Kind kind)
{
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    auto it = table.handles.find(key);
    if (it == table.handles.end() || it->second->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

// Climbs to the handle without a parent, two steps up from a request. The reference is good only
// while the caller holds the handle it passed in.
const Handle& InternetOf(const Handle& handle)
{
    const Handle* h = &handle;
    while (h->parent)
        h = h->parent.get();
    return *h;
}

} // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD /*accessType*/, LPCSTR /*proxy*/, LPCSTR /*proxyBypass*/, DWORD /*flags*/)
{
    auto handle = std::make_shared<Handle>();
    handle->kind = Kind::internet;
    handle->agent = agent ? agent : "";
    return Open(std::move(handle));
}

BOOL InternetSetOptionA(HINTERNET key, DWORD option, void* buffer, DWORD length)
{
    std::shared_ptr<Handle> handle;
    {
        HandleTable& table = Handles();
        std::lock_guard lock(table.mutex);
        // Looked up without Find, because a handle of any kind is accepted here.
        auto it = table.handles.find(key);
        if (it != table.handles.end())
            handle = it->second;
    }
    if (!handle || !buffer || length < sizeof(DWORD)) {
        SetLastError(handle ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD value = 0;
    std::memcpy(&value, buffer, sizeof value);
    // Time-outs belong to the internet handle, which every transfer reads.
    Handle& internet = const_cast<Handle&>(InternetOf(*handle));
    switch (option) {
    // A running transfer works with the values copied when it was sent; a change counts from the
    // next send.
    case INTERNET_OPTION_CONNECT_TIMEOUT: internet.connectTimeoutMs = static_cast<long>(value); return TRUE;
    case INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
        // Both waits are one: a transfer that moves nothing for this long.
        internet.receiveTimeoutMs = static_cast<long>(value);
        return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port, LPCSTR /*userName*/,
                           LPCSTR /*password*/, DWORD service, DWORD /*flags*/, DWORD_PTR /*context*/)
{
    std::shared_ptr<Handle> parent = Find(internet, Kind::internet);
    if (!parent || !serverName || !*serverName || service != INTERNET_SERVICE_HTTP) {
        // For a null parent Find has already set the error, which this must not overwrite.
        if (parent)
            SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto handle = std::make_shared<Handle>();
    handle->kind = Kind::connection;
    handle->parent = std::move(parent);
    handle->server = serverName;
    handle->port = port ? port : INTERNET_DEFAULT_HTTP_PORT;
    return Open(std::move(handle));
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR /*version*/,
                           LPCSTR /*referrer*/, LPCSTR* /*acceptTypes*/, DWORD flags, DWORD_PTR /*context*/)
{
    std::shared_ptr<Handle> parent = Find(connection, Kind::connection);
    if (!parent)
        return nullptr;
    auto handle = std::make_shared<Handle>();
    handle->kind = Kind::request;
    handle->parent = std::move(parent);
    handle->verb = verb && *verb ? verb : "GET";
    handle->path = objectName && *objectName ? objectName : "/";
    handle->flags = flags;
    return Open(std::move(handle));
}

BOOL HttpAddRequestHeadersA(HINTERNET request, LPCSTR headers, DWORD length, DWORD /*modifiers*/)
{
    std::shared_ptr<Handle> handle = Find(request, Kind::request);
    if (!handle || !headers)
        return FALSE;
    const std::size_t size = length == static_cast<DWORD>(-1) ? std::strlen(headers) : length;
    // Lines add up on the handle over several calls and go out with the send.
    for (std::string& line : SplitHeaderLines(std::string_view(headers, size)))
        handle->headers.push_back(std::move(line));
    return TRUE;
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, void* optional, DWORD optionalLength)
{
    std::shared_ptr<Handle> handle = Find(request, Kind::request);
    if (!handle)
        return FALSE;
    if (headers)
        HttpAddRequestHeadersA(request, headers, headersLength, HTTP_ADDREQ_FLAG_ADD);
    // Both references stay valid during the transfer, since the local shared pointer holds the
    // request and, through it, its parents.
    const Handle& connection = *handle->parent;
    const Handle& internet = InternetOf(*handle);

    HttpTransferOptions options;
    const bool secure = handle->flags & INTERNET_FLAG_SECURE;
    options.url =
        (secure ? "https://" : "http://") + connection.server + ":" + std::to_string(connection.port) + handle->path;
    options.userAgent = internet.agent;
    options.headers = handle->headers;
    // A body of its own: no "Expect: 100-continue" round before it.
    options.headers.emplace_back("Expect:");
    options.post = handle->verb == "POST";
    if (optional && optionalLength)
        options.body.assign(static_cast<const char*>(optional), optionalLength);
    options.connectTimeoutMs = internet.connectTimeoutMs;
    options.stallTimeoutMs = internet.receiveTimeoutMs;
    options.maxBytes = kMaxResponseBytes;
    options.verifyPeer = !(handle->flags & SECURITY_FLAG_IGNORE_UNKNOWN_CA);

    // Drops the result of an earlier send, so that reading starts at the new response.
    handle->response.clear();
    handle->readAt = 0;
    // Blocks until the transfer ends. The first callback collects the body; the second is how a
    // close from another thread gets through.
    const HttpTransferResult result = PerformHttpTransfer(
        options,
        [&](const char* data, std::size_t size) {
            handle->response.append(data, size);
            return true;
        },
        [&] { return handle->IsCancelled(); });
    // Asked again because a close may come after the last poll.
    handle->transferOk = result.ok && !handle->IsCancelled();
    // Sent once the server has answered with a status, as WinINet reports it.
    handle->sent = result.statusCode != 0 && !handle->IsCancelled();
    if (!result.ok)
        OutputDebugStringA(("HTTP " + options.url + ": " + result.error + "\n").c_str());
    // The status value itself is not judged: a 404 answer still returns TRUE.
    if (!handle->sent) {
        SetLastError(handle->IsCancelled() ? ERROR_INTERNET_OPERATION_CANCELLED : ERROR_INTERNET_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD toRead, DWORD* read)
{
    if (read)
        *read = 0;
    std::shared_ptr<Handle> handle = Find(file, Kind::request);
    if (!handle || !buffer || !read)
        return FALSE;
    const std::size_t left = handle->response.size() - handle->readAt;
    // Fails instead of returning zero bytes, which a caller would take for the normal end of a
    // complete body.
    if (left == 0 && !handle->transferOk) {
        SetLastError(ERROR_INTERNET_CONNECTION_RESET);
        return FALSE;
    }
    // With 2500 bytes kept and a buffer of 1024, the calls give 1024, 1024 and 452 bytes, then
    // TRUE with 0 as the end.
    const std::size_t n = std::min<std::size_t>(left, toRead);
    std::memcpy(buffer, handle->response.data() + handle->readAt, n);
    handle->readAt += n;
    *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET key)
{
    std::shared_ptr<Handle> handle;
    {
        HandleTable& table = Handles();
        std::lock_guard lock(table.mutex);
        auto it = table.handles.find(key);
        if (it == table.handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Moved out so that a last reference is released after the lock, when the function
        // returns.
        handle = std::move(it->second);
        table.handles.erase(it);
    }
    // Handles opened from this one stay in the table and need their own close, but their transfers
    // now count as cancelled.
    handle->closed = true;
    return TRUE;
}
