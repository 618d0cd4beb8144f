#pragma once

// CInstHttpPost (type 605): posts an HTML form, the name and value pairs of
// inputs 2 and 3, to the path on input 1 of the server on input 0 when
// input 4 triggers, and offers whether it worked (output 0) and the
// server's answer (output 1). Both outputs fire after every post.
//
// The post runs on a thread of the component's own, one after another in
// the order of the triggers, so that the GUI thread never waits for a
// server; the outcome comes back to the GUI thread as a sync event and the
// outputs fire there, with a new run-time id. Removing or destroying the
// component cancels a post that still runs.

#include "engine/SyncInst.h"
#include "platform/Thread.h"
#include "platform/WinInet.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

class CInstHttpPost : public CSyncInst {
public:
    static constexpr short kTypeId = 605;
    static constexpr DWORD kTimeoutMs = 30000;

    CInstHttpPost(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstHttpPost() override;

    CString GetName() override { return "Http Post"; }
    CString GetDescription() override { return "Posts a form to a web server"; }
    bool IsInputActive(int) override { return false; }
    bool R2L_GetBoolean(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void HandleSyncEvent(SyncEvent* event) override;
    void OnRemoved() override;

    // One post as the inputs gave it; sent by Perform.
    struct Form {
        CString host; // without "http://"
        CString path; // with its leading "/"
        CString body;
    };
    // The form of the inputs, or false (nothing to send) for an empty host or path.
    static bool MakeForm(const CString& host, const CString& path, const StringArray* names, const StringArray* values,
                         Form& form);
    // Sends the form and reads the answer, on the calling thread. session,
    // when given, holds the internet handle while the post runs, so that
    // another thread can cancel it by closing the handle; a post that finds
    // stopping set once its handle is there cancels itself.
    static bool Perform(const Form& form, CString& response, std::atomic<HINTERNET>* session = nullptr,
                        const std::atomic<bool>* stopping = nullptr);

private:
    struct Job {
        bool send;
        Form form;
    };
    void RunWorker();
    void Cancel();

    bool m_success = false;
    CString m_response;

    std::mutex m_lock; // guards m_jobs
    std::condition_variable m_queued;
    std::deque<Job> m_jobs;
    std::atomic<bool> m_stopping{false};
    std::atomic<HINTERNET> m_session{nullptr}; // the running post's, for a cancel
    qm::Thread m_worker;                       // started with the first post
};
