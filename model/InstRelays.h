#pragma once

// Relays for components that pass calls across a module boundary.
//
// TPullRelay answers the pulls (R2L_*) that arrive at its outputs by asking
// an input connector that the subclass names, with the other arguments
// unchanged; TPushRelay sends the pushes (L2R_*, T_Event) that arrive at its
// inputs on through an output connector that the subclass names. A null
// connector gives the neutral answer (false, 0, empty, null) and does
// nothing. The module uses both; the module's input port pulls and its
// output port pushes.
//
// The stream-code requests (offset allocation, code emission, sound and data
// initialisation, offsets) cross the boundary like any pull, so a stream
// chain links through modules as if they were not there; point arrays and
// image matrices never cross a boundary (Stop in RelayOperations.inc).

#include "model/Inst.h"

template <class Base>
class TPullRelay : public Base {
public:
    using Base::Base;

    // The connector that answers a pull arriving at output index, or null.
    virtual CConnectorIn* GetPullTarget(short index, LPCSTR operation) = 0;

    // The R2L rows of RelayOperations.inc marked Relay; R2L_SetCapture by hand.
#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_OVERRIDE(module, result, R2L_##name, QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__))
#define QM_L2R(...)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

    // ---- Special: the capture passes on without the capturing link --------
    void R2L_SetCapture(int id, CLink* link, short index) override;
};

template <class Base>
class TPushRelay : public Base {
public:
    using Base::Base;

    // The connector that sends on a push arriving at input index, or null.
    virtual CConnectorOut* GetPushTarget(short index, LPCSTR operation) = 0;

    // The L2R rows of RelayOperations.inc marked Relay; the trigger and the
    // timed event by hand.
#define QM_R2L(...)
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_OVERRIDE(module, result, L2R_##name, QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__))
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"

    // ---- Special: sent on under the connectors' own names -------------------
    void L2R_TriggerId(int id, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;
};
