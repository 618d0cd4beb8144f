#pragma once

// The HTTP download kit over libcurl (PerformHttpTransfer): a download
// reads its URL on a thread of its own into a receive buffer, which the
// owner empties piece by piece (TakeReceived); at the end its manager is
// told, on the GUI loop's thread, with the status code, the content length
// and whether the body was read without error.
//
// Threads: a download's thread touches only the receive buffer (under
// m_lock) and its result, which is read only after the thread has ended.
// Managers, downloads and their lists belong to the GUI thread; a finished
// download's news reaches its manager through a call posted to the loop,
// which finds nothing when the manager or the download is gone by then.
// Removing a download cancels its transfer and waits for its thread.

#include "platform/CString.h"
#include "platform/Thread.h"
#include "platform/WinInet.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// A download's body is cut off here: the transfer fails.
inline constexpr std::size_t kMaxDownloadBytes = 32u << 20;

// The browser's user agent text (urlmon's ObtainUserAgentString).
CString ObtainUserAgentString();

struct FCHttpRequest {
    FCHttpRequest() : userAgent(ObtainUserAgentString()) {}

    CString url;
    int startOffset = 0; // "Range: bytes=%d-" when not 0
    CString userAgent;
    CString headers;   // extra header lines, "\r\n" between them
    CString proxyHost; // empty: the system's proxy settings
    int proxyPort = 80;
    CString proxyUser;
    CString proxyPassword;
    // INTERNET_FLAG_*, and SECURITY_FLAG_IGNORE_UNKNOWN_CA to accept a
    // certificate that no trusted authority signed.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
};

struct FCHttpDownloadResult {
    int statusCode = 0;
    DWORD contentLength = 0; // 0 when the server sent none
    bool readOk = false;     // the read loop ended without error
    CString errorText;       // why it failed, empty when it did not
};

// What identifies a download within its manager.
class FIDownloadMessageQueue {
public:
    virtual ~FIDownloadMessageQueue() = default;
};

class FCHttpDownloadManager;

class FCHttpDownload : public FIDownloadMessageQueue {
public:
    // Starts the transfer at once.
    FCHttpDownload(const FCHttpRequest& request, int id, FCHttpDownloadManager* manager);
    // Cancels a transfer that still runs and waits for its thread.
    ~FCHttpDownload() override;

    int GetId() const { return m_id; }
    // Everything received since the last take; the buffer is emptied.
    std::vector<BYTE> TakeReceived();

private:
    friend class FCHttpDownloadManager;
    void Run(const FCHttpRequest& request);

    const int m_id;
    const unsigned m_serial; // unique in the process, for the posted news
    std::weak_ptr<FCHttpDownloadManager*> m_manager;
    std::mutex m_lock;
    std::vector<BYTE> m_received; // under m_lock
    std::atomic<bool> m_cancelled{false};
    FCHttpDownloadResult m_result; // the thread's, read after it ended
    qm::Thread m_thread;
};

class FCHttpDownloadManager {
public:
    FCHttpDownloadManager() : m_self(std::make_shared<FCHttpDownloadManager*>(this)) {}
    virtual ~FCHttpDownloadManager();
    FCHttpDownloadManager(const FCHttpDownloadManager&) = delete;
    FCHttpDownloadManager& operator=(const FCHttpDownloadManager&) = delete;

    void AddDownload(std::unique_ptr<FCHttpDownload> download);
    // Null when the download is not (or no longer) in the list.
    FCHttpDownload* FindDownload(const FIDownloadMessageQueue* queue) const;
    void RemoveAllDownloads();

    // A transfer has ended; the download is still listed during the call
    // and removed after it.
    virtual void OnDownloadFinished(FCHttpDownload& download, const FCHttpDownloadResult& result) = 0;

private:
    friend class FCHttpDownload;
    void Finish(unsigned serial);

    std::shared_ptr<FCHttpDownloadManager*> m_self; // the posted news holds it weakly
    std::vector<std::unique_ptr<FCHttpDownload>> m_downloads;
};
