#pragma once

// The scalar kinds: four lanes of one value each, stored side by side
// (lane j at data offset + j x element size). Float lanes are kept as
// their bit patterns, so masks and NaN patterns survive unchanged.

#include "asm/Var.h"

#include <array>

template <class Lane, int KindId>
class CVarLanes : public CVar {
public:
    using Lanes = std::array<Lane, 4>;

    CVarLanes(CAsmCode* owner, const CString& name, const Lanes& lanes, std::pmr::memory_resource* memory = nullptr)
        : CVar(owner, name, KindId, memory), m_lanes(lanes)
    {}

    const Lanes& GetLanes() const { return m_lanes; }

    void InitLane(int runtimeId, CSoundProcessData& data, int lane) override;
    void InitData(int runtimeId, CSoundProcessData& data) override;
    void Save(CArchive& ar) const override;
    void Load(CArchive& ar, int version) override;
    CVarOwner CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const override;
    int GetElementSize() const override { return sizeof(Lane); }
    DWORD GetByteSize() const override { return 4 * sizeof(Lane); }
    CString GetDeclarationText() const override;

private:
    Lanes m_lanes;
};

// Single-precision lanes, as bit patterns.
class CVarFloat final : public CVarLanes<DWORD, CVar::KindFloat> {
    using CVarLanes::CVarLanes;
};

// 32-bit signed lanes.
class CVarInt final : public CVarLanes<LONG, CVar::KindInt> {
    using CVarLanes::CVarLanes;
};

// Double-precision lanes, as bit patterns.
class CVarDouble final : public CVarLanes<ULONGLONG, CVar::KindDouble> {
    using CVarLanes::CVarLanes;
};
