// The libFuzzer entry of one target: built once per target with
// QM_FUZZ_ENTRY naming its entry function (fuzz/CMakeLists.txt).

#include "fuzz/FuzzTargets.h"
#include "tests/support/ScopedXdgFolders.h"

#include <memory>

namespace {

// Preferences, caches and the registry store go to a folder of the run's
// own, removed when the fuzzer ends normally.
std::unique_ptr<ScopedXdgFolders> folders;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folders = std::make_unique<ScopedXdgFolders>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QM_FUZZ_ENTRY(data, size);
    return 0;
}
