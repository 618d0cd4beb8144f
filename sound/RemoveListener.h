#pragma once

// Told when an object it holds a pointer to is about to go away; sound
// processes tell the output connectors that write values into their block.
template <class T>
class IRemoveListener {
public:
    virtual ~IRemoveListener() = default;
    virtual void OnRemove(T* object) = 0;
};
