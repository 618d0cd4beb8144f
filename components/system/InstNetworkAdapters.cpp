/*
 * Gathers the hardware addresses of the machine's network interfaces into one text, and passes a
 * quit request on to the host. GetAdapterAddresses walks the interface list and leaves it to
 * AddAddress to decide which entries count. CInstMAC stores the result before it fires, so a pull
 * made during that wave already gets the new text.
 */
#include "components/system/InstNetworkAdapters.h"

#include "components/data/memory/MemPins.h"
#include "engine/HostApplication.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"

#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

namespace {

constexpr int kAddressBytes = 6;

// Adds one adapter's address to the list unless it has none or is listed.
void AddAddress(CString& list, const BYTE* address, int length)
{
    // The format below reads exactly six bytes; of a longer address only the first six are used.
    if (length < kAddressBytes)
        return;
    // Placeholder entries of some dial-up adapters.
    if (std::memcmp(address, "DEST", 5) == 0)
        return;
    static const BYTE zero[kAddressBytes] = {};
    if (std::memcmp(address, zero, kAddressBytes) == 0)
        return;
    CString text;
    text.Format("%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1], address[2], address[3], address[4],
                address[5]);
    // A substring search is enough to spot a duplicate, since each entry has the same 17-character
    // form and commas part them.
    if (list.IsEmpty())
        list = text;
    else if (list.Find(text) < 0)
        list += "," + text;
}

} // namespace

CString GetAdapterAddresses()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return "Not Supported";
    CString list;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // ifa_addr may be null, and an interface has separate entries for its IP addresses; the
        // AF_PACKET entry carries the hardware address.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        AddAddress(list, link->sll_addr, link->sll_halen);
    }
    freeifaddrs(interfaces);
    return list;
}

void CInstMAC::L2R_TriggerId(int id, short /*index*/)
{
    m_text = GetAdapterAddresses();
    AssignNewId(id);
    Fire(*this, 0, id);
}

void CInstQuitExe::L2R_TriggerId(int /*id*/, short /*index*/)
{
    if (!SynthOf(GetEngine()))
        return;
    if (IHostApplication* application = GetHostApplication())
        application->Quit();
}

REGISTER_COMPONENT_CLASS(CInstMAC, CreateComponentOf<CInstMAC>);
REGISTER_COMPONENT_CLASS(CInstQuitExe, CreateComponentOf<CInstQuitExe>);
REGISTER_COMPONENT_CLASS(CInstLowLevel, CreateComponentOf<CInstLowLevel>);
