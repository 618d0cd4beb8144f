/*
 * Counts triggers against a stored divisor and lets one through when the count reaches it. The
 * divisor is pulled at initialisation, on a trigger at input 1 and when that input's links change,
 * but not while counting.
 */
#include "components/system/InstTriggerDiv.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

CInstTriggerDiv::CInstTriggerDiv(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstTriggerDiv::ReadDivisor(int id)
{
    CConnectorIn* input = GetInput(1);
    m_divisor = input ? input->GetInt(id) : 1;
    m_count = 0;
}

void CInstTriggerDiv::Initialise()
{
    ReadDivisor(NewTriggerId());
}

void CInstTriggerDiv::OnInputLinksChanged(short index)
{
    if (index == 1)
        ReadDivisor(NewTriggerId());
}

bool CInstTriggerDiv::IsInputActive(int index)
{
    if (index == 0)
        return false;
    CConnectorIn* input = GetInput(index);
    return input && input->HasLinks();
}

void CInstTriggerDiv::L2R_TriggerId(int id, short index)
{
    if (index == 1) {
        ReadDivisor(NewTriggerId());
        return;
    }
    if (index != 0)
        return;
    // With a divisor of 3 the count runs 1, 2, 3: two triggers are swallowed, the third clears the
    // count and goes out under its own id.
    if (++m_count < m_divisor)
        return;
    m_count = 0;
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

REGISTER_COMPONENT_CLASS(CInstTriggerDiv, CreateComponentOf<CInstTriggerDiv>);
