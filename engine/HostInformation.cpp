#include "engine/HostInformation.h"

namespace {

CHostInformation& Information()
{
    static CHostInformation information;
    return information;
}

} // namespace

void SetHostInformation(const CString& product, const CString& vendor, int vendorVersion)
{
    CHostInformation& information = Information();
    information.product = product;
    information.vendor = vendor;
    information.vendorVersion = vendorVersion;
    information.known = true;
}

const CHostInformation& GetHostInformation()
{
    return Information();
}
