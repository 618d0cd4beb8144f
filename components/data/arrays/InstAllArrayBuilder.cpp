/*
 * Builds an array from a growing row of inputs, and splits one over a growing row of outputs. Both
 * components hand their connector list and reserve to CPinSide, which keeps a spare connector at
 * the end. A link change first adjusts the list and then derives the element type from what is
 * linked, unless a type has been fixed. Values are pulled from right to left, and triggers pass
 * through once per id. Saved counts leave out the spare, since the constructor already makes one
 * connector.
 */
#include "components/data/arrays/InstAllArrayBuilder.h"

#include "components/data/InstGrowing.h"
#include "drawing/DrawText.h"
#include "drawing/SymbolPieces.h"
#include "model/ComponentFactory.h"
#include "model/ComponentTypeTable.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Files from this version on write the fixed flag, the type and the count;
// from the older one on, the same with one more field.
constexpr WORD kCurrentLayoutVersion = 148;
constexpr WORD kFlaggedLayoutVersion = 128;
// A link record can name any index; beyond this many elements it finds no
// connector instead of growing the component without bound.
constexpr int kMostElements = 4096;

constexpr short kBuilderInputColumn = 0;
constexpr short kSplitOutputColumn = 6;
constexpr short kArrayRow = 3;
// The rectangle's height in rows however short the lists.
constexpr int kLeastRows = 1;

short PinRow(int index)
{
    // Pins sit two rows apart: index 0 is at row 3, index 1 at row 5, index 2 at row 7.
    return static_cast<short>(3 + 2 * index);
}

bool IsElementType(int type)
{
    // Template is left out on purpose: it stands for an undecided type, so Combine passes over it.
    return type == ctFloat || type == ctInt || type == ctString;
}

// The spare-connector upkeep over one side's list, shared by the builder
// (inputs) and the split (outputs).
template <class C>
class CPinSide {
public:
    // Holds references to the owner's lists but a copy of the type, so it is made anew for each
    // call; one kept longer would give connectors an outdated type.
    CPinSide(CInst& owner, std::vector<std::unique_ptr<C>>& list, std::vector<std::unique_ptr<C>>& reserve,
             short column, int type)
        : m_owner(owner), m_list(list), m_reserve(reserve), m_column(column), m_type(type)
    {}

    void RestoreLinkedReserve()
    {
        // Trim pushes from the end of the list, so the reserve is a stack with the lowest index on
        // top: trimming 3 and then 2 leaves 3 below 2. The first linked entry found is the deepest
        // one, and moving back everything down to and including it restores the other linked ones
        // too, each at its old index.
        for (std::size_t p = 0; p < m_reserve.size(); ++p) {
            if (!m_reserve[p]->HasLinks())
                continue;
            while (m_reserve.size() > p)
                MoveBack();
            return;
        }
    }

    void AppendSpare()
    {
        // The reserve comes first, so that a connector returns at the index it had; a new one is
        // made only when the reserve is empty.
        if (!m_reserve.empty()) {
            MoveBack();
            return;
        }
        const int index = static_cast<int>(m_list.size());
        auto connector = std::make_unique<C>(&m_owner, index, m_column, PinRow(index));
        connector->SetType(m_type);
        m_list.push_back(std::move(connector));
    }

    void Grow()
    {
        // Must come before the check of the last connector, which may be one just brought back. No
        // linked connector is left in the reserve afterwards, so a single spare is enough.
        RestoreLinkedReserve();
        if (!m_list.empty() && m_list.back()->HasLinks())
            AppendSpare();
    }

    void Trim()
    {
        // Drops the last connector only while the one before it is unlinked too, so one spare
        // stays and the list never becomes empty. With connectors 0 to 4 and only 0 linked, 4, 3
        // and 2 go to the reserve and 1 stays as the spare.
        while (m_list.size() >= 2 && !m_list.back()->HasLinks() && !m_list[m_list.size() - 2]->HasLinks()) {
            m_reserve.push_back(std::move(m_list.back()));
            m_list.pop_back();
        }
    }

    C* ForLink(short index)
    {
        if (index < 0 || index >= kMostElements)
            return nullptr;
        // Grows until a spare lies behind the wanted index: index 2 with one connector present
        // grows the list to four. The cast to int matters, as an unsigned size of 0 less 1 would
        // wrap to a huge number.
        while (index >= static_cast<int>(m_list.size()) - 1) {
            RestoreLinkedReserve();
            AppendSpare();
        }
        return m_list[static_cast<std::size_t>(index)].get();
    }

