// The component record of schematic files (little-endian):
//   type id      16-bit signed (written here, read by the module contents loader)
//   x, y         one unsigned byte each before file version 121, else 16 bits each
//   label        archive string
//   data         the subclass's own (SaveData / LoadData)

#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModelPreferences.h"
#include "model/ProgressCounter.h"
#include "platform/Archive.h"
#include "platform/File.h"

namespace {

constexpr WORD kFirstWordPositionVersion = 121;
constexpr WORD kCurrentFileVersion = 160;
constexpr WORD kPositionFold = 1020;

// Duplication goes through memory: the file grows in steps of 100,000 bytes.
constexpr UINT kDuplicateGrowBytes = 100000;

WORD FoldPosition(WORD position)
{
    while (position > kPositionFold)
        position -= kPositionFold;
    return position;
}

} // namespace

void CInst::SaveRecord(CArchive& ar, bool bytePositions)
{
    // Every record starts with its type id, also for a type without a
    // symbol: a record without it could not be read back.
    ar << GetTypeId();
    SavePosition(ar, bytePositions);
    ar << GetLabel();
    SaveData(ar);
}

void CInst::SavePosition(CArchive& ar, bool bytes)
{
    if (bytes)
        ar << static_cast<BYTE>(GetX()) << static_cast<BYTE>(GetY());
    else
        ar << static_cast<short>(GetX()) << static_cast<short>(GetY());
}

void CInst::LoadPosition(CArchive& ar, WORD version)
{
    WORD x, y;
    if (version < kFirstWordPositionVersion) {
        BYTE bx, by;
        ar >> bx >> by;
        x = bx;
        y = by;
    } else {
        ar >> x >> y;
    }
    m_x = FoldPosition(x);
    m_y = FoldPosition(y);
}

void CInst::Save(CArchive& ar)
{
    // A cancelled export writes nothing more; what it wrote is discarded.
    if (!StepProgress(GetEngine(), false))
        return;
    SaveRecord(ar, GetModelPreferences().savePositionsAsBytes);
}

void CInst::Load(CArchive& ar, WORD version)
{
    if (!StepProgress(GetEngine(), false))
        return;
    LoadPosition(ar, version);
    ar >> m_label;
    LoadData(ar, version);
}

CInst* CInst::Duplicate(CInstCustom* target)
{
    if (!target || !m_symbol)
        return nullptr;

    CMemFile file(kDuplicateGrowBytes);
    {
        CArchive store(&file, CArchive::store);
        // 16-bit positions whatever the preference, since the copy is read
        // back as the current file version.
        SaveRecord(store, false);
        store.Close();
    }

    std::unique_ptr<CInst> created = target->CreateComponent(GetTypeId(), target->GetEngine(), m_x, m_y);
    if (!created)
        return nullptr;
    created->SetIndex(static_cast<short>(target->GetContents().GetComponentCount()));
    CInst* copy = target->GetContents().AddComponent(std::move(created));

    file.SeekToBegin();
    CArchive load(&file, CArchive::load);
    short typeId;
    load >> typeId;
    copy->Load(load, kCurrentFileVersion);
    copy->SetLabel(m_label);
    return copy;
}
