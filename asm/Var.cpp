/*
 * Implements what the kinds of variable share: the reference list, its archive form, the bounds
 * check on storage and the common part of a clone. The base versions of InitLane, Save, Load and
 * CloneIn do nothing or return null, so a kind takes part only by overriding them. InitData
 * reaches a kind's values through four InitLane calls, one per lane.
 */
#include "asm/Var.h"

#include "asm/AsmCode.h"
#include "asm/SoundProcessData.h"

void CVarDelete::operator()(CVar* variable) const
{
    if (placed)
        variable->~CVar();
    else
        delete variable;
}

// A pmr vector needs a real memory resource, so null is turned into the default one.
CVar::CVar(CAsmCode* owner, const CString& name, int kind, std::pmr::memory_resource* memory)
    : m_owner(owner), m_name(name), m_kind(kind), m_references(memory ? memory : std::pmr::get_default_resource())
{}

CVar::~CVar() = default;

void CVar::InitLane(int, CSoundProcessData&, int) {}

void CVar::InitData(int runtimeId, CSoundProcessData& data)
{
    for (int lane = 0; lane < 4; ++lane)
        InitLane(runtimeId, data, lane);
}

void CVar::Save(CArchive&) const {}

void CVar::Load(CArchive&, int) {}

CVarOwner CVar::CloneIn(CAsmCode*, std::pmr::memory_resource*) const
{
    return nullptr;
}

CString CVar::GetDeclarationText() const
{
    return CString("CVar\r\n") + GetReferencesText();
}

void CVar::AddReference(DWORD offset, LONG addend, int stage)
{
    m_references.push_back({offset, stage, addend});
}

const VarReference* CVar::GetReference(int i) const
{
    if (i < 0 || i >= GetReferenceCount())
        return nullptr;
    return &m_references[static_cast<size_t>(i)];
}

void CVar::SaveReferences(CArchive& ar) const
{
    ar << static_cast<WORD>(m_references.size());
    for (const VarReference& ref : m_references)
        ar << ref.offset << static_cast<BYTE>(ref.stage) << ref.addend;
}

void CVar::LoadReferences(CArchive& ar, int version)
{
    m_references.clear();
    WORD count = 0;
    ar >> count;
    for (WORD i = 0; i < count; ++i) {
        VarReference ref{};
        BYTE stage = 0;
        // Three layouts exist. From version 140 the offset and the addend are 32-bit; versions 39
        // to 139 keep the 32-bit offset but a one-byte addend; older ones have a signed 16-bit
        // offset too.
        if (version >= 140) {
            ar >> ref.offset >> stage >> ref.addend;
        } else {
            if (version >= 39) {
                ar >> ref.offset;
            } else {
                short offset16 = 0;
                ar >> offset16;
                ref.offset = static_cast<DWORD>(static_cast<LONG>(offset16));
            }
            BYTE quarterAddend = 0;
            ar >> stage >> quarterAddend;
            // The old byte counts units of four bytes, so a stored 3 becomes an addend of 12.
            ref.addend = static_cast<LONG>(quarterAddend) * 4;
        }
        // The stage comes from the archive and is checked before the reference enters the list;
        // being unsigned, it needs no lower bound.
        if (stage >= CAsmCode::kStageCount)
            throw CArchiveException(CArchiveException::badIndex);
        ref.stage = stage;
        m_references.push_back(ref);
    }
}

CString CVar::GetReferencesText() const
{
    if (m_references.empty())
        return CString();
    CString text("  ");
    for (const VarReference& ref : m_references)
        text.AppendFormat("%d.%d,", ref.stage, static_cast<int>(ref.offset));
    return text + "\r\n";
}

BYTE* CVar::StorageIn(CSoundProcessData& data) const
{
    if (!data.Contains(m_dataOffset, GetByteSize()))
        return nullptr;
    return data.GetBuffer() + m_dataOffset;
}

void CVar::CopyBaseTo(CVar& copy) const
{
    copy.m_dataOffset = m_dataOffset;
    // Assignment copies the elements but keeps the target's own memory resource, so a placed
    // clone's list stays in the clone's memory.
    copy.m_references = m_references;
}

void CVar::SaveKindAndName(CArchive& ar) const
{
    // Load has no counterpart for the kind byte: its record begins at the name, which LoadName
    // reads.
    ar << static_cast<BYTE>(m_kind) << m_name;
}