    void Append(int count)
    {
        // The bound lets the list reach kMostElements plus the spare, whatever count a file gives.
        // A negative count adds nothing.
        for (int k = 0; k < count && static_cast<int>(m_list.size()) <= kMostElements; ++k)
            AppendSpare();
    }

private:
    void MoveBack()
    {
        std::unique_ptr<C> connector = std::move(m_reserve.back());
        m_reserve.pop_back();
        // The index is set while the list is still without the connector, so size() is its coming
        // position. The type is set again because it may have changed while the connector lay in
        // the reserve, which ApplyElementType doesn't visit.
        connector->SetIndex(static_cast<int>(m_list.size()));
        connector->SetType(m_type);
        m_list.push_back(std::move(connector));
    }

    CInst& m_owner;
    std::vector<std::unique_ptr<C>>& m_list;
    std::vector<std::unique_ptr<C>>& m_reserve;
    short m_column;
    int m_type;
};

// The candidate element type after one linked type: false on a conflict.
bool Combine(int& candidate, int linked)
{
    if (!IsElementType(linked))
        return true;
    // The first concrete type decides and later ones must match it: after Template, a Float makes
    // the candidate Float, and an Int after that returns false.
    if (candidate == ctNone || candidate == ctTemplate)
        candidate = linked;
    return candidate == linked;
}

const std::vector<int>& ElementTypes()
{
    static const std::vector<int> types = {ctFloat, ctInt, ctString, ctTemplate};
    return types;
}

const std::vector<int>& ArrayTypes()
{
    static const std::vector<int> types = {ctFloatArray, ctIntArray, ctStringArray, ctTemplate};
    return types;
}

bool Contains(const std::vector<int>& list, int type)
{
    return std::find(list.begin(), list.end(), type) != list.end();
}

// The saved element type, or Template when the file names another.
int ReadElementType(CArchive& ar)
{
    int type = 0;
    ar >> type;
    return Contains(ElementTypes(), type) ? type : static_cast<int>(ctTemplate);
}

// ---- Drawing ------------------------------------------------------------------------

constexpr float kBodyWidth = 6.0f;
} // namespace

int ElementTypeOfArray(int arrayType)
{
    switch (arrayType) {
    case ctFloatArray: return ctFloat;
    case ctIntArray: return ctInt;
    case ctStringArray: return ctString;
    default: return ctTemplate;
    }
}

int ArrayTypeOfElement(int elementType)
{
    switch (elementType) {
    case ctFloat: return ctFloatArray;
    case ctInt: return ctIntArray;
    case ctString: return ctStringArray;
    default: return ctTemplate;
    }
}

// ---- Builder ----------------------------------------------------------------------------

CInstAllArrayBuilder::CInstAllArrayBuilder(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstGrowing(static_cast<short>(GetCurrentTypeId(typeId)), engine, parent, x, y, kLeastRows),
      m_elementType(ctTemplate)
{
    // The connectors are made only where the base class hasn't already supplied them; SetOffset
    // below puts the first pin in place in either case.
    if (GetInputCount() == 0)
        AddInput(std::make_unique<CConnectorIn>(this, 0, kBuilderInputColumn, PinRow(0)));
    if (GetOutputCount() == 0)
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 6, kArrayRow));
    GetInput(0)->SetOffset(kBuilderInputColumn, PinRow(0));
    ApplyElementType(ctTemplate);
    // An id that differs from GetTypeId() is an older one that was mapped to the current type. Its
    // row names the element type, and SetInputType fixes that unless it is Template.
    if (const LegacyPinRow* row = FindLegacyPinRow(typeId); row && typeId != GetTypeId())
        SetInputType(0, row->firstInputType);
}

CInstAllArrayBuilder::~CInstAllArrayBuilder() = default;

std::vector<int> CInstAllArrayBuilder::GetAllowedInputTypes(short)
{
    return ElementTypes();
}

std::vector<int> CInstAllArrayBuilder::GetAllowedOutputTypes(short)
{
    return ArrayTypes();
}

void CInstAllArrayBuilder::DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    DrawIndexTabs(g, position, zoom, GetInputCount() - 1, true, position.X, 1.3f);
}

