#include "platform/MessageBox.h"

#include "platform/DebugOutput.h"
#include "platform/DialogWindow.h"
#include "platform/MessageBoxWindow.h"
#include "platform/MessageLoop.h"
#include "platform/NativeWindows.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The buttons of each button set, left to right.
constexpr struct {
    UINT buttons;
    int answers[3];
    unsigned count;
} kButtonSets[] = {
    {MB_OK, {IDOK}, 1},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, 2},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 3},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, 3},
    {MB_YESNO, {IDYES, IDNO}, 2},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, 2},
};

// One-button boxes from threads other than the GUI thread that may be on
// the screen at once (see ShowOnTheDisplay).
constexpr int kMaxUnansweredWorkerBoxes = 8;

struct InstalledHandler {
    std::mutex mutex;
    qm::MessageBoxHandler handler;
    qm::UnansweredBoxReport unanswered;
};

// Never destroyed, so that boxes asked for while the process exits still
// find a handler (or its absence).
InstalledHandler& Installed()
{
    static InstalledHandler* installed = new InstalledHandler;
    return *installed;
}

int WriteToStderr(const qm::MessageBoxRequest& request)
{
    std::fprintf(stderr, "[message box] %s%s%s\n", request.caption.c_str(), request.caption.empty() ? "" : ": ",
                 request.text.c_str());
    return qm::DefaultMessageBoxAnswer(request.type);
}

qm::MessageBoxHandler InstalledHandlerNow()
{
    std::lock_guard<std::mutex> guard(Installed().mutex);
    return Installed().handler;
}

qm::UnansweredBoxReport UnansweredReportNow()
{
    std::lock_guard<std::mutex> guard(Installed().mutex);
    return Installed().unanswered;
}

// Shows the box as a window and waits for its answer (see the header).
int ShowOnTheDisplay(const qm::MessageBoxRequest& request, const std::vector<std::string>& labels)
{
    const std::vector<int> answers = qm::MessageBoxAnswers(request.type);
    if (answers.size() == 1 && !GetGuiLoop().IsHomeThread()) {
        // One button, one answer: the caller need not wait for it, and a
        // worker that waited while holding a lock the GUI thread takes
        // (the engine's, while it compiles or plays) would stall both. A
        // worker that reports in a loop gets a few boxes on the screen at
        // a time; the rest go to stderr.
        static std::atomic<int> unanswered{0};
        if (unanswered.fetch_add(1) >= kMaxUnansweredWorkerBoxes) {
            --unanswered;
            return WriteToStderr(request);
        }
        qm::MessageBoxAsync(request, [](int) { --unanswered; });
        return answers.front();
    }
    if (const qm::UnansweredBoxReport report = UnansweredReportNow()) {
        report(request);
        return qm::DefaultMessageBoxAnswer(request.type);
    }
    int answer = 0;
    const bool shown = qm::RunModalDialog([&request, &labels, &answer](std::function<void()> closed) {
        return qm::ShowMessageBoxWindow(
            request,
            [&answer, closed](int given) {
                answer = given;
                closed();
            },
            labels);
    });
    return shown ? answer : WriteToStderr(request);
}

int Show(const qm::MessageBoxRequest& request, const std::vector<std::string>& labels = {})
{
    // The handler runs unlocked: a box may stay open while another thread
    // asks for one, or while the handler's own code asks again.
    if (qm::MessageBoxHandler handler = InstalledHandlerNow())
        return handler(request);
    return qm::GetNativeWindows() ? ShowOnTheDisplay(request, labels) : WriteToStderr(request);
}

} // namespace

int AfxMessageBox(const char* text, UINT type, UINT /*helpId*/)
{
    return Show({nullptr, text ? text : "", "", type});
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    return Show({owner, text ? text : "", caption ? caption : "", type});
}

namespace qm {

int ShowMessageBox(const MessageBoxRequest& request, const std::vector<std::string>& labels)
{
    return Show(request, labels);
}

void MessageBoxAsync(MessageBoxRequest request, std::function<void(int answer)> done)
{
    if (!InstalledHandlerNow() && GetNativeWindows()) {
        // The box's window opens on the GUI thread, which answers there.
        GetGuiLoop().PostCall([request = std::move(request), done = std::move(done)]() mutable {
            if (!ShowMessageBoxWindow(request, done) && done)
                done(WriteToStderr(request));
        });
        return;
    }
    // Detached: the box lives as long as the user takes; nothing waits for
    // the thread, only for the posted answer.
    std::thread([request = std::move(request), done = std::move(done)]() mutable {
        try {
            const int answer = Show(request);
            GetGuiLoop().PostCall([answer, done = std::move(done)] {
                if (done)
                    done(answer);
            });
        } catch (const std::exception& error) {
            OutputDebugStringA((std::string("Message box failed: ") + error.what()).c_str());
        }
    }).detach();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> guard(Installed().mutex);
    std::swap(handler, Installed().handler);
    return handler;
}

UnansweredBoxReport SetUnansweredBoxReport(UnansweredBoxReport report)
{
    std::lock_guard<std::mutex> guard(Installed().mutex);
    std::swap(report, Installed().unanswered);
    return report;
}

std::vector<int> MessageBoxAnswers(UINT type)
{
    for (const auto& row : kButtonSets)
        if (row.buttons == (type & MB_TYPEMASK))
            return std::vector<int>(row.answers, row.answers + row.count);
    return {IDOK};
}

int DefaultMessageBoxAnswer(UINT type)
{
    const std::vector<int> answers = MessageBoxAnswers(type);
    const unsigned index = (type & MB_DEFMASK) >> 8;
    return answers[index < answers.size() ? index : 0];
}

} // namespace qm
