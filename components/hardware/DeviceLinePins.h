#pragma once

// The pins of a device line whose role changes at run time (an input, an
// output, an analog channel, a timer): the pin that the role leaves idle
// takes the grey type of its kind, so that the schematic shows which end
// of the line is live. And the redraw that follows, only while the
// component's module is the one on view.

#include "model/ConnectorTypeId.h"

class CInst;

enum class LineRole { AnalogInput, DigitalInput, DigitalOutput, TimerCounter };

struct LinePinTypes {
    int input;  // the type of the line's input pin
    int output; // the type of the line's output pin
};

constexpr LinePinTypes PinTypesOf(LineRole role)
{
    switch (role) {
    case LineRole::AnalogInput: return {ctPlainFloat, ctFloat};
    case LineRole::DigitalInput: return {ctPlainBoolean, ctBoolean};
    case LineRole::DigitalOutput: return {ctBoolean, ctPlainBoolean};
    case LineRole::TimerCounter: return {ctPlainBoolean, ctInt};
    }
    return {ctPlainBoolean, ctBoolean};
}

// Sets the type of the given pin (-1: none) of the component.
void RetypeInput(CInst& component, int input, int type);
void RetypeOutput(CInst& component, int output, int type);

// Redraws the whole view (target null) or the component alone, when the
// component's module is on view.
void RedrawIfOnView(CInst& component, CInst* target);
