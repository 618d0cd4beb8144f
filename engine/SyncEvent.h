#pragma once

// Typed values that threads other than the engine's hand to a component
// through the sync-event queue. index is the sender's code: which output,
// or which kind of news.

#include "engine/SyncHandle.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <array>

// Twenty 32-bit values of a spatial sensor, kept as they came.
using SpatialSample = std::array<DWORD, 20>;
static_assert(sizeof(SpatialSample) == 80);

class SyncEvent {
public:
    explicit SyncEvent(int index) : m_index(index) {}
    virtual ~SyncEvent(); // releases the handle's reference
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    // The payload when the event is of that kind, else null.
    virtual const float* AsFloat() const { return nullptr; }
    virtual const int* AsInt() const { return nullptr; }
    virtual const bool* AsBool() const { return nullptr; }
    virtual const CString* AsString() const { return nullptr; }
    virtual const SpatialSample* AsSpatial() const { return nullptr; }

    int GetIndex() const { return m_index; }
    CSyncHandle* GetHandle() const { return m_handle; }
    // One reference of the target's handle; set once, when posted.
    void SetHandle(CSyncHandle* handle) { m_handle = handle; }

private:
    CSyncHandle* m_handle = nullptr;
    int m_index;
};

class SyncEventBool final : public SyncEvent {
public:
    SyncEventBool(bool value, int index) : SyncEvent(index), m_value(value) {}
    const bool* AsBool() const override { return &m_value; }

private:
    bool m_value;
};

class SyncEventFloat final : public SyncEvent {
public:
    SyncEventFloat(float value, int index) : SyncEvent(index), m_value(value) {}
    const float* AsFloat() const override { return &m_value; }

private:
    float m_value;
};

class SyncEventInt final : public SyncEvent {
public:
    SyncEventInt(int value, int index) : SyncEvent(index), m_value(value) {}
    const int* AsInt() const override { return &m_value; }

private:
    int m_value;
};

class SyncEventString final : public SyncEvent {
public:
    SyncEventString(const CString& text, int index) : SyncEvent(index), m_text(text) {}
    const CString* AsString() const override { return &m_text; }

private:
    CString m_text;
};

class SyncEventSpatial final : public SyncEvent {
public:
    SyncEventSpatial(const SpatialSample& sample, int index) : SyncEvent(index), m_sample(sample) {}
    const SpatialSample* AsSpatial() const override { return &m_sample; }

private:
    SpatialSample m_sample;
};
