/*
 * Chooses between two inputs by a Boolean selector, separately for values and for triggers. A pull
 * reaches Refresh, which captures the chosen input once per run of equal ids; a trigger reads the
 * selector afresh and fires the output only if it concerns the chosen input or a changed selector.
 */
#include "components/data/switches/InstAllSelect.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "platform/Archive.h"

namespace {

// The type data of files of this version is in the older layout.
constexpr WORD kOlderLayoutVersion = 148;
constexpr WORD kOlderLayout = 147;

} // namespace

CInstAllSelect::CInstAllSelect(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllHoldBase(typeId, engine, parent, x, y)
{}

const CInstAllBase::TypeRows& CInstAllSelect::GetTypeCombinations()
{
    static const TypeRows rows = [] {
        TypeRows built;
        // Both value inputs and the output share the type and the selector stays Boolean: 20 gives
        // {20, 20, ctBoolean, 20}.
        for (int t : {20, 2, 3, 1, 15, 13, 8, 23, 24, 33})
            built.push_back({t, t, ctBoolean, t});
        return built;
    }();
    return rows;
}

bool CInstAllSelect::PullSelector(int id)
{
    CConnectorIn* selector = GetInput(2);
    return selector && selector->GetBoolean(id);
}

void CInstAllSelect::Evaluate(int id)
{
    CaptureInput(PullSelector(id) ? 1 : 0, id, false, true);
}

void CInstAllSelect::Refresh(int id)
{
    if (id == m_lastRequestId)
        return;
    // Stored before evaluating, so a pull that loops back here with the same id gets the held
    // value instead of recursing.
    m_lastRequestId = id;
    Evaluate(id);
}

void CInstAllSelect::L2R_TriggerId(int id, short index)
{
    const bool selector = PullSelector(id);
    bool passes = false;
    switch (index) {
    case 0: passes = !selector; break;
    case 1: passes = selector; break;
    case 2:
        // Only triggers on the selector input update the remembered state: true after true passes
        // nothing, false after true fires.
        passes = selector != m_lastSelector;
        m_lastSelector = selector;
        break;
    default: break;
    }
    if (passes)
        FireOutput(id);
}

void CInstAllSelect::SaveData(CArchive& ar)
{
    CInstAllBase::SaveData(ar);
    ar << static_cast<BYTE>(m_lastSelector ? 1 : 0);
}

void CInstAllSelect::LoadData(CArchive& ar, WORD version)
{
    if (ReadsTypeData())
        LoadTypeData(ar, version == kOlderLayoutVersion ? kOlderLayout : version);
    else
        CInstAllBase::LoadData(ar, version);
    BYTE state = 0;
    ar >> state;
    m_lastSelector = state != 0;
    // Forgets the last request, so a held value from before loading is not taken as current.
    m_lastRequestId = -1;
}

REGISTER_COMPONENT_CLASS(CInstAllSelect, CreateComponentOf<CInstAllSelect>);
