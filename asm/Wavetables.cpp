#include "asm/Wavetables.h"

#include "asm/EngineServices.h"
#include "asm/WavetableBuild.h"
#include "asm/WavetableCache.h"
#include "platform/Thread.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

enum class Shape { Sine, Sawtooth, Triangle };

// One row per name of WaveShapeNames, in its order.
struct WavetableRow {
    Shape shape;
    bool doublePrecision;
    int firstEntry;          // sine tables: cosine starts a quarter cycle later
    const char* cacheSuffix; // large tables only
};

constexpr WavetableRow kWavetables[] = {
    {Shape::Sine, false, 0, nullptr},                        // sine
    {Shape::Sine, true, 0, nullptr},                         // dsine
    {Shape::Sine, false, Wavetable::kQuarterCycle, nullptr}, // cosine
    {Shape::Sine, true, Wavetable::kQuarterCycle, nullptr},  // dcosine
    {Shape::Sawtooth, false, 0, "_saw.dat"},                 // sawtooth
    {Shape::Sawtooth, true, 0, "_saw.dat"},                  // dsawtooth
    {Shape::Triangle, false, 0, "_tri.dat"},                 // triangle
    {Shape::Triangle, true, 0, "_tri.dat"},                  // dtriangle
};

static_assert(std::size(kWavetables) == WaveShapeNames.size());

struct WaveShape {
    int id;
    std::string_view name; // one of WaveShapeNames, whose texts end in a zero
};

constexpr WaveShape kWaveShapes[] = {{1, WaveShapeNames[0]}, {2, WaveShapeNames[4]}, {3, WaveShapeNames[6]}};

// Zeroed storage on a 16-byte boundary, as SSE loads of the tables need
// (not every allocator aligns a plain block that far).
template <class T>
T* AllocateZeroed(size_t entries)
{
    constexpr size_t kAlignment = 16;
    const size_t bytes = (entries * sizeof(T) + kAlignment - 1) / kAlignment * kAlignment;
    void* storage = std::aligned_alloc(kAlignment, bytes);
    if (storage)
        std::memset(storage, 0, bytes);
    return static_cast<T*>(storage);
}

// The sine table of one precision: built once, whichever thread asks
// first (the others wait for it), freed as the library unloads.
template <class T>
struct SineStore {
    static inline std::once_flag built;
    static inline T* table = nullptr;
};

template <class T>
const T* SineTable()
{
    std::call_once(SineStore<T>::built, [] {
        T* storage = AllocateZeroed<T>(Wavetable::kSineEntries);
        if (storage)
            Wavetable::BuildSine(storage);
        SineStore<T>::table = storage;
    });
    return SineStore<T>::table;
}

// The state of one large table: created once, filled once, freed as the
// library unloads.
struct LargeTable {
    std::once_flag created;
    void* storage = nullptr;
    std::atomic<qm::Thread*> worker{nullptr}; // editor run mode only
};

LargeTable g_largeTables[std::size(kWavetables)];

// The tables take about 9 MB: a host that loads and unloads the library
// again and again got them anew each time. Nothing runs the library's code
// once its statics are destroyed, so nothing reads them any more.
struct FreeTablesAtUnload {
    ~FreeTablesAtUnload()
    {
        for (LargeTable& table : g_largeTables) {
            if (qm::Thread* worker = table.worker.exchange(nullptr)) {
                worker->Wait();
                delete worker;
            }
            std::free(table.storage);
            table.storage = nullptr;
        }
        std::free(SineStore<float>::table);
        std::free(SineStore<double>::table);
        SineStore<float>::table = nullptr;
        SineStore<double>::table = nullptr;
    }
} freeTablesAtUnload;

template <class T>
void FillLargeTable(const WavetableRow& row, T* storage, const std::string& path, bool cacheOff)
{
    const size_t bytes = Wavetable::kSetEntries * sizeof(T);
    if (!cacheOff && ReadWavetableCache(path, storage, bytes))
        return;
    const T* sine = SineTable<T>();
    if (!sine)
        return;
    if (row.shape == Shape::Sawtooth)
        Wavetable::BuildSawtooth(storage, sine);
    else
        Wavetable::BuildTriangle(storage, sine);
    if (!cacheOff)
        WriteWavetableCache(path, storage, bytes);
}

template <class T>
void CreateLargeTable(const WavetableRow& row, LargeTable& table)
{
    T* storage = AllocateZeroed<T>(Wavetable::kSetEntries);
    if (!storage)
        return;
    table.storage = storage;
    const std::string path = GetWavetableCachePath(row.doublePrecision, row.cacheSuffix);
    const bool cacheOff = EngineWavetableCacheOff();
    if (EngineIsEditorRunMode()) {
        auto* worker = new qm::Thread;
        if (worker->Start([&row, storage, path, cacheOff] { FillLargeTable(row, storage, path, cacheOff); })) {
            table.worker.store(worker);
            return;
        }
        delete worker;
    }
    FillLargeTable(row, storage, path, cacheOff);
}

const void* LargeTableAddress(const WavetableRow& row)
{
    LargeTable& table = g_largeTables[&row - kWavetables];
    std::call_once(table.created, [&] {
        if (row.doublePrecision)
            CreateLargeTable<double>(row, table);
        else
            CreateLargeTable<float>(row, table);
    });
    return table.storage;
}

const WavetableRow* FindWavetable(const char* name)
{
    const int index = IndexOfStreamCodeName(WaveShapeNames, name);
    return index >= 0 ? &kWavetables[index] : nullptr;
}

} // namespace

const void* GetWavetable(const char* name)
{
    const WavetableRow* row = FindWavetable(name);
    if (!row)
        return nullptr;
    if (row->shape != Shape::Sine)
        return LargeTableAddress(*row);
    if (row->doublePrecision) {
        const double* sine = SineTable<double>();
        return sine ? sine + row->firstEntry : nullptr;
    }
    const float* sine = SineTable<float>();
    return sine ? sine + row->firstEntry : nullptr;
}

bool IsWavetableName(const char* name)
{
    return FindWavetable(name) != nullptr;
}

const char* GetWaveShapeName(int id)
{
    for (const WaveShape& shape : kWaveShapes)
        if (shape.id == id)
            return shape.name.data();
    return "";
}

void WaitForWavetableWorkers()
{
    for (LargeTable& table : g_largeTables)
        if (qm::Thread* worker = table.worker.load())
            worker->Wait();
}
