// Zips built in memory within a byte limit.

#include "engine/ZipMemory.h"
#include "platform/Process.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A zip of one entry is whole within its limit, or refused: for limits too
// small for the local header (where minizip, its entry never opened, would
// keep the central header it built), too small for the rest, and one byte
// short. unzip reads back what fits.
TEST(ZipMemory, AZipWithinItsLimitIsWholeOrRefused)
{
    const std::string text = "a text that deflates: a text that deflates: a text that deflates";
    const auto* data = reinterpret_cast<const BYTE*>(text.data());
    const char* name = "entry.txt"; // a local header of 30 + 9 bytes
    std::vector<BYTE> zipped;
    ASSERT_TRUE(ZipSingleEntry(data, text.size(), name, 1 << 20, zipped));
    const std::size_t size = zipped.size();

    ScopedXdgFolders folders;
    const std::string path = folders.Path("entry.zip");
    WriteWholeFile(path, std::string(zipped.begin(), zipped.end()));
    std::string unzipped;
    ASSERT_EQ(RunProcessCapturingOutput({"unzip", "-p", path, name}, "", unzipped), 0);
    EXPECT_EQ(unzipped, text);

    for (const std::size_t limit : {std::size_t{0}, std::size_t{38}, std::size_t{39}, std::size_t{60}, size - 1}) {
        SCOPED_TRACE(limit);
        EXPECT_FALSE(ZipSingleEntry(data, text.size(), name, limit, zipped));
    }
    ASSERT_TRUE(ZipSingleEntry(data, text.size(), name, size, zipped));
    EXPECT_EQ(zipped.size(), size);
}

} // namespace
