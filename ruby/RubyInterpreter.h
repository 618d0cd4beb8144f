#pragma once

// The one interpreter of the process and how a copy of this library reaches
// it. A host that loads several exported plug-ins loads as many copies of
// this library, but the interpreter library exists once per process and can
// be set up only once (it cannot be set up again after its clean-up either),
// so every copy shares the interpreter that the first one started, for the
// life of the process.
//
// The interpreter thread runs no code of the copy that started it once it is
// up: it serves a loop written in Ruby that waits on a pipe, reads calls from
// it (a function and its argument, two words) and makes each call through
// Ruby's foreign-function library. A copy writes its calls into the pipe and
// so has its own functions run there; nothing of one copy is called for
// another. A copy finds the pipe through the process's table of open files:
// it is a FIFO made in a private temporary folder and unlinked at once, so
// only this process holds it, and its name tells it apart. The thread that
// set the interpreter up stays in the Ruby loop until the process ends, so it
// never returns to the frames of the copy that started it, which may be
// unloaded by then.

#include "platform/Thread.h"
#include "platform/WinTypes.h"

namespace qmruby {

// A function of the calling copy that the interpreter thread runs with the
// interpreter's lock held; it must not let a Ruby exception escape.
using InterpreterCall = void (*)(void* context);

// The file name of the serving loop's Ruby code, as its frames show it.
inline constexpr const char* kServingLoopFile = "interpreter-loop";

class CInterpreterLink {
public:
    CInterpreterLink() = default;
    ~CInterpreterLink(); // closes this copy's end of the pipe
    CInterpreterLink(const CInterpreterLink&) = delete;
    CInterpreterLink& operator=(const CInterpreterLink&) = delete;

    // Finds the interpreter of the process, or sets it up on a thread of
    // this copy when none exists, waiting at most waitMs for it to serve.
    // False when it cannot be reached. Calls are serialised by the caller.
    bool Connect(DWORD waitMs);
    bool IsConnected() const { return m_calls >= 0; }
    // Any thread: queues call(context) for the interpreter thread, in the
    // order of the calls of all copies. False when not connected.
    bool Queue(InterpreterCall call, void* context) const;
    // Closes this copy's end; the interpreter goes on serving the others.
    void Disconnect();

    // The name part that tells the pipe apart among the process's files.
    static constexpr const char* kPipeName = "quillmere-ruby-calls-1";

private:
    bool StartInterpreter(DWORD waitMs);

    int m_calls = -1;    // this copy's write end of the pipe
    qm::Thread m_thread; // the interpreter thread, when this copy started it
};

} // namespace qmruby
