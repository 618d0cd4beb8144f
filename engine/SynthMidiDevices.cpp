/*
 * Keeps one table of MIDI inputs and one of MIDI outputs, where an entry has at most one owning
 * component, and carries incoming messages to that owner. Attaching opens the device and records
 * the owner; a message then travels from device id to table entry to the owner's OnMidiInput.
 * Outside a plug-in, input entry 0 is the computer keyboard, whose key presses reach its owner as
 * note messages, so input entries sit one above the device ids. One recursive lock guards both
 * tables and is not held by these methods while they open a device.
 */
#include "engine/SynthMidiDevices.h"

#include "sound/ExternalInput.h"
#include "engine/Preferences.h"
#include "model/RunMode.h"
#include "engine/Synth.h"
#include "sound/EngineListeners.h"
#include "platform/Keyboard.h"
#include "model/InstCustom.h"
#include "model/MidiMessage.h"
#include "model/ModuleContents.h"
#include "sound/midi/MidiDevices.h"

#include <algorithm>

namespace {

constexpr BYTE kNoteOff = 0x80;
constexpr BYTE kNoteOn = 0x90;
constexpr int kKeyVelocity = 127;
// The MIDI input selector component, which takes the keyboard when it has no owner.
constexpr int kMidiInputSelectorType = 144;
constexpr int kNavigatorUpdatesNone = 2;

// The scan codes of the two piano rows and their notes.
struct PianoKey {
    UINT scanCode;
    int note;
};
constexpr PianoKey kPianoKeys[] = {
    // Lower row, from C3: Z S X D C V G B H N J M.
    {44, 48},
    {31, 49},
    {45, 50},
    {32, 51},
    {46, 52},
    {47, 53},
    {34, 54},
    {48, 55},
    {35, 56},
    {49, 57},
    {36, 58},
    {50, 59},
    // Upper row, from C4: Q 2 W 3 E R 5 T 6 Y 7 U I.
    {16, 60},
    {3, 61},
    {17, 62},
    {4, 63},
    {18, 64},
    {19, 65},
    {6, 66},
    {20, 67},
    {7, 68},
    {21, 69},
    {8, 70},
    {22, 71},
    {23, 72}};

// The virtual-key codes that may play at all.
struct KeyRange {
    UINT first, last;
};
// The gaps leave out 4, L, O and P. A code inside a range can still be silent, such as 8 or A,
// when the table above has no key for it.
constexpr KeyRange kPianoKeyRanges[] = {{0x32, 0x33}, {0x35, 0x4B}, {0x4D, 0x4E}, {0x51, 0x5A}};

} // namespace

CSynthMidiDevices::CSynthMidiDevices(CSynth& engine) : m_engine(engine)
{
    BuildMidiInputTable();
    BuildMidiOutputTable();
}

// Has to happen while the tables and their lock still exist, since a device thread may be
// delivering a message at this moment.
CSynthMidiDevices::~CSynthMidiDevices()
{
    DetachFromDevices();
}

// Building the input table and both conversions between entries and device ids rest on this
// answer. It must not change while a table is in use, or entries would point at the wrong devices.
bool CSynthMidiDevices::KeyboardIsEntry0()
{
    return !IsPluginRunMode();
}

// ---- Tables ------------------------------------------------------------------------------------

// The device layer is asked without the tables' lock: its locks come
// before it on the delivery threads.
void CSynthMidiDevices::BuildMidiInputTable()
{
    constexpr int size = CMidiDeviceTable<IMidiInputListener>::kSize;
    const bool keyboard = KeyboardIsEntry0();
    const int devices = GetMidiInDeviceCount();
    // With two devices outside a plug-in the count is 3: entry 0 is the keyboard, entry 1 is
    // device 0 and entry 2 is device 1. Devices that do not fit into the table are left out.
    const int count = std::min(size, keyboard ? devices + 1 : devices);
    std::array<CString, size> names;
    for (int i = 0; i < count; ++i)
        names[static_cast<std::size_t>(i)] =
            keyboard && i == kKeyboardEntry ? CString(kKeyboardName) : GetMidiInDeviceName(keyboard ? i - 1 : i);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_inputs.count = count;
    // Runs over the whole array, not just up to count, so that the entries behind it end up
    // unnamed and unavailable. Owners are cleared without being told.
    for (int i = 0; i < size; ++i) {
        auto& entry = m_inputs.entries[static_cast<std::size_t>(i)];
        entry.name = names[static_cast<std::size_t>(i)];
        entry.owner = nullptr;
        entry.available = !entry.name.IsEmpty();
    }
}

