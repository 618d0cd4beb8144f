#pragma once

// The signal handlers around the interpreter's start. Ruby installs its own
// handlers for the signals that are at their default in the process
// (interrupt, terminate, hang-up, the user signals, broken pipes) and
// replaces those of the processor exceptions whatever they were. In a host's
// process that would take Ctrl-C and the host's own crash handling away, and
// the crash guard of generated code (platform/CrashGuard.h) would lose its
// handlers. So the dispositions are saved before the interpreter starts and
// put back after it, except two that the interpreter needs for its own work
// and that a process with default handling never sees: the timer signal
// with which it wakes its threads, and the child-exit signal with which it
// waits for the processes Ruby code starts (kept with SA_RESTART added, so
// that the host's system calls are not interrupted by it). The child-exit
// handler stays only while some copy in the process has a component that
// runs Ruby code (CInterpreterChildSignal): when the last goes, the default
// comes back, and the next puts the interpreter's handler in again.

#include <csignal>

class CSignalDispositions {
public:
    static CSignalDispositions Save();
    void RestoreAfterInterpreterStart() const;

    // The signals whose default disposition the interpreter may keep its
    // handler for.
    static bool InterpreterKeepsWhenDefault(int signal);
    bool WasDefault(int signal) const;

private:
    struct sigaction m_actions[NSIG] = {};
    bool m_saved[NSIG] = {};
};

// Holds the interpreter's child-exit handler in place where the host had the
// default, for a component that runs Ruby code; any thread. All copies of
// the library share one count, which the copy that started the interpreter
// makes and the others find on their start-up turn.
class CInterpreterChildSignal {
public:
    CInterpreterChildSignal() = default;
    ~CInterpreterChildSignal();
    CInterpreterChildSignal(const CInterpreterChildSignal&) = delete;
    CInterpreterChildSignal& operator=(const CInterpreterChildSignal&) = delete;

    // A second call does nothing. Taken before the copy's start-up turn has
    // found the shared count, the hold is kept by the copy and counted then.
    void Hold();

    // Ruby thread: the copy that started the interpreter, right after the
    // dispositions were put back (before: as they were before its start).
    static void MakeShared(const CSignalDispositions& before);
    // Ruby thread: a copy that joins the interpreter.
    static void FindShared();

private:
    bool m_held = false;
};
