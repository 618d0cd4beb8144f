#pragma once

// Every message box of the system goes through one handler, which tests
// and tools install to answer. Without a handler a process that shows
// windows on a display shows the box as a window of its own
// (platform/MessageBoxWindow.h) and waits for the user; any other process
// writes the box to stderr and answers with its default button, so that
// nothing ever waits for a user who is not there.
//
// A box shown as a window is modal for the thread that asks: on the thread
// that pumps the window layer's loop (CMessageLoop::IsHomeThread) the call
// pumps the loop until the box is answered; any other thread waits while
// the loop's own thread shows the box, unless the box has only one button:
// then it opens on the loop's thread and the call answers at once (with
// eight such boxes unanswered, further ones go to stderr).

#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

// Buttons (the low four bits of the type).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;

// Icons.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;

// The button that Enter presses, counted from the left.
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_DEFMASK = 0xF00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box owned by the application; the caption is left to the handler.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
// Shows a box owned by a window (null: none). Null texts count as empty.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

namespace qm {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = MB_OK;
};

// Shows the box the request asks for and waits for its answer, as
// MessageBoxA does, with labels as the buttons' texts left to right in
// place of the usual ones ("Save", "Don't Save", "Cancel" for a yes/no/
// cancel box); the usual text for a button without one.
int ShowMessageBox(const MessageBoxRequest& request, const std::vector<std::string>& labels);

// Answers a request with one of the ID* values of its buttons. Called on
// the thread that asks (GUI, Ruby or a worker); several may run at once.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs handler (empty: the stderr default) and returns the one before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Called, when installed, in place of waiting for a box that no handler
// answers and that would wait for a user on the display (the calling
// thread's own modal box, or one with several buttons); the box then
// answers its default button at once. Test programs install one that fails
// the running test, so that a box nobody answers ends it rather than hangs
// it. Installs report (empty: boxes wait) and returns the one before.
using UnansweredBoxReport = std::function<void(const MessageBoxRequest&)>;
UnansweredBoxReport SetUnansweredBoxReport(UnansweredBoxReport report);

// Asks for a box without waiting for it: callable from any thread (the GUI
// thread, an interpreter's, a worker's). The installed handler answers on
// a thread of its own (a box shown as a window opens on the GUI thread),
// so the caller never blocks, and done is then called
// with the answer (one of the ID* values of the box's buttons) on the GUI
// thread, as a call posted to the process's loop (GetGuiLoop). done must
// stay callable until then; it is dropped uncalled when the handler throws.
void MessageBoxAsync(MessageBoxRequest request, std::function<void(int answer)> done);

// The answers of the buttons of a box of this type, left to right; an
// unknown button set counts as MB_OK.
std::vector<int> MessageBoxAnswers(UINT type);

// The answer of the default button of a box of this type. An unknown button
// set counts as MB_OK; a default button beyond the last is the first.
int DefaultMessageBoxAnswer(UINT type);

// Installs a handler for one scope and puts the previous one back.
class ScopedMessageBoxHandler {
public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler handler) : m_previous(SetMessageBoxHandler(std::move(handler)))
    {}
    ~ScopedMessageBoxHandler() { SetMessageBoxHandler(std::move(m_previous)); }
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

private:
    MessageBoxHandler m_previous;
};

} // namespace qm
