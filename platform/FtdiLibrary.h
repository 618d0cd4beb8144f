#pragma once

// The libftdi1 entry points that the DMX output uses, loaded with the
// dynamic loader when a component first needs them, so that a plug-in
// without DMX components never maps the library. Null where the library
// cannot be loaded or lacks one of them.
//
// GUI thread only: the table is loaded and replaced there; the threads
// that call through it are started after it is loaded and end before a
// test replaces the file.

#include <libftdi1/ftdi.h>

struct FtdiLibrary {
    decltype(&ftdi_new) create = nullptr;
    decltype(&ftdi_free) destroy = nullptr;
    decltype(&ftdi_usb_open_desc_index) openIndex = nullptr;
    decltype(&ftdi_usb_close) close = nullptr;
    decltype(&ftdi_usb_reset) reset = nullptr;
    decltype(&ftdi_set_baudrate) setBaudRate = nullptr;
    decltype(&ftdi_set_line_property2) setLineProperty = nullptr;
    decltype(&ftdi_setflowctrl) setFlowControl = nullptr;
    decltype(&ftdi_setrts) setRts = nullptr;
    decltype(&ftdi_tcioflush) purge = nullptr;
    decltype(&ftdi_write_data) write = nullptr;
};

const FtdiLibrary* GetFtdiLibrary();

// Tests only: the library file loaded in place of libftdi1's (a fake
// exporting the same names). The next GetFtdiLibrary loads it.
void UseFtdiLibraryFile(const char* fileName);
