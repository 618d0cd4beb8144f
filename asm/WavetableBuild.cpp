/*
 * Builds band-limited waves by adding one harmonic at a time: each table is its predecessor plus
 * one weighted sine. The tables must therefore be built in rising order from a silent table 0,
 * with the sine table ready beforehand. Scaling comes last and uses one factor for the whole set,
 * which keeps the tables' relative levels.
 */
#include "asm/WavetableBuild.h"

#include "platform/WinTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Wavetable {
namespace {

// table = previous + weight x sine(h k); returns the largest magnitude written.
template <class T>
T AddHarmonic(const T* previous, T* table, const T* sine, int h, T weight)
{
    T largest = 0;
    WORD index = 0;
    // 2048 samples x 32 h = h x 65536, so each table holds exactly h cycles. The 16-bit index
    // wraps at the cycle end by itself; the largest step, 32 x 1023 = 32736, still fits.
    const WORD step = static_cast<WORD>(32 * h);
    for (int k = 0; k < kTableLength; ++k) {
        const T value = previous[k] + sine[index] * weight;
        table[k] = value;
        largest = std::max(largest, std::abs(value));
        index = static_cast<WORD>(index + step);
    }
    return largest;
}

template <class T>
void Normalise(T* tables, T largest)
{
    const T scale = T(1) / largest;
    // Table 0 is all zeros and needs no scaling.
    for (size_t i = kTableLength; i < kSetEntries; ++i)
        tables[i] *= scale;
}

} // namespace

template <class T>
void BuildSine(T* table)
{
    for (int i = 0; i < kSineEntries; ++i)
        table[i] = static_cast<T>(std::sin(i * 2.0 * std::numbers::pi / 65536.0));
}

template <class T>
void BuildSawtooth(T* tables, const T* sine)
{
    std::fill_n(tables, kTableLength, T(0));
    T largest = 0;
    for (int n = 1; n < kTableCount; ++n) {
        T* table = tables + static_cast<size_t>(n) * kTableLength;
        largest = std::max(largest, AddHarmonic(table - kTableLength, table, sine, n, T(1) / T(n)));
    }
    Normalise(tables, largest);
}

template <class T>
void BuildTriangle(T* tables, const T* sine)
{
    std::fill_n(tables, kTableLength, T(0));
    T largest = 0;
    for (int n = 1; n < kTableCount; n += 2) {
        T* table = tables + static_cast<size_t>(n) * kTableLength;
        // n = 3 gives -1/9 and n = 5 gives +1/25.
        const T weight = T(n % 4 == 1 ? 1 : -1) / T(n * n);
        largest = std::max(largest, AddHarmonic(table - kTableLength, table, sine, n, weight));
        // The next odd table builds on this even copy. Table 1023 is the last and has no successor
        // to fill.
        if (n < kTableCount - 1)
            std::copy_n(table, kTableLength, table + kTableLength);
    }
    Normalise(tables, largest);
}

template void BuildSine(float*);
template void BuildSine(double*);
template void BuildSawtooth(float*, const float*);
template void BuildSawtooth(double*, const double*);
template void BuildTriangle(float*, const float*);
template void BuildTriangle(double*, const double*);

} // namespace Wavetable
