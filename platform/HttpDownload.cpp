/*
 * Runs each HTTP download on its own worker thread and reports its end through the GUI loop. The
 * worker appends data to a locked buffer that TakeReceived empties, then stores the result and
 * posts a call carrying the download's serial. Finish looks that serial up, lets the handler see
 * the result and drops the download. Destroying a download cancels its transfer and waits for the
 * worker.
 */
#include "platform/HttpDownload.h"

#include "platform/Cp1252.h"
#include "platform/DebugOutput.h"
#include "platform/HttpTransfer.h"
#include "platform/MessageLoop.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Atomic, so constructors on different threads still draw distinct serials.
std::atomic<unsigned> nextSerial{1};

} // namespace

CString ObtainUserAgentString()
{
    return "Mozilla/5.0 (X11; Linux i686)";
}

FCHttpDownload::FCHttpDownload(const FCHttpRequest& request, int id, FCHttpDownloadManager* manager)
    : m_id(id), m_serial(nextSerial++), m_manager(manager->m_self)
{
    // The request is captured by value because the worker may still read it after the caller's
    // object is gone.
    m_thread.Start([this, request] { Run(request); });
}

FCHttpDownload::~FCHttpDownload()
{
    // Set before waiting, so that the transfer's cancel callback can end it early.
    m_cancelled = true;
    m_thread.Wait();
}

std::vector<BYTE> FCHttpDownload::TakeReceived()
{
    std::lock_guard lock(m_lock);
    // Hands over the bytes gathered since the last call and leaves the buffer empty for the
    // worker.
    return std::exchange(m_received, {});
}

void FCHttpDownload::Run(const FCHttpRequest& request)
{
    HttpTransferOptions options;
    options.url = Cp1252ToUtf8(request.url);
    options.userAgent = Cp1252ToUtf8(request.userAgent);
    // An offset of 1000 asks for "bytes=1000-", everything from that byte on.
    if (request.startOffset != 0)
        options.headers.push_back("Range: bytes=" + std::to_string(request.startOffset) + "-");
    for (std::string& line : SplitHeaderLines(
             std::string_view(request.headers.GetString(), static_cast<std::size_t>(request.headers.GetLength()))))
        options.headers.push_back(std::move(line));
    if (!request.proxyHost.IsEmpty()) {
        options.proxy = Cp1252ToUtf8(request.proxyHost) + ":" + std::to_string(request.proxyPort);
        options.proxyUser = Cp1252ToUtf8(request.proxyUser);
        options.proxyPassword = Cp1252ToUtf8(request.proxyPassword);
    }
    options.maxBytes = kMaxDownloadBytes;
    options.verifyPeer = !(request.flags & SECURITY_FLAG_IGNORE_UNKNOWN_CA);
    const HttpTransferResult result = PerformHttpTransfer(
        options,
        [this](const char* data, std::size_t size) {
            std::lock_guard lock(m_lock);
            m_received.insert(m_received.end(), data, data + size);
            return true;
        },
        [this] { return m_cancelled.load(); });
    m_result.statusCode = result.statusCode;
    // A length that is zero or negative is stored as 0.
    m_result.contentLength = result.contentLength > 0 ? static_cast<DWORD>(result.contentLength) : 0;
    m_result.readOk = result.ok;
    m_result.errorText = Utf8ToCp1252(result.error);
    if (!result.ok)
        OutputDebugStringA(("HTTP " + options.url + ": " + result.error + "\n").c_str());
    if (m_cancelled.load())
        return;
    // Captures no pointer to this download: it may be destroyed before the call runs, and the
    // manager too, which the weak pointer detects.
    GetGuiLoop().PostCall([manager = m_manager, serial = m_serial] {
        if (const std::shared_ptr<FCHttpDownloadManager*> alive = manager.lock())
            (*alive)->Finish(serial);
    });
}

FCHttpDownloadManager::~FCHttpDownloadManager()
{
    RemoveAllDownloads();
}

void FCHttpDownloadManager::AddDownload(std::unique_ptr<FCHttpDownload> download)
{
    if (download)
        m_downloads.push_back(std::move(download));
}

FCHttpDownload* FCHttpDownloadManager::FindDownload(const FIDownloadMessageQueue* queue) const
{
    for (const auto& download : m_downloads)
        if (download.get() == queue)
            return download.get();
    return nullptr;
}

void FCHttpDownloadManager::RemoveAllDownloads()
{
    m_downloads.clear();
}

void FCHttpDownloadManager::Finish(unsigned serial)
{
    auto bySerial = [serial](const std::unique_ptr<FCHttpDownload>& d) { return d->m_serial == serial; };
    auto it = std::find_if(m_downloads.begin(), m_downloads.end(), bySerial);
    if (it == m_downloads.end())
        return; // removed meanwhile
    FCHttpDownload& download = **it;
    // The posted call can run before the worker has returned from Run, so its end is awaited
    // first.
    download.m_thread.Wait();
    OnDownloadFinished(download, download.m_result);
    // Searches by serial again, since the handler may have changed the list and invalidated the
    // iterator.
    std::erase_if(m_downloads, bySerial);
}
