#include "engine/AppendedFileTable.h"
#include "engine/SchematicArchive.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Schematic-like bytes: records of labels and numbers, compressible as real
// schematics are.
std::vector<BYTE> SchematicBytes(std::size_t size)
{
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>("Oscillator Filter Envelope "[i % 27] ^ (i / 4096 % 3));
    return bytes;
}

} // namespace

// Writing a schematic: the plain archive is zipped and kept when smaller.
static void BM_SchematicZip(benchmark::State& state)
{
    const std::vector<BYTE> plain = SchematicBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        CMemFile target;
        SchematicArchive schematic;
        schematic.Open(&target, false);
        schematic.Archive().Write(plain.data(), static_cast<UINT>(plain.size()));
        schematic.Close();
        benchmark::DoNotOptimize(target.GetLength());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SchematicZip)->Arg(64 << 10)->Arg(4 << 20);

// Reading it back: extraction in 1,000,000-byte chunks into memory that
// grows in 2,000,000-byte steps.
static void BM_SchematicUnzip(benchmark::State& state)
{
    const std::vector<BYTE> plain = SchematicBytes(static_cast<std::size_t>(state.range(0)));
    CMemFile target;
    {
        SchematicArchive schematic;
        schematic.Open(&target, false);
        schematic.Archive().Write(plain.data(), static_cast<UINT>(plain.size()));
    }
    std::vector<BYTE> buffer(plain.size());
    for (auto _ : state) {
        target.SeekToBegin();
        SchematicArchive schematic;
        schematic.Open(&target, true);
        benchmark::DoNotOptimize(schematic.Archive().Read(buffer.data(), static_cast<UINT>(buffer.size())));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SchematicUnzip)->Arg(64 << 10)->Arg(4 << 20);

// The scramble of appended entries, both ways.
static void BM_AppendedFileScramble(benchmark::State& state)
{
    std::vector<BYTE> bytes = SchematicBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ScrambleBytes(bytes.data(), static_cast<UINT>(bytes.size()));
        UnscrambleBytes(bytes.data(), static_cast<UINT>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(2 * state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendedFileScramble)->Arg(1 << 20);
