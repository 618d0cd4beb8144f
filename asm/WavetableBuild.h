#pragma once

// Computing the wavetables. The large sets are 1024 tables of 2048 samples;
// table n holds the harmonics up to n, so an oscillator can pick the table
// whose highest harmonic stays below the Nyquist frequency. Harmonics come
// from the sine table by a 16-bit wrapping index (step 32 h per sample),
// never from a sine function per sample.

#include <cstddef>

namespace Wavetable {

constexpr int kSineEntries = 131072; // two cycles of 65,536 points
constexpr int kQuarterCycle = 16384;
constexpr int kTableCount = 1024;
constexpr int kTableLength = 2048;
constexpr size_t kSetEntries = static_cast<size_t>(kTableCount) * kTableLength;

// Entry i = sin(2 pi i / 65536), computed in double precision.
template <class T>
void BuildSine(T* table);

// Table n = the sum over h = 1..n of sine(h k) / h.
template <class T>
void BuildSawtooth(T* tables, const T* sine);

// Table n = the sum over odd h up to n of +-sine(h k) / h^2 (+ for h = 1,
// 5, 9, ..., - for 3, 7, 11, ...); an even n repeats table n - 1.
template <class T>
void BuildTriangle(T* tables, const T* sine);

// Both sets are divided by the largest magnitude of tables 1 to 1023, so
// that the fullest tables reach 1.0; table 0 is all zeros.

} // namespace Wavetable
