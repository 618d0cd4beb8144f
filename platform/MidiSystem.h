#pragma once

// The system's MIDI input and output devices behind the names and records
// of the Windows multimedia MIDI functions: device counts and capabilities,
// opening by device id with a callback, short and system-exclusive sending
// and receiving through prepared headers, error texts. The devices come
// from a back end (MidiDriver.h): the ALSA sequencer's ports, or the
// in-memory loopback that tests install (MidiLoopback.h).
//
// Input: bytes from the device are parsed (MidiByteParser.h) on the back
// end's delivery thread, which calls the callback: MIM_DATA with a packed
// short message, MIM_ERROR with a broken one, MIM_LONGDATA with a header
// holding one system-exclusive message (or as much of one as fills it),
// MIM_LONGERROR with a header holding one that a status cut short. Nothing
// is delivered before midiInStart or after midiInStop; system-exclusive
// bytes that find no queued header are dropped. midiInReset returns every
// queued header (MIM_LONGDATA, flagged done) on the calling thread.
//
// Output: midiOutShortMsg sends one message; midiOutLongMsg sends the
// header's bytes and calls back MOM_DONE with the header before it returns.
//
// Threads: any thread may call; callbacks run without any lock of this
// layer held, so they may queue headers. A handle is closed by one thread
// while no other uses it; closing waits for a running callback to end, so
// it must not be called from a callback.

#include "platform/WinTypes.h"

struct HMIDIIN__;
struct HMIDIOUT__;
using HMIDIIN = HMIDIIN__*;
using HMIDIOUT = HMIDIOUT__*;
using MMRESULT = UINT;

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
constexpr MMRESULT MIDIERR_NOTREADY = 67;
constexpr MMRESULT MIDIERR_BADOPENMODE = 70;

// Callback messages.
constexpr UINT MIM_OPEN = 0x3C1;
constexpr UINT MIM_CLOSE = 0x3C2;
constexpr UINT MIM_DATA = 0x3C3;
constexpr UINT MIM_LONGDATA = 0x3C4;
constexpr UINT MIM_ERROR = 0x3C5;
constexpr UINT MIM_LONGERROR = 0x3C6;
constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;

// Open flags: the callback argument is a function (the only kind here).
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

// Header flags.
constexpr DWORD MHDR_DONE = 0x1;
constexpr DWORD MHDR_PREPARED = 0x2;
constexpr DWORD MHDR_INQUEUE = 0x4;

constexpr int MAXPNAMELEN = 32;
constexpr int MAXERRORLENGTH = 256;

struct MIDIHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};

struct MIDIINCAPSA {
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    char szPname[MAXPNAMELEN];
    DWORD dwSupport;
};

struct MIDIOUTCAPSA {
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    char szPname[MAXPNAMELEN];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};

static_assert(sizeof(MIDIHDR) == 64 || sizeof(void*) != 4, "the 32-bit header is 64 bytes");
static_assert(sizeof(MIDIINCAPSA) == 44, "the input capabilities are 44 bytes");
static_assert(sizeof(MIDIOUTCAPSA) == 52, "the output capabilities are 52 bytes");

constexpr WORD MOD_MIDIPORT = 1;

using MIDIINPROC = void (*)(HMIDIIN device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
using MIDIOUTPROC = void (*)(HMIDIOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

// ---- Input -------------------------------------------------------------------------------
UINT midiInGetNumDevs();
MMRESULT midiInGetDevCapsA(UINT_PTR deviceId, MIDIINCAPSA* caps, UINT size);
// callback is a MIDIINPROC with CALLBACK_FUNCTION, or 0 with CALLBACK_NULL.
MMRESULT midiInOpen(HMIDIIN* device, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT midiInClose(HMIDIIN device);
MMRESULT midiInStart(HMIDIIN device);
MMRESULT midiInStop(HMIDIIN device);
MMRESULT midiInReset(HMIDIIN device);
MMRESULT midiInPrepareHeader(HMIDIIN device, MIDIHDR* header, UINT size);
MMRESULT midiInUnprepareHeader(HMIDIIN device, MIDIHDR* header, UINT size);
MMRESULT midiInAddBuffer(HMIDIIN device, MIDIHDR* header, UINT size);
MMRESULT midiInGetErrorTextA(MMRESULT error, LPSTR text, UINT size);

// ---- Output ------------------------------------------------------------------------------
UINT midiOutGetNumDevs();
MMRESULT midiOutGetDevCapsA(UINT_PTR deviceId, MIDIOUTCAPSA* caps, UINT size);
MMRESULT midiOutOpen(HMIDIOUT* device, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT midiOutClose(HMIDIOUT device);
MMRESULT midiOutReset(HMIDIOUT device);
MMRESULT midiOutShortMsg(HMIDIOUT device, DWORD message);
MMRESULT midiOutLongMsg(HMIDIOUT device, MIDIHDR* header, UINT size);
MMRESULT midiOutPrepareHeader(HMIDIOUT device, MIDIHDR* header, UINT size);
MMRESULT midiOutUnprepareHeader(HMIDIOUT device, MIDIHDR* header, UINT size);
MMRESULT midiOutGetErrorTextA(MMRESULT error, LPSTR text, UINT size);
