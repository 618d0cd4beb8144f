#pragma once

// A listener that an object tells when it is taken apart, so that holders of
// plain pointers to it can forget them (a sound process tells the outputs
// that feed values into its data block).

template <class T>
class IRemoveListener {
public:
    virtual ~IRemoveListener() = default;
    virtual void OnRemove(T* removed) = 0;
};
