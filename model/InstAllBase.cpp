/*
 * Settles a component's connector types on one row of a table of allowed combinations. Link
 * changes, user picks and loading go through ResolveTypes, which gathers one type per connector,
 * inputs first and then outputs, and passes the list to ScoreTypeRows, which writes the winning
 * row back to the connectors. The two fixed lists steer both steps: a listed connector ignores its
 * links and weighs more, and it leaves the list when the winning row gives it another type. The
 * rows come from a pure virtual method, so types cannot be resolved until the subclass is
 * constructed.
 */
#include "model/InstAllBase.h"

#include "model/ComponentTypeTable.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {

// Files from this version on save the full type data; from the older one
// on, one fixed byte and one type for every connector.
constexpr WORD kFullTypeDataVersion = 148;
constexpr WORD kSingleTypeVersion = 128;

// Row-scoring weights.
constexpr int kOpenWeight = 1;
// The changed connector outweighs four fixed ones (50 against 40); against five the scores tie and
// the earlier row wins. One fixed connector beats three plain ones (10 against 9) but not four
// (12).
constexpr int kChangedWeight = 50;
constexpr int kFixedWeight = 10;
constexpr int kPlainWeight = 3;

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Erases every occurrence, so an index that was loaded twice is gone after one call.
void Remove(std::vector<int>& list, int value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Template and 0 come before every real type; 0 before Template.
int AllowedOrderKey(int type)
{
    if (type == ctNone)
        return -2;
    if (type == ctTemplate)
        return -1;
    return type;
}

} // namespace

// The base gets the current id, while m_requestedTypeId keeps the one passed in for the later
// lookups. The presets are written straight to the connectors, since ResolveTypes would call the
// pure virtual GetTypeCombinations during construction; LoadData fits them to the rows later.
CInstAllBase::CInstAllBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(static_cast<short>(GetCurrentTypeId(typeId)), engine, parent, x, y), m_requestedTypeId(typeId)
{
    ApplyLegacyPins();
    QueueForInit();
}

CInstAllBase::~CInstAllBase() = default;

void CInstAllBase::ApplyLegacyPins()
{
    const LegacyPinRow* row = FindLegacyPinRow(m_requestedTypeId);
    if (!row)
        return;
    const short types[] = {row->firstInputType, row->secondInputType};
    for (int i = 0; i < 2; ++i) {
        CConnectorIn* input = GetInput(i);
        // A negative preset leaves the input's type alone.
        if (types[i] < 0 || !input)
            continue;
        input->SetType(types[i]);
        if (row->fixed && !IsInputFixed(i))
            m_fixedInputs.push_back(i);
    }
}

// ---- Allowed types --------------------------------------------------------------

std::vector<int> CInstAllBase::AllowedTypesOfColumn(std::size_t column)
{
    // Rows too short for the column are skipped, so a column beyond every row gives an empty list
    // and allows no type. With real type ids, the rows {5, 7}, {5, 9} and {6, 7} give 5, 6 for
    // column 0 and 7, 9 for column 1.
    std::vector<int> allowed;
    for (const TypeRow& row : GetTypeCombinations())
        if (column < row.size() && !Contains(allowed, row[column]))
            allowed.push_back(row[column]);
    std::stable_sort(allowed.begin(), allowed.end(),
                     [](int a, int b) { return AllowedOrderKey(a) < AllowedOrderKey(b); });
    return allowed;
}

std::vector<int> CInstAllBase::GetAllowedInputTypes(short index)
{
    if (index < 0)
        return {};
    return AllowedTypesOfColumn(static_cast<std::size_t>(index));
}

std::vector<int> CInstAllBase::GetAllowedOutputTypes(short index)
{
    if (index < 0)
        return {};
    // Output columns follow the input columns: with two inputs, output 0 is column 2.
    return AllowedTypesOfColumn(static_cast<std::size_t>(GetInputCount() + index));
}

bool CInstAllBase::IsAllowedInputType(short index, int type)
{
    return Contains(GetAllowedInputTypes(index), type);
}

bool CInstAllBase::IsAllowedOutputType(short index, int type)
{
    return Contains(GetAllowedOutputTypes(index), type);
}

bool CInstAllBase::IsInputFixed(int index) const
{
    return Contains(m_fixedInputs, index);
}

bool CInstAllBase::IsOutputFixed(int index) const
{
    return Contains(m_fixedOutputs, index);
}

// ---- Resolution -------------------------------------------------------------------

