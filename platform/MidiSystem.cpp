/*
 * Implements the midiIn and midiOut functions on top of an exchangeable back end. One DriverState
 * holds the back end and its last port listing; device ids are indexes into that listing. An
 * opened input handle is the sink of its port: raw bytes come in on the delivery thread, pass
 * through the handle's parser, and return to the handle as messages, which go to the callback or
 * fill queued headers. Output runs the other way and is sent within the caller's call. A header
 * belongs to the system from MarkQueued until it is marked done. Where an input needs both of its
 * locks, delivery is taken before buffersLock.
 */
#include "platform/MidiSystem.h"

#include "platform/MidiByteParser.h"
#include "platform/MidiDriver.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

// ---- Back end and port lists -----------------------------------------------------------

struct DriverState {
    std::mutex lock;
    std::unique_ptr<IMidiDriver> driver;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    // Tells a listing that found no ports from one that was never made or belongs to a former back
    // end.
    bool listed = false;
};

DriverState& State()
{
    static DriverState state;
    return state;
}

// The caller holds state.lock, as it does for ListLocked. The ALSA back end is created only when
// something first needs a driver, so a test that installs its own beforehand never starts it.
IMidiDriver& DriverLocked(DriverState& state)
{
    if (!state.driver)
        state.driver = CreateAlsaMidiDriver();
    return *state.driver;
}

void ListLocked(DriverState& state)
{
    // Both lists are emptied first because a back end may append to them, as the loopback does. A
    // listing renews both directions, so counting the inputs can also change what an output id
    // means.
    state.inputs.clear();
    state.outputs.clear();
    DriverLocked(state).ListPorts(state.inputs, state.outputs);
    state.listed = true;
}

// The name of port id in the last listing (made now when there is none);
// false without such a port.
bool PortName(bool input, UINT_PTR id, std::string& name)
{
    DriverState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.listed)
        ListLocked(state);
    const std::vector<std::string>& names = input ? state.inputs : state.outputs;
    if (id >= names.size())
        return false;
    name = names[id];
    return true;
}

// The zero fill supplies the terminator: at most MAXPNAMELEN - 1 bytes are copied, and a longer
// name is cut there.
void CopyName(const std::string& name, char (&target)[MAXPNAMELEN])
{
    std::memset(target, 0, sizeof target);
    std::memcpy(target, name.data(), std::min(name.size(), sizeof target - 1));
}

// The texts of the results, in our own words.
struct ErrorText {
    MMRESULT error;
    const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {MMSYSERR_NOERROR, "The command completed."},
    {MMSYSERR_ERROR, "The MIDI system reported an error it did not describe."},
    {MMSYSERR_BADDEVICEID, "There is no MIDI device with this identifier."},
    {MMSYSERR_NOTENABLED, "The MIDI driver is not enabled."},
    {MMSYSERR_ALLOCATED, "The MIDI device is in use by another program."},
    {MMSYSERR_INVALHANDLE, "The MIDI device handle is not valid."},
    {MMSYSERR_NODRIVER, "No MIDI driver is available."},
    {MMSYSERR_NOMEM, "There is not enough memory for the MIDI device."},
    {MMSYSERR_INVALFLAG, "A flag passed to the MIDI device is not valid."},
    {MMSYSERR_INVALPARAM, "A parameter passed to the MIDI device is not valid."},
    {MIDIERR_UNPREPARED, "The MIDI header was not prepared."},
    {MIDIERR_STILLPLAYING, "The MIDI device still holds buffers."},
    {MIDIERR_NOTREADY, "The MIDI device is busy."},
    {MIDIERR_BADOPENMODE, "The MIDI device was opened in a mode that does not allow this."},
};

MMRESULT GetErrorText(MMRESULT error, LPSTR text, UINT size)
{
    if (text == nullptr || size == 0)
        return MMSYSERR_INVALPARAM;
    const char* found = nullptr;
    for (const ErrorText& row : kErrorTexts)
        if (row.error == error)
            found = row.text;
    // Declared outside the branch because found points into it until the copy below. It also
    // decides the result: an unlisted code still gets a text, but returns MMSYSERR_BADERRNUM.
    std::string unknown;
    if (found == nullptr) {
        unknown = "The MIDI system reported error " + std::to_string(error) + ".";
        found = unknown.c_str();
    }
    // One byte is kept for the terminator: with size 10, "The command completed." becomes "The
    // comma", and with size 1 the text is empty.
    const std::size_t length = std::min<std::size_t>(std::strlen(found), size - 1);
    std::memcpy(text, found, length);
    text[length] = '\0';
    return unknown.empty() ? MMSYSERR_NOERROR : MMSYSERR_BADERRNUM;
}

