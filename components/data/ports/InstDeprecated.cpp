#include "components/data/ports/InstDeprecated.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/InstModuleGui.h"
#include "platform/Archive.h"
#include "platform/TextException.h"

#include <algorithm>

namespace {

struct ReplacementRow {
    short retiredTypeId;
    int resourceId;
};

// Retired type id to the MODULE resource of the module that replaces it.
constexpr ReplacementRow kReplacements[] = {
    {7, 4549},    {13, 4517},  {19, 4572},  {26, 4553},  {28, 4515},  {34, 4552},  {37, 4573},  {45, 4518},
    {46, 4519},   {47, 4523},  {48, 4553},  {49, 4529},  {50, 4501},  {51, 4564},  {52, 4565},  {68, 4530},
    {71, 4502},   {79, 4523},  {87, 4580},  {120, 4537}, {121, 4537}, {124, 4537}, {126, 4570}, {141, 4567},
    {146, 4556},  {156, 4527}, {159, 4514}, {163, 4562}, {175, 4531}, {176, 4532}, {177, 4535}, {178, 4561},
    {179, 4520},  {182, 4581}, {183, 4528}, {184, 4507}, {185, 4509}, {186, 4508}, {191, 4526}, {192, 4525},
    {204, 4550},  {217, 4515}, {260, 4533}, {261, 4571}, {276, 4566}, {279, 4534}, {284, 4524}, {341, 4540},
    {342, 4541},  {349, 4542}, {363, 4545}, {366, 4579}, {368, 4521}, {370, 4569}, {377, 4512}, {379, 4543},
    {427, 4568},  {442, 4551}, {443, 4582}, {452, 4544}, {461, 4516}, {471, 4513}, {479, 4557}, {480, 4558},
    {482, 4511},  {491, 4510}, {503, 4560}, {504, 4559}, {516, 4576}, {517, 4578}, {518, 4577}, {519, 4522},
    {526, 4574},  {527, 4538}, {528, 4546}, {538, 4575}, {540, 4536}, {560, 4539}, {581, 4503}, {582, 4504},
    {591, 4554},  {601, 4563}, {608, 4546}, {621, 4538}, {640, 4505}, {644, 4506}, {657, 4548}, {660, 4547},
    {1190, 4555},
};
constexpr int kDefaultReplacement = 4500;

// What follows the old component's position and label.
enum class OldData {
    Skip,          // size bytes
    CountedItems,  // int32 count, then count items of size bytes
    TwoCounted,    // the same twice
    ByteAfter114,  // one byte, only in files newer than version 114
    ReadByPanel,   // the GUI port's data, read by the module's front-panel port
    ReadByArray,   // a float array's data: int32 count, floats
    ReadByResults, // a transform's two result arrays: count, floats, count, floats
};

struct OldDataRow {
    short retiredTypeId;
    OldData kind;
    int size;
    short readerTypeId; // the component inside that reads the data as its own
};

constexpr OldDataRow kOldData[] = {
    {26, OldData::Skip, 8, 0},
    {48, OldData::Skip, 8, 0},
    {50, OldData::Skip, 24, 0},
    {51, OldData::Skip, 8, 0},
    {71, OldData::Skip, 12, 0},
    {87, OldData::ReadByArray, 4, 350},
    {120, OldData::TwoCounted, 4, 0},
    {146, OldData::ReadByPanel, 0, 1191},
    {156, OldData::CountedItems, 8, 0},
    {182, OldData::ReadByArray, 4, 350},
    {479, OldData::ReadByResults, 4, 1195},
    {480, OldData::ReadByResults, 4, 1196},
    {503, OldData::ReadByResults, 4, 1197},
    {504, OldData::ReadByResults, 4, 1198},
    {526, OldData::ByteAfter114, 1, 0},
    {538, OldData::Skip, 4, 0},
};

constexpr short kPanelTypeId = 146;
constexpr short kGraphFftTypeId = 178;
constexpr short kFftTypeId = 1195;
constexpr short kAreaInput = 1;
constexpr short kFftTriggerInput = 2;
constexpr WORD kLastVersionWithoutByte = 114;
constexpr ULONGLONG kSkipPiece = 100;

// Skips bytes in small pieces, so a damaged count ends with the archive's
// end-of-file error and never asks for a huge buffer.
void SkipBytes(CArchive& ar, ULONGLONG count)
{
    BYTE piece[kSkipPiece];
    while (count > 0) {
        const UINT step = static_cast<UINT>(std::min(count, kSkipPiece));
        if (ar.Read(piece, step) != step)
            throw CArchiveException(CArchiveException::endOfFile);
        count -= step;
    }
}

void SkipCounted(CArchive& ar, int itemSize)
{
    int count;
    ar >> count;
    if (count > 0)
        SkipBytes(ar, static_cast<ULONGLONG>(count) * static_cast<ULONGLONG>(itemSize));
}

} // namespace

