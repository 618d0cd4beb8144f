/*
 * Checks the wavetable builders against a separate calculation, then the process-wide tables that
 * GetWavetable hands out. The fixture points the cache at a temporary folder before its tests ask
 * for a table, and chooses through engine services whether tables are built at once or on a worker
 * and whether the cache is used. As a table is made once per process, a test must set the mode and
 * prepare any cache file before its first request. The last test calls the cache reader and writer
 * directly.
 */
#include "asm/EngineServices.h"
#include "asm/WavetableBuild.h"
#include "asm/WavetableCache.h"
#include "asm/Wavetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace Wavetable;

namespace {

// The formula computed afresh: every harmonic from sin() on the 2048-point
// grid (h k taken modulo 2048 in integers), summed in double precision.
std::vector<double> IndependentSet(bool triangle)
{
    std::vector<double> grid(kTableLength);
    for (int m = 0; m < kTableLength; ++m)
        grid[static_cast<size_t>(m)] = std::sin(2.0 * std::numbers::pi * m / kTableLength);
    // Table 0 stays silent, and table n is table n - 1 plus harmonic n, which is why the loop
    // starts at 1 and can read the row before.
    std::vector<double> set(kSetEntries, 0.0);
    double largest = 0;
    for (int n = 1; n < kTableCount; ++n) {
        const bool adds = !triangle || n % 2 == 1;
        // A sawtooth takes every harmonic at 1/n. A triangle takes the odd ones at 1/n² with
        // alternating sign: +1 for n = 1, -1/9 for n = 3, +1/25 for n = 5.
        const double weight = !triangle ? 1.0 / n : (n % 4 == 1 ? 1.0 : -1.0) / (double(n) * n);
        for (int k = 0; k < kTableLength; ++k) {
            const size_t at = static_cast<size_t>(n) * kTableLength + static_cast<size_t>(k);
            set[at] =
                set[at - kTableLength] + (adds ? grid[static_cast<size_t>((n * k) % kTableLength)] * weight : 0.0);
            largest = std::max(largest, std::abs(set[at]));
        }
    }
    // One divisor for the whole set keeps the relative loudness of the tables; only the set as a
    // whole peaks at 1.
    for (double& v : set)
        v /= largest;
    return set;
}

template <class T>
double LargestDifference(const T* built, const std::vector<double>& expected, int table)
{
    double worst = 0;
    for (int k = 0; k < kTableLength; ++k) {
        const size_t at = static_cast<size_t>(table) * kTableLength + static_cast<size_t>(k);
        worst = std::max(worst, std::abs(static_cast<double>(built[at]) - expected[at]));
    }
    return worst;
}

template <class T>
double Peak(const T* set, int table)
{
    double peak = 0;
    for (int k = 0; k < kTableLength; ++k)
        peak = std::max(peak, std::abs(static_cast<double>(set[static_cast<size_t>(table) * kTableLength + k])));
    return peak;
}

template <class T>
bool SameTable(const T* set, int a, int b)
{
    return std::equal(set + static_cast<size_t>(a) * kTableLength, set + static_cast<size_t>(a + 1) * kTableLength,
                      set + static_cast<size_t>(b) * kTableLength);
}

// The sine must be built first, because both set builders read it. The tolerance depends on the
// precision of T, so the callers supply it.
template <class T>
void CheckSets(double tolerance)
{
    std::vector<T> sine(kSineEntries);
    BuildSine(sine.data());
    std::vector<T> saw(kSetEntries), tri(kSetEntries);
    BuildSawtooth(saw.data(), sine.data());
    BuildTriangle(tri.data(), sine.data());
    const std::vector<double> expectedSaw = IndependentSet(false);
    const std::vector<double> expectedTri = IndependentSet(true);

    for (int table : {0, 1, 2, 50, 511, 1022, 1023}) {
        EXPECT_LT(LargestDifference(saw.data(), expectedSaw, table), tolerance) << "sawtooth " << table;
        EXPECT_LT(LargestDifference(tri.data(), expectedTri, table), tolerance) << "triangle " << table;
    }
    EXPECT_EQ(Peak(saw.data(), 0), 0.0);
    // Table 1 is a sine of height 1 divided by the set's largest sum, which is about 1.85 for the
    // sawtooth: roughly 0.54.
    EXPECT_LT(Peak(saw.data(), 1), 0.6) << "one sine, well below the set's peak";
    EXPECT_NEAR(Peak(saw.data(), 1023), 1.0, tolerance);
    // Even harmonics add nothing to a triangle, so each even table repeats the odd one before it.
    EXPECT_TRUE(SameTable(tri.data(), 1, 2));
    EXPECT_TRUE(SameTable(tri.data(), 3, 4));
    EXPECT_TRUE(SameTable(tri.data(), 1021, 1022));
    EXPECT_NEAR(Peak(tri.data(), 1023), 1.0, tolerance);
}

TEST(WavetableBuild, SingleSetsMatchTheFormula)
{
    CheckSets<float>(1e-4);
}

TEST(WavetableBuild, DoubleSetsMatchTheFormula)
{
    CheckSets<double>(1e-11);
}

// One cycle is 65536 entries. The second cycle lets a reader start a quarter cycle in and still
// find a full cycle ahead; entry 65536 + 16384 is again the peak found at 16384.
TEST(WavetableBuild, SineHoldsTwoCycles)
{
    std::vector<float> sine(kSineEntries);
    BuildSine(sine.data());
    for (int i : {0, 1, 8192, 16384, 32768, 65535, 65536 + 16384, 131071})
        EXPECT_FLOAT_EQ(sine[static_cast<size_t>(i)], static_cast<float>(std::sin(i * 2.0 * std::numbers::pi / 65536)))
            << i;
}

// The process-wide tables: each test asks for a table that no other test
// asks for, since a table is made only once per process.
class Wavetables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test runs that go on at the same time out of each other's folders.
        s_cache = fs::temp_directory_path() / ("qm_wavetables_" + std::to_string(getpid()));
        fs::create_directories(s_cache);
        setenv("XDG_CACHE_HOME", s_cache.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        // A worker may still be writing its cache file, so the folder can be removed only after
        // the workers have finished.
        WaitForWavetableWorkers();
        SetEngineServices({});
        fs::remove_all(s_cache);
    }
    void TearDown() override { SetEngineServices({}); }

