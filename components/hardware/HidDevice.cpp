#include "components/hardware/HidDevice.h"

#include "components/hardware/HexText.h"
#include "components/network/NetworkTexts.h"

#include <algorithm>
#include <cstdio>

namespace {

// Wide device strings in the ANSI code page: what it cannot hold becomes '?'.
CString Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; text && *text; ++text)
        narrow += *text < 256 ? static_cast<char>(*text) : '?';
    return CString(narrow);
}

bool OpensForReadAndWrite(const HidLibrary& hid, const char* path)
{
    hid_device* device = hid.openPath(path);
    if (!device)
        return false;
    hid.close(device);
    return true;
}

} // namespace

std::vector<HidDeviceEntry> ListHidDevices()
{
    std::vector<HidDeviceEntry> entries;
    const HidLibrary* hid = GetHidLibrary();
    if (!hid)
        return entries;
    hid_device_info* all = hid->enumerate(0, 0);
    for (hid_device_info* info = all; info; info = info->next) {
        // Keyboards, mice and the like do not open for both and are left out.
        if (!info->path || !OpensForReadAndWrite(*hid, info->path))
            continue;
        char id[32];
        std::snprintf(id, sizeof id, "vid_%04x&pid_%04x&rev_%04x", info->vendor_id, info->product_id,
                      info->release_number);
        entries.push_back({info->path, Narrow(info->product_string), Narrow(info->manufacturer_string), id});
    }
    hid->freeEnumeration(all);
    return entries;
}

std::vector<unsigned char> OutputReport(const CString& text)
{
    std::vector<unsigned char> report(CHidDevice::kReportSize, 0);
    const std::vector<unsigned char> bytes = HexTextToBytes(text.Left(2 * (CHidDevice::kReportSize - 1)));
    std::copy(bytes.begin(), bytes.end(), report.begin() + 1);
    return report;
}

void CHidDevice::Enumerate(StringArray& products, StringArray& manufacturers, StringArray& hardwareIds)
{
    products.clear();
    manufacturers.clear();
    hardwareIds.clear();
    m_paths.clear();
    for (HidDeviceEntry& entry : ListHidDevices()) {
        products.push_back(entry.product);
        manufacturers.push_back(entry.manufacturer);
        hardwareIds.push_back(entry.hardwareId);
        m_paths.push_back(std::move(entry.path));
    }
}

bool CHidDevice::Open(int index)
{
    const HidLibrary* hid = GetHidLibrary();
    if (!hid || index < 0 || index >= static_cast<int>(m_paths.size()))
        return false;
    m_device = hid->openPath(m_paths[static_cast<std::size_t>(index)].c_str());
    m_open = m_device != nullptr;
    return m_open;
}

void CHidDevice::StartReader(int index)
{
    if (!m_open && !Open(index))
        return;
    if (m_reader.joinable())
        return;
    m_stop = false;
    m_reader = std::thread(&CHidDevice::ReaderLoop, this);
}

void CHidDevice::ReaderLoop()
{
    while (!m_stop && !m_failed) {
        WriteNextQueued();
        // Only a report read counts: a wait that timed out is the device
        // staying silent, which the board hub's watchdog looks for.
        if (!ReadReport())
            continue;
        std::lock_guard<std::mutex> lock(m_countLock);
        ++m_readCount;
    }
}

void CHidDevice::WriteNextQueued()
{
    CString text;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_sendQueue.empty())
            return;
        text = m_sendQueue.front();
        m_sendQueue.erase(m_sendQueue.begin());
    }
    if (!text.IsEmpty())
        WriteReport(text);
}

bool CHidDevice::ReadReport()
{
    if (!m_open)
        return false;
    // The hidraw back end hands over the data bytes alone for devices
    // without numbered reports; a time-out reads nothing.
    unsigned char buffer[kReportSize] = {};
    const int n = GetHidLibrary()->readTimeout(m_device, buffer, kReportSize - 1, kReadWaitMs);
    if (n < 0) {
        m_failed = true;
        return false;
    }
    if (n == 0)
        return false;
    const CString text = HexOf(buffer, static_cast<std::size_t>(std::min(n, kReportSize - 1)));
    // Free for the next write before the answer shows, so that whoever
    // sees the answer may send at once.
    m_awaitingAnswer = false;
    std::lock_guard<std::mutex> lock(m_reportLock);
    m_lastReport = text;
    return true;
}

bool CHidDevice::WriteReport(const CString& text)
{
    // The reader thread leaves a failed device to the next tick: it cannot
    // close the device it runs on.
    if (m_failed) {
        if (std::this_thread::get_id() != m_reader.get_id())
            Close();
        return false;
    }
    if (!m_open || m_awaitingAnswer)
        return false;
    m_awaitingAnswer = true;
    const std::vector<unsigned char> report = OutputReport(text);
    return GetHidLibrary()->write(m_device, report.data(), report.size()) == kReportSize;
}

void StopReaderAndClose(std::atomic<bool>& stop, std::thread& reader, hid_device*& device)
{
    stop = true;
    if (reader.joinable())
        reader.join();
    if (device)
        GetHidLibrary()->close(device);
    device = nullptr;
}

void CHidDevice::Close()
{
    StopReaderAndClose(m_stop, m_reader, m_device);
    m_open = false;
    m_failed = false;
    m_awaitingAnswer = false;
    {
        std::lock_guard<std::mutex> lock(m_reportLock);
        m_lastReport.Empty();
    }
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_sendQueue.clear();
}

void CHidDevice::CloseIfFailed()
{
    if (m_failed)
        Close();
}

int CHidDevice::GetReadCount()
{
    std::lock_guard<std::mutex> lock(m_countLock);
    return m_readCount;
}

CString CHidDevice::GetReport()
{
    std::lock_guard<std::mutex> lock(m_reportLock);
    return m_lastReport;
}

void CHidDevice::QueueReport(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_sendQueue.push_back(text);
}

void CHidDevice::Unqueue(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    std::erase_if(m_sendQueue, [&](const CString& queued) { return queued.Find(text) >= 0; });
}
