// A WAV file of 1 GiB of float samples loads into one buffer of its
// samples without a second copy of them: the process's peak resident size
// grows by less than 1.2 times the samples' bytes. The file is sparse (only
// its header and a few samples are written) and is unlinked as soon as the
// reader holds it open, so it never stays behind.

#include "MediaTestFiles.h"
#include "components/media/AudioFileReader.h"
#include "tests/support/Valgrind.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace {

using namespace qmtest;

constexpr std::uint64_t kFileBytes = 1ull << 30;

// A "VmHWM"-style line of /proc/self/status in bytes; 0 when absent.
std::uint64_t StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    return 0;
}

std::uint64_t AvailableMemory()
{
    std::ifstream info("/proc/meminfo");
    for (std::string line; std::getline(info, line);)
        if (line.rfind("MemAvailable:", 0) == 0)
            return std::stoull(line.substr(13)) * 1024;
    return 0;
}

TEST(LargeWaveFile, LoadsWithoutASecondCopy)
{
    ScopedXdgFolders folders;
    const std::string path = folders.Path("large.wav");
    std::error_code error;
    const auto space = std::filesystem::space(std::filesystem::path(path).parent_path(), error);
    if (error || space.available < kFileBytes)
        GTEST_SKIP() << "the temporary folder lacks room for a 1 GiB file";
    if (AvailableMemory() < 2 * kFileBytes)
        GTEST_SKIP() << "less than 2 GiB of memory is available for the 1 GiB of samples";

    const std::uint32_t dataBytes = static_cast<std::uint32_t>(kFileBytes - 44);
    const std::uint32_t samples = dataBytes / 4;
    const Bytes header = Riff({Chunk("fmt ", FormatPayload(3, 1, 48000, 32)), Chunk("data", {}, dataBytes)},
                              static_cast<std::int64_t>(kFileBytes - 8));
    ASSERT_EQ(header.size(), 44u);
    {
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const float first = 0.25f, last = -0.75f;
        ASSERT_EQ(pwrite(fd, header.data(), header.size(), 0), 44);
        ASSERT_EQ(pwrite(fd, &first, 4, 44), 4);
        ASSERT_EQ(pwrite(fd, &last, 4, static_cast<off_t>(kFileBytes - 4)), 4);
        ASSERT_EQ(close(fd), 0);
    }
    std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader = CreateAudioFileReader(path.c_str());
    std::filesystem::remove(path);
    ASSERT_NE(reader, nullptr);

    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    const std::uint64_t before = StatusBytes("VmRSS");
    MemBuffer buffer;
    ASSERT_EQ(reader->ReadAll(buffer, UINT_MAX), samples);
    const std::uint64_t peak = StatusBytes("VmHWM");
    ASSERT_NE(buffer, nullptr);
    const auto* floats = reinterpret_cast<const float*>(buffer.get());
    EXPECT_EQ(floats[0], 0.25f);
    EXPECT_EQ(floats[1], 0.0f);
    EXPECT_EQ(floats[samples - 1], -0.75f);
    if (peak == 0)
        GTEST_SKIP() << "/proc/self/status gives no peak resident size here";
    if (RunningOnValgrind())
        GTEST_SKIP() << "under valgrind the peak resident size holds the tool's shadow memory";
    EXPECT_LT(static_cast<double>(peak - std::min(peak, before)), 1.2 * static_cast<double>(dataBytes))
        << "peak " << peak << ", before " << before;
}

} // namespace
