#pragma once

// Reading the inputs and firing the outputs of the media components: those
// of the memory components, and the String input they lack.

#include "components/data/memory/MemPins.h"

inline CString PullString(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetString(id) : CString();
}
