#pragma once

// CInstPhidgets: the base of every Phidgets component. It owns the
// library's device handle, opens the device locally or through a Phidgets
// network server from the address text on input 1 when input 0 fires,
// checks that the device that attaches is of the component's kind, reports
// the attached state on output 0 and, on every attach, re-sends each
// linked setting input so that the device takes the schematic's values.
// It also keeps the last value of every output for the pulls, so that a
// family that only passes reports on needs no code of its own for them.
//
// Pins of every class: input 0 Trigger (open), input 1 String (address),
// output 0 Boolean (attached); the families add the rest.
//
// Address text, parts separated by "," (trimmed): none: any device of the
// kind; "serial": that local device; "serial,server id"; "serial,server
// id,password" or "serial,a.b.c.d,port"; "serial,address,port,password".
//
// Threads: the library calls the handlers on threads of its own; they
// reach only the component's PhidgetsCallbacks and post sync events. The
// rest (open, attach check, inputs, pulls, HandleSyncEvent) runs on the GUI
// thread. Event kinds: 0 attached, -1 detached, others an output index or
// a family's own code.

#include "components/hardware/InstIOComponentBases.h"
#include "components/hardware/phidgets/PhidgetsCallbacks.h"

#include <array>
#include <memory>
#include <vector>

// A family member's row: the library's create call of its kind and the
// device ids it accepts (0 ends the list; none: every device), and the
// attach handler when the family does more than report the attach.
struct PhidgetsKind {
    int (*PhidgetLibrary::*create)(PhidgetHandle*);
    std::array<int, 3> deviceIds;
    PhidgetEventHandler onAttach = nullptr;
};

class CInstPhidgets : public CInstIOComponentBase {
public:
    ~CInstPhidgets() override;

    void OnRemoved() override;
    void Initialise() override;
    DWORD GetRequiredDlls() override { return rdPhidgets; }
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void HandleSyncEvent(SyncEvent* event) override;

    bool IsDeviceAttached() const { return m_attached; }
    PhidgetHandle GetDeviceHandle() const { return m_callbacks->device; }

    // The library, after the check that warns once per process when it is missing.
    static const PhidgetLibrary* Library();

protected:
    CInstPhidgets(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, const PhidgetsKind& kind);

    // Registers the family's handlers (user pointer: &Callbacks()); the
    // base then registers attach and detach.
    virtual void RegisterHandlers(const PhidgetLibrary& /*library*/) {}
    virtual bool IsExpectedDevice(int deviceId);
    // A report of the family (kind >= 1): the base stores the event's value
    // as that output's and triggers it.
    virtual void OnReport(SyncEvent& event);
    // After the attach steps and the re-sending of the linked inputs, and
    // after the detach steps.
    virtual void OnAttached() {}
    virtual void OnDetached() {}
    // Before the linked inputs are re-sent on attach.
    virtual void BeforeResend() {}

    PhidgetsCallbacks& Callbacks() { return *m_callbacks; }
    // The library when a device handle exists and, with attached, the
    // device is attached; null otherwise.
    const PhidgetLibrary* Device(bool attached);
    // For a trigger on one of a family's own inputs first..last: the
    // library as Device gives it while the component is in an engine.
    // Any other input goes to the base's handling and gives null.
    const PhidgetLibrary* OwnInputDevice(int id, short index, short first, short last, bool attached);

    // The stored output values that the pulls answer.
    struct OutputValue {
        bool b = false;
        int i = 0;
        float f = 0.0f;
        CString s;
    };
    OutputValue& Value(int output) { return m_values[static_cast<std::size_t>(output)]; }
    void Fire(int output, int id);
    void Fire(int output) { Fire(output, NewTriggerId()); }
    void FireRange(int first, int last);

private:
    void Open(int id);
    void Attach();
    void Detach();
    void CloseDevice();

    const PhidgetsKind& m_kind;
    std::unique_ptr<PhidgetsCallbacks> m_callbacks;
    bool m_attached = false;
    std::vector<OutputValue> m_values;
};

// Address parts and the open call they select; exposed for the tests of
// the address forms.
bool IsDottedAddress(const CString& part);