bool HeaderSizeOk(const MIDIHDR* header, UINT size)
{
    // Only the fields before lpNext are used here, so a caller whose MIDIHDR ends there is
    // accepted too.
    return header != nullptr && size >= offsetof(MIDIHDR, lpNext);
}

// A prepared header that the system does not hold yet is marked as held
// and not done; any other is refused.
MMRESULT MarkQueued(MIDIHDR* header)
{
    if ((header->dwFlags & MHDR_PREPARED) == 0)
        return MIDIERR_UNPREPARED;
    if ((header->dwFlags & MHDR_INQUEUE) != 0)
        return MIDIERR_STILLPLAYING;
    // A header that came back from an earlier use, prepared and done, becomes prepared and in
    // queue, so it can be queued again without a new prepare.
    header->dwFlags = (header->dwFlags | MHDR_INQUEUE) & ~MHDR_DONE;
    return MMSYSERR_NOERROR;
}

bool CallbackFlagsOk(DWORD_PTR callback, DWORD flags)
{
    // The flags are compared whole, so either value combined with a further bit is refused.
    if (flags == CALLBACK_FUNCTION)
        return callback != 0;
    return flags == CALLBACK_NULL;
}

// The number of ports of one direction, listed anew.
UINT PortCount(bool input)
{
    DriverState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    // Counting is what refreshes the ports; PortName keeps to the existing listing, so ids stay
    // put between two counts.
    ListLocked(state);
    return static_cast<UINT>((input ? state.inputs : state.outputs).size());
}

// The capabilities both directions share: the name and the version.
template <class Caps>
MMRESULT FillCaps(bool input, UINT_PTR deviceId, Caps* caps, UINT size)
{
    if (caps == nullptr || size < sizeof(Caps))
        return MMSYSERR_INVALPARAM;
    std::string name;
    if (!PortName(input, deviceId, name))
        return MMSYSERR_BADDEVICEID;
    // Fields not set below, or by the caller afterwards, read as zero.
    std::memset(caps, 0, sizeof *caps);
    caps->vDriverVersion = 0x0100;
    CopyName(name, caps->szPname);
    return MMSYSERR_NOERROR;
}

// Preparing and unpreparing are the same for both directions: the header
// only carries the flag.
MMRESULT PrepareHeader(const void* device, MIDIHDR* header, UINT size)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    // The data pointer is checked here, so midiInAddBuffer, which accepts prepared headers only,
    // does not check it again.
    if (!HeaderSizeOk(header, size) || header->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT UnprepareHeader(const void* device, MIDIHDR* header, UINT size)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (!HeaderSizeOk(header, size))
        return MMSYSERR_INVALPARAM;
    // A header the system still holds may yet be written to or sent from, so it stays prepared
    // until it has been returned.
    if ((header->dwFlags & MHDR_INQUEUE) != 0)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// Opens a handle of either direction: the checks, the back end's port for
// it, then the open message to its callback.
template <class Proc, class Handle, class OpenPort>
MMRESULT OpenHandle(bool input, Handle** device, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags,
                    UINT openMessage, OpenPort openPort)
{
    if (device == nullptr)
        return MMSYSERR_INVALPARAM;
    *device = nullptr;
    if (!CallbackFlagsOk(callback, flags))
        return MMSYSERR_INVALFLAG;
    // The name itself is not needed; the lookup checks the id and makes the first listing if there
    // is none, so that the back end has lists to index.
    std::string name;
    if (!PortName(input, deviceId, name))
        return MMSYSERR_BADDEVICEID;
    // The handle comes before its port because an input port takes the handle as its sink. If the
    // open fails, the unique_ptr deletes the handle and the caller's pointer stays null.
    auto handle = std::make_unique<Handle>(reinterpret_cast<Proc>(callback), instance);
    MMRESULT error = MMSYSERR_NOERROR;
    {
        DriverState& state = State();
        // The lock covers only the opening of the port. The open message goes out after it is
        // released, so a callback can ask for ports or capabilities without blocking on it.
        std::lock_guard<std::mutex> lock(state.lock);
        handle->port = openPort(DriverLocked(state), *handle, error);
    }
    // A back end that gives no port and no reason still has to yield a failure, hence the general
    // error.
    if (!handle->port)
        return error != MMSYSERR_NOERROR ? error : MMSYSERR_ERROR;
    *device = handle.release();
    (*device)->Call(openMessage, 0);
    return MMSYSERR_NOERROR;
}

} // namespace