void CInstAllArrayBuilder::ApplyElementType(int type)
{
    // Changes the connectors in the list and the stored type together; the stored type is what
    // CPinSide gives to connectors added later.
    m_elementType = type;
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->SetType(type);
    if (CConnectorOut* output = GetOutput(0))
        output->SetType(ArrayTypeOfElement(type));
}

void CInstAllArrayBuilder::GrowInputs()
{
    CPinSide<CConnectorIn>(*this, m_inputs, m_reserve, kBuilderInputColumn, m_elementType).Grow();
}

void CInstAllArrayBuilder::TrimInputs()
{
    CPinSide<CConnectorIn>(*this, m_inputs, m_reserve, kBuilderInputColumn, m_elementType).Trim();
}

CConnectorIn* CInstAllArrayBuilder::GetInputForLink(short index)
{
    return CPinSide<CConnectorIn>(*this, m_inputs, m_reserve, kBuilderInputColumn, m_elementType).ForLink(index);
}

void CInstAllArrayBuilder::ResolveElementType()
{
    if (m_typeFixed)
        return;
    CConnectorOut* output = GetOutput(0);
    // The output's link speaks first, turned from array to element type, and then each linked
    // input must agree. A conflict returns before anything is applied. With no links at all the
    // candidate stays Template, so an unfixed component goes back to being undecided.
    int candidate = output ? ElementTypeOfArray(output->GetLinkedInputType(NewTriggerId())) : ctTemplate;
    for (int i = 0; i < GetInputCount(); ++i) {
        CConnectorIn* input = GetInput(i);
        if (input->HasLinks() && !Combine(candidate, input->GetSourceType()))
            return;
    }
    ApplyElementType(candidate);
}

void CInstAllArrayBuilder::OnInputLinksChanged(short)
{
    // ResolveElementType comes last because it walks only the list: a link on a connector in the
    // reserve counts once GrowInputs has brought it back.
    GrowInputs();
    TrimInputs();
    ResolveElementType();
}

void CInstAllArrayBuilder::OnOutputLinksChanged(short index)
{
    if (index == 0)
        ResolveElementType();
}

void CInstAllArrayBuilder::SetInputType(short index, int type)
{
    // The index is only checked, not used further: all inputs share one type, so a choice at one
    // input sets them all.
    if (index < 0 || index >= GetInputCount() || !Contains(ElementTypes(), type))
        return;
    // Choosing Template releases the fixed type, and the links decide again below.
    m_typeFixed = type != ctTemplate;
    if (m_typeFixed) {
        ApplyElementType(type);
        return;
    }
    GrowInputs();
    TrimInputs();
    ResolveElementType();
}

void CInstAllArrayBuilder::SetOutputType(short index, int type)
{
    // Template maps to Template here, so choosing it at the output releases the type as well.
    if (index == 0 && Contains(ArrayTypes(), type))
        SetInputType(0, ElementTypeOfArray(type));
}

IntArray* CInstAllArrayBuilder::R2L_GetIntArray(int id, short)
{
    // The array is a member that is refilled at each pull, so a pointer returned earlier sees the
    // new contents. Three inputs give two elements, as the last is the spare; an unlinked input in
    // the middle still adds its value, which keeps later elements at their index.
    m_ints.clear();
    for (int i = 0; i + 1 < GetInputCount(); ++i)
        m_ints.push_back(GetInput(i)->GetInt(id));
    return &m_ints;
}

FloatArray* CInstAllArrayBuilder::R2L_GetFloatArray(int id, short)
{
    m_floats.clear();
    for (int i = 0; i + 1 < GetInputCount(); ++i)
        m_floats.push_back(GetInput(i)->GetFloat(id));
    return &m_floats;
}

StringArray* CInstAllArrayBuilder::R2L_GetStringArray(int id, short)
{
    m_strings.clear();
    for (int i = 0; i + 1 < GetInputCount(); ++i)
        m_strings.push_back(GetInput(i)->GetString(id));
    return &m_strings;
}

