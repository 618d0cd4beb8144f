/*
 * Loads shared libraries from bytes held in memory, looks up their exports and frees them again,
 * on Linux. The images are fixture libraries read from the build directory, and failures are read
 * through GetLastError. Since a loaded image appears in the process's own memory map under a memfd
 * name, MemoryImageMappings lets the tests see whether a load or a free left something behind. For
 * that count to reach zero, each test has to free the modules it loaded.
 */
#include "platform/MemoryModule.h"
#include "platform/WinError.h"

#include "tests/support/FileBytes.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

std::string Fixture(const char* name)
{
    return ReadWholeFile(std::string(QM_BINARY_DIR) + "/fixtures/lib" + name + ".so");
}

// Counts lines of the map, not libraries: one image can take several lines, one for each mapped
// segment. That is why the tests compare with zero only.
int MemoryImageMappings()
{
    std::istringstream maps(ReadWholeFile("/proc/self/maps"));
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.find("memfd:quillmere-image") != std::string::npos;
    return count;
}

HMEMORYMODULE Load(const std::string& image)
{
    return MemoryLoadLibrary(image.data(), image.size());
}

TEST(MemoryModuleTest, LoadsFromMemoryAndFindsNamesInAnyCase)
{
    const std::string image = Fixture("memory_image");
    ASSERT_FALSE(image.empty());
    HMEMORYMODULE module = Load(image);
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_GT(MemoryImageMappings(), 0);

    for (const char* name : {"FooBar", "foobar", "FOOBAR", "fOObAR"}) {
        // Lookup returns an untyped address, so the cast has to match the exported function's real
        // signature.
        auto fooBar = reinterpret_cast<int (*)(int)>(MemoryGetProcAddress(module, name));
        ASSERT_NE(fooBar, nullptr) << name;
        EXPECT_EQ(fooBar(4), 13);
    }
    auto imageName = static_cast<const char*>(MemoryGetProcAddress(module, "imagename"));
    ASSERT_NE(imageName, nullptr);
    EXPECT_STREQ(imageName, "memory image");

    // Cleared first, so that the code checked below can only come from the failed lookup. "FooBa"
    // is a mere prefix of an export, which must not match.
    SetLastError(0);
    EXPECT_EQ(MemoryGetProcAddress(module, "FooBa"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(MemoryGetProcAddress(module, "Initialise"), nullptr); // not exported

    MemoryFreeLibrary(module);
    EXPECT_EQ(MemoryImageMappings(), 0);
    MemoryFreeLibrary(nullptr);
}

TEST(MemoryModuleTest, EveryLoadIsItsOwnCopy)
{
    const std::string image = Fixture("memory_image");
    HMEMORYMODULE first = Load(image);
    HMEMORYMODULE second = Load(image);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto countFirst = reinterpret_cast<int (*)()>(MemoryGetProcAddress(first, "CountCalls"));
    auto countSecond = reinterpret_cast<int (*)()>(MemoryGetProcAddress(second, "CountCalls"));
    // Were both loads to share one mapping, the two addresses would be equal and so would the
    // counters behind them.
    ASSERT_NE(countFirst, countSecond);
    // 1000 marks a run initialiser; each copy counts its own calls.
    EXPECT_EQ(countFirst(), 1001);
    EXPECT_EQ(countFirst(), 1002);
    EXPECT_EQ(countSecond(), 1001);
    MemoryFreeLibrary(first);
    // The freed copy's name is reused; the next load is a new copy again.
    HMEMORYMODULE third = Load(image);
    ASSERT_NE(third, nullptr);
    // 1001 rather than 1003 shows fresh data and an initialiser that ran again.
    EXPECT_EQ(reinterpret_cast<int (*)()>(MemoryGetProcAddress(third, "CountCalls"))(), 1001);
    MemoryFreeLibrary(second);
    MemoryFreeLibrary(third);
}

TEST(MemoryModuleTest, FailuresReportTheirCodeAndLeaveNothingMapped)
{
    std::string elf = Fixture("memory_image");
    // 200 bytes keep the ELF header whole but cut off the tables and segments it points to.
    std::string cutElf = elf.substr(0, 200);
    std::string wrongMachine = elf;
    // Bytes 18 and 19 of an ELF header name the machine; this changes the low one of a
    // little-endian file.
    wrongMachine[18] = 62; // x86-64
    struct Case {
        const char* what;
        std::string image;
        LONG error;
    };
    const Case cases[] = {
        {"empty", "", ERROR_BAD_EXE_FORMAT},
        {"not ELF", std::string(4096, 'M'), ERROR_BAD_EXE_FORMAT},
        {"other machine", wrongMachine, ERROR_BAD_EXE_FORMAT},
        {"cut short", cutElf, ERROR_BAD_EXE_FORMAT},
        {"missing library", Fixture("needs_missing"), ERROR_MOD_NOT_FOUND},
        {"missing symbol", Fixture("undefined_symbol"), ERROR_PROC_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Keeps the code of the case before from passing for this one's.
        SetLastError(0);
        EXPECT_EQ(Load(c.image), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.what;
        // A load that fails at a late step, such as a missing symbol, must also undo the mappings
        // made so far.
        EXPECT_EQ(MemoryImageMappings(), 0) << c.what;
    }
    // A null image is refused whatever size comes with it.
    EXPECT_EQ(MemoryLoadLibrary(nullptr, 100), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST(MemoryModuleTest, ALibraryWithoutExportsFindsNothing)
{
    HMEMORYMODULE module = Load(Fixture("no_exports"));
    ASSERT_NE(module, nullptr);
    SetLastError(0);
    EXPECT_EQ(MemoryGetProcAddress(module, "Hidden"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // A null module finds nothing, as an absent name does.
    EXPECT_EQ(MemoryGetProcAddress(nullptr, "Hidden"), nullptr);
    MemoryFreeLibrary(module);
}

} // namespace
