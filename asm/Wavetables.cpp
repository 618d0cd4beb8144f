#include "asm/Wavetables.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>

namespace {

constexpr int kSineEntries = 131072; // two cycles of 65,536 points
constexpr int kQuarterCycle = 16384;

template <class T>
T* BuildSine()
{
    T* table = static_cast<T*>(std::calloc(kSineEntries, sizeof(T)));
    for (int i = 0; i < kSineEntries; ++i)
        table[i] = static_cast<T>(std::sin(i * 2.0 * std::numbers::pi / 65536.0));
    return table;
}

template <class T>
const T* SineTable()
{
    static const T* table = BuildSine<T>();
    return table;
}

struct WaveShape {
    int id;
    const char* name;
};

constexpr WaveShape kWaveShapes[] = {{1, "sine"}, {2, "sawtooth"}, {3, "triangle"}};

} // namespace

const void* GetWavetable(const char* name)
{
    if (std::strcmp(name, "sine") == 0)
        return SineTable<float>();
    if (std::strcmp(name, "dsine") == 0)
        return SineTable<double>();
    if (std::strcmp(name, "cosine") == 0)
        return SineTable<float>() + kQuarterCycle;
    if (std::strcmp(name, "dcosine") == 0)
        return SineTable<double>() + kQuarterCycle;
    return nullptr;
}

bool IsWavetableName(const char* name)
{
    return GetWavetable(name) != nullptr;
}

const char* GetWaveShapeName(int id)
{
    for (const WaveShape& shape : kWaveShapes)
        if (shape.id == id)
            return shape.name;
    return "";
}

void WaitForWavetableWorkers() {}
