#pragma once

// IKeyListener: a component that hears the keys pressed and released on the
// schematic window, with the window's virtual-key code, repeat count and
// flags. It registers with its engine's keyboard (CSynthMidiDevices) and
// leaves before it dies. Both operations do nothing by default.

#include "platform/WinTypes.h"

class IKeyListener {
public:
    virtual ~IKeyListener() = default;
    virtual void OnKeyDown(UINT /*keyCode*/, UINT /*repeatCount*/, UINT /*flags*/) {}
    virtual void OnKeyUp(UINT /*keyCode*/, UINT /*repeatCount*/, UINT /*flags*/) {}
};
