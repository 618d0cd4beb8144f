#include "ruby/RubySignals.h"

namespace {

bool IsDefault(const struct sigaction& action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

} // namespace

CSignalDispositions CSignalDispositions::Save()
{
    CSignalDispositions saved;
    for (int sig = 1; sig < NSIG; ++sig)
        saved.m_saved[sig] = sigaction(sig, nullptr, &saved.m_actions[sig]) == 0;
    return saved;
}

bool CSignalDispositions::InterpreterKeepsWhenDefault(int signal)
{
    return signal == SIGVTALRM || signal == SIGCHLD;
}

void CSignalDispositions::RestoreAfterInterpreterStart() const
{
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!m_saved[sig] || sig == SIGKILL || sig == SIGSTOP)
            continue;
        if (IsDefault(m_actions[sig]) && InterpreterKeepsWhenDefault(sig)) {
            if (sig == SIGCHLD) {
                struct sigaction now {};
                if (sigaction(sig, nullptr, &now) == 0 && !IsDefault(now)) {
                    now.sa_flags |= SA_RESTART;
                    sigaction(sig, &now, nullptr);
                }
            }
            continue;
        }
        sigaction(sig, &m_actions[sig], nullptr);
    }
}
