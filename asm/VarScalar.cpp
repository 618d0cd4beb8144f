/*
 * Keeps four constant lanes per variable and copies them into the data block, singly through
 * InitLane or all at once through InitData. No connector is involved, so the propagation id is
 * ignored. One template serves the float, int and double kinds, and only cloning and text output
 * branch on the kind.
 */
#include "asm/VarScalar.h"

#include "asm/SoundProcessData.h"

#include <bit>
#include <cstring>

template <class Lane, int KindId>
void CVarLanes<Lane, KindId>::InitLane(int, CSoundProcessData& data, int lane)
{
    if (lane < 0 || lane > 3)
        return;
    // Lane 2 of a double variable, for example, lands 16 bytes into the storage.
    if (BYTE* storage = StorageIn(data))
        std::memcpy(storage + sizeof(Lane) * static_cast<size_t>(lane), &m_lanes[static_cast<size_t>(lane)],
                    sizeof(Lane));
}

template <class Lane, int KindId>
void CVarLanes<Lane, KindId>::InitData(int, CSoundProcessData& data)
{
    if (BYTE* storage = StorageIn(data))
        std::memcpy(storage, m_lanes.data(), sizeof m_lanes);
}

template <class Lane, int KindId>
void CVarLanes<Lane, KindId>::Save(CArchive& ar) const
{
    SaveKindAndName(ar);
    for (Lane lane : m_lanes)
        ar << lane;
    ar << GetDataOffset();
    SaveReferences(ar);
}

template <class Lane, int KindId>
void CVarLanes<Lane, KindId>::Load(CArchive& ar, int version)
{
    LoadName(ar);
    if (version < 142) {
        // Older files kept one value for all lanes.
        Lane value{};
        ar >> value;
        m_lanes.fill(value);
    } else {
        for (Lane& lane : m_lanes)
            ar >> lane;
    }
    DWORD offset = 0;
    ar >> offset;
    SetDataOffset(offset);
    LoadReferences(ar, version);
}

template <class Lane, int KindId>
CVarOwner CVarLanes<Lane, KindId>::CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const
{
    CVarOwner copy;
    // The copy must be the final class rather than this template base, so the kind picks it at
    // compile time. The lanes go in through the constructor and CopyBaseTo brings the rest.
    if constexpr (KindId == CVar::KindFloat)
        copy = MakeVariable<CVarFloat>(memory, newOwner, GetName(), m_lanes);
    else if constexpr (KindId == CVar::KindInt)
        copy = MakeVariable<CVarInt>(memory, newOwner, GetName(), m_lanes);
    else
        copy = MakeVariable<CVarDouble>(memory, newOwner, GetName(), m_lanes);
    CopyBaseTo(*copy);
    return copy;
}

template <class Lane, int KindId>
CString CVarLanes<Lane, KindId>::GetDeclarationText() const
{
    CString text;
    if constexpr (KindId == CVar::KindInt) {
        text.Format("%s={%d,%d,%d,%d}\r\n", GetName().GetString(), static_cast<int>(m_lanes[0]),
                    static_cast<int>(m_lanes[1]), static_cast<int>(m_lanes[2]), static_cast<int>(m_lanes[3]));
    } else {
        // The lanes hold bit patterns, so they are reinterpreted, not converted: the float pattern
        // 0x3F800000 prints as 1.000000. Doubles suit %f for both precisions.
        double values[4];
        for (size_t j = 0; j < 4; ++j) {
            if constexpr (KindId == CVar::KindFloat)
                values[j] = std::bit_cast<float>(m_lanes[j]);
            else
                values[j] = std::bit_cast<double>(m_lanes[j]);
        }
        text.Format("%s={%f,%f,%f,%f}\r\n", GetName().GetString(), values[0], values[1], values[2], values[3]);
    }
    return text + GetReferencesText();
}

// The member bodies are visible only here, so these instantiations supply the code for the three
// variable classes. A new lane type needs its own line.
template class CVarLanes<DWORD, CVar::KindFloat>;
template class CVarLanes<LONG, CVar::KindInt>;
template class CVarLanes<ULONGLONG, CVar::KindDouble>;
