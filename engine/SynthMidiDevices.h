#pragma once

// CSynthMidiDevices: an engine's tables of the system's MIDI inputs and
// outputs, and the computer keyboard. A component that selects a device
// (through its IMidiInputListener or IMidiOutputListener) claims an entry;
// the engine opens the device through the MIDI device layer and from then
// on hands the claiming component every message of that input, or sends
// its messages to that output.
//
// Entries: in run modes 2 and 3 (the plug-in) entry i is device i. In the
// other run modes the input table's entry 0 is the pseudo-device "PC
// Keyboard", the computer keyboard played as a two-row piano, and entry i
// is input device i - 1; the output table always maps entry i to output
// device i. Each table has at most 101 entries.
//
// Threads: the GUI thread builds and claims; the device layer delivers on
// its own threads (ReceiveMidiFromDevice), and senders send from theirs.
// One lock guards the tables; it is held while a message is handed to an
// entry's owner, so an owner that gives its entry up is not called after.
// It comes after the device layer's locks (a delivery holds those), so it
// is never held while the device layer is called, nor while the engine is
// locked (all sound off).

#include "engine/KeyListener.h"
#include "model/InstTypes.h"
#include "platform/CString.h"
#include "sound/ListenerRegistry.h"
#include "sound/midi/MidiDeviceTables.h"
#include "sound/midi/MidiInReceiver.h"

#include <array>
#include <mutex>

class CSynth;
class CMidiMessage;
class IMidiInputListener;
class IMidiOutputListener;

template <class Owner>
struct CMidiDeviceEntry {
    CString name;
    Owner* owner = nullptr; // borrowed: the component that claimed the entry
    bool available = false; // the name is not empty
};

template <class Owner>
struct CMidiDeviceTable {
    static constexpr int kSize = 101;
    std::array<CMidiDeviceEntry<Owner>, kSize> entries{};
    int count = 0;
};

class CSynthMidiDevices : public IMIDIInReceiver, public IMidiDeviceTables {
public:
    static constexpr int kKeyboardEntry = 0;
    static constexpr const char* kKeyboardName = "PC Keyboard";
    static constexpr const char* kNotAvailable = "<not available>";

    // Builds both tables from the device layer.
    explicit CSynthMidiDevices(CSynth& engine);
    // Detaches from the inputs it opened.
    ~CSynthMidiDevices() override;
    CSynthMidiDevices(const CSynthMidiDevices&) = delete;
    CSynthMidiDevices& operator=(const CSynthMidiDevices&) = delete;

    // ---- Tables (IMidiDeviceTables) -------------------------------------------------------
    void BuildMidiInputTable();
    void BuildMidiOutputTable();
    void GetMidiInputNames(StringArray& names) override;
    void GetMidiOutputNames(StringArray& names) override;
    bool IsMidiInputFree(int index) override;
    bool IsMidiOutputFree(int index) override;
    int GetMidiInputCount() override;
    int GetMidiOutputCount() override;

    // ---- Claiming (IMidiDeviceTables) ------------------------------------------------------------
    bool AttachMidiInput(int index, IMidiInputListener* owner) override;
    bool AttachMidiOutput(int index, IMidiOutputListener* owner) override;
    bool DetachMidiInput(int index, IMidiInputListener* owner) override;
    bool DetachMidiOutput(int index, IMidiOutputListener* owner) override;
    bool DetachMidiInputOwner(IMidiInputListener* owner) override;
    bool DetachMidiOutputOwner(IMidiOutputListener* owner) override;
    bool SendToMidiOutput(int index, const CMidiMessage& message) override;
    // Opens the device of every claimed entry; an owner whose device fails
    // to open hears OnDeviceLost.
    void StartMidiDevices();
    // The device id of an entry, -1 for the keyboard and entries outside
    // the table; the entry of an input device id, -1 outside the table.
    int InputDeviceOfEntry(int entry);
    int InputEntryOfDevice(int deviceId);

    // ---- The device layer's receiver ------------------------------------------------------------
    void ReceiveMidiFromDevice(int deviceId, const CMidiMessage* message) override;
    // From now on no delivery reaches this engine (the engine is closing).
    void DetachFromDevices();

    // ---- Computer keyboard ----------------------------------------------------------------------
    // Key listeners hear every key first; then, outside the plug-in run
    // modes, a key of the two piano rows plays its note to the keyboard
    // entry's owner (once per press, whatever the key repeat does).
    void PcKeyDown(UINT keyCode, UINT repeatCount, UINT flags);
    void PcKeyUp(UINT keyCode, UINT repeatCount, UINT flags);
    bool HasPcKeyboardOwner();
    // The keyboard's owner gives the keyboard up; without one the first MIDI
    // input selector of the schematic takes the keyboard's entry.
    void RefreshPcKeyboardOwner();
    // The note of a key, -1 for a key that plays none.
    static int PcKeyNote(UINT keyCode);

    void AddKeyDownListener(IKeyListener* listener) { m_keyDownListeners.Add(listener); }
    void RemoveKeyDownListener(IKeyListener* listener) { m_keyDownListeners.Remove(listener); }
    void AddKeyUpListener(IKeyListener* listener) { m_keyUpListeners.Add(listener); }
    void RemoveKeyUpListener(IKeyListener* listener) { m_keyUpListeners.Remove(listener); }

private:
    static bool KeyboardIsEntry0();
    void PlayPcKey(BYTE status, UINT keyCode);
    enum class Claim { Refused, Held, Taken }; // Held: the owner had the entry already
    template <class Owner, class Open>
    Claim Attach(CMidiDeviceTable<Owner>& table, int index, Owner* owner, Open open);
    template <class Owner>
    bool Detach(CMidiDeviceTable<Owner>& table, int index, Owner* owner);
    template <class Owner>
    bool DetachOwner(CMidiDeviceTable<Owner>& table, Owner* owner);
    template <class Owner, class Open>
    void Start(CMidiDeviceTable<Owner>& table, Open open);

    CSynth& m_engine;
    std::recursive_mutex m_lock; // the tables
    CMidiDeviceTable<IMidiInputListener> m_inputs;
    CMidiDeviceTable<IMidiOutputListener> m_outputs;
    std::array<BYTE, 256> m_keyStates{}; // 1 while the virtual key is held; GUI thread
    CListenerRegistry<IKeyListener> m_keyDownListeners;
    CListenerRegistry<IKeyListener> m_keyUpListeners;
    bool m_detached = false;
};
