/*
 * Sends form posts from a worker thread and brings each outcome back as a sync event. A trigger
 * pulls the inputs, builds a Job and queues it in m_jobs under m_lock; RunWorker takes the jobs in
 * order, runs Perform and posts a PostDone, which HandleSyncEvent turns into output values and two
 * fired outputs. For a cancel, the running post's internet handle lies in m_session, and whoever
 * exchanges it for null has the duty to close it.
 */
#include "components/network/InstHttpPost.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

#include <cstdlib>
#include <cstring>

namespace {

enum Input { inHost, inPath, inNames, inValues, inPost };
enum Output { outSuccess, outResponse };

// The outcome of one post: whether it worked, and the answer.
class PostDone final : public SyncEvent {
public:
    PostDone(bool success, const CString& response) : SyncEvent(0), m_success(success), m_response(response) {}
    const bool* AsBool() const override { return &m_success; }
    const CString* AsString() const override { return &m_response; }

private:
    bool m_success;
    CString m_response;
};

// Has to run on the internet handle before the connection is opened, because handles made from it
// inherit its options.
void SetTimeouts(HINTERNET handle)
{
    DWORD timeout = CInstHttpPost::kTimeoutMs;
    for (DWORD option :
         {INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, INTERNET_OPTION_DATA_SEND_TIMEOUT, INTERNET_OPTION_CONNECT_TIMEOUT})
        InternetSetOptionA(handle, option, &timeout, sizeof timeout);
}

} // namespace

CInstHttpPost::CInstHttpPost(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CSyncInst(typeId, engine, parent, x, y)
{}

CInstHttpPost::~CInstHttpPost()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock so that the worker cannot check its wait condition, miss the change
        // and then sleep through the notify.
        m_stopping = true;
        m_queued.notify_one();
    }
    // Closing the handle makes a blocked network call return, so that Wait need not sit out a
    // timeout. The flag is set before this, for a post whose handle is not stored yet.
    Cancel();
    m_worker.Wait();
}

bool CInstHttpPost::R2L_GetBoolean(int /*id*/, short index)
{
    return index == outSuccess && m_success;
}

CString CInstHttpPost::R2L_GetString(int /*id*/, short index)
{
    return index == outResponse ? m_response : CString();
}

void CInstHttpPost::OnRemoved()
{
    CSyncInst::OnRemoved();
    Cancel();
}

void CInstHttpPost::Cancel()
{
    // The exchange hands the handle to one side only: if Perform has already taken it back, this
    // finds null and closes nothing.
    if (HINTERNET session = m_session.exchange(nullptr))
        InternetCloseHandle(session);
}

bool CInstHttpPost::MakeForm(const CString& host, const CString& path, const StringArray* names,
                             const StringArray* values, Form& form)
{
    if (host.IsEmpty() || path.IsEmpty())
        return false;
    form.host = host.Left(7) == "http://" ? host.Mid(7) : host;
    form.path = path[0] == '/' ? path : "/" + path;
    form.body.Empty();
    if (names && values) {
        // Names or values without a partner are left out: names a, b, c with values 1, 2 give
        // "a=1&b=2". Without either array the body is empty, and the form is still sent.
        const std::size_t pairs = std::min(names->size(), values->size());
        for (std::size_t i = 0; i < pairs; ++i) {
            if (i > 0)
                form.body += "&";
            form.body += (*names)[i] + "=" + (*values)[i];
        }
    }
    return true;
}

void CInstHttpPost::L2R_TriggerId(int id, short index)
{
    if (index != inPost)
        return;
    m_success = false;
    m_response.Empty();
    CConnectorIn* names = GetInput(inNames);
    CConnectorIn* values = GetInput(inValues);
    Job job;
    // The inputs are pulled here, on the triggering thread, so the worker sees only copies. A job
    // with nothing to send is queued all the same, so that its failure is reported in its turn.
    job.send =
        MakeForm(PullString(*this, inHost, id), PullString(*this, inPath, id),
                 names ? names->GetStringArray(id) : nullptr, values ? values->GetStringArray(id) : nullptr, job.form);
    if (!m_worker.IsRunning() && !m_worker.Start([this] { RunWorker(); })) {
        // Without a thread there is no post; the outputs still tell so.
        PostSyncEvent(std::make_unique<PostDone>(false, CString()));
        return;
    }
    std::lock_guard lock(m_lock);
    m_jobs.push_back(std::move(job));
    m_queued.notify_one();
}