// ---- Input handles ---------------------------------------------------------------------------

struct HMIDIIN__ final : IMidiByteSink, IMidiParserSink {
    HMIDIIN__(MIDIINPROC proc, DWORD_PTR data) : callback(proc), instance(data) {}

    void Call(UINT message, DWORD_PTR param1, DWORD_PTR param2 = 0)
    {
        if (callback)
            callback(this, message, instance, param1, param2);
    }

    void OnMidiBytes(const BYTE* bytes, std::size_t count) override
    {
        // started is tested under the lock: a delivery that was waiting while midiInStop or
        // midiInReset ran then sees false and drops its bytes.
        std::lock_guard<std::mutex> lock(delivery);
        if (started)
            parser.Feed(bytes, count);
    }

    void OnShortMessage(DWORD packed) override { Call(MIM_DATA, packed); }
    void OnBadShortMessage(DWORD packed) override { Call(MIM_ERROR, packed); }
    void OnSysExStart() override
    {
        dropping = false;
        // May be null when no header is queued; the first byte, 0xF0, then sets dropping.
        current = TakeBuffer();
    }
    void OnSysExByte(BYTE byte) override
    {
        // Once a message has found no header, its remaining bytes are lost even if one is queued
        // meanwhile, so a header never begins with the middle of a message whose earlier bytes
        // were dropped.
        if (dropping)
            return;
        // Fullness is tested when the next byte comes, not when the last one is stored. With
        // headers of 4 bytes, F0 01 02 03 04 F7 returns F0 01 02 03 when 04 arrives, and 04 F7 at
        // the end; a message of exactly 4 bytes is returned once, by OnSysExEnd. The full header
        // is returned before the next is taken, so a callback that queues a header at once keeps
        // the message going.
        if (current != nullptr && current->dwBytesRecorded == current->dwBufferLength) {
            // A full header goes back as it is; the message goes on in the next.
            Return(current, MIM_LONGDATA);
            current = TakeBuffer();
        }
        if (current == nullptr) {
            dropping = true; // no header to hold the rest
            return;
        }
        // There is room for the byte even in a header just taken, because midiInAddBuffer refuses
        // a length of zero.
        current->lpData[current->dwBytesRecorded++] = static_cast<char>(byte);
    }
    void OnSysExEnd(bool complete) override
    {
        // A message that was dropped has no current header and ends without a report. During a
        // reset the header is set aside instead, because the callback must not run while
        // midiInReset holds the locks.
        if (current != nullptr && !resetting)
            Return(current, complete ? MIM_LONGDATA : MIM_LONGERROR);
        else if (current != nullptr)
            pendingReturns.push_back(current);
        current = nullptr;
        dropping = false;
    }

    MIDIHDR* TakeBuffer()
    {
        // The lock is held only to take the header, never during a callback, so a callback on the
        // delivery thread can call midiInAddBuffer.
        std::lock_guard<std::mutex> lock(buffersLock);
        if (buffers.empty())
            return nullptr;
        MIDIHDR* header = buffers.front();
        buffers.pop_front();
        return header;
    }

    static void MarkDone(MIDIHDR* header) { header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE; }

    void Return(MIDIHDR* header, UINT message)
    {
        // The flags change before the callback runs, so the callback finds a finished header that
        // it may unprepare or queue again. Nothing here touches the header afterwards.
        MarkDone(header);
        Call(message, reinterpret_cast<DWORD_PTR>(header));
    }

    bool HoldsBuffers()
    {
        // current changes on the delivery thread, so reading it needs the delivery lock as well as
        // the one for the queue.
        std::lock_guard<std::mutex> deliveryLock(delivery);
        std::lock_guard<std::mutex> lock(buffersLock);
        return !buffers.empty() || current != nullptr;
    }

    MIDIINPROC callback;
    DWORD_PTR instance;
    std::unique_ptr<IMidiInputPort> port;
    // Atomic because start, stop, reset and close set it without holding delivery.
    std::atomic<bool> started{false};

