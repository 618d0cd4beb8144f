// Every input kept in fuzz/corpus/NAME, fed once through the entry of the
// fuzz target NAME: the seeds and each input that once made a loader crash
// or read outside its memory. No fuzzing here, only the same inputs in the
// same order every run. QM_FUZZ_CORPUS_DIR names another folder of NAME
// folders to replay instead, such as a fuzz build's corpus/ (under valgrind,
// say, which sees reads in uninstrumented libraries that the fuzzer's
// sanitizer does not).

#include "fuzz/FuzzTargets.h"

#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> CorpusOf(const FuzzTarget& target)
{
    std::vector<std::filesystem::path> files;
    const char* other = std::getenv("QM_FUZZ_CORPUS_DIR");
    const std::filesystem::path root =
        other ? std::filesystem::path(other) : std::filesystem::path(QM_SOURCE_DIR) / "fuzz" / "corpus";
    const std::filesystem::path folder = root / target.name;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusReplay : public ::testing::TestWithParam<FuzzTarget> {
protected:
    ScopedXdgFolders folders;
};

TEST_P(CorpusReplay, EveryKeptInputLoadsOrIsRefused)
{
    const std::vector<std::filesystem::path> files = CorpusOf(GetParam());
    ASSERT_FALSE(files.empty()) << "no corpus for " << GetParam().name;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            GetParam().entry(bytes.data(), bytes.size());
        } catch (const std::exception& error) {
            ADD_FAILURE() << "escaped: " << error.what();
        } catch (...) {
            ADD_FAILURE() << "escaped: an exception of another type";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(kFuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return info.param.name; });

} // namespace
