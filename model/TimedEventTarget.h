#pragma once

// What timed events and the scheduler need of the component an event is for
// and of the output connector it is sent over. CInst and CConnectorOut
// implement these.

#include "platform/WinTypes.h"

class CTimedEventBase;

class ITimedEventTarget {
public:
    // The event arrives for the component (CInst::T_Event); index is the
    // event's index: a connector or pin index, or a code of the sender.
    virtual void T_Event(CTimedEventBase* event, short index) = 0;
    // One scheduler pass has fired more events than its limit, this one
    // among them. A Ruby component goes into its error state and answers
    // true; other components ignore it.
    virtual bool OnEventFlood() { return false; }

protected:
    ~ITimedEventTarget() = default;
};

class ITimedEventOutput {
public:
    // The component that owns the connector.
    virtual ITimedEventTarget* GetEventOwner() const = 0;
    // Delivers the event over every link of the connector
    // (CConnectorOut::SendTimedEvent): with two or more links the event's
    // value is stashed once and unstashed before each link.
    virtual void SendTimedEvent(CTimedEventBase* event) = 0;

protected:
    ~ITimedEventOutput() = default;
};