    // Held by the delivery thread while it parses and calls back, and by
    // stop and reset, so that neither returns while a delivery runs.
    std::mutex delivery;
    CMidiByteParser parser{*this};
    MIDIHDR* current = nullptr; // the header filling with a system-exclusive message; under delivery
    bool dropping = false;      // the message in progress found no header
    bool resetting = false;     // under delivery: the parser's last end goes to pendingReturns
    // Filled by OnSysExEnd during a reset and emptied by midiInReset, both under delivery.
    std::vector<MIDIHDR*> pendingReturns;

    std::mutex buffersLock;
    std::deque<MIDIHDR*> buffers; // queued headers, oldest first
};

UINT midiInGetNumDevs()
{
    return PortCount(true);
}

MMRESULT midiInGetDevCapsA(UINT_PTR deviceId, MIDIINCAPSA* caps, UINT size)
{
    return FillCaps(true, deviceId, caps, size);
}

MMRESULT midiInOpen(HMIDIIN* device, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    return OpenHandle<MIDIINPROC>(true, device, deviceId, callback, instance, flags, MIM_OPEN,
                                  [deviceId](IMidiDriver& driver, HMIDIIN__& handle, MMRESULT& error) {
                                      return driver.OpenInput(deviceId, handle, error);
                                  });
}

MMRESULT midiInClose(HMIDIIN device)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    // The headers belong to the caller, who would never get them back once the handle is gone;
    // midiInReset returns them first.
    if (device->HoldsBuffers())
        return MIDIERR_STILLPLAYING;
    device->started = false;
    // The port goes before the close message and the delete, since a delivery uses the handle.
    // MIM_CLOSE is therefore the last call the callback gets.
    device->port.reset(); // no delivery runs once this returns
    device->Call(MIM_CLOSE, 0);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStart(HMIDIIN device)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    device->started = true;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStop(HMIDIIN device)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    // The flag is cleared before the wait: a delivery that starts later drops its bytes, and one
    // already running is waited for. Queued headers stay with the device, so midiInClose goes on
    // refusing until they are returned. The callback must not call this from a delivery, whose
    // thread already holds the lock.
    device->started = false;
    std::lock_guard<std::mutex> lock(device->delivery); // waits for a delivery in progress
    return MMSYSERR_NOERROR;
}

MMRESULT midiInReset(HMIDIIN device)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    device->started = false;
    std::vector<MIDIHDR*> returned;
    {
        std::lock_guard<std::mutex> lock(device->delivery);
        // The parser ends a system-exclusive message in progress through OnSysExEnd, which reads
        // this flag and puts the header in pendingReturns.
        device->resetting = true;
        device->parser.Reset();
        device->resetting = false;
        returned.swap(device->pendingReturns);
        if (device->current != nullptr)
            returned.push_back(device->current);
        device->current = nullptr;
        std::lock_guard<std::mutex> buffers(device->buffersLock);
        // The header that was filling comes first, then the queued ones, oldest first, so they
        // return in the order they were added.
        returned.insert(returned.end(), device->buffers.begin(), device->buffers.end());
        device->buffers.clear();
    }
    // Both locks are free by now, so the callback may queue or unprepare headers. Each returns as
    // MIM_LONGDATA, even one holding part of a message; dwBytesRecorded tells how much it has, 0
    // for an unused one.
    for (MIDIHDR* header : returned)
        device->Return(header, MIM_LONGDATA);
    return MMSYSERR_NOERROR;
}

MMRESULT midiInPrepareHeader(HMIDIIN device, MIDIHDR* header, UINT size)
{
    return PrepareHeader(device, header, size);
}

MMRESULT midiInUnprepareHeader(HMIDIIN device, MIDIHDR* header, UINT size)
{
    return UnprepareHeader(device, header, size);
}

MMRESULT midiInAddBuffer(HMIDIIN device, MIDIHDR* header, UINT size)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (!HeaderSizeOk(header, size) || header->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    if (const MMRESULT queued = MarkQueued(header); queued != MMSYSERR_NOERROR)
        return queued;
    // Set before the header enters the queue, because the delivery thread may take it and start
    // filling it as soon as the lock is released.
    header->dwBytesRecorded = 0;
    std::lock_guard<std::mutex> lock(device->buffersLock);
    device->buffers.push_back(header);
    return MMSYSERR_NOERROR;
}

MMRESULT midiInGetErrorTextA(MMRESULT error, LPSTR text, UINT size)
{
    return GetErrorText(error, text, size);
}

// ---- Output handles ------------------------------------------------------------------------

struct HMIDIOUT__ {
    HMIDIOUT__(MIDIOUTPROC proc, DWORD_PTR data) : callback(proc), instance(data) {}