    // The settings are kept in statics so that the callbacks need no captures and stay valid after
    // this function returns.
    static void SetRunMode(int mode, bool cacheOff = false)
    {
        s_runMode = mode;
        s_cacheOff = cacheOff;
        EngineServices services;
        services.runMode = [] { return s_runMode; };
        services.wavetableCacheOff = [] { return s_cacheOff; };
        SetEngineServices(services);
    }
    static fs::path CacheFile(const char* name) { return s_cache / "Quillmere" / name; }
    static size_t FilesInCache()
    {
        const fs::path folder = s_cache / "Quillmere";
        // Iterating over a folder that does not exist would throw, so a missing folder counts as
        // zero files.
        return fs::exists(folder) ? static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})) : 0;
    }

    static inline fs::path s_cache;
    static inline int s_runMode = 0;
    static inline bool s_cacheOff = false;
};

TEST_F(Wavetables, NamesAndAddresses)
{
    const auto* sine = static_cast<const BYTE*>(GetWavetable("sine"));
    const auto* dsine = static_cast<const BYTE*>(GetWavetable("dsine"));
    ASSERT_NE(sine, nullptr);
    ASSERT_NE(dsine, nullptr);
    // The cosine is the sine table entered a quarter cycle later: 16384 entries, which is 65536
    // bytes of floats or 131072 bytes of doubles.
    EXPECT_EQ(GetWavetable("cosine"), sine + 65536);
    EXPECT_EQ(GetWavetable("dcosine"), dsine + 131072);
    EXPECT_EQ(GetWavetable("sine"), sine);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sine) % 16, 0u);
    EXPECT_FLOAT_EQ(static_cast<const float*>(GetWavetable("cosine"))[0], 1.0f);
    // Names are matched exactly, including case, and an unknown name gives null.
    EXPECT_EQ(GetWavetable("square"), nullptr);
    EXPECT_EQ(GetWavetable("Sine"), nullptr);
    EXPECT_TRUE(IsWavetableName("dtriangle"));
    EXPECT_FALSE(IsWavetableName("p_buffer"));

    // A shape number outside 1 to 3 gives an empty string and not null, so the result can be used
    // as text without a check.
    const std::pair<int, const char*> shapes[] = {{1, "sine"}, {2, "sawtooth"}, {3, "triangle"}, {4, ""}, {0, ""}};
    for (auto [id, name] : shapes)
        EXPECT_STREQ(GetWaveShapeName(id), name);
}

