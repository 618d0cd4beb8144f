#include "ruby/RubyMemoryCap.h"

#include "platform/DebugOutput.h"
#include "ruby/RubyInterpreter.h"

#include <ruby/debug.h>

#include <malloc.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qmruby {

namespace {

constexpr std::size_t kCountStep = kRubyMemoryCapBytes / 16;

VALUE g_collectionHook = Qnil;
VALUE g_trap = Qnil;
bool g_installed = false;
bool g_armed = false;
// What the allocator had handed out at the last walk, or less when it has
// handed back since: for the collector's checks, and for the checks after
// calls (which every copy makes for its own components).
std::size_t g_allocatedAtLastCount = 0;
std::size_t g_allocatedAtLastCallCount = 0;

std::size_t AllocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

VALUE CountHeldBytes(std::size_t* bytes)
{
    const VALUE space = rb_const_get(rb_cObject, rb_intern("ObjectSpace"));
    *bytes = NUM2SIZET(rb_funcall(space, rb_intern("memsize_of_all"), 0));
    return Qnil;
}

// The count takes in objects the collector has found dead but not yet
// swept; over the cap, it is made again after a full collection.
bool OverCap()
{
    if (RubyHeldBytes() <= kRubyMemoryCapBytes)
        return false;
    rb_gc();
    return RubyHeldBytes() > kRubyMemoryCapBytes;
}

void Arm(bool on)
{
    if (on == g_armed)
        return;
    g_armed = on;
    if (on)
        rb_tracepoint_enable(g_trap);
    else
        rb_tracepoint_disable(g_trap);
}

// True when the allocator has handed out a step more than at the last
// count, which then becomes this one.
bool GrownByAStep(std::size_t& atLastCount)
{
    const std::size_t allocated = AllocatedBytes();
    if (allocated < atLastCount)
        atLastCount = allocated;
    if (allocated - atLastCount < kCountStep)
        return false;
    atLastCount = allocated;
    return true;
}

// At a safe point after a marking phase.
void CheckAfterCollection(void* /*unused*/)
{
    if (!g_armed && GrownByAStep(g_allocatedAtLastCount) && OverCap())
        Arm(true);
}

// Internal event: no allocation, no raise, no Ruby call.
void OnMarkingEnd(VALUE /*tracepoint*/, void* /*unused*/)
{
    rb_postponed_job_register_one(0, CheckAfterCollection, nullptr);
}

// The folders of the interpreter's own Ruby libraries, each with a slash at
// its end, as the load path named them before any copy added its own.
std::vector<std::string> g_libraryFolders;

VALUE ReadLibraryFolders(void* /*unused*/)
{
    const VALUE paths = rb_gv_get("$LOAD_PATH");
    for (long i = 0; RB_TYPE_P(paths, T_ARRAY) && i < RARRAY_LEN(paths); ++i) {
        const VALUE path = rb_ary_entry(paths, i);
        if (RB_TYPE_P(path, T_STRING) && RSTRING_LEN(path) > 0)
            g_libraryFolders.emplace_back(std::string(RSTRING_PTR(path), RSTRING_LEN(path)) + "/");
    }
    return Qnil;
}

// Lines of the loop that serves the copies' calls and of the interpreter's
// own code (its built-in Ruby parts and libraries, which the loop uses) are
// let run: an error raised there would be rescued by the loop, which would
// then go round for ever.
bool IsInterpretersOwnLine(rb_trace_arg_t* event)
{
    const VALUE path = rb_tracearg_path(event);
    if (!RB_TYPE_P(path, T_STRING))
        return true;
    const std::string_view file(RSTRING_PTR(path), static_cast<std::size_t>(RSTRING_LEN(path)));
    if (file == kServingLoopFile || file.starts_with("<internal:"))
        return true;
    for (const std::string& folder : g_libraryFolders)
        if (file.starts_with(folder))
            return true;
    return false;
}

// A line event while armed. The loop that serves the copies' calls goes on.
void OnLine(VALUE tracepoint, void* /*unused*/)
{
    if (IsInterpretersOwnLine(rb_tracearg_from_tracepoint(tracepoint)))
        return;
    g_allocatedAtLastCount = AllocatedBytes();
    if (!OverCap()) {
        Arm(false);
        return;
    }
    rb_raise(rb_eNoMemError, "%s", kRubyMemoryCapMessage);
}

VALUE Install(void* /*unused*/)
{
    ReadLibraryFolders(nullptr);
    rb_require("objspace");
    g_collectionHook = rb_tracepoint_new(0, RUBY_INTERNAL_EVENT_GC_END_MARK, OnMarkingEnd, nullptr);
    rb_gc_register_address(&g_collectionHook);
    g_trap = rb_tracepoint_new(0, RUBY_EVENT_LINE, OnLine, nullptr);
    rb_gc_register_address(&g_trap);
    rb_tracepoint_enable(g_collectionHook);
    return Qnil;
}

} // namespace

void InstallMemoryCap()
{
    if (g_installed)
        return;
    int state = 0;
    Protect(Install, static_cast<void*>(nullptr), state);
    if (state != 0) {
        ClearPendingError();
        OutputDebugStringA("The Ruby code has no memory cap: ObjectSpace cannot count its memory\n");
        return;
    }
    g_installed = true;
    g_allocatedAtLastCount = AllocatedBytes();
}

bool PassedMemoryCap()
{
    return GrownByAStep(g_allocatedAtLastCallCount) && OverCap();
}

std::size_t RubyHeldBytes()
{
    std::size_t bytes = 0;
    int state = 0;
    Protect(CountHeldBytes, &bytes, state);
    if (state != 0) {
        ClearPendingError();
        return 0;
    }
    return bytes;
}

bool IsOutOfMemoryError(VALUE error)
{
    return !NIL_P(error) && RTEST(rb_obj_is_kind_of(error, rb_eNoMemError));
}

} // namespace qmruby
