/*
 * Two ways of handling Booleans. The gates share one trigger method in their base class and work
 * out their result only when pulled, keeping no value of their own. The edge components pull their
 * input at the trigger itself, compare it with the stored m_last and fire only on the change they
 * watch for, so that one bit is saved with the document.
 */
#include "components/data/adaptive/InstBooleanLogic.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/RunTimeId.h"
#include "platform/Archive.h"

namespace {

constexpr WORD kLastValueVersion = 40;

bool Pull(CInst& component, int input, int id)
{
    // A missing connector reads as false, which makes Not give true.
    CConnectorIn* connector = component.GetInput(input);
    return connector && connector->GetBoolean(id);
}

void Fire(CInst& component, int id)
{
    if (CConnectorOut* output = component.GetOutput(0))
        output->Trigger(id);
}

} // namespace

void CInstBooleanGate::L2R_TriggerId(int id, short /*index*/)
{
    if (UpdateIfChanged(id, m_lastTriggerId))
        Fire(*this, id);
}

bool CInstBooleanAnd::R2L_GetBoolean(int id, short /*index*/)
{
    return Pull(*this, 0, id) && Pull(*this, 1, id);
}

bool CInstBooleanOr::R2L_GetBoolean(int id, short /*index*/)
{
    return Pull(*this, 0, id) || Pull(*this, 1, id);
}

bool CInstBooleanXOr::R2L_GetBoolean(int id, short /*index*/)
{
    // Xor needs both values. The separate variable fixes the order of the pulls, since C++ leaves
    // the order of the operands of != open.
    const bool second = Pull(*this, 1, id);
    return Pull(*this, 0, id) != second;
}

bool CInstBoolNot::R2L_GetBoolean(int id, short /*index*/)
{
    return !Pull(*this, 0, id);
}

CInstBoolEdge::CInstBoolEdge(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool rising)
    : CInst(typeId, engine, parent, x, y), m_rising(rising)
{}

void CInstBoolEdge::L2R_TriggerId(int id, short /*index*/)
{
    const bool value = Pull(*this, 0, id);
    // m_last starts as false, so a first true counts as a rising edge but a first false isn't a
    // falling one.
    const bool edge = m_rising ? !m_last && value : m_last && !value;
    // Stored before firing: if the trigger leads back here, the same value no longer counts as an
    // edge.
    m_last = value;
    if (edge)
        Fire(*this, id);
}

void CInstBoolEdge::LoadData(CArchive& ar, WORD version)
{
    // Older files hold no byte for this component; reading one would shift everything read after
    // it.
    if (version < kLastValueVersion)
        return;
    BYTE last = 0;
    ar >> last;
    m_last = last != 0;
}

void CInstBoolEdge::SaveData(CArchive& ar)
{
    ar << static_cast<BYTE>(m_last ? 1 : 0);
}

REGISTER_COMPONENT_CLASS(CInstBooleanAnd, CreateComponentOf<CInstBooleanAnd>);
REGISTER_COMPONENT_CLASS(CInstBooleanOr, CreateComponentOf<CInstBooleanOr>);
REGISTER_COMPONENT_CLASS(CInstBooleanXOr, CreateComponentOf<CInstBooleanXOr>);
REGISTER_COMPONENT_CLASS(CInstBoolNot, CreateComponentOf<CInstBoolNot>);
REGISTER_COMPONENT_CLASS(CInstBoolToTrue, CreateComponentOf<CInstBoolToTrue>);
REGISTER_COMPONENT_CLASS(CInstBoolToFalse, CreateComponentOf<CInstBoolToFalse>);