bool CInstAllBase::ResolveTypes(bool fromLinks, int changed)
{
    std::vector<int> current;
    bool anyChange = false;
    for (int i = 0; i < GetInputCount(); ++i) {
        CConnectorIn* input = GetInput(i);
        const int type = input->GetType();
        if (!fromLinks || IsInputFixed(i)) {
            current.push_back(type);
            continue;
        }
        const int source = input->GetSourceType();
        // A source type that no row has in this column becomes Template, which leaves the
        // connector open for the winning row to fill.
        const int proposal = IsAllowedInputType(static_cast<short>(i), source) ? source : ctTemplate;
        if (proposal != type) {
            input->SetType(proposal);
            anyChange = true;
        }
        current.push_back(proposal);
    }
    for (int j = 0; j < GetOutputCount(); ++j) {
        CConnectorOut* output = GetOutput(j);
        const int type = output->GetType();
        if (!fromLinks || IsOutputFixed(j)) {
            current.push_back(type);
            continue;
        }
        // Each output asks with a new id, because a component that has already handled an id may
        // ignore a second wave with it.
        const int linked = output->GetLinkedInputType(NewTriggerId());
        const int proposal = IsAllowedOutputType(static_cast<short>(j), linked) ? linked : ctTemplate;
        if (proposal != type) {
            output->SetType(proposal);
            anyChange = true;
        }
        current.push_back(proposal);
    }
    // ScoreTypeRows must stand first: with anyChange on the left, the short circuit would skip
    // applying the row whenever a proposal had changed a type.
    return ScoreTypeRows(current, changed) || anyChange;
}

bool CInstAllBase::ScoreTypeRows(const std::vector<int>& current, int changed)
{
    const int inputs = GetInputCount();
    const int connectors = inputs + GetOutputCount();
    std::vector<int> weights(static_cast<std::size_t>(connectors), 0);
    for (int p = 0; p < connectors; ++p) {
        int& weight = weights[static_cast<std::size_t>(p)];
        const bool fixed = p < inputs ? IsInputFixed(p) : IsOutputFixed(p - inputs);
        // An open connector weighs 1 even when it is the changed one, and it scores only in rows
        // that hold Template in its column.
        if (p >= static_cast<int>(current.size()))
            weight = 0;
        else if (current[static_cast<std::size_t>(p)] == ctTemplate)
            weight = kOpenWeight;
        else if (p == changed)
            weight = kChangedWeight;
        else if (fixed)
            weight = kFixedWeight;
        else
            weight = kPlainWeight;
    }

    const TypeRows& rows = GetTypeCombinations();
    const TypeRow* best = nullptr;
    int bestScore = -1;
    for (const TypeRow& row : rows) {
        const std::size_t length = std::min({row.size(), current.size(), weights.size()});
        int score = 0;
        for (std::size_t k = 0; k < length; ++k)
            if (current[k] == row[k])
                score += weights[k];
        // Only a higher score replaces the best row, so the order of the table decides ties.
        // Starting from -1 lets the first row win even with a score of 0.
        if (score > bestScore) {
            bestScore = score;
            best = &row;
        }
    }

    bool anyChange = false;
    std::size_t k = 0;
    // Hands out the row's types one after another, so each connector must take exactly one, inputs
    // before outputs. Past the end of the row, or with an empty table, the connector gets
    // Template.
    auto next = [&]() { return best && k < best->size() ? (*best)[k++] : static_cast<int>(ctTemplate); };
    auto apply = [&](CConnectorBase& connector, std::vector<int>& fixedList, int index) {
        const int type = next();
        if (type == connector.GetType())
            return;
        // A row that overrules a fixed type also ends the fixing, so the connector follows its
        // links from the next resolution on.
        Remove(fixedList, index);
        connector.SetType(type);
        anyChange = true;
    };
    for (int i = 0; i < inputs; ++i)
        apply(*GetInput(i), m_fixedInputs, i);
    for (int j = 0; j < GetOutputCount(); ++j)
        apply(*GetOutput(j), m_fixedOutputs, j);
    return anyChange;
}

// ---- Changes from the editor and from links -----------------------------------------

void CInstAllBase::SetInputType(short index, int type)
{
    // CInst answers false from CanChangeInputType, so a class must override it before a pick has
    // any effect here.
    if (index < 0 || index >= GetInputCount() || !CanChangeInputType(index) || !IsAllowedInputType(index, type))
        return;
    CConnectorIn* input = GetInput(index);
    const int old = input->GetType();
    input->SetType(type);
    if (type == ctTemplate)
        Remove(m_fixedInputs, index);
    else if (!IsInputFixed(index))
        m_fixedInputs.push_back(index);
    // ResolveTypes does not count the SetType above as a change, so the comparison with the old
    // type catches a pick that the rows accept as it is. OnTypesChanged and FireOutput share one
    // id and so belong to the same wave.
    if (ResolveTypes(true, index) || input->GetType() != old) {
        const int id = NewTriggerId();
        OnTypesChanged(id);
        FireOutput(id);
    }
}

void CInstAllBase::SetOutputType(short index, int type)
{
    if (index < 0 || index >= GetOutputCount() || !CanChangeOutputType(index) || !IsAllowedOutputType(index, type))
        return;
    CConnectorOut* output = GetOutput(index);
    const int old = output->GetType();
    output->SetType(type);
    if (type == ctTemplate)
        Remove(m_fixedOutputs, index);
    else if (!IsOutputFixed(index))
        m_fixedOutputs.push_back(index);
    // The position counts the inputs first: output 1 of a component with three inputs is passed as
    // 4.
    if (ResolveTypes(true, GetInputCount() + index) || output->GetType() != old) {
        const int id = NewTriggerId();
        OnTypesChanged(id);
        FireOutput(id);
    }
}

