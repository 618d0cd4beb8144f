#include "platform/Archive.h"

#include <benchmark/benchmark.h>

#include <vector>

// Labels and texts of a schematic: many short archive strings, stored into
// and loaded from a memory file as a schematic load and save does.
static void BM_ArchiveStrings(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<CString> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(CString('a' + static_cast<char>(i % 26), 1 + i % 40));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        CMemFile file(65536);
        {
            CArchive ar(&file, CArchive::store);
            for (const CString& text : texts)
                ar << text;
            ar.Close();
        }
        bytes += static_cast<std::int64_t>(file.GetLength());
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        CString text;
        for (int i = 0; i < count; ++i)
            ar >> text;
        benchmark::DoNotOptimize(text.GetString());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArchiveStrings)->Arg(1000)->Arg(100000);
