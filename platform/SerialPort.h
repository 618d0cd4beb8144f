#pragma once

// Serial ports behind the Win32 shapes the serial components use: a port
// is opened by its number ("COMn"), its line settings read and written as
// a DCB, its time-outs as COMMTIMEOUTS, and bytes read and written with
// those time-outs. Here a port is a terminal device (termios).
//
// Port numbers map to devices through ComPortDevicePath: the environment
// variable QM_COMn names the device of COMn when it is set (any terminal
// device: a USB adapter, a pseudo-terminal); otherwise COM1 to COM32 are
// /dev/ttyS0 to /dev/ttyS31, COM33 to COM64 /dev/ttyUSB0 to /dev/ttyUSB31
// and COM65 to COM96 /dev/ttyACM0 to /dev/ttyACM31. docs/hardware.md says
// the same for users.
//
// Threads: one thread may read while another writes or cancels; closing
// must wait until no other thread uses the handle.

#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

// The line settings of a port, with the Win32 codes.
struct DCB {
    DWORD BaudRate = 9600;
    BYTE ByteSize = 8; // 5 to 8
    BYTE Parity = 0;   // NOPARITY .. SPACEPARITY
    BYTE StopBits = 0; // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS
};
constexpr BYTE NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;

// Milliseconds. A read of n bytes waits at most total multiplier * n +
// total constant, and returns early when interval passes between two bytes;
// a write waits at most its multiplier * n + constant.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

struct ComPort;
using HCOMPORT = ComPort*;

// The device that "COMn" stands for; empty for a number without one.
std::string ComPortDevicePath(int number);
// Null when the device is missing, is no terminal or cannot be opened for
// reading and writing. The line is made raw (no echo, no translation).
HCOMPORT OpenComPort(int number);
BOOL GetCommState(HCOMPORT port, DCB* dcb);
// Speeds without a termios equivalent fail; one and a half stop bits are
// set as two.
BOOL SetCommState(HCOMPORT port, const DCB* dcb);
BOOL SetCommTimeouts(HCOMPORT port, const COMMTIMEOUTS* timeouts);
// TRUE with read 0 after a time-out; FALSE when the device has gone (hung
// up, unplugged) or after CancelComPortIo.
BOOL ReadComPort(HCOMPORT port, void* buffer, DWORD size, DWORD* read);
// FALSE when not all bytes went out within the write time-out.
BOOL WriteComPort(HCOMPORT port, const void* bytes, DWORD size, DWORD* written);
// Any thread: makes waiting and later reads and writes fail at once.
void CancelComPortIo(HCOMPORT port);
BOOL CloseComPort(HCOMPORT port);

// The numbers of the ports whose device is present, in increasing order.
std::vector<int> ListComPorts();
