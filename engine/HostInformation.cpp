/*
 * Keeps one process-wide host record and the listeners that hear of each store, both built on
 * first use.
 */
#include "engine/HostInformation.h"

#include "sound/ListenerRegistry.h"

namespace {

CHostInformation& Information()
{
    static CHostInformation information;
    return information;
}

CListenerRegistry<IHostInformationListener>& Listeners()
{
    static CListenerRegistry<IHostInformationListener> listeners;
    return listeners;
}

} // namespace

void SetHostInformation(const CString& product, const CString& vendor, int vendorVersion)
{
    CHostInformation& information = Information();
    information.product = product;
    information.vendor = vendor;
    information.vendorVersion = vendorVersion;
    information.known = true;
    // Told last, so that a listener calling GetHostInformation already finds all the new values.
    Listeners().Notify([](IHostInformationListener* listener) { listener->OnHostInformation(); });
}

void ForgetHostInformation()
{
    // Back to the defaults, with known false; the listeners stay listed and are not told.
    Information() = CHostInformation();
}

void AddHostInformationListener(IHostInformationListener* listener)
{
    Listeners().Add(listener);
}

void RemoveHostInformationListener(IHostInformationListener* listener)
{
    Listeners().Remove(listener);
}

const CHostInformation& GetHostInformation()
{
    return Information();
}
