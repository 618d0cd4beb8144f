#include "engine/TimedEventTrigger.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"

void CTimedEventTrigger::Fire()
{
    if (m_connector) {
        // The output's Ruby component receives the carried value here (a
        // set-output-value work item) once the Ruby host exists.
        auto* output = dynamic_cast<CConnectorOut*>(m_connector);
        CInst* owner = output ? output->GetOwner() : nullptr;
        if (owner)
            output->Trigger(owner->NewTriggerId());
        return;
    }
    if (m_input) {
        if (CInst* owner = m_input->GetOwner())
            m_input->Trigger(owner->NewTriggerId());
        return;
    }
    if (m_target)
        m_target->T_Event(this, m_index);
}
