#pragma once

// The Win32 line codes of a serial port (DCB) as termios settings and
// back: speed, data bits, parity (mark and space through CMSPAR) and stop
// bits (one and a half are set as two, which termios alone offers).

#include "platform/SerialPort.h"

#include <termios.h>

// False, leaving tio as it was, for a speed, data size, parity or stop-bit
// code without a termios equivalent.
bool ApplyDcb(const DCB& dcb, termios& tio);
void ReadDcb(const termios& tio, DCB& dcb);
