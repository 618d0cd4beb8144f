#include "engine/TimedEventTrigger.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"

void CTimedEventTrigger::Fire()
{
    if (m_connector) {
        // A Ruby component's output takes the carried value first in
        // CTimedEventRubyTrigger (ruby/), which comes here for any other.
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
