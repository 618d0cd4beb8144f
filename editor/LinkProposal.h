#pragma once

// LinkProposal: a link the editor offers to make from an output of one
// component (the first) to an input of another (the second), shown blinking
// until it is made. Pins are numbered inputs first, then outputs, so the
// first pin is at least the first component's input count and the second
// pin is an input index; -1 is no pin.
//
// Equality compares the two components and the two pins; the handles' flash
// flags do not count.
//
// Threads: the GUI thread.

#include "model/ModuleRef.h"
#include "platform/Geometry.h"

struct LinkProposal {
    CModuleRef first;
    CModuleRef second;
    int firstPin = -1;
    int secondPin = -1;

    LinkProposal() = default;
    LinkProposal(const CModuleRef& firstComponent, int first_pin, const CModuleRef& secondComponent, int second_pin)
        : first(firstComponent), second(secondComponent), firstPin(first_pin), secondPin(second_pin)
    {}

    void Clear() { *this = LinkProposal(); }
    // Where the pins lie in schematic pixels at the zoom; (0, 0) for a pin
    // the component does not have.
    PointF GetFirstPinPos(float zoom) const;
    PointF GetSecondPinPos(float zoom) const;

    bool operator==(const LinkProposal& other) const = default;
};