TEST_F(Wavetables, PluginModeBuildsBeforeReturningAndWritesTheCacheFile)
{
    SetRunMode(2);
    const auto* saw = static_cast<const float*>(GetWavetable("sawtooth"));
    ASSERT_NE(saw, nullptr);
    // The contents are read with no wait in between, so the table must be complete when
    // GetWavetable returns.
    EXPECT_NEAR(Peak(saw, 1023), 1.0, 1e-4);
    EXPECT_EQ(GetWavetable("sawtooth"), saw) << "built once";
    const fs::path file = CacheFile("qm_1024x2048_f_saw.dat");
    ASSERT_TRUE(fs::exists(file));
    // 1024 tables * 2048 entries * 4 bytes.
    EXPECT_EQ(fs::file_size(file), 8388608u);
    std::vector<float> cached(kSetEntries);
    ASSERT_TRUE(ReadWavetableCache(file.string(), cached.data(), cached.size() * sizeof(float)));
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), saw));
}

TEST_F(Wavetables, CacheFileOfTheWrongSizeIsRebuilt)
{
    SetRunMode(2);
    const fs::path file = CacheFile("qm_1024x2048_f_tri.dat");
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the five bytes are on disk
    // before the table is requested.
    std::ofstream(file) << "short";
    const auto* tri = static_cast<const float*>(GetWavetable("triangle"));
    ASSERT_NE(tri, nullptr);
    EXPECT_TRUE(SameTable(tri, 1, 2));
    EXPECT_NEAR(Peak(tri, 1023), 1.0, 1e-4);
    EXPECT_EQ(fs::file_size(file), 8388608u);
}

TEST_F(Wavetables, CacheTurnedOffWritesNoFile)
{
    SetRunMode(2, true);
    // Comparing the number of files also catches a cache file written under some unexpected name.
    const size_t before = FilesInCache();
    const auto* tri = static_cast<const double*>(GetWavetable("dtriangle"));
    ASSERT_NE(tri, nullptr);
    EXPECT_NEAR(Peak(tri, 1023), 1.0, 1e-11);
    EXPECT_FALSE(fs::exists(CacheFile("qm_1024x2048_d_tri.dat")));
    EXPECT_EQ(FilesInCache(), before);
}

TEST_F(Wavetables, EditorModeFillsTheTableOnAWorker)
{
    SetRunMode(0);
    const auto* saw = static_cast<const double*>(GetWavetable("dsawtooth"));
    ASSERT_NE(saw, nullptr) << "the address comes at once";
    EXPECT_EQ(GetWavetable("dsawtooth"), saw) << "a second request while the worker runs";
    // Until the worker is done, only the address may be relied on; the contents are read after
    // this wait.
    WaitForWavetableWorkers();
    EXPECT_NEAR(Peak(saw, 1023), 1.0, 1e-11);
    EXPECT_EQ(fs::file_size(CacheFile("qm_1024x2048_d_saw.dat")), 16777216u);
}

TEST_F(Wavetables, CacheFilesRoundTripAndLeaveNoTemporaries)
{
    // The folder "own" does not exist yet, so the first write also has to create it.
    const std::string path = (s_cache / "own" / "table.dat").string();
    std::vector<double> table(1000);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = 0.5 * static_cast<double>(i);
    ASSERT_TRUE(WriteWavetableCache(path, table.data(), table.size() * sizeof(double)));
    ASSERT_TRUE(WriteWavetableCache(path, table.data(), table.size() * sizeof(double))) << "replaces the file";
    // One entry after two writes: the second replaced the first, and no helper file was left
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(s_cache / "own"), {}), 1);

    std::vector<double> read(1000, -1.0);
    ASSERT_TRUE(ReadWavetableCache(path, read.data(), read.size() * sizeof(double)));
    EXPECT_EQ(read, table);
    // The file holds 8000 bytes and this asks for 8008; a read succeeds only when the sizes agree.
    std::vector<double> larger(1001, -1.0);
    EXPECT_FALSE(ReadWavetableCache(path, larger.data(), larger.size() * sizeof(double)));
    EXPECT_FALSE(ReadWavetableCache((s_cache / "missing.dat").string(), read.data(), 8));
    // The parent of this path is a regular file, so no folder can be made there, and the write
    // must report failure.
    EXPECT_FALSE(WriteWavetableCache((s_cache / "own" / "table.dat" / "below-a-file").string(), table.data(), 8));
    EXPECT_EQ(std::distance(fs::directory_iterator(s_cache / "own"), {}), 1);
}

} // namespace