void CSynthMidiDevices::BuildMidiOutputTable()
{
    constexpr int size = CMidiDeviceTable<IMidiOutputListener>::kSize;
    const int count = std::min(size, GetMidiOutDeviceCount());
    std::array<CString, size> names;
    for (int i = 0; i < count; ++i)
        names[static_cast<std::size_t>(i)] = GetMidiOutDeviceName(i);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_outputs.count = count;
    for (int i = 0; i < size; ++i) {
        auto& entry = m_outputs.entries[static_cast<std::size_t>(i)];
        entry.name = names[static_cast<std::size_t>(i)];
        entry.owner = nullptr;
        entry.available = !entry.name.IsEmpty();
    }
}

namespace {

template <class Table>
void NamesOf(const Table& table, StringArray& names)
{
    names.clear();
    for (int i = 0; i < table.count; ++i) {
        const auto& entry = table.entries[static_cast<std::size_t>(i)];
        // An unavailable entry gets a placeholder instead of being skipped, so that a position in
        // the list is also the entry's index.
        names.push_back(entry.available ? entry.name : CString(CSynthMidiDevices::kNotAvailable));
    }
}

// The answer can be out of date as soon as the caller's lock is released; Attach therefore checks
// the entry again for itself.
template <class Table>
bool IsFree(const Table& table, int index)
{
    if (index < 0 || index >= table.count)
        return false;
    const auto& entry = table.entries[static_cast<std::size_t>(index)];
    return entry.owner == nullptr && entry.available;
}

} // namespace

void CSynthMidiDevices::GetMidiInputNames(StringArray& names)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    NamesOf(m_inputs, names);
}

void CSynthMidiDevices::GetMidiOutputNames(StringArray& names)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    NamesOf(m_outputs, names);
}

bool CSynthMidiDevices::IsMidiInputFree(int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return IsFree(m_inputs, index);
}

bool CSynthMidiDevices::IsMidiOutputFree(int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return IsFree(m_outputs, index);
}

int CSynthMidiDevices::GetMidiInputCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_inputs.count;
}

int CSynthMidiDevices::GetMidiOutputCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_outputs.count;
}

// Outside a plug-in entry 3 is device 2; inside one it is device 3. -1 means either the keyboard
// or an entry outside the table, so a caller that must tell them apart has to check the index too.
int CSynthMidiDevices::InputDeviceOfEntry(int entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (entry < 0 || entry >= m_inputs.count)
        return -1;
    if (!KeyboardIsEntry0())
        return entry;
    return entry == kKeyboardEntry ? -1 : entry - 1;
}

int CSynthMidiDevices::InputEntryOfDevice(int deviceId)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int entry = KeyboardIsEntry0() ? deviceId + 1 : deviceId;
    // The test on deviceId matters outside a plug-in: -1 would otherwise become entry 0 and be
    // taken for the keyboard.
    return deviceId >= 0 && entry < m_inputs.count ? entry : -1;
}

// ---- Claiming ---------------------------------------------------------------------------------------

// The device is opened without the tables' lock: its delivery thread may be
// waiting for that lock while the device layer waits for the delivery.
template <class Owner, class Open>
CSynthMidiDevices::Claim CSynthMidiDevices::Attach(CMidiDeviceTable<Owner>& table, int index, Owner* owner, Open open)
{
    {
        // First look, which settles the cases that need no device: a bad index or another owner is
        // refused, and an owner that already has the entry gets Held without opening anything
        // again.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (index < 0 || index >= table.count)
            return Claim::Refused;
        const auto& entry = table.entries[static_cast<std::size_t>(index)];
        if (entry.owner == owner)
            return Claim::Held;
        if (entry.owner != nullptr || !entry.available)
            return Claim::Refused;
    }
    if (!open())
        return Claim::Refused;
    // The lock was released while the device opened, so another component may have taken the entry
    // meanwhile. The first one to record itself keeps it.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto& entry = table.entries[static_cast<std::size_t>(index)];
    if (entry.owner != nullptr && entry.owner != owner)
        return Claim::Refused;
    entry.owner = owner;
    return Claim::Taken;
}

bool CSynthMidiDevices::AttachMidiInput(int index, IMidiInputListener* owner)
{
    // An entry outside the table also gives -1, but Attach refuses it before it calls open, so a
    // negative device in open means the keyboard.
    const int device = InputDeviceOfEntry(index);
    // The keyboard opens nothing.
    const auto open = [&] { return device < 0 || OpenMidiInDevice(this, static_cast<unsigned>(device)); };
    const Claim claim = Attach(m_inputs, index, owner, open);
    // Held changes nothing, so it sends no notice, yet it counts as success for the caller.
    if (claim == Claim::Taken)
        m_engine.NotifyMidiInputListeners();
    return claim != Claim::Refused;
}

