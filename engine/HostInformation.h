#pragma once

// What the plug-in learned about its host, process-wide: the host's vendor
// and product texts and its vendor version. Every plug-in construction
// stores them (the last one wins); once stored they stay known for the
// process. Host-information components read them, and each one listed here
// hears of every store.
//
// Threads: written on the thread that creates a plug-in (the library's GUI
// thread), read there as well; the list is used there too.

#include "platform/CString.h"

struct CHostInformation {
    CString vendor;
    CString product;
    int vendorVersion = 0;
    bool known = false; // false until the first plug-in reported its host
};

class IHostInformationListener {
public:
    virtual void OnHostInformation() = 0;

protected:
    ~IHostInformationListener() = default;
};

// Stores the three values, marks them known and tells every listener.
void SetHostInformation(const CString& product, const CString& vendor, int vendorVersion);
const CHostInformation& GetHostInformation();
// For tests: unknown again.
void ForgetHostInformation();

// An add ignores a listener already listed; a remove of one not listed does nothing.
void AddHostInformationListener(IHostInformationListener* listener);
void RemoveHostInformationListener(IHostInformationListener* listener);
