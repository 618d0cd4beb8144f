#pragma once

// CInstHttpGet (type 653): downloads a picture from the URL on input 0 in
// the background when input 1 triggers, and offers it as a Bitmap on
// output 0, which fires when a new picture is there. A failed, refused or
// incomplete transfer keeps the old picture and fires nothing.
//
// The download kit reads on a thread of its own; CDownloadMonitor moves
// what has arrived into the component's temporary file every 500 ms, and
// at the end the whole file is decoded. Everything here runs on the GUI
// thread: the trigger, the monitor's timer and the end of the transfer.
//
// HTTPS: certificates are checked against the system's trust store (or the
// file SSL_CERT_FILE names) unless SetCertificateChecks(false) was called.

#include "engine/TimerNotify.h"
#include "model/Inst.h"
#include "platform/GdiplusImage.h"
#include "platform/HttpDownload.h"
#include "platform/Time.h"

#include <memory>
#include <vector>

class CInstHttpGet;

// Polls one download for its received bytes while the transfer runs, and
// deletes itself once the download is gone.
class CDownloadMonitor : public FCTimerNotify {
public:
    CDownloadMonitor(CInstHttpGet& owner, const FIDownloadMessageQueue* queue) : m_owner(owner), m_queue(queue) {}
    void OnTimer() override;

private:
    CInstHttpGet& m_owner;                 // owns this monitor
    const FIDownloadMessageQueue* m_queue; // the download's, compared only
};

class CInstHttpGet : public CInst, public FCHttpDownloadManager {
public:
    static constexpr short kTypeId = 653;
    static constexpr UINT kMonitorPeriodMs = 500;
    // Sent as the Referer of every download.
    static constexpr const char* kRefererSite = "http://localhost/";

    CInstHttpGet(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstHttpGet() override;

    CString GetName() override { return "Http Get"; }
    CString GetDescription() override { return "Downloads a picture from a web address"; }
    bool IsInputActive(int) override { return false; }
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnDownloadFinished(FCHttpDownload& download, const FCHttpDownloadResult& result) override;

    // Off: HTTPS accepts certificates that no trusted authority signed.
    void SetCertificateChecks(bool on) { m_checkCertificates = on; }
    bool IsBusy() const { return m_busy; }
    const CString& GetTempPath() const { return m_tempPath; }
    // Why the last transfer failed, empty after one that did not.
    const CString& GetErrorText() const { return m_errorText; }

private:
    friend class CDownloadMonitor;
    void StartDownload(int id);
    // Appends bytes to the temporary file.
    void AppendToFile(const std::vector<BYTE>& bytes);

    CString m_tempPath;
    std::unique_ptr<CDownloadMonitor> m_monitor;
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    bool m_busy = false;
    bool m_checkCertificates = true;
    int m_downloadCounter = 0;
    CString m_errorText;
};