void CInstAllBase::OnInputLinksChanged(short index)
{
    if (index < 0 || index >= GetInputCount() || IsInputFixed(index))
        return;
    CConnectorIn* input = GetInput(index);
    const int old = input->GetType();
    input->SetType(ctTemplate);
    // With -1 no connector gets the weight of a user's pick. Unlike after a pick, FireOutput is
    // not called here.
    if (ResolveTypes(true, -1) || input->GetType() != old)
        OnTypesChanged(NewTriggerId());
}

void CInstAllBase::OnOutputLinksChanged(short index)
{
    if (index < 0 || index >= GetOutputCount() || IsOutputFixed(index))
        return;
    CConnectorOut* output = GetOutput(index);
    const int old = output->GetType();
    output->SetType(ctTemplate);
    if (ResolveTypes(true, -1) || output->GetType() != old)
        OnTypesChanged(NewTriggerId());
}

void CInstAllBase::FireOutput(int id)
{
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

// ---- Saved data ---------------------------------------------------------------------

void CInstAllBase::SetIdsWithoutTypeData(std::initializer_list<short> ids)
{
    // Tests the requested id, since the older ids share the current one. LoadData reads the flag,
    // so this has to be called before it.
    m_readsTypeData = std::find(ids.begin(), ids.end(), m_requestedTypeId) == ids.end();
}

bool CInstAllBase::IsOutputOfType(short index, int type)
{
    CConnectorOut* output = index >= 0 ? GetOutput(index) : nullptr;
    return output && output->GetType() == type;
}

void CInstAllBase::LoadData(CArchive& ar, WORD version)
{
    if (m_readsTypeData)
        LoadTypeData(ar, version);
    else
        ResolveTypes(false, -1);
}

void CInstAllBase::LoadTypeData(CArchive& ar, WORD version)
{
    m_fixedInputs.clear();
    m_fixedOutputs.clear();
    if (version >= kFullTypeDataVersion) {
        int count = 0;
        ar >> count;
        for (int i = 0; i < count; ++i) {
            int type = 0;
            ar >> type;
            // The value is read before it is checked, so a surplus connector or a type that no row
            // allows is dropped without losing the place in the archive.
            if (i < GetInputCount() && IsAllowedInputType(static_cast<short>(i), type))
                GetInput(i)->SetType(type);
        }
        ar >> count;
        for (int j = 0; j < count; ++j) {
            int type = 0;
            ar >> type;
            if (j < GetOutputCount() && IsAllowedOutputType(static_cast<short>(j), type))
                GetOutput(j)->SetType(type);
        }
        ar >> count;
        for (int k = 0; k < count; ++k) {
            int index = 0;
            ar >> index;
            if (index >= 0 && index < GetInputCount() && CanChangeInputType(static_cast<short>(index)))
                m_fixedInputs.push_back(index);
        }
        ar >> count;
        for (int k = 0; k < count; ++k) {
            int index = 0;
            ar >> index;
            if (index >= 0 && index < GetOutputCount() && CanChangeOutputType(static_cast<short>(index)))
                m_fixedOutputs.push_back(index);
        }
    } else if (version >= kSingleTypeVersion) {
        // The single type is offered to every connector and taken where its column allows it; the
        // byte can fix inputs only.
        BYTE fixed = 0;
        int type = 0;
        ar >> fixed >> type;
        for (int i = 0; i < GetInputCount(); ++i) {
            if (!IsAllowedInputType(static_cast<short>(i), type))
                continue;
            GetInput(i)->SetType(type);
            if (fixed && CanChangeInputType(static_cast<short>(i)))
                m_fixedInputs.push_back(i);
        }
        for (int j = 0; j < GetOutputCount(); ++j)
            if (IsAllowedOutputType(static_cast<short>(j), type))
                GetOutput(j)->SetType(type);
    }
    // For files older than both gates nothing was read, and the types the connectors already had
    // are fitted to the rows.
    ResolveTypes(false, -1);
}

void CInstAllBase::SaveData(CArchive& ar)
{
    // The order and the int counts must match the newest branch of LoadTypeData; a change here
    // needs a new version gate there.
    ar << GetInputCount();
    for (int i = 0; i < GetInputCount(); ++i)
        ar << GetInput(i)->GetType();
    ar << GetOutputCount();
    for (int j = 0; j < GetOutputCount(); ++j)
        ar << GetOutput(j)->GetType();
    ar << static_cast<int>(m_fixedInputs.size());
    for (int index : m_fixedInputs)
        ar << index;
    ar << static_cast<int>(m_fixedOutputs.size());
    for (int index : m_fixedOutputs)
        ar << index;
}
