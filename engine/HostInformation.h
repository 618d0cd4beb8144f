#pragma once

// What the plug-in learned about its host, process-wide: the host's vendor
// and product texts and its vendor version. Every plug-in construction
// stores them (the last one wins); once stored they stay known for the
// process. Host-information components read them.
//
// Threads: written on the thread that creates a plug-in (the library's GUI
// thread), read there as well.

#include "platform/CString.h"

struct CHostInformation {
    CString vendor;
    CString product;
    int vendorVersion = 0;
    bool known = false; // false until the first plug-in reported its host
};

void SetHostInformation(const CString& product, const CString& vendor, int vendorVersion);
const CHostInformation& GetHostInformation();