    void Call(UINT message, DWORD_PTR param1)
    {
        if (callback)
            callback(this, message, instance, param1, 0);
    }

    MIDIOUTPROC callback;
    DWORD_PTR instance;
    std::unique_ptr<IMidiOutputPort> port;
    // It also makes midiOutClose wait for a message in progress before the port is destroyed.
    std::mutex sending; // one message at a time on the port
};

UINT midiOutGetNumDevs()
{
    return PortCount(false);
}

MMRESULT midiOutGetDevCapsA(UINT_PTR deviceId, MIDIOUTCAPSA* caps, UINT size)
{
    const MMRESULT result = FillCaps(false, deviceId, caps, size);
    if (result == MMSYSERR_NOERROR) {
        caps->wTechnology = MOD_MIDIPORT;
        caps->wChannelMask = 0xFFFF;
    }
    return result;
}

MMRESULT midiOutOpen(HMIDIOUT* device, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    return OpenHandle<MIDIOUTPROC>(
        false, device, deviceId, callback, instance, flags, MOM_OPEN,
        [deviceId](IMidiDriver& driver, HMIDIOUT__&, MMRESULT& error) { return driver.OpenOutput(deviceId, error); });
}

MMRESULT midiOutClose(HMIDIOUT device)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> lock(device->sending);
        device->port.reset();
    }
    // Called after the lock is released and while the handle still exists, since the callback
    // receives the handle.
    device->Call(MOM_CLOSE, 0);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT device)
{
    return device == nullptr ? MMSYSERR_INVALHANDLE : MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT device, DWORD message)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    const BYTE status = static_cast<BYTE>(message & 0xFF);
    // Refuses a message whose low byte is a data byte, so running status cannot be used here, and
    // one that starts with 0xF0 or 0xF7, which belongs to midiOutLongMsg.
    const int data = MidiDataByteCount(status);
    if (data < 0)
        return MMSYSERR_INVALPARAM;
    // For 0x00643C90 the status 0x90 takes two data bytes, so 90 3C 64 is sent; for 0x000005C0 it
    // takes one, so C0 05 is sent and the third byte is left out. The mask keeps a data byte from
    // reading as a status.
    const BYTE bytes[3] = {status, static_cast<BYTE>((message >> 8) & 0x7F), static_cast<BYTE>((message >> 16) & 0x7F)};
    std::lock_guard<std::mutex> lock(device->sending);
    return device->port->Send(bytes, static_cast<std::size_t>(1 + data));
}

MMRESULT midiOutLongMsg(HMIDIOUT device, MIDIHDR* header, UINT size)
{
    if (device == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (!HeaderSizeOk(header, size) || header->lpData == nullptr || header->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    if (const MMRESULT queued = MarkQueued(header); queued != MMSYSERR_NOERROR)
        return queued;
    MMRESULT result;
    {
        std::lock_guard<std::mutex> lock(device->sending);
        // The length sent is dwBufferLength; dwBytesRecorded plays no part in output. The send
        // happens within this call, so the header counts as queued only while it lasts.
        result = device->port->Send(reinterpret_cast<const BYTE*>(header->lpData), header->dwBufferLength);
    }
    // The header is released whether or not the send worked, so the caller can unprepare it or try
    // again. MOM_DONE follows only a success, with sending unlocked, so the callback can send the
    // next message.
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    if (result == MMSYSERR_NOERROR)
        device->Call(MOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    return result;
}

MMRESULT midiOutPrepareHeader(HMIDIOUT device, MIDIHDR* header, UINT size)
{
    return PrepareHeader(device, header, size);
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT device, MIDIHDR* header, UINT size)
{
    return UnprepareHeader(device, header, size);
}

MMRESULT midiOutGetErrorTextA(MMRESULT error, LPSTR text, UINT size)
{
    return GetErrorText(error, text, size);
}

// ---- Back end ------------------------------------------------------------------------------------

IMidiDriver& GetMidiDriver()
{
    DriverState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    // The reference outlives the lock and stays valid only until another back end is installed.
    return DriverLocked(state);
}

void InstallMidiDriver(std::unique_ptr<IMidiDriver> driver)
{
    DriverState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    // Destroys the former back end at once, so no port of it may still be open. A null driver
    // leaves the place empty, and DriverLocked creates the ALSA one at the next need.
    state.driver = std::move(driver);
    // The old names stay in the lists but are not used: the next lookup or count lists the ports
    // of the new back end.
    state.listed = false;
}
