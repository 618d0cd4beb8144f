#pragma once

// The array kinds: count elements of four lanes each, lane-interleaved
// (element i, lane j at data offset + (4i + j) x element size), so that one
// aligned 16-byte load (two for doubles) fetches element i for all lanes.
// Their initial values come from one of four initialiser modes.

#include "asm/Var.h"

#include <array>
#include <climits>

struct FloatArrayTraits {
    using Bits = DWORD; // single-precision bit patterns
    using Value = float;
    static constexpr int kKind = CVar::KindFloatArray;
    static constexpr Value kRandomLow = 0.0f;
    static constexpr Value kRandomHigh = 1.0f;
};

struct DoubleArrayTraits {
    using Bits = ULONGLONG; // double-precision bit patterns
    using Value = double;
    static constexpr int kKind = CVar::KindDoubleArray;
    static constexpr Value kRandomLow = 0.0;
    static constexpr Value kRandomHigh = 1.0;
};

struct IntArrayTraits {
    using Bits = LONG;
    using Value = LONG;
    static constexpr int kKind = CVar::KindIntArray;
    static constexpr Value kRandomLow = INT_MIN;
    static constexpr Value kRandomHigh = INT_MAX;
};

// Initialiser modes of the array kinds.
enum VarInitMode {
    InitZero = 0,
    InitValues = 1,    // element i of lane j = initial value j
    InitRandom = 2,    // every element drawn between random low and high
    InitFromInput = 3, // copied from the value of the variable's connector
};

// Arrays above this many elements warn once per process; they are kept.
constexpr DWORD kLargeArrayElementCount = 6000000;

template <class Traits>
class CVarArray : public CVar {
public:
    using Bits = typename Traits::Bits;
    using Value = typename Traits::Value;

    CVarArray(CAsmCode* owner, const CString& name, DWORD count, std::pmr::memory_resource* memory = nullptr);

    DWORD GetCount() const { return m_count; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    const std::array<Bits, 4>& GetInitialValues() const { return m_initial; }
    void SetInitialValues(const std::array<Bits, 4>& values) { m_initial = values; }
    Value GetRandomLow() const { return m_randomLow; }
    Value GetRandomHigh() const { return m_randomHigh; }
    void SetRandomRange(Value low, Value high);
    int GetInputIndex() const { return m_inputIndex; }
    void SetInputIndex(int index) { m_inputIndex = index; }

    void InitLane(int runtimeId, CSoundProcessData& data, int lane) override;
    void Save(CArchive& ar) const override;
    void Load(CArchive& ar, int version) override;
    CVarOwner CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const override;
    int GetElementSize() const override { return sizeof(Bits); }
    DWORD GetByteSize() const override;
    CString GetDeclarationText() const override;

private:
    // One draw in 0..32767 mapped into the random range.
    Bits RandomElement(int r) const;
    void SetElement(BYTE* storage, DWORD i, int lane, Bits value) const;
    void FillLane(BYTE* storage, int lane, Bits value) const;
    void InitLaneFromInput(int runtimeId, BYTE* storage, int lane) const;

    DWORD m_count;
    int m_mode = InitZero;
    std::array<Bits, 4> m_initial{};
    Value m_randomLow = Traits::kRandomLow;
    Value m_randomHigh = Traits::kRandomHigh;
    int m_inputIndex = -1; // position of the feeding input among the code's inputs
};

class CVarFloatArray final : public CVarArray<FloatArrayTraits> {
    using CVarArray::CVarArray;
};

class CVarDoubleArray final : public CVarArray<DoubleArrayTraits> {
    using CVarArray::CVarArray;
};

class CVarIntArray final : public CVarArray<IntArrayTraits> {
    using CVarArray::CVarArray;
};
