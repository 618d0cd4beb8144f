#include "ruby/RubyInterpreter.h"

#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/Sync.h"
#include "platform/Time.h"
#include "ruby/RubyApi.h"
#include "ruby/RubyMemoryCap.h"
#include "ruby/RubySignals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace qmruby {

namespace {

// One call as it travels through the pipe: two words, which one write of
// fewer than PIPE_BUF bytes keeps together.
struct CQueuedCall {
    InterpreterCall call;
    void* context;
};
static_assert(sizeof(CQueuedCall) == 2 * sizeof(void*));

constexpr DWORD kPollMs = 10;

// The serving loop: reads whole calls and makes them with the interpreter's
// lock held. Before it, the process's fork calls are replaced by ones that
// raise (for good: every copy shares them). Asynchronous interrupts (Thread#raise, #kill from Ruby code) are
// held back, and whatever a call raises is dropped, so the loop never ends.
// %d: the read end; %d: the size of one call.
constexpr const char* kServingLoop = R"(
require 'fiddle'
# Ruby code runs inside the host's process: a fork would copy the host, its
# locks held by threads the copy does not have, so the calls that fork raise.
module Kernel
  def fork(*)
    raise NotImplementedError, 'fork is not available: Ruby code runs inside the host process', caller
  end
  module_function :fork
end
Process.define_singleton_method(:fork, Kernel.instance_method(:fork))
Process.define_singleton_method(:daemon, Kernel.instance_method(:fork))
Thread.handle_interrupt(Object => :never) do
  calls = IO.for_fd(%d, autoclose: false)
  loop do
    begin
      words = calls.read_nonblock(%d, exception: false)
      if words.is_a?(String)
        function, context = words.unpack('J2')
        Fiddle::Function.new(function, [Fiddle::TYPE_VOIDP], Fiddle::TYPE_VOID, need_gvl: true).call(context)
      else
        IO.select([calls])
      end
    rescue Exception
    end
  end
end
)";

// Under a file name of its own: the program reads the lines of its errors
// from the frames named "eval", and the loop is below every one of them.
VALUE EvalServingLoop(char* loop)
{
    return rb_funcall(rb_mKernel, rb_intern("eval"), 4, rb_str_new_cstr(loop), Qnil, rb_str_new_cstr(kServingLoopFile),
                      INT2FIX(1));
}

// The file name of the pipe, with the name part that tells it apart.
bool IsPipeLink(const char* target)
{
    const char* name = std::strstr(target, CInterpreterLink::kPipeName);
    return name && std::strcmp(name + std::strlen(CInterpreterLink::kPipeName), " (deleted)") == 0 && name > target
           && name[-1] == '/';
}

// A write end of its own on the interpreter's pipe, opened through the
// process's table of open files; -1 when there is none yet.
int OpenPipe()
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(folder)) {
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[4096];
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        if (!IsPipeLink(target))
            continue;
        const int fd = open(link.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
            // Writes wait when the pipe is full rather than fail.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            found = fd;
            break;
        }
        if (fd >= 0)
            close(fd);
    }
    closedir(folder);
    return found;
}

// Makes the pipe and returns its read end; the interpreter keeps one write
// end open for good, so that its reads never see the pipe's end when the
// last copy disconnects. -1 on failure.
int MakePipe()
{
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/qmrubyXXXXXX";
    if (!mkdtemp(folder.data()))
        return -1;
    const std::string path = folder + "/" + CInterpreterLink::kPipeName;
    int readEnd = -1;
    if (mkfifo(path.c_str(), 0600) == 0) {
        readEnd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (readEnd >= 0 && open(path.c_str(), O_WRONLY | O_CLOEXEC) < 0) {
            close(readEnd);
            readEnd = -1;
        }
        unlink(path.c_str());
    }
    rmdir(folder.c_str());
    return readEnd;
}

// The interpreter thread: sets the interpreter up, makes the pipe, tells the
// starter through ready and serves the loop for good.
void RunInterpreter(const std::shared_ptr<CEvent>& ready)
{
    {
        // The interpreter installs handlers for the signals a process
        // leaves at their default; those of the host and of the crash guard
        // of generated code are put back (RubySignals.h).
        CSignalDispositions before = CSignalDispositions::Save();
        int argc = 0;
        char** argv = nullptr;
        ruby_sysinit(&argc, &argv);
        RUBY_INIT_STACK;
        const int state = ruby_setup();
        if (state == 0) {
            // The options' processing loads the interpreter's own Ruby parts
            // (Kernel methods written in Ruby among them) and sets up the load
            // path. Without rubygems and its helpers, as a plain interpreter,
            // and deaf to RUBYOPT from the host's environment. The compiled
            // empty program is not run.
            const char* options[] = {"embedded", "--disable=gems,did_you_mean,error_highlight,rubyopt", "-e", ""};
            ruby_options(4, const_cast<char**>(options));
        }
        before.RestoreAfterInterpreterStart();
        if (state == 0)
            CInterpreterChildSignal::MakeShared(before);
        const int readEnd = state == 0 ? MakePipe() : -1;
        if (readEnd >= 0) {
            ruby_script("embedded");
            InstallMemoryCap();
            char loop[2048];
            std::snprintf(loop, sizeof loop, kServingLoop, readEnd, static_cast<int>(sizeof(CQueuedCall)));
            ready->SetEvent();
            int loopState = 0;
            Protect(EvalServingLoop, loop, loopState);
        }
        OutputDebugStringA("The Ruby interpreter could not be started\n");
    }
    // The interpreter is set up but serves nobody: this thread must not end
    // while the interpreter knows it as its main thread.
    for (;;)
        pause();
}

} // namespace

CInterpreterLink::~CInterpreterLink()
{
    Disconnect();
}

bool CInterpreterLink::Connect(DWORD waitMs)
{
    if (m_calls >= 0)
        return true;
    // The interpreter library is set up once per process: by the first copy
    // that gets here; the others find its pipe, which may take a moment to
    // appear while the first copy's thread sets it up.
    if (rb_cObject == 0 && !StartInterpreter(waitMs))
        return false;
    for (DWORD waited = 0;; waited += kPollMs) {
        m_calls = OpenPipe();
        if (m_calls >= 0)
            return true;
        if (waited >= waitMs)
            return false;
        Sleep(kPollMs);
    }
}

bool CInterpreterLink::StartInterpreter(DWORD waitMs)
{
    auto ready = std::make_shared<CEvent>(FALSE, TRUE);
    if (!m_thread.Start([ready] { RunInterpreter(ready); })) {
        AfxMessageBox("Failed to create Ruby interpreter thread", MB_OK);
        return false;
    }
    if (!m_thread.SetPriority(THREAD_PRIORITY_BELOW_NORMAL))
        AfxMessageBox("Failed to set thread priority for Ruby interpreter", MB_OK);
    return ready->Lock(waitMs);
}

bool CInterpreterLink::Queue(InterpreterCall call, void* context) const
{
    if (m_calls < 0)
        return false;
    const CQueuedCall queued{call, context};
    for (;;) {
        const ssize_t written = write(m_calls, &queued, sizeof queued);
        if (written == static_cast<ssize_t>(sizeof queued))
            return true;
        if (written < 0 && errno == EINTR)
            continue;
        return false;
    }
}

void CInterpreterLink::Disconnect()
{
    if (m_calls >= 0)
        close(m_calls);
    m_calls = -1;
}

} // namespace qmruby