bool CSynthMidiDevices::AttachMidiOutput(int index, IMidiOutputListener* owner)
{
    const Claim claim =
        Attach(m_outputs, index, owner, [index] { return OpenMidiOutDevice(static_cast<unsigned>(index)); });
    if (claim == Claim::Taken)
        m_engine.NotifyMidiOutputListeners();
    return claim != Claim::Refused;
}

template <class Owner>
bool CSynthMidiDevices::Detach(CMidiDeviceTable<Owner>& table, int index, Owner* owner)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A null owner is turned away because it would match an entry nobody owns and report a release
    // that never took place.
    if (index < 0 || index >= table.count || owner == nullptr)
        return false;
    auto& entry = table.entries[static_cast<std::size_t>(index)];
    if (entry.owner != owner)
        return false;
    entry.owner = nullptr;
    return true;
}

template <class Owner>
bool CSynthMidiDevices::DetachOwner(CMidiDeviceTable<Owner>& table, Owner* owner)
{
    bool any = false;
    // Detach stands before the || so that it runs for each entry; the other way round, the first
    // release would stop the later ones. Entries past count are refused by Detach itself.
    for (int i = 0; i < CMidiDeviceTable<Owner>::kSize; ++i)
        any = Detach(table, i, owner) || any;
    return any;
}

bool CSynthMidiDevices::DetachMidiInput(int index, IMidiInputListener* owner)
{
    if (!Detach(m_inputs, index, owner))
        return false;
    m_engine.NotifyMidiInputListeners();
    return true;
}

bool CSynthMidiDevices::DetachMidiOutput(int index, IMidiOutputListener* owner)
{
    if (!Detach(m_outputs, index, owner))
        return false;
    m_engine.NotifyMidiOutputListeners();
    return true;
}

bool CSynthMidiDevices::DetachMidiInputOwner(IMidiInputListener* owner)
{
    if (!DetachOwner(m_inputs, owner))
        return false;
    m_engine.NotifyMidiInputListeners(); // once for all
    return true;
}

bool CSynthMidiDevices::DetachMidiOutputOwner(IMidiOutputListener* owner)
{
    if (!DetachOwner(m_outputs, owner))
        return false;
    m_engine.NotifyMidiOutputListeners();
    return true;
}

// Needs no claim on the entry. Output entries have no keyboard among them, so the index is the
// device id. The count is read under the lock, but the lock is free again when the message is
// sent.
bool CSynthMidiDevices::SendToMidiOutput(int index, const CMidiMessage& message)
{
    if (index < 0 || index >= GetMidiOutputCount())
        return false;
    SendMidiOut(static_cast<unsigned>(index), &message);
    return true;
}

// Opens the devices of the entries that already have an owner. The owner is read under the lock,
// but open and OnDeviceLost run after this hold ends, for the reason given at Attach. An owner
// whose device does not open is told to give the entry up.
template <class Owner, class Open>
void CSynthMidiDevices::Start(CMidiDeviceTable<Owner>& table, Open open)
{
    for (int i = 0; i < CMidiDeviceTable<Owner>::kSize; ++i) {
        Owner* owner = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            if (i < table.count)
                owner = table.entries[static_cast<std::size_t>(i)].owner;
        }
        if (owner != nullptr && !open(i))
            owner->OnDeviceLost(i);
    }
}

void CSynthMidiDevices::StartMidiDevices()
{
    // The keyboard opens nothing; every other entry its own device.
    Start(m_inputs, [this](int entry) {
        const int device = InputDeviceOfEntry(entry);
        return device < 0 || OpenMidiInDevice(this, static_cast<unsigned>(device));
    });
    Start(m_outputs, [](int entry) { return OpenMidiOutDevice(static_cast<unsigned>(entry)); });
}

// ---- Device input ----------------------------------------------------------------------------------

void CSynthMidiDevices::ReceiveMidiFromDevice(int deviceId, const CMidiMessage* message)
{
    const int entry = InputEntryOfDevice(deviceId);
    // Stands before the flags below are changed, so this return has nothing to restore.
    if (message == nullptr || entry < 0)
        return;
    DeferRedrawsFlag = 1;
    CExternalInputScope external;
    int& navigatorUpdates = CPreferences::Get().m_navigatorUpdates;
    const int navigatorWas = navigatorUpdates;
    // Raises the setting to at least 2 while the message is handled: 0 or 1 becomes 2, a higher
    // value stays. The old value is put back at the end, so a return added in between would leave
    // the raised one behind.
    if (navigatorWas < kNavigatorUpdatesNone)
        navigatorUpdates = kNavigatorUpdatesNone;
    // All sound off takes EngineMutex, which is taken before the tables.
    if (message->m_status == 0xB0 && message->m_data1 == 120 && !message->HasSysEx())
        m_engine.AllSoundOff();
    {
        // Held during the whole call, so a Detach on another thread waits until the owner has
        // finished with the message. The lock is recursive, so the owner may call back into the
        // tables from OnMidiInput.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        IMidiInputListener* owner = m_detached ? nullptr : m_inputs.entries[static_cast<std::size_t>(entry)].owner;
        if (owner != nullptr)
            owner->OnMidiInput(*message);
    }
    navigatorUpdates = navigatorWas;
    DeferRedrawsFlag = 0;
}

