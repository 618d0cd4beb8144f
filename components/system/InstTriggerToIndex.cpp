/*
 * Keeps a row of trigger inputs in step with its links and remembers the index of the one
 * triggered last. Connectors move between the live row and a stack of spares: trimming pushes the
 * last input, and growing takes from the back of the stack before it makes a new one. A link
 * change, a request for a link at some index and loading can lengthen the row; only a link change
 * shortens it.
 */
#include "components/system/InstTriggerToIndex.h"

#include "components/data/routing/GrowingPins.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "platform/Archive.h"

namespace {
// Files from this version on hold the count alone; from the older one on,
// between a flag and padding; before it, followed by padding and one less.
constexpr WORD kCountOnlyVersion = 148;
constexpr WORD kFlaggedVersion = 128;
constexpr int kLeastRows = 1;
} // namespace

CInstTriggerToIndex::CInstTriggerToIndex(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstGrowing(typeId, engine, parent, x, y, kLeastRows)
{
    // The base class is named because this class's own AddInput(bool) hides its overload.
    if (GetInputCount() == 0)
        CInst::AddInput(std::make_unique<CConnectorIn>(this, 0, kGrowingInputColumn, GrowingPinRow(0)));
    if (GetOutputCount() == 0)
        AddOutput(std::make_unique<CConnectorOut>(this, 0, kGrowingOutputColumn, GrowingPinRow(0)));
    GetInput(0)->SetType(ctTrigger);
    GetOutput(0)->SetType(ctInt);
}

CInstTriggerToIndex::~CInstTriggerToIndex() = default;

void CInstTriggerToIndex::AddInput(bool onlyWhenLinked)
{
    // The row must stay without gaps, so a linked spare brings back the spares stacked after it
    // too. With inputs 0 to 2 live and spares 5, 4, 3, a link on spare 4 (p = 1) returns 3 and
    // then 4, while 5 stays.
    for (std::size_t p = 0; p < m_spares.size(); ++p) {
        if (!m_spares[p]->HasLinks())
            continue;
        while (m_spares.size() > p) {
            std::unique_ptr<CConnectorIn> back = std::move(m_spares.back());
            m_spares.pop_back();
            back->SetIndex(GetInputCount());
            m_inputs.push_back(std::move(back));
        }
        break;
    }
    if (onlyWhenLinked && !m_inputs.back()->HasLinks())
        return;
    if (GetInputCount() >= kMostGrowingPins)
        return;
    std::unique_ptr<CConnectorIn> input;
    if (!m_spares.empty()) {
        input = std::move(m_spares.back());
        m_spares.pop_back();
        input->SetIndex(GetInputCount());
    } else {
        input =
            std::make_unique<CConnectorIn>(this, GetInputCount(), kGrowingInputColumn, GrowingPinRow(GetInputCount()));
    }
    input->SetType(ctTrigger);
    m_inputs.push_back(std::move(input));
}

CConnectorIn* CInstTriggerToIndex::GetInputForLink(short index)
{
    if (index < 0 || index >= kMostGrowingPins)
        return nullptr;
    // Grows until a further input follows the wanted one: index 3 on a row of 2 ends with 5
    // inputs. At the pin limit the count stops rising, and the request gets null instead of
    // looping for ever.
    while (index >= GetInputCount() - 1) {
        const int before = GetInputCount();
        AddInput(false);
        if (GetInputCount() == before)
            return nullptr;
    }
    return GetInput(index);
}

void CInstTriggerToIndex::OnInputLinksChanged(short /*index*/)
{
    AddInput(true);
    // Trims until one unlinked input is left after the last linked one, and never below a single
    // input, which m_inputs.back() in AddInput relies on.
    while (GetInputCount() >= 2 && !m_inputs.back()->HasLinks() && !m_inputs[m_inputs.size() - 2]->HasLinks()) {
        m_spares.push_back(std::move(m_inputs.back()));
        m_inputs.pop_back();
    }
    // A link change fires the output as well, with m_index left as it was.
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(NewTriggerId());
}

void CInstTriggerToIndex::L2R_TriggerId(int id, short index)
{
    m_index = index;
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

void CInstTriggerToIndex::SaveData(CArchive& ar)
{
    // One less than the row, because loading adds to the input the constructor has already made: 4
    // inputs are saved as 3.
    ar << static_cast<int>(GetInputCount() - 1);
}

void CInstTriggerToIndex::LoadData(CArchive& ar, WORD version)
{
    int count = 0;
    int padding = 0;
    if (version >= kCountOnlyVersion) {
        ar >> count;
    } else if (version >= kFlaggedVersion) {
        BYTE flag = 0;
        ar >> flag >> padding >> count >> padding;
    } else {
        // The oldest record holds one less than the later ones, so a stored 2 adds 3 inputs.
        ar >> count >> padding >> padding;
        ++count;
    }
    // A count of zero or less adds nothing, and one that is too large stops at the pin limit.
    for (int k = 0; k < count && GetInputCount() < kMostGrowingPins; ++k) {
        auto input =
            std::make_unique<CConnectorIn>(this, GetInputCount(), kGrowingInputColumn, GrowingPinRow(GetInputCount()));
        input->SetType(ctTrigger);
        m_inputs.push_back(std::move(input));
    }
}

RectF CInstTriggerToIndex::GetLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, 6.0f, 2.0f);
}

void CInstTriggerToIndex::DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    DrawIndexTabs(g, position, zoom, GetInputCount() - 1, true, position.X, 1.3f);
}

REGISTER_COMPONENT_CLASS(CInstTriggerToIndex, CreateComponentOf<CInstTriggerToIndex>);