void CInstHttpPost::RunWorker()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_lock);
            m_queued.wait(lock, [&] { return m_stopping.load() || !m_jobs.empty(); });
            // Tested before the queue is used, so that jobs still waiting are abandoned when the
            // component is destroyed.
            if (m_stopping.load())
                return;
            // The job is moved out and the lock released before Perform, otherwise a new trigger
            // would wait for the server.
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        CString response;
        const bool success = job.send && Perform(job.form, response, &m_session, &m_stopping);
        PostSyncEvent(std::make_unique<PostDone>(success, response));
    }
}

bool CInstHttpPost::Perform(const Form& form, CString& response, std::atomic<HINTERNET>* session,
                            const std::atomic<bool>* stopping)
{
    HINTERNET internet = InternetOpenA("Posting", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet)
        return false;
    if (session) {
        session->store(internet);
        // The handle is stored first and the flag read second, the reverse of the destructor. A
        // cancel that came too early to find the handle is therefore noticed here.
        if (stopping && stopping->load() && session->exchange(nullptr))
            InternetCloseHandle(internet);
    }
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    CString server = form.host;
    // "example.com:8080" gives server "example.com" and port 8080; without a colon the default
    // HTTP port stays.
    if (const int colon = form.host.Find(':'); colon >= 0) {
        port = static_cast<INTERNET_PORT>(std::atoi(form.host.Mid(colon + 1)));
        server = form.host.Left(colon);
    }
    SetTimeouts(internet);
    HINTERNET connection = InternetConnectA(internet, server, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    bool success = false;
    if (connection) {
        bool sent = false;
        HINTERNET request = HttpOpenRequestA(connection, "POST", form.path, nullptr, nullptr, nullptr,
                                             INTERNET_FLAG_KEEP_CONNECTION, 0);
        if (request) {
            HttpAddRequestHeadersA(request, "Content-Type: application/x-www-form-urlencoded", static_cast<DWORD>(-1),
                                   HTTP_ADDREQ_FLAG_ADD);
            sent = HttpSendRequestA(request, nullptr, 0, const_cast<char*>(form.body.GetString()),
                                    static_cast<DWORD>(form.body.GetLength()));
            bool read = false;
            for (;;) {
                char buffer[256] = {};
                DWORD n = 0;
                // Reading 255 of the 256 bytes leaves the last one zero, which ends the text for
                // CString.
                read = InternetReadFile(request, buffer, 255, &n);
                if (!read || n == 0)
                    break;
                response += CString(buffer); // up to a zero byte
            }
            // The end of the answer is a successful read of 0 bytes, while a broken transfer
            // leaves read false. The HTTP status plays no part in the result.
            success = read && sent;
            InternetCloseHandle(request);
        }
        InternetCloseHandle(connection);
    }
    // With a shared session the handle is closed only if it is still there; after a cancel it has
    // been closed already.
    if (!session || session->exchange(nullptr))
        InternetCloseHandle(internet);
    return success;
}

void CInstHttpPost::HandleSyncEvent(SyncEvent* event)
{
    const bool* success = event->AsBool();
    const CString* response = event->AsString();
    if (!success || !response)
        return;
    // Both values are stored before either output fires, so a receiver of the first already sees
    // the matching answer.
    m_success = *success;
    m_response = *response;
    const int id = NewTriggerId();
    Fire(*this, outSuccess, id);
    Fire(*this, outResponse, id);
}

REGISTER_COMPONENT_CLASS(CInstHttpPost, CreateComponentOf<CInstHttpPost>);
