// The libFuzzer entry of one target: built once per target with
// QM_FUZZ_ENTRY naming its entry function (fuzz/CMakeLists.txt).

#include "fuzz/FuzzTargets.h"
#include "tests/support/ScopedXdgFolders.h"

#include <cstdlib>

namespace {

// Preferences, caches and the registry store go to a folder of the run's
// own, removed when the fuzzer ends normally. Removed by an exit handler
// registered after the library's globals were made, so that it runs before
// they are destroyed: its destructor resets the product folder, a global
// of the library.
ScopedXdgFolders* folders = nullptr;

void RemoveFolders()
{
    delete folders;
    folders = nullptr;
}

} // namespace

// AddressSanitizer's defaults for these programs, before the environment's.
// The interpreter gives each of its threads an alternate signal stack of
// its own (for stack overflows); with one of its own as well, the sanitizer
// unmaps the interpreter's stack when such a thread ends, and the process
// breaks. Without the sanitizer's, a fault on a thread is reported all the
// same, only not one that overflows the stack.
extern "C" const char* __asan_default_options()
{
    return "use_sigaltstack=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folders = new ScopedXdgFolders();
    std::atexit(RemoveFolders);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QM_FUZZ_ENTRY(data, size);
    return 0;
}