REGISTER_COMPONENT_CLASS(CInstDeprecated, CreateComponentOf<CInstDeprecated>);

CInstDeprecated::CInstDeprecated(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstCustom(kTypeId, engine, parent, x, y), m_retiredTypeId(typeId)
{
    try {
        LoadModuleResource(GetReplacementModuleId(typeId));
    } catch (const CTextException&) {
        // A missing or damaged stand-in leaves an empty module, which loads
        // and saves like any other.
    } catch (const CArchiveException&) {
    }
    SetPosition(static_cast<WORD>(x), static_cast<WORD>(y));
    if (typeId == kPanelTypeId || typeId == kGraphFftTypeId)
        QueueForInit();
}

int CInstDeprecated::GetReplacementModuleId(int retiredTypeId)
{
    for (const ReplacementRow& row : kReplacements)
        if (row.retiredTypeId == retiredTypeId)
            return row.resourceId;
    return kDefaultReplacement;
}

void CInstDeprecated::Load(CArchive& ar, WORD version)
{
    const CString replacementLabel = GetLabel();
    CInst::Load(ar, version);
    if (GetLabel().IsEmpty())
        SetLabel(replacementLabel);
    LoadOldData(ar, version);
}

void CInstDeprecated::LoadOldData(CArchive& ar, WORD version)
{
    const OldDataRow* row = nullptr;
    for (const OldDataRow& r : kOldData)
        if (r.retiredTypeId == m_retiredTypeId)
            row = &r;
    if (!row)
        return;
    if (row->readerTypeId != 0) {
        if (CInst* reader = FindComponentByType(row->readerTypeId)) {
            reader->LoadData(ar, version);
            return;
        }
    }
    // Without its reader the data is passed over by its layout, so the
    // records after it still read.
    switch (row->kind) {
    case OldData::Skip: SkipBytes(ar, static_cast<ULONGLONG>(row->size)); break;
    case OldData::CountedItems:
    case OldData::ReadByArray: SkipCounted(ar, row->size); break;
    case OldData::TwoCounted:
    case OldData::ReadByResults:
        SkipCounted(ar, row->size);
        SkipCounted(ar, row->size);
        break;
    case OldData::ByteAfter114:
        if (version > kLastVersionWithoutByte)
            SkipBytes(ar, 1);
        break;
    case OldData::ReadByPanel: {
        CInstModuleGui scratch(CInstModuleGui::kFrontPanelTypeId, nullptr, nullptr, 0, 0);
        scratch.LoadData(ar, version);
        break;
    }
    }
}

void CInstDeprecated::Initialise()
{
    if (m_retiredTypeId == kPanelTypeId) {
        CConnectorIn* input = GetInput(kAreaInput);
        RectF* area = input ? input->GetArea(NewTriggerId()) : nullptr;
        auto* gui = static_cast<CInstModuleGui*>(FindComponentByType(CInstModuleGui::kFrontPanelTypeId));
        if (area && gui) {
            gui->SetBodySize(area->Width + 4.0f, area->Height + 2.0f);
            gui->SetArea(area->X, area->Y, area->Width, area->Height, true);
        }
    } else if (m_retiredTypeId == kGraphFftTypeId) {
        if (CInst* fft = FindComponentByType(kFftTypeId))
            fft->L2R_TriggerId(NewTriggerId(), kFftTriggerInput);
    }
}