void CInstAllArrayBuilder::L2R_TriggerId(int id, short)
{
    if (id == m_lastTriggerId)
        return;
    // Stored before the output fires, so a loop that comes back with the same id stops at the
    // check above.
    m_lastTriggerId = id;
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

void CInstAllArrayBuilder::SaveData(CArchive& ar)
{
    // Order and widths must match the newest branch of LoadData: one byte, then two ints.
    ar << static_cast<BYTE>(m_typeFixed ? 1 : 0) << m_elementType << (GetInputCount() - 1);
}

void CInstAllArrayBuilder::LoadData(CArchive& ar, WORD version)
{
    int count = 0;
    int type = ctTemplate;
    // Newer files hold flag, type and count. Those below kCurrentLayoutVersion have one more int
    // at the end, which must be read to keep the archive in step.
    if (version >= kFlaggedLayoutVersion) {
        BYTE fixed = 0;
        ar >> fixed;
        m_typeFixed = fixed != 0;
        type = ReadElementType(ar);
        ar >> count;
        if (version < kCurrentLayoutVersion) {
            int ignored = 0;
            ar >> ignored;
        }
    } else {
        // The oldest layout has no flag, so its type counts as fixed, and its count is one lower
        // than the number of elements: a stored 2 becomes 3, which with the constructor's input
        // makes four inputs, the last one spare.
        int ignored = 0;
        ar >> count >> ignored;
        type = ReadElementType(ar);
        m_typeFixed = true;
        ++count;
    }
    // Comes before Append, because CPinSide copies m_elementType when it is made; the added inputs
    // would otherwise get the old type.
    ApplyElementType(type);
    CPinSide<CConnectorIn>(*this, m_inputs, m_reserve, kBuilderInputColumn, m_elementType).Append(count);
}

// ---- Split ------------------------------------------------------------------------------

CInstAllArraySplit::CInstAllArraySplit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstGrowing(typeId, engine, parent, x, y, kLeastRows), m_elementType(ctTemplate)
{
    if (GetInputCount() == 0)
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, kArrayRow));
    if (GetOutputCount() == 0)
        AddOutput(std::make_unique<CConnectorOut>(this, 0, kSplitOutputColumn, PinRow(0)));
    GetOutput(0)->SetOffset(kSplitOutputColumn, PinRow(0));
    ApplyElementType(ctTemplate);
}

CInstAllArraySplit::~CInstAllArraySplit() = default;

std::vector<int> CInstAllArraySplit::GetAllowedInputTypes(short)
{
    return ArrayTypes();
}

std::vector<int> CInstAllArraySplit::GetAllowedOutputTypes(short)
{
    return ElementTypes();
}

void CInstAllArraySplit::DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    // The split's symbol is 8 wide from x - 1: the tabs end 2 short of it.
    DrawIndexTabs(g, position, zoom, GetOutputCount() - 1, false, position.X + kBodyWidth, 0.2f);
}

void CInstAllArraySplit::ApplyElementType(int type)
{
    // The builder's method mirrored: the outputs take the element type and the single input the
    // matching array type.
    m_elementType = type;
    for (int j = 0; j < GetOutputCount(); ++j)
        GetOutput(j)->SetType(type);
    if (CConnectorIn* input = GetInput(0))
        input->SetType(ArrayTypeOfElement(type));
}

void CInstAllArraySplit::GrowOutputs()
{
    CPinSide<CConnectorOut>(*this, m_outputs, m_reserve, kSplitOutputColumn, m_elementType).Grow();
}

void CInstAllArraySplit::TrimOutputs()
{
    CPinSide<CConnectorOut>(*this, m_outputs, m_reserve, kSplitOutputColumn, m_elementType).Trim();
}

CConnectorOut* CInstAllArraySplit::GetOutputForLink(short index)
{
    return CPinSide<CConnectorOut>(*this, m_outputs, m_reserve, kSplitOutputColumn, m_elementType).ForLink(index);
}

void CInstAllArraySplit::ResolveElementType()
{
    if (m_typeFixed)
        return;
    CConnectorIn* input = GetInput(0);
    // Here the input's source speaks first, so a linked Float array makes the candidate Float, and
    // each linked output must then agree. One id serves all the outputs asked.
    int candidate = input ? ElementTypeOfArray(input->GetSourceType()) : ctTemplate;
    const int id = NewTriggerId();
    for (int j = 0; j < GetOutputCount(); ++j) {
        CConnectorOut* output = GetOutput(j);
        if (output->HasLinks() && !Combine(candidate, output->GetLinkedInputType(id)))
            return;
    }
    ApplyElementType(candidate);
}

