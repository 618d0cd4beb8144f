#pragma once

// Changes of a component's pins that may come on any thread, such as a names
// trigger delivered on the audio thread or a timer's. The GUI thread draws
// the pins holding the view mutex, and the audio side walks them holding
// EngineMutex, so the change holds both. A thread that holds EngineMutex may
// only try the view mutex (lock order, sound/EngineMutex.h): when the view
// mutex is free the change runs at once; when the GUI is drawing, it goes to
// the GUI thread's next event pass, as an event of the component.

#include <functional>

class CInst;

// Runs change under the view mutex and EngineMutex, then after with neither
// held (the triggers and rebuilds that follow a change), at once or on the
// GUI thread as above; without an engine that draws, both at once. True
// when they ran at once.
bool ChangeDrawnPins(CInst& component, std::function<void()> change, std::function<void()> after);

// Drops the changes of component still waiting for the GUI thread: for the
// destructor of a component that makes them.
void ForgetDrawnPinChanges(CInst& component);