// The flag comes first, so that a delivery still waiting for the lock finds no owner. The receiver
// is then removed without the lock, because the device layer may wait for a running delivery that
// needs it.
void CSynthMidiDevices::DetachFromDevices()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_detached = true;
    }
    DetachMidiInReceiver(this);
}

// ---- Computer keyboard ----------------------------------------------------------------------------

int CSynthMidiDevices::PcKeyNote(UINT keyCode)
{
    // The key code decides whether a key may play, the scan code which note it plays. On a US
    // layout Z is 0x5A with scan code 44 and gives note 48, while A passes the ranges but has no
    // table entry and gives -1. Since scan codes follow the key's position, the piano rows keep
    // their shape on other layouts.
    const bool inRange = std::any_of(std::begin(kPianoKeyRanges), std::end(kPianoKeyRanges),
                                     [keyCode](const KeyRange& r) { return keyCode >= r.first && keyCode <= r.last; });
    if (!inRange)
        return -1;
    const UINT scanCode = MapVirtualKeyA(keyCode, MAPVK_VK_TO_VSC);
    for (const PianoKey& key : kPianoKeys)
        if (key.scanCode == scanCode)
            return key.note;
    return -1;
}

void CSynthMidiDevices::PlayPcKey(BYTE status, UINT keyCode)
{
    const int note = PcKeyNote(keyCode);
    if (note < 0)
        return;
    // Held while the owner handles the note, as for messages from a device.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    IMidiInputListener* owner = m_inputs.entries[kKeyboardEntry].owner;
    if (owner != nullptr)
        owner->OnMidiInput(CMidiMessage(status, CPreferences::Get().m_pcKeyboardMidiChannel, note, kKeyVelocity));
}

void CSynthMidiDevices::PcKeyDown(UINT keyCode, UINT repeatCount, UINT flags)
{
    // Listeners hear of each key press, including repeats and presses inside a plug-in; the checks
    // below concern the notes.
    m_keyDownListeners.Notify([&](IKeyListener* listener) { listener->OnKeyDown(keyCode, repeatCount, flags); });
    if (!KeyboardIsEntry0() || keyCode >= m_keyStates.size())
        return;
    if (m_keyStates[keyCode] == 1)
        return; // the key repeats
    // Remembered even if the key plays no note or the entry has no owner; PcKeyNote and PlayPcKey
    // sort that out.
    m_keyStates[keyCode] = 1;
    PlayPcKey(kNoteOn, keyCode);
}

void CSynthMidiDevices::PcKeyUp(UINT keyCode, UINT repeatCount, UINT flags)
{
    m_keyUpListeners.Notify([&](IKeyListener* listener) { listener->OnKeyUp(keyCode, repeatCount, flags); });
    if (!KeyboardIsEntry0() || keyCode >= m_keyStates.size())
        return;
    // A note off goes out when the press was seen here. A key that was already down when the
    // engine got the focus is released without one.
    if (m_keyStates[keyCode] == 1)
        PlayPcKey(kNoteOff, keyCode);
    m_keyStates[keyCode] = 0;
}

bool CSynthMidiDevices::HasPcKeyboardOwner()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return KeyboardIsEntry0() && m_inputs.count > 0 && m_inputs.entries[kKeyboardEntry].owner != nullptr;
}

// With an owner, the owner is told that it lost the entry, and nobody else is offered it in this
// call. Without one, a selector is looked for in the schematic. The owner is called after this
// method's hold on the lock has ended.
void CSynthMidiDevices::RefreshPcKeyboardOwner()
{
    if (!KeyboardIsEntry0())
        return;
    IMidiInputListener* owner = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        owner = m_inputs.entries[kKeyboardEntry].owner;
    }
    if (owner != nullptr) {
        owner->OnDeviceLost(kKeyboardEntry);
        return;
    }
    // Without an owner the first MIDI input selector of the schematic
    // (depth first, in contents order) takes the keyboard's entry.
    CInstCustom* root = m_engine.GetRootModule();
    if (!root)
        return;
    InstList selectors;
    root->GetContents().CollectByType(selectors, kMidiInputSelectorType);
    for (CInst* selector : selectors) {
        // A module in the list is passed over. The first component that is not a module ends the
        // search, whether or not it takes the entry.
        if (selector->IsModule())
            continue;
        if (auto* listener = dynamic_cast<IMidiInputListener*>(selector))
            listener->SelectEntry(kKeyboardEntry);
        return;
    }
}