void CInstAllArraySplit::OnInputLinksChanged(short index)
{
    if (index == 0)
        ResolveElementType();
}

void CInstAllArraySplit::OnOutputLinksChanged(short)
{
    // The list is settled first, so that outputs brought back from the reserve take part in
    // choosing the type.
    GrowOutputs();
    TrimOutputs();
    ResolveElementType();
}

void CInstAllArraySplit::SetOutputType(short index, int type)
{
    if (index < 0 || index >= GetOutputCount() || !Contains(ElementTypes(), type))
        return;
    // As in the builder, a concrete type is fixed for all outputs, and Template hands the choice
    // back to the links.
    m_typeFixed = type != ctTemplate;
    if (m_typeFixed) {
        ApplyElementType(type);
        return;
    }
    GrowOutputs();
    TrimOutputs();
    ResolveElementType();
}

void CInstAllArraySplit::SetInputType(short index, int type)
{
    if (index == 0 && Contains(ArrayTypes(), type))
        SetOutputType(0, ElementTypeOfArray(type));
}

int CInstAllArraySplit::R2L_GetInt(int id, short index)
{
    CConnectorIn* input = GetInput(0);
    // No array is cached: each output pulls the input's array again and takes its own element. A
    // missing connector, a null array and an index outside it all end in 0, so outputs may
    // outnumber the elements.
    const IntArray* list = input ? input->GetIntArray(id) : nullptr;
    return list && index >= 0 && static_cast<std::size_t>(index) < list->size() ? (*list)[index] : 0;
}

float CInstAllArraySplit::R2L_GetFloat(int id, short index)
{
    CConnectorIn* input = GetInput(0);
    const FloatArray* list = input ? input->GetFloatArray(id) : nullptr;
    return list && index >= 0 && static_cast<std::size_t>(index) < list->size() ? (*list)[index] : 0.0f;
}

CString CInstAllArraySplit::R2L_GetString(int id, short index)
{
    CConnectorIn* input = GetInput(0);
    const StringArray* list = input ? input->GetStringArray(id) : nullptr;
    return list && index >= 0 && static_cast<std::size_t>(index) < list->size() ? (*list)[index] : CString();
}

void CInstAllArraySplit::L2R_TriggerId(int id, short)
{
    if (id == m_lastTriggerId)
        return;
    // Stored before the loop, so a trigger that returns with this id while the outputs are still
    // firing isn't passed on again.
    m_lastTriggerId = id;
    for (int j = 0; j + 1 < GetOutputCount(); ++j)
        GetOutput(j)->Trigger(id);
}

void CInstAllArraySplit::SaveData(CArchive& ar)
{
    // The spare isn't counted: four outputs are saved as 3, and loading appends 3 to the
    // constructor's one.
    ar << static_cast<BYTE>(m_typeFixed ? 1 : 0) << m_elementType << (GetOutputCount() - 1);
}

void CInstAllArraySplit::LoadData(CArchive& ar, WORD version)
{
    int count = 0;
    int type = ctTemplate;
    // These layouts aren't the builder's, so the two readers can't be merged. In the middle one
    // the extra int comes before the count and the type after it. The oldest has only count and
    // type; it leaves m_typeFixed as it was and takes the count unchanged.
    if (version >= kCurrentLayoutVersion) {
        BYTE fixed = 0;
        ar >> fixed;
        m_typeFixed = fixed != 0;
        type = ReadElementType(ar);
        ar >> count;
    } else if (version >= kFlaggedLayoutVersion) {
        BYTE fixed = 0;
        int ignored = 0;
        ar >> fixed >> ignored >> count;
        m_typeFixed = fixed != 0;
        type = ReadElementType(ar);
    } else {
        ar >> count;
        type = ReadElementType(ar);
    }
    // The type is applied first here too, so that the appended outputs are made with it.
    ApplyElementType(type);
    CPinSide<CConnectorOut>(*this, m_outputs, m_reserve, kSplitOutputColumn, m_elementType).Append(count);
}

REGISTER_COMPONENT_CLASS(CInstAllArrayBuilder, CreateComponentOf<CInstAllArrayBuilder>);
REGISTER_COMPONENT_CLASS(CInstAllArraySplit, CreateComponentOf<CInstAllArraySplit>);
