/*
 * Keeps the process's open MIDI input and output devices in two tables of slots indexed by device
 * id, and opens, feeds and closes them. Access to a table goes through a CLockedTable object,
 * which holds that table's lock for as long as it lives. Opening fills a slot or reuses the device
 * already in it, and a failed opening empties it again. The device counts are read from the system
 * once and kept until ForgetMidiDeviceCounts.
 */
#include "sound/midi/MidiDevices.h"

#include "platform/MessageBox.h"
#include "platform/MidiSystem.h"
#include "sound/midi/MidiExceptions.h"
#include "sound/midi/MidiInDevice.h"
#include "sound/midi/MidiOutDevice.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace {

// One table of device slots with its count. Each table has a lock of its
// own: an input's delivery may send to an output (a device's MIDI passed
// on), while detaching from the inputs waits for such a delivery.
template <class Device>
struct MidiDeviceTable {
    std::mutex lock;
    std::array<std::unique_ptr<Device>, kMidiDeviceSlots> slots;
    int count = -1; // -1: not read yet
};

// The mutex is not recursive: a function holding one of these must not create a second for the
// same device type, directly or through a call such as GetMidiInDeviceCount.
template <class Device>
class CLockedTable {
public:
    CLockedTable() : m_lock(Table().lock) {}
    MidiDeviceTable<Device>* operator->() { return &Table(); }

private:
    static MidiDeviceTable<Device>& Table()
    {
        // Created on first use, one per device type.
        static MidiDeviceTable<Device> table;
        return table;
    }
    std::lock_guard<std::mutex> m_lock;
};

using CLockedInputs = CLockedTable<CMIDIInDevice>;
using CLockedOutputs = CLockedTable<CMIDIOutDevice>;

} // namespace

int GetMidiInDeviceCount()
{
    CLockedInputs table;
    if (table->count < 0)
        table->count = static_cast<int>(midiInGetNumDevs());
    return table->count;
}

int GetMidiOutDeviceCount()
{
    CLockedOutputs table;
    if (table->count < 0)
        table->count = static_cast<int>(midiOutGetNumDevs());
    return table->count;
}

CString GetMidiInDeviceName(int deviceId)
{
    MIDIINCAPSA caps{};
    // The sign is tested first because the cast would turn a negative id into a huge unsigned one.
    if (deviceId < 0 || midiInGetDevCapsA(static_cast<UINT_PTR>(deviceId), &caps, sizeof caps) != MMSYSERR_NOERROR)
        return CString();
    return CString(caps.szPname);
}

CString GetMidiOutDeviceName(int deviceId)
{
    MIDIOUTCAPSA caps{};
    if (deviceId < 0 || midiOutGetDevCapsA(static_cast<UINT_PTR>(deviceId), &caps, sizeof caps) != MMSYSERR_NOERROR)
        return CString();
    return CString(caps.szPname);
}

bool OpenMidiInDevice(IMIDIInReceiver* receiver, unsigned deviceId)
{
    // The slot test keeps the array index in range. The count is asked for before the table is
    // locked below, since GetMidiInDeviceCount takes the same lock.
    if (deviceId >= static_cast<unsigned>(kMidiDeviceSlots)
        || deviceId >= static_cast<unsigned>(GetMidiInDeviceCount()))
        return false;
    CLockedInputs table;
    std::unique_ptr<CMIDIInDevice>& slot = table->slots[deviceId];
    try {
        if (!slot)
            slot = std::make_unique<CMIDIInDevice>();
    } catch (const std::exception&) {
        return false;
    }
    // Set before the device starts receiving, so that the first message already has its receiver.
    // On a device that is already in the slot this replaces the earlier receiver.
    slot->SetReceiver(receiver);
    try {
        slot->Open(static_cast<int>(deviceId));
        slot->StartReceiving();
        return true;
    } catch (const std::exception&) {
        slot.reset(); // closed and deleted
        return false;
    }
}

bool OpenMidiOutDevice(unsigned deviceId)
{
    // As for inputs, the count must be read before the lock is taken.
    if (deviceId > static_cast<unsigned>(kMidiDeviceSlots - 1)
        || deviceId >= static_cast<unsigned>(GetMidiOutDeviceCount()))
        return false;
    CLockedOutputs table;
    std::unique_ptr<CMIDIOutDevice>& slot = table->slots[deviceId];
    try {
        if (!slot)
            slot = std::make_unique<CMIDIOutDevice>();
    } catch (const std::exception&) {
        return false;
    }
    try {
        slot->Open(static_cast<int>(deviceId));
        return true;
    } catch (const std::exception&) {
        slot.reset();
        return false;
    }
}

bool SendMidiOut(unsigned deviceId, const CMidiMessage* message)
{
    if (deviceId >= static_cast<unsigned>(kMidiDeviceSlots))
        return false;
    // Holds a copy of the error text, since the exception is gone once its handler ends.
    std::string failure;
    {
        CLockedOutputs table;
        CMIDIOutDevice* device = table->slots[deviceId].get();
        if (device == nullptr)
            return false;
        try {
            device->Send(message);
            return true;
        } catch (const CMIDIOutException& e) {
            failure = e.what();
        } catch (const std::exception&) {
            // Other exceptions just give false, without a message box.
            return false;
        }
    }
    // Shown without the table's lock: the box's message loop, and other
    // threads meanwhile, may send again.
    AfxMessageBox(failure.c_str(), MB_OK);
    return false;
}

// The slots stay usable: a later OpenMidiInDevice makes a new device.
void CloseAllMidiInDevices()
{
    CLockedInputs table;
    for (auto& slot : table->slots)
        slot.reset(); // the destructor closes and ignores errors
}

void CloseAllMidiOutDevices()
{
    CLockedOutputs table;
    for (auto& slot : table->slots)
        slot.reset();
}

// Clears the receiver wherever it is set, as one receiver may serve several devices. The devices
// stay in their slots.
void DetachMidiInReceiver(IMIDIInReceiver* receiver)
{
    CLockedInputs table;
    for (auto& slot : table->slots)
        if (slot && slot->GetReceiver() == receiver)
            slot->SetReceiver(nullptr);
}

void ForgetMidiDeviceCounts()
{
    // Each temporary gives up its lock at the end of its statement, so the two locks are not held
    // together. The next count request asks the system again.
    CLockedInputs()->count = -1;
    CLockedOutputs()->count = -1;
}
