#pragma once

// LinkProposal: a link the editor offers to make between an output of one
// component and an input of another, shown blinking until it is made.

#include "model/ModuleRef.h"

struct LinkProposal {
    CModuleRef source;
    CModuleRef target;
    int sourceOutput = 0;
    int targetInput = 0;

    bool operator==(const LinkProposal& other) const = default;
};
